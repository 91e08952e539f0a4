// The home menu: the hold and release rule of its buttons, their looks, the music and sound
// switches, the store pages, classic mode and the back key.
#include <gtest/gtest.h>

#include <utility>

#include "input/TouchTestBoard.h"
#include "menus/Menumove.h"
#include "menus/Notice.h"
#include "menus/Music.h"
#include "menus/button.h"
#include "progress/ProgressTestData.h"

using namespace t7;

namespace {

// Opens nothing; remembers what it was asked to open. `starts` false: no opener can be started;
// `failsLater`: the opener starts, then finds no browser.
struct Browser : engine::Platform {
    std::vector<std::string>* opened;
    bool starts = true, failsLater = false;
    int failed = 0;
    explicit Browser(std::vector<std::string>* o) : opened(o) {}
    bool launchUrl(const std::string& url) override {
        opened->push_back(url);
        if (starts && failsLater) ++failed;
        return starts;
    }
    int takeFailedLaunches() override { return std::exchange(failed, 0); }
};

struct HomeMenu : ::testing::Test {
    PlayDriver d;
    std::vector<std::string> opened;

    void SetUp() override {
        resetPlayStatics();
        progress_test::resetProgressStatics();
        auto b = std::make_unique<Browser>(&opened);
        browser = b.get();
        d.eng->setPlatform(std::move(b));
    }
    Browser* browser = nullptr;
    // The notice line now up, or "".
    std::string notice() {
        return Notice::Shown();
    }
    void open() {
        d.loadScene("HomeScene");
        d.seconds(1);  // the slide-out has opened
    }
    engine::Vec3 at(const char* name) { return pixelOf(d.find(name)); }
    std::string look(const char* name) { return d.find(name)->GetComponent<engine::SpriteDisplay>()->sprite.name; }
    // Press over one place, release over another, a few frames apart.
    void drag(engine::Vec3 from, engine::Vec3 to) {
        d.press(from.x, from.y);
        d.frames(3);
        d.eng->input.pointer = to;
        d.frames(3);
        d.release(to.x, to.y);
        d.frames(1);
    }
    void tap(const char* name) { drag(at(name), at(name)); }
    bool musicMuted() { return Music::music->gameObject()->GetComponent<engine::AudioSource>()->mute(); }
};

TEST_F(HomeMenu, AnEmptyStoreStartsWithMusicAndSoundOnAndTheBarSlidOut) {
    open();
    EXPECT_EQ(look("music"), "btn_music_on");
    EXPECT_EQ(look("sound"), "btn_sound_on");
    EXPECT_FALSE(musicMuted());
    EXPECT_TRUE(Sound::isSound);
    EXPECT_TRUE(static_cast<engine::NoAds&>(d.eng->ads()).bannerShown());
    // The slide-out ran when the menu opened: each button at its place, the bar stretched.
    const std::pair<const char*, float> places[] = {{"sound", 1.2f}, {"rate", 2.4f}, {"music", 3.6f}, {"more", 4.8f},
                                                    {"panel", 5.3f}};
    for (auto [name, x] : places) {
        EXPECT_FLOAT_EQ(d.find(name)->localPosition.x, x) << name;
        EXPECT_EQ(d.find(name)->GetComponent<button>()->X, -1) << name << " has arrived";
    }
    EXPECT_FLOAT_EQ(d.find("bar")->localScale.x, 20);
    // The tab at the bar's end clears the last button and covers the bar's end, and the open bar
    // stands in the middle of the screen.
    auto edges = [](engine::GameObject* o) {
        const float x = o->worldPosition().x, half = o->GetComponent<engine::SpriteDisplay>()->drawnSize().x / 2;
        return std::pair{x - half, x + half};
    };
    const auto tab = edges(findIn(d.find("panel"), "look"));
    EXPECT_GT(tab.first, edges(d.find("more")).second);
    EXPECT_GE(tab.second, edges(findIn(d.find("bar"), "look")).second);
    EXPECT_NEAR(edges(d.find("emblem")).first, -tab.second, 1e-4f);
}

// The emblem at the bar's left end and the grip at its right end slide the bar in and out.
TEST_F(HomeMenu, TheEmblemAndTheGripSlideTheBar) {
    open();
    ASSERT_FLOAT_EQ(d.find("sound")->localPosition.x, 1.2f);
    for (const char* name : {"emblem", "grip", "grip", "emblem"}) {
        SCOPED_TRACE(name);
        const bool wasOpen = d.find("sound")->localPosition.x > 0;
        d.takeSounds();
        tap(name);
        EXPECT_EQ(d.takeSounds(), std::vector<std::string>{"click"});
        d.seconds(1);
        EXPECT_FLOAT_EQ(d.find("sound")->localPosition.x, wasOpen ? 0 : 1.2f);
        EXPECT_FLOAT_EQ(d.find("more")->localPosition.x, wasOpen ? 0 : 4.8f);
        EXPECT_FLOAT_EQ(d.find("panel")->localPosition.x, wasOpen ? 0.28f : 5.3f);
        EXPECT_FLOAT_EQ(d.find("bar")->localScale.x, wasOpen ? 0.2f : 20);
    }
}

TEST_F(HomeMenu, AButtonActsOnlyWhenTheHoldBeginsAndEndsOverIt) {
    open();
    const engine::Vec3 nowhere{240, 20, 0};
    // Held: its held look from the first frame of the hold.
    d.press(at("Arcade").x, at("Arcade").y);
    d.frames(1);
    EXPECT_EQ(look("Arcade"), "btn_arcade_held");
    // Slid off and released over nothing: no action, the normal look again.
    d.eng->input.pointer = nowhere;
    d.frames(2);
    d.release(nowhere.x, nowhere.y);
    d.frames(2);
    EXPECT_EQ(look("Arcade"), "btn_arcade");
    EXPECT_EQ(d.eng->sceneName(), "HomeScene");
    // A hold that began over nothing does not act where it ends.
    drag(nowhere, at("classic"));
    d.frames(1);
    EXPECT_EQ(d.eng->sceneName(), "HomeScene");
    // A press and a release in one frame compare with the previous hold's name: no action.
    d.press(at("classic").x, at("classic").y);
    d.release(at("classic").x, at("classic").y);
    d.frames(2);
    EXPECT_EQ(d.eng->sceneName(), "HomeScene");
    EXPECT_TRUE(d.takeSounds().empty());
    // Pressed and released over it: the click and the worlds.
    tap("Arcade");
    EXPECT_EQ(d.takeSounds(), std::vector<std::string>{"click"});
    d.frames(1);
    EXPECT_EQ(d.eng->sceneName(), "WorldSelect");
}

TEST_F(HomeMenu, TheSwitchesShowWhatATapWouldGiveAndAreStored) {
    open();
    // Music: held, it shows the look a tap would give; released, it switches.
    d.press(at("music").x, at("music").y);
    d.frames(1);
    EXPECT_EQ(look("music"), "btn_music_off");
    d.release(at("music").x, at("music").y);
    d.frames(1);
    EXPECT_EQ(look("music"), "btn_music_off");
    EXPECT_EQ(engine::Settings::GetString("music"), "OFF");
    EXPECT_TRUE(musicMuted());
    tap("music");
    EXPECT_EQ(engine::Settings::GetString("music"), "ON");
    EXPECT_FALSE(musicMuted());

    // Sound: the click comes with the switch as it was, so turning it off is heard and turning
    // it on is not.
    d.takeSounds();
    d.eng->audioEvents.clear();
    tap("sound");
    EXPECT_EQ(engine::Settings::GetString("sound"), "OFF");
    EXPECT_EQ(look("sound"), "btn_sound_off");
    EXPECT_FALSE(Sound::isSound);
    ASSERT_EQ(d.eng->audioEvents.size(), 1u) << "the click played";
    tap("sound");
    EXPECT_EQ(engine::Settings::GetString("sound"), "ON");
    EXPECT_TRUE(Sound::isSound);
    EXPECT_EQ(d.eng->audioEvents.size(), 1u) << "no click for turning sound on";
    EXPECT_EQ(d.takeSounds(), (std::vector<std::string>{"click", "click"}));

    // Anything stored but "ON" is off, and the next start of the menu applies it.
    engine::Settings::SetString("music", "yes");
    engine::Settings::SetString("sound", "");
    open();
    EXPECT_EQ(look("music"), "btn_music_off");
    EXPECT_EQ(look("sound"), "btn_sound_off");
    EXPECT_TRUE(musicMuted());
    EXPECT_FALSE(Sound::isSound);
}

TEST_F(HomeMenu, ClassicStartsAFreshRecordWithTheBestClassicScore) {
    for (const char* stored : {"", "125000"}) {
        SCOPED_TRACE(stored);
        if (*stored) engine::Settings::SetString("ClassicHightScore", stored);
        MapLoader::score = 777;  // left by an earlier play
        MapLoader::Mode = 1;
        open();
        const int adsBefore = static_cast<engine::NoAds&>(d.eng->ads()).fullScreenRequests;
        tap("classic");
        d.frames(1);
        EXPECT_EQ(d.eng->sceneName(), "PlayScene") << "no advertisement is ready: at once";
        EXPECT_EQ(static_cast<engine::NoAds&>(d.eng->ads()).fullScreenRequests, adsBefore + 1);
        EXPECT_EQ(MapLoader::MapPlayer, (Player{1, "classic", true, 0, *stored ? 125000 : 0}));
        EXPECT_EQ(MapLoader::Mode, 0);
        EXPECT_EQ(MapLoader::score, 0);
    }
}

TEST_F(HomeMenu, TheStorePagesAreSettingsAndTheBackKeyQuits) {
    open();
    tap("more");
    tap("rate");
    EXPECT_EQ(opened, (std::vector<std::string>{Menumove::kDeveloperPage, Menumove::kGamePage}));
    EXPECT_TRUE(d.takeSounds().empty()) << "no click";
    EXPECT_EQ(notice(), "") << "both pages opened";
    // A stored page replaces the default; one that is no web address is refused.
    engine::Settings::SetString(Menumove::kGamePageKey, "https://example.org/lodestar");
    engine::Settings::SetString(Menumove::kDeveloperPageKey, "file:///etc/passwd");
    tap("rate");
    tap("more");
    EXPECT_EQ(opened.back(), "https://example.org/lodestar");
    EXPECT_EQ(opened.size(), 3u);
    EXPECT_EQ(notice(), "Could not open the store page") << "the refused one";
    d.seconds(2);
    engine::Settings::DeleteKey(Menumove::kDeveloperPageKey);

    // No browser: said on screen, whether the opener cannot start or gives up afterwards.
    for (const bool later : {false, true}) {
        SCOPED_TRACE(later ? "the opener gives up" : "no opener");
        browser->starts = later;
        browser->failsLater = later;
        for (const char* name : {"rate", "more"}) {
            tap(name);
            d.frames(1);
            EXPECT_EQ(notice(), "Could not open the store page") << name;
            d.seconds(2);
            EXPECT_EQ(notice(), "");
        }
    }

    EXPECT_FALSE(d.eng->quitRequested());
    d.back();
    d.frames(1);
    EXPECT_TRUE(d.eng->quitRequested());
    EXPECT_EQ(d.eng->exitCode(), 0);
}

}  // namespace
