// Hit test, input scripts, random, settings defaults, resources, URLs, ads, animation data, state dump.
#include <gtest/gtest.h>

#include <algorithm>

#include <filesystem>
#include <fstream>

#include "engine/AnimationLibrary.h"
#include "engine/Api.h"
#include "engine/InputScript.h"
#include "engine/SpriteLibrary.h"
#include "engine/StateDump.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

EngineConfig config(const std::string& dir, std::uint32_t seed) {
    EngineConfig c;
    c.resourcesDir = dir;
    c.seed = seed;
    return c;
}

// The position is local, so a box that is given a parent later moves and scales with it. The
// collider lies centred on the object: size 4 at the origin reaches from -2 to 2.
GameObject* box(Engine& e, const char* name, Vec3 pos, Vec2 size = {1, 1}) {
    auto* o = e.createObject(name);
    o->localPosition = pos;
    o->AddComponent<BoxCollider>()->size = size;
    return o;
}

TEST(HitTest, ScreenPointGoesThroughTheCameraToTheFrontMostEnabledCollider) {
    Engine eng;
    // 480 x 800 pixels show 6 x 10 units: the screen centre is the world origin.
    Vec3 w = eng.screenToWorld({240, 400, 0});
    EXPECT_FLOAT_EQ(w.x, 0);
    EXPECT_FLOAT_EQ(w.y, 0);
    // 800 pixels for 10 units make 80 pixels a unit. Pixel y grows downwards and world y upwards,
    // so pixel (0, 0) is the top left corner: x = -240 / 80 = -3 and y = 400 / 80 = 5.
    Vec3 corner = eng.screenToWorld({0, 0, 0});
    EXPECT_FLOAT_EQ(corner.x, -3);
    EXPECT_FLOAT_EQ(corner.y, 5);

    auto* back = box(eng, "back", {0, 0, 0}, {4, 4});
    auto* front = box(eng, "front", {0, 0, -2});
    // Both boxes cover this point, and the lower z of -2 wins. At 1.5 only the larger box is left,
    // since the front one ends at 0.5; 2.5 lies beyond both.
    EXPECT_EQ(eng.overlapPoint({0.2f, 0.2f}), front);
    EXPECT_EQ(eng.overlapPoint({1.5f, 1.5f}), back);
    EXPECT_EQ(eng.overlapPoint({2.5f, 0}), nullptr);
    // Two ways out of the hit test: switching off the collider alone, then deactivating the whole
    // object.
    front->GetComponent<BoxCollider>()->enabled = false;
    EXPECT_EQ(eng.overlapPoint({0.2f, 0.2f}), back);
    back->SetActive(false);
    EXPECT_EQ(eng.overlapPoint({0.2f, 0.2f}), nullptr);
}

TEST(HitTest, ColliderFollowsParentScale) {
    Engine eng;
    auto* parent = eng.createObject("board");
    parent->localScale = {0.5f, 0.5f, 1};
    auto* cell = box(eng, "cell", {2, 0, 0});
    // The cell keeps its local position of 2 under the new parent, so its centre comes to 2 * 0.5
    // = 1 in the world. Its half width shrinks to 0.25, which puts the right edge at 1.25, between
    // the two points probed below.
    cell->SetParent(parent);
    EXPECT_EQ(eng.overlapPoint({1.2f, 0}), cell);
    EXPECT_EQ(eng.overlapPoint({1.3f, 0}), nullptr);
}

TEST(InputScriptTest, ParsesEventsAndReportsBadLines) {
    std::string error;
    // Comment lines and text after a # make no events, which leaves six. Lines may share a frame,
    // as the two of frame 13 do.
    auto s = InputScript::parse(
        "# swap\n10 press 100 200\n11 move 120 200 # drag\n12 release 120 200\n13 back\n13 focus-lost\n"
        "14 screen 1080 1920\n",
        "t.txt",
        error);
    ASSERT_TRUE(s) << error;
    ASSERT_EQ(s->events().size(), 6u);
    InputState in;
    // The last argument turns board cells into pointer positions. This script has no cell events,
    // so none is given.
    s->apply(10, in, nullptr);
    EXPECT_TRUE(in.pressed);
    EXPECT_TRUE(in.held);
    EXPECT_FLOAT_EQ(in.pointer.x, 100);
    in.pressed = false;
    // Frame 11 is not applied here; the release of frame 12 takes effect without it.
    s->apply(12, in, nullptr);
    EXPECT_TRUE(in.released);
    EXPECT_FALSE(in.held);
    s->apply(13, in, nullptr);
    EXPECT_TRUE(in.back);
    EXPECT_TRUE(in.focusLost);
    s->apply(14, in, nullptr);
    EXPECT_EQ(in.outputWidth, 1080) << "the window resized";
    EXPECT_EQ(in.outputHeight, 1920);

    // A script that must be refused, with the beginning of the message expected for it. Only the
    // beginning is compared, so a row can stop at the part that matters.
    struct Bad {
        const char* text;
        const char* message;
    };
    for (auto [text, message] : {Bad{"x press 1 2", "t.txt:1: the frame"}, Bad{"5 poke 1 2", "t.txt:1: unknown event"},
                                 Bad{"\n5 press 1", "t.txt:2: \"press\" needs two numbers"},
                                 Bad{"5 back now", "t.txt:1: unexpected"}, Bad{"5 dt", "t.txt:1: \"dt\" needs"},
                                 Bad{"5 dt 0", "t.txt:1: the frame time \"0\""},
                                 Bad{"5 dt 1/60", "t.txt:1: the frame time"}, Bad{"5 dt 2", "t.txt:1: the frame time"},
                                 Bad{"5 screen 0 800", "t.txt:1: \"screen\" needs a width and a height"},
                                 Bad{"5 screen 480", "t.txt:1: \"screen\" needs"},
                                 // The bounds of --window-size.
                                 Bad{"5 screen 15 800", "t.txt:1: \"screen\" needs a width and a height in pixels "
                                                        "(16 to 8192 pixels a side)"},
                                 Bad{"5 screen 480 16384", "t.txt:1: \"screen\" needs"},
                                 Bad{"5 key", "t.txt:1: \"key\" needs one of up, down, left, right, enter, space"},
                                 Bad{"5 key escape", "t.txt:1: \"key\" needs one of up, down, left, right, enter, "
                                                     "space, not \"escape\""},
                                 Bad{"5 button a", "t.txt:1: \"button\" needs one of up, down, left, right, south, "
                                                   "east, start, not \"a\""},
                                 Bad{"5 key up down", "t.txt:1: unexpected \"down\""},
                                 Bad{"20 press 1 2\n20 back\n10 dt 0.02",
                                     "t.txt:3: frame 10 comes after frame 20 (the lines go in frame order)"}}) {
        // The one error string serves all rows, so a failed parse has to replace the old text
        // rather than add to it.
        EXPECT_FALSE(InputScript::parse(text, "t.txt", error)) << text;
        // Searching backwards from position 0 can match only at the very start, which makes this a
        // test for a prefix.
        EXPECT_EQ(error.rfind(message, 0), 0u) << error;
    }
}

TEST(InputScriptTest, KeysAndGamepadButtonsArePressesOfTheirFrame) {
    using engine::Key;
    using engine::PadButton;
    std::string error;
    auto s = InputScript::parse("4 key up\n4 key enter\n5 button south\n5 button start\n5 key space\n", "t", error);
    ASSERT_TRUE(s) << error;
    InputState in;
    s->apply(4, in, nullptr);
    // Keys of one frame are gathered as bits in one mask, and gamepad buttons go into a mask of
    // their own. A key press leaves the pointer alone.
    EXPECT_EQ(in.keys, bitOf(Key::Up) | bitOf(Key::Enter));
    EXPECT_EQ(in.buttons, 0u);
    EXPECT_FALSE(in.pressed) << "no pointer event";
    in = {};
    s->apply(5, in, nullptr);
    EXPECT_EQ(in.keys, bitOf(Key::Space));
    EXPECT_EQ(in.buttons, bitOf(PadButton::South) | bitOf(PadButton::Start));
}

TEST(InputScriptTest, FrameTimesHoldUntilTheNextDtLine) {
    std::string error;
    auto s = InputScript::parse("10 dt 0.02\n10 press 5 6\n20 dt 0.05\n30 press 1 2\n", "t", error);
    ASSERT_TRUE(s) << error;
    // The second argument is the frame time used while no dt line has taken effect: frame 9 gets
    // 0.5 back. Frame 10 already has the time set on its own line, 19 still has it, and the last
    // value holds without end, as frame 900 shows.
    for (auto [frame, dt] : {std::pair<int, float>{9, 0.5f}, {10, 0.02f}, {19, 0.02f}, {20, 0.05f}, {900, 0.05f}})
        EXPECT_FLOAT_EQ(s->frameTime(frame, 0.5f), dt) << frame;
    InputState in;
    // The dt line of the same frame does not hide the press.
    s->apply(10, in, nullptr);
    EXPECT_FLOAT_EQ(in.pointer.x, 5);
    s->apply(30, in, nullptr);
    EXPECT_FLOAT_EQ(in.pointer.x, 1);
}

TEST(InputScriptTest, PressAndReleaseInOneFrameAreBothReportedAndCellsResolve) {
    std::string error;
    auto s = InputScript::parse("3 press-cell 2 4\n3 release-cell 2 4\n", "t", error);
    ASSERT_TRUE(s);
    InputState in;
    // The resolver gives ten units a cell, so cell (2, 4) becomes pointer (20, 40). It returns an
    // optional because a cell may have no position to give.
    s->apply(3, in, [](int bx, int by) { return std::optional<Vec3>(Vec3(bx * 10.f, by * 10.f, 0)); });
    EXPECT_TRUE(in.pressed);
    EXPECT_TRUE(in.released);
    EXPECT_FLOAT_EQ(in.pointer.x, 20);
    EXPECT_FLOAT_EQ(in.pointer.y, 40);
}

TEST(RandomTest, UniformInHalfOpenRangeAndReproducibleFromTheSeed) {
    // Two engines with the same seed, drawn from in step below. Equal values show that neither
    // draw disturbs the other's sequence.
    Engine a(config("Resources", 42)), b(config("Resources", 42));
    std::vector<int> counts(7);
    for (int i = 0; i < 7000; ++i) {
        int v = a.randomRange(0, 7);
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 7);
        ++counts[v];
        ASSERT_EQ(v, b.randomRange(0, 7));
    }
    // An even spread gives about 7000 / 7 = 1000 hits a value, with a standard deviation near 29.
    // The bound of 800 leaves ample room, and the fixed seed keeps the counts from varying between
    // runs.
    for (int c : counts) EXPECT_GT(c, 800);
    // An empty range returns its lower bound, and a range of one value can give only that value,
    // since the upper bound is excluded.
    EXPECT_EQ(a.randomRange(5, 5), 5);
    EXPECT_EQ(a.randomRange(2, 3), 2);
}

TEST(SettingsTest, AbsentKeysReadAsDefaults) {
    Engine eng;
    EXPECT_EQ(Settings::GetString("music", "ON"), "ON");
    EXPECT_EQ(Settings::GetInt("WORLD", 0), 0);
    // The reads above must not have stored their defaults, or the key would exist by now.
    EXPECT_FALSE(Settings::HasKey("WORLD"));
    Settings::SetInt("WORLD", 2);
    Settings::SetString("music", "OFF");
    EXPECT_EQ(Settings::GetInt("WORLD", 0), 2);
    EXPECT_EQ(Settings::GetString("music", "ON"), "OFF");
    EXPECT_TRUE(Settings::HasKey("WORLD"));
}

TEST(ResourcesTest, TextByPathInsideTheResourcesOnly) {
    auto dir = fs::temp_directory_path() / "lodestar-res-test";
    fs::create_directories(dir / "Maps");
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // engine reads it.
    std::ofstream(dir / "Maps" / "101") << "1\t2";
    Engine eng(config(dir.string(), 1));
    EXPECT_EQ(Resources::LoadText("Maps/101").value_or(""), "1\t2");
    EXPECT_FALSE(Resources::LoadText("Maps/nothing"));
    EXPECT_FALSE(Resources::LoadText("../etc/passwd"));
    // Joining an absolute path to a directory with the filesystem library drops the directory, so
    // such a path must be turned away and not merely appended.
    EXPECT_FALSE(Resources::LoadText("/etc/passwd"));
    fs::remove_all(dir);
}

// Takes the place of the system's URL launcher and notes what reaches it, so no browser opens. It
// answers true, which lets OpenURL report success.
class RecordingPlatform : public Platform {
public:
    // Not owned: launchUrl writes through this pointer, so the vector must be alive whenever a URL
    // is opened.
    std::vector<std::string>* opened;
    explicit RecordingPlatform(std::vector<std::string>* o) : opened(o) {}
    bool launchUrl(const std::string& url) override {
        opened->push_back(url);
        return true;
    }
};

TEST(OSTest, OpensOnlyHttpAndHttpsAndLogsRefusals) {
    Engine eng;
    std::vector<std::string> opened;
    eng.setPlatform(std::make_unique<RecordingPlatform>(&opened));
    EXPECT_TRUE(OS::OpenURL("https://store.example/store/apps/details?id=game"));
    // The scheme is matched without regard to case.
    EXPECT_TRUE(OS::OpenURL("HTTP://example.org/"));
    // Refused for different reasons: another scheme, no host, a host that starts with a dash, a
    // space, and a trailing line break. None of them may reach the platform, which the count of
    // two below confirms.
    for (auto bad : {"file:///etc/passwd", "javascript:alert(1)", "https://", "https://-x", "http://a b",
                     "ftp://example.org", "https://example.org/\n"})
        EXPECT_FALSE(OS::OpenURL(bad)) << bad;
    EXPECT_EQ(opened.size(), 2u);
    EXPECT_NE(eng.logLines.back().find("refused"), std::string::npos);
    // Quitting only records the request and the exit code; the call returns and the engine can
    // still be asked about both.
    OS::Quit(3);
    EXPECT_TRUE(eng.quitRequested());
    EXPECT_EQ(eng.exitCode(), 3);
}

TEST(AdsTest, DefaultProviderHasNoneReadyAndRunsTheActionAtOnce) {
    Engine eng;
    int ran = 0;
    // With no advertisement to show, the action must still run, and before the call returns, or a
    // game that continues from it would hang.
    Advertising::ShowFullScreen([&] { ++ran; });
    EXPECT_EQ(ran, 1);
    Advertising::ShowBanner();
    EXPECT_TRUE(eng.ads().bannerShown());
}

// A resource directory that lives as long as the test. The process id in the name keeps test
// processes running side by side apart; tests within one process reuse the path in turn, as the
// destructor clears it. Declare it before the Engine so that it goes last.
struct TempResources {
    fs::path dir = fs::temp_directory_path() / ("lodestar-anim-" + std::to_string(::getpid()));
    TempResources() {
        fs::create_directories(dir / "Animations");
        fs::create_directories(dir / "Sprites");
    }
    ~TempResources() { fs::remove_all(dir); }
    // Works only below the two folders the constructor makes: a file stream creates no directories
    // and fails without a word. It closes on leaving the statement, so the file can be loaded
    // straight away.
    void write(const char* rel, const std::string& text) { std::ofstream(dir / rel) << text; }
};

TEST(AnimationTest, ControllerStatesPlayClipsInGameTimeAndSpriteKeysSwitchTheSprite) {
    TempResources res;
    // A controller maps the values of the integer "state" to clips, here 10 to "nudge", and names
    // the clip that plays before a state is set.
    res.write("Animations/animations.json", R"({
      "clips": {
        "nudge": {"duration": 0.2, "tracks": {"y": [[0, 0], [0.1, 0.5], [0.2, 0]]}},
        "fade": {"duration": 0.4, "tracks": {"alpha": [[0, 1], [0.4, 0]]}, "sprites": [[0.1, "cell_2"]]}
      },
      "controllers": {"jewel": {"states": {"10": "nudge"}, "default": "fade"}}
    })");
    res.write("Sprites/manifest.json", R"({"sprites": {"cell_3": {"file": "c.svg", "size": [1, 1]},
                                                        "cell_2": {"file": "c.svg", "size": [1, 1]}}})");
    Engine eng(config(res.dir.string(), 1));
    // Loading returns a list of error messages, so an empty list means success.
    EXPECT_TRUE(eng.animations().load(res.dir.string()).empty());
    EXPECT_TRUE(eng.sprites().load(res.dir.string()).empty());

    auto* o = eng.createObject("Render");
    o->AddComponent<SpriteDisplay>()->sprite = "cell_3";
    auto* an = o->AddComponent<Animator>();
    an->controller = "jewel";
    for (int i = 0; i < 6; ++i) eng.step(1 / 60.f);  // default clip: 0.1 s in, the sprite switched
    EXPECT_EQ(an->clip, "fade");
    EXPECT_EQ(o->GetComponent<SpriteDisplay>()->sprite.name, "cell_2");

    an->SetInteger("state", 10);
    // The new clip starts from its own beginning: six frames are 0.1 s, exactly the key where y is
    // 0.5.
    for (int i = 0; i < 6; ++i) eng.step(1 / 60.f);
    EXPECT_EQ(an->clip, "nudge");
    auto items = eng.buildDrawList().items;
    ASSERT_EQ(items.size(), 1u);
    EXPECT_NEAR(items[0].center.y, 0.5f, 1e-4);  // the pose moves the drawing...
    EXPECT_FLOAT_EQ(o->localPosition.y, 0);       // ...not the object
    eng.timeScale = 0;
    // Half a second of real frames would outlast the 0.2 s clip; at time scale 0 the pose must
    // stay where it was.
    for (int i = 0; i < 30; ++i) eng.step(1 / 60.f);
    EXPECT_NEAR(eng.buildDrawList().items[0].center.y, 0.5f, 1e-4);  // paused dead
}

TEST(AnimationTest, ASettledLoopPlaysOutItsRoundAndHoldsItsRestFrameUntilANewState) {
    TempResources res;
    res.write("Animations/animations.json", R"({
      "clips": {"bob": {"duration": 0.5, "loop": true, "tracks": {"y": [[0, 0], [0.25, 1], [0.5, 0]]}}},
      "controllers": {"idle": {"states": {"1": "bob"}, "default": "bob"}}
    })");
    res.write("Sprites/manifest.json", R"({"sprites": {"s": {"file": "s.svg", "size": [1, 1]}}})");
    Engine eng(config(res.dir.string(), 1));
    EXPECT_TRUE(eng.animations().load(res.dir.string()).empty());
    eng.sprites().load(res.dir.string());
    auto* o = eng.createObject("marker");
    o->AddComponent<SpriteDisplay>()->sprite = "s";
    auto* an = o->AddComponent<Animator>();
    an->controller = "idle";
    // Builds a fresh draw list at each call. The checked at() throws when nothing is drawn, so the
    // test fails cleanly instead of reading past the end.
    auto y = [&] { return eng.buildDrawList().items.at(0).center.y; };
    auto run = [&](int frames) { for (int i = 0; i < frames; ++i) eng.step(1 / 60.f); };

    run(42);  // 0.7 s: the second round, on its way up
    const float before = y();
    an->Settle();
    // At 0.7 s the clip is 0.2 s into its 0.5 s round. Three more frames bring it to 0.25 s, the
    // key at the top, so y must have risen; a settle that cut to the rest frame would give 0.
    run(3);
    EXPECT_GT(y(), before) << "no jump: the round goes on";
    run(15);  // past 1.0 s, the end of the round
    EXPECT_FLOAT_EQ(y(), 0);
    run(60);
    EXPECT_FLOAT_EQ(y(), 0) << "held";

    // State 1 names the clip that was already playing by default, yet setting it ends the settling
    // and starts the clip over. After 15 frames, 0.25 s, it is at its peak of 1.
    an->SetInteger("state", 1);
    run(15);
    EXPECT_FALSE(an->isSettling());
    EXPECT_NEAR(y(), 1, 1e-3) << "a new state plays afresh";
}

TEST(AnimationTest, BrokenDataIsReportedWithTheFile) {
    TempResources res;
    // The controller points to a clip that does not exist. The one error must name both the file
    // and the absent clip.
    res.write("Animations/animations.json", R"({"clips": {}, "controllers": {"x": {"states": {"1": "missing"}}}})");
    Engine eng(config(res.dir.string(), 1));
    auto errors = eng.animations().load(res.dir.string());
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("animations.json"), std::string::npos);
    EXPECT_NE(errors[0].find("missing"), std::string::npos);
}

TEST(DrawOrderTest, LowerZIsNearerAndDrawnLaterTiesKeepSceneOrder) {
    TempResources res;
    res.write("Sprites/manifest.json", R"({"sprites": {"s": {"file": "s.svg", "size": [1, 1]}}})");
    Engine eng(config(res.dir.string(), 1));
    eng.sprites().load(res.dir.string());
    auto add = [&](const char* n, float z) {
        auto* o = eng.createObject(n);
        o->localPosition = {0, 0, z};
        o->AddComponent<SpriteDisplay>()->sprite = "s";
        // The sprites look alike, so the red channel carries z as a tag by which the drawn items
        // can be told apart.
        o->GetComponent<SpriteDisplay>()->color.r = z;
    };
    add("near", -2);
    add("far", 1);
    add("tie", 1);
    auto items = eng.buildDrawList().items;
    ASSERT_EQ(items.size(), 3u);
    // The list is in drawing order: the two objects at z 1 come first and the one at -2 last, on
    // top of them.
    EXPECT_FLOAT_EQ(items[0].color.r, 1);
    EXPECT_FLOAT_EQ(items[2].color.r, -2);
}

// A parent's window: a child outside it is not drawn, nor anything under it; one on its edge or
// inside is. Only the child's own place counts, not its size or its children's places.
TEST(DrawOrderTest, AChildOutsideItsParentsWindowIsNotDrawn) {
    TempResources res;
    res.write("Sprites/manifest.json", R"({"sprites": {"s": {"file": "s.svg", "size": [1, 1]}}})");
    Engine eng(config(res.dir.string(), 1));
    eng.sprites().load(res.dir.string());
    auto* board = eng.createObject("board");
    board->localScale = {0.5f, 0.5f, 1};
    auto* window = board->AddComponent<ChildWindow>();
    // The window is in the board's own units, before its scale of 0.5: a child's local y is
    // compared with 0 to 8, not its world y.
    window->min = {0, 0};
    window->max = {6, 8};
    auto add = [&](const char* n, GameObject* parent, float y) {
        auto* o = eng.createObject(n, parent);
        o->localPosition = {1, y, 0};
        o->AddComponent<SpriteDisplay>()->sprite = "s";
        return o;
    };
    auto* inside = add("inside", board, 3);
    add("marker", inside, 40);  // far above, but its jewel is inside
    auto* above = add("above", board, 11);
    // Its place relative to the board would be 11 - 10 = 1, inside the window. It still
    // disappears, because its parent is outside.
    add("aboveMarker", above, -10);
    add("onTheEdge", board, 8);
    auto drawn = [&] {
        std::vector<float> ys;
        for (auto& i : eng.buildDrawList().items) ys.push_back(i.center.y);
        // Sorted so that the comparison does not depend on drawing order.
        std::sort(ys.begin(), ys.end());
        return ys;
    };
    // World heights are half the board's: 3 gives 1.5, the edge at 8 gives 4, and the marker at 3
    // + 40 = 43 gives 21.5.
    EXPECT_EQ(drawn(), (std::vector<float>{1.5f, 4.0f, 21.5f}));
    above->localPosition.y = 7;  // it has come in
    // With its parent at 7 the lower marker stands at 7 - 10 = -3, drawn at -1.5. The window does
    // not test it, as it is a grandchild of the board.
    EXPECT_EQ(drawn(), (std::vector<float>{-1.5f, 1.5f, 3.5f, 4.0f, 21.5f}));
}

// The notice line: drawn in front of the scene for its time of real time, fading in and out, and
// no part of the game's state.
TEST(DrawOrderTest, TheNoticeLineIsDrawnInFrontForItsTimeAndIsNoPartOfTheState) {
    TempResources res;
    res.write("Sprites/manifest.json", R"({"sprites": {"s": {"file": "s.svg", "size": [2, 0.5]}}})");
    Engine eng(config(res.dir.string(), 1));
    eng.sprites().load(res.dir.string());
    eng.createObject("near")->AddComponent<SpriteDisplay>()->sprite = "s";
    // The 0.5 scales the whole notice: the sprite's width of 2 becomes 1, and the text height of
    // 0.3 becomes 0.15.
    eng.setNoticeLook({"s", {0, -3}, 0.5f, 0.3f, {1, 1, 1, 1}});
    eng.timeScale = 0;  // real time counts, paused or not
    const auto before = stateHash(eng);
    eng.showNotice("Recording saved", 1.0f);
    EXPECT_EQ(stateHash(eng), before);
    // Halfway through its second the notice is fully opaque. At 0.9 s it is fading, and at 1.1 s
    // it is gone, leaving only the scene's sprite.
    eng.step(0.5f);
    auto items = eng.buildDrawList().items;
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[1].sprite, "s");
    EXPECT_FLOAT_EQ(items[1].size.x, 1.0f);
    EXPECT_FLOAT_EQ(items[1].center.y, -3);
    EXPECT_EQ(items[2].text, "Recording saved") << "the line last, in front";
    EXPECT_FLOAT_EQ(items[2].size.y, 0.15f);
    EXPECT_FLOAT_EQ(items[2].color.a, 1);
    eng.step(0.4f);
    EXPECT_LT(eng.buildDrawList().items[2].color.a, 1) << "fading";
    eng.step(0.2f);
    EXPECT_EQ(eng.noticeText(), "");
    EXPECT_EQ(eng.buildDrawList().items.size(), 1u);
}

// A component with state to dump. The names passed to the visitor become the keys under the
// object's "fields", and the reference is written as the id of its target.
class Counter : public BehaviourT<Counter> {
public:
    int hits = 0;
    Ref<GameObject> target;
    void describe(FieldVisitor& v) override {
        v.field("hits", hits);
        v.ref("target", target);
    }
};

TEST(StateDumpTest, ListsStaticsObjectsAndRecordedLists) {
    // Static storage lets the callback use the variable without capturing it and keeps it valid if
    // the callback is called after this test.
    static int s_level = 7;
    StaticFields::Register("Probe", [](FieldVisitor& v) { v.field("level", s_level); });
    Engine eng;
    auto* a = eng.createObject("a");
    auto* b = eng.createObject("b", a);
    auto* c = b->AddComponent<Counter>();
    c->hits = 3;
    c->target = a;
    DumpLog::Record("sounds", "click");
    auto doc = dumpState(eng);
    EXPECT_EQ(doc["statics"]["Probe.level"], 7);
    // Parent and child are listed in the order they were created, so index 1 below is b. The size
    // is asserted first because the indexing relies on it.
    ASSERT_EQ(doc["objects"].size(), 2u);
    auto& jb = doc["objects"][1];
    EXPECT_EQ(jb["path"], "a/b");
    EXPECT_EQ(jb["parent"], a->id());
    EXPECT_EQ(jb["fields"]["hits"], 3);
    EXPECT_EQ(jb["fields"]["target"], a->id());
    // An object without a sprite component still has the key, with null as its value.
    EXPECT_TRUE(jb["sprite"].is_null());
    EXPECT_EQ(doc["sounds"], nlohmann::json::array({"click"}));
    EXPECT_TRUE(dumpState(eng)["sounds"].empty());  // each dump reports what came since the last
}

}  // namespace

namespace {

// Draws the full-screen image first but at the lower depth, so call order and depth order disagree
// and the test can tell which one decides.
class OverlayProbe : public BehaviourT<OverlayProbe> {
public:
    int passes = 0;
    void OnOverlay() override {
        ++passes;
        Overlay::setColor({1, 1, 1, 0.5f});
        Overlay::setDepth(-1000);
        Overlay::DrawTexture(0, 0, 480, 800, "fade");
        Overlay::setDepth(5);
        Overlay::DrawTexture(10, 10, 20, 20, "dot");
    }
};

TEST(OverlayTest, RunsEveryFrameEvenHeadlessAndLowerDepthIsDrawnLater) {
    Engine eng;
    auto* probe = eng.createObject("Screen")->AddComponent<OverlayProbe>();
    eng.step(1 / 60.f);
    eng.step(1 / 60.f);
    EXPECT_EQ(probe->passes, 2);
    auto overlay = eng.buildDrawList().overlay;
    // Two frames of two draws would leave four entries if a pass did not replace the one before.
    ASSERT_EQ(overlay.size(), 2u);  // only this frame's pass
    // Depth 5 comes before depth -1000 although it was drawn second, so the fade covers the dot.
    EXPECT_EQ(overlay[0].sprite, "dot");
    EXPECT_EQ(overlay[1].sprite, "fade");
    EXPECT_FLOAT_EQ(overlay[1].color.a, 0.5f);
    EXPECT_FLOAT_EQ(overlay[1].w, 480);
}

}  // namespace

namespace {

// Counts what the engine tells the sound device about the player being away.
class SuspendProbe : public SilentAudio {
public:
    explicit SuspendProbe(std::vector<bool>& calls) : calls_(calls) {}
    void setSuspended(bool suspended) override { calls_.push_back(suspended); }

private:
    // Refers to the test's own vector, so the calls can be read after the engine has taken over
    // the device.
    std::vector<bool>& calls_;
};

TEST(AwayTest, SoundStopsWhileThePlayerIsAwayAndTheFocusLossIsOneFrameLong) {
    std::vector<bool> calls;
    Engine eng;
    eng.setAudio(std::make_unique<SuspendProbe>(calls));
    eng.step(1 / 60.f);
    EXPECT_TRUE(calls.empty()) << "a player who never left is never told about";
    // Set by hand as a window would report it: the loss is a single event, while away is a
    // condition that lasts until it is cleared.
    eng.input.focusLost = eng.input.away = true;
    eng.step(1 / 60.f);
    EXPECT_FALSE(eng.input.focusLost) << "the loss is an event of one frame";
    eng.step(1 / 60.f);
    eng.step(1 / 60.f);
    EXPECT_EQ(calls, std::vector<bool>{true}) << "once, however long the player stays away";
    // A device set while the player is away starts out silent too.
    std::vector<bool> later;
    // The new device is told during this call; the check below comes before any further step.
    eng.setAudio(std::make_unique<SuspendProbe>(later));
    EXPECT_EQ(later, std::vector<bool>{true});
    eng.input.away = false;
    // The return is noticed on the next step, which sends exactly one false to the current device.
    eng.step(1 / 60.f);
    EXPECT_EQ(later, (std::vector<bool>{true, false}));
}

}  // namespace
