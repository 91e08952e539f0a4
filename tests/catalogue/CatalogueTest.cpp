// The more-games panel against a catalogue server on the loopback address: the real loader, the
// real downloads (curl), the real list, and a stand-in for the browser that notes what it opens.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "catalogue/CatalogueAddress.h"
#include "catalogue/CataloguePanel.h"
#include "catalogue/DataObject.h"
#include "catalogue/LoadJsonFromUrl.h"
#include "engine/Api.h"
#include "engine/WebRequest.h"
#include "engine/backends/Backends.h"
#include "menus/FocusRing.h"
#include "support/LoopbackServer.h"
#include "support/PlayDriver.h"
#include "support/TestImages.h"

using namespace engine;

namespace {

// Holds a reference to the fixture's list, not a copy, so a test can still read the addresses
// after the engine has taken ownership of this object.
class RecordingOpener : public Platform {
public:
    explicit RecordingOpener(std::vector<std::string>& opened) : opened_(opened) {}
    // Reports success, so the game goes on as if a browser had come up, while the address is only
    // noted.
    bool launchUrl(const std::string& url) override {
        opened_.push_back(url);
        return true;
    }

private:
    std::vector<std::string>& opened_;
};

// Builds one entry of "datas" by pasting the strings in as they are. A quote or backslash in an
// argument would break the JSON, so callers pass plain text. An empty icon leaves the entry with
// no icon to download.
std::string entryJson(int id, const std::string& title, const std::string& url, const std::string& icon) {
    return "{\"id\": " + std::to_string(id) + ", \"title\": \"" + title + "\", \"url\": \"" + url + "\", \"icon\": \"" +
           icon + "\"}";
}

// Each test gets its own server, game and list of opened addresses. Members are destroyed in
// reverse order, so the server outlives the driver whose downloads talk to it.
struct CatalogueTest : ::testing::Test {
    LoopbackServer server;
    PlayDriver driver;
    std::vector<std::string> opened;

    void SetUp() override {
        DownloadLimits limits;
        // Small on purpose: the documents with 5000 spaces go over it, while those with a few
        // entries fit. Tests that need more room or time install another downloader before they
        // call open().
        limits.maxTextBytes = 4096;
        // Ends a stalled download long before runUntil() gives up after ten seconds.
        limits.totalSeconds = 1;
        driver.eng->downloads().setDownloader(backends::createDownloader(limits));
        driver.eng->setPlatform(std::make_unique<RecordingOpener>(opened));
        // An empty scene to leave for; the test about leaving during downloads goes there.
        driver.eng->registerScene("Elsewhere", [](Engine&) {});
    }
    // The home menu with the catalogue setting at `path` of the server ("" for none); "more" opens it.
    void open(const std::string& path) {
        // Written before the scene loads, so the menu and the panel both find this test's value.
        // An empty path stores an empty string, which stands for having no catalogue.
        Settings::SetString(CatalogueAddress::kKey, path.empty() ? "" : server.url(path));
        driver.loadScene("HomeScene");
        driver.seconds(1);  // the bar with "more" has slid out
        tapWorld(driver.find("more")->worldPosition());
        driver.frames(1);  // the panel's loader has started
    }
    template <class F>
    bool runUntil(F done) {
        // The limit is in real time, because answers come over real sockets, however much game
        // time the frames add up to.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // The condition is tested before the first frame, so one that already holds costs no
        // frame. On a timeout the caller gets false and its ASSERT names the place.
        while (!done()) {
            if (std::chrono::steady_clock::now() > until) return false;
            driver.frames(1);
            // Gives the server and the transfers time to work between frames instead of spinning.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    // Looked up again on each call, since every open() brings a new panel and a kept pointer would
    // belong to the old scene.
    GameObject* panel() const { return CataloguePanel::Opened.get(); }
    LoadJsonFromUrl* loader() const { return panel() ? panel()->GetComponent<LoadJsonFromUrl>() : nullptr; }
    // Finished covers failure too: after a 404 or a timeout this is true while the panel is
    // hidden. Tests therefore wait for it first and then check how the download ended.
    bool loaded() const { return loader() && loader()->finished; }
    // The entries in the order of the list's children, which is the order on screen. The result is
    // empty when there is no panel or no list, so a test that needs entries checks the size as
    // well.
    std::vector<DataObject*> entries() const {
        std::vector<DataObject*> out;
        if (auto* list = panel() ? panel()->FindChild("list") : nullptr)
            for (auto& child : list->children()) out.push_back(child->GetComponent<DataObject>());
        return out;
    }
    // Matches a whole line, for messages known to the last character; loggedStart() is for those
    // whose end may vary.
    bool logged(const std::string& line) const {
        auto& lines = driver.eng->logLines;
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    bool loggedStart(const std::string& start) const {
        // A search from the end that may only match at position 0, which makes it a test for a
        // prefix.
        for (auto& l : driver.eng->logLines)
            if (l.rfind(start, 0) == 0) return true;
        return false;
    }
    // Press and release fall in separate frames, as a finger's would, and at the same point, so
    // the tap cannot pass for a drag.
    void tapWorld(Vec3 world) {
        Vec3 p = Camera::WorldToScreenPoint(world);
        driver.press(p.x, p.y);
        driver.frames(1);
        driver.release(p.x, p.y);
        driver.frames(1);
    }
};

// The keys and a gamepad: "more" pressed from the ring opens the panel, whose entries and close
// button the ring then moves between, the list scrolling to show the entry it is on.
TEST_F(CatalogueTest, TheKeysGoThroughTheListScrollingItAndCloseThePanel) {
    // Eight entries, enough that the last one is reached only by scrolling. They have no icons, so
    // the document is the one download.
    std::string games;
    for (int i = 1; i <= 8; ++i)
        games += (i > 1 ? "," : "") + entryJson(i, "Game " + std::to_string(i), "https://store.test/" + std::to_string(i), "");
    server.route("/games.json", {200, "{\"datas\": [" + games + "]}", "application/json"});
    // The steps of open() without its tap: here the button has to be reached and pressed with the
    // keys.
    Settings::SetString(CatalogueAddress::kKey, server.url("/games.json"));
    driver.loadScene("HomeScene");
    driver.seconds(1);
    auto* ring = driver.find("FocusRing")->GetComponent<FocusRing>();
    // The ring counts as being somewhere only while its look is visible; otherwise this gives an
    // empty name, which matches no button.
    auto focused = [&] { return ring->Focused && ring->Look->activeInHierarchy() ? ring->Focused->name : ""; };
    // Adds the key's bit to the input and runs the one frame that handles it.
    auto key = [&](Key k) {
        driver.eng->input.keys |= bitOf(k);
        driver.frames(1);
    };
    key(Key::Down);
    // Goes down from "classic" and "Arcade" and right from anything else until "more" is reached.
    // At most eight presses are made, so a changed menu fails at the next line instead of looping
    // forever.
    for (int i = 0; i < 8 && focused() != "more"; ++i) key(focused() == "classic" || focused() == "Arcade" ? Key::Down : Key::Right);
    ASSERT_EQ(focused(), "more");
    key(Key::Enter);
    ASSERT_TRUE(runUntil([&] { return loaded(); }));
    driver.frames(2);
    ASSERT_EQ(entries().size(), 8u);
    EXPECT_EQ(focused(), "moreClose") << "while the list loads, the close button is the panel's one button";
    auto* list = panel()->FindChild("list");
    key(Key::Down);
    // Compared as objects and not by name, because entries are clones and a name would not tell
    // one from another.
    EXPECT_EQ(ring->Focused.get(), list->GetChild(0));
    // The ring is on child 0, so seven more presses bring it to child 7, the eighth and last
    // entry.
    for (int i = 0; i < 7; ++i) key(Key::Down);
    EXPECT_EQ(ring->Focused.get(), list->GetChild(7));
    EXPECT_GT(panel()->GetComponent<CataloguePanel>()->scroll, 0) << "the list did not scroll to the entry";
    // Entries outside the window are switched off, so an active one has been scrolled into view.
    EXPECT_TRUE(list->GetChild(7)->activeSelf()) << "the entry the ring is on is not shown";
    key(Key::Enter);
    driver.frames(2);
    EXPECT_EQ(opened, (std::vector<std::string>{"https://store.test/8"})) << "the entry was not pressed";
    // Seven presses lead from child 7 back to child 0 and the eighth to the close button; the
    // ninth must leave the ring there.
    for (int i = 0; i < 9; ++i) key(Key::Up);
    EXPECT_EQ(focused(), "moreClose");
    key(Key::Enter);
    driver.frames(2);
    EXPECT_FALSE(CataloguePanel::IsOpen());
    EXPECT_EQ(focused(), "more") << "back on the menu's buttons";
}

TEST_F(CatalogueTest, EntriesComeInDocumentOrderTitlesAtOnceIconsLater) {
    // The document is sent without delay but each icon's body waits 0.3 seconds, which leaves time
    // to see the entries with their placeholders.
    LoopbackServer::Response slowIcon{200, pngBytes(64, 64), "image/png"};
    slowIcon.secondsBeforeBody = 0.3;
    server.route("/games.json", {200,
                                 "{\"datas\": [" + entryJson(1, "Star Garden", "https://store.test/1", server.url("/1.png")) +
                                     "," + entryJson(2, "Deep Dive", "https://store.test/2", server.url("/2.png")) + "," +
                                     entryJson(3, "Moon Rush", "https://store.test/3", server.url("/3.png")) + "]}",
                                 "application/json"});
    for (const char* icon : {"/1.png", "/2.png", "/3.png"}) server.route(icon, slowIcon);
    open("/games.json");
    ASSERT_TRUE(runUntil([&] { return loaded(); }));

    auto list = entries();
    ASSERT_EQ(list.size(), 3u);
    const char* titles[] = {"Star Garden", "Deep Dive", "Moon Rush"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(list[i]->title->text, titles[i]);
        EXPECT_EQ(list[i]->url, "https://store.test/" + std::to_string(i + 1));
        EXPECT_EQ(list[i]->icon->sprite.name, DataObject::kPlaceholderIcon) << "the icon is still on its way";
    }
    EXPECT_TRUE(panel()->activeSelf());
    EXPECT_TRUE(logged("error: catalogue entries: 3"));

    // Waits until no entry shows the placeholder. The loop would also be satisfied by an empty
    // list, which the size check above has ruled out.
    ASSERT_TRUE(runUntil([&] {
        for (auto* e : entries())
            if (e->icon->sprite.name == DataObject::kPlaceholderIcon) return false;
        return true;
    }));
    // The new name must be one the engine's sprites know, since the renderer below is given that
    // same collection to draw from.
    for (auto* e : entries()) EXPECT_NE(driver.eng->sprites().find(e->icon->sprite.name), nullptr);

    // And they are drawn: the middle of the first entry's icon has the icon's colour.
    driver.frames(1);
    backends::RenderConfig rc;
    rc.sprites = &driver.eng->sprites();
    rc.fontPath = std::string(LODESTAR_SOURCE_RESOURCES) + "/Fonts/game.ttf";
    // Written empty just to get a path, which the screenshot then fills.
    const std::string shot = writeTempFile("panel.png", "");
    ASSERT_TRUE(backends::createOffscreenRenderer(rc)->screenshot(driver.eng->buildDrawList(), shot));
    // The screen point is used directly as a pixel position, so the screenshot has to have the
    // size of the driver's screen.
    Vec3 middle = Camera::WorldToScreenPoint(entries()[0]->icon->gameObject()->worldPosition());
    EXPECT_EQ(pixelAt(shot, static_cast<int>(middle.x), static_cast<int>(middle.y)), 0x3080e0ffu);
}

TEST_F(CatalogueTest, WhatTheServerGetsWrongEndsInAHiddenPanelOrAnEmptyList) {
    LoopbackServer::Response stalled{200, ""};
    stalled.stall = true;
    // The body is 11 + 5000 + 2 = 5013 bytes, over the limit of 4096. With no length announced,
    // the excess shows only as the bytes arrive, so this covers the check made during the
    // transfer.
    LoopbackServer::Response noLength{200, "{\"datas\": [" + std::string(5000, ' ') + "]}"};
    noLength.sendLength = false;
    server.route("/empty.json", {200, "{\"datas\": []}"});
    const char garbage[] = "\x1b[2J\x1b[31mnot json at all\r\n\0\xff";
    // The length is given because the text holds a NUL: built from the pointer alone, the string
    // would stop there and lose the last byte. The subtracted 1 is the literal's own terminator.
    server.route("/garbage.json", {200, std::string(garbage, sizeof garbage - 1)});
    server.route("/big.json", {200, "{\"datas\": [" + std::string(5000, ' ') + "]}"});
    server.route("/nolength.json", noLength);
    server.route("/stall.json", stalled);

    struct Case {
        const char* path;
        bool panelShown;
        const char* logStart;
    };
    // An answer that arrives leaves the panel up, even when it cannot be read as a catalogue. A
    // download that fails hides it. The list is empty either way.
    const Case cases[] = {
        {"/empty.json", true, "error: catalogue entries: 0"},
        {"/garbage.json", true, "error: DATA IS NULL"},
        {"/missing.json", false, "info: ERROR: HTTP 404"},
        {"/big.json", false, "info: ERROR: more than the 4096 bytes accepted"},
        {"/nolength.json", false, "info: ERROR: more than the 4096 bytes accepted"},
        {"/stall.json", false, "info: ERROR: Operation timed out"},
    };
    for (const auto& c : cases) {
        // Two cases expect the same message, so without this the line left by /big.json would
        // satisfy /nolength.json.
        driver.eng->logLines.clear();
        open(c.path);
        ASSERT_TRUE(runUntil([&] { return loaded(); })) << c.path;
        // A hidden panel still exists and can be asked, but IsOpen() below must already count it
        // as closed.
        EXPECT_EQ(panel()->activeSelf(), c.panelShown) << c.path;
        EXPECT_TRUE(entries().empty()) << c.path;
        EXPECT_TRUE(loggedStart(c.logStart)) << c.path;
        EXPECT_EQ(CataloguePanel::IsOpen(), c.panelShown) << c.path;
    }
    // The text the server sent is logged as a short, escaped excerpt: no escape sequence reaches the
    // terminal, no raw line break splits the log.
    open("/garbage.json");
    ASSERT_TRUE(runUntil([&] { return loaded(); }));
    // The doubled backslashes are single ones in the log: the escape byte appears as the four
    // characters \x1B, and the NUL as \0.
    EXPECT_TRUE(logged("info: catalogue document \"\\x1B[2J\\x1B[31mnot json at all\\r\\n\\0\\xFF\""));
}

// A list of at most a hundred games, and titles of at most seventeen characters (not bytes): a
// longer one is cut with an ellipsis.
TEST_F(CatalogueTest, AHundredGamesAtMostAndTitlesOfSeventeenCharacters) {
    DownloadLimits roomy;
    // An entry takes roughly seventy bytes, so 101 of them come to about 7 KB, more than the 4096
    // bytes SetUp() allows.
    roomy.maxTextBytes = 64 << 10;
    driver.eng->downloads().setDownloader(backends::createDownloader(roomy));
    auto times = [](const std::string& s, int n) {
        std::string out;
        for (int i = 0; i < n; ++i) out += s;
        return out;
    };
    // The single character U+2026, three bytes in UTF-8.
    const std::string ellipsis = "\xE2\x80\xA6";
    struct Title {
        std::string sent, shown;
    };
    // "Eighteen letters!!" has 18 characters: the first 17 stay and the ellipsis follows them.
    // Seventeen é are 34 bytes and must come through whole, which a cut by bytes would not allow.
    // In the last title the seventeenth character is a space, so it is dropped before the
    // ellipsis.
    const Title titles[] = {
        {"Seventeen letters", "Seventeen letters"},
        {"Eighteen letters!!", "Eighteen letters!" + ellipsis},
        {times("\xC3\xA9", 17), times("\xC3\xA9", 17)},                        // é, two bytes each
        {times("\xC3\xA9", 18), times("\xC3\xA9", 17) + ellipsis},
        {times("\xE2\x98\x86", 17), times("\xE2\x98\x86", 17)},                // ☆, three bytes
        {times("\xF0\x9F\x8C\x9F", 18), times("\xF0\x9F\x8C\x9F", 17) + ellipsis},  // 🌟, four bytes
        {"Sixteen letters! and more", "Sixteen letters!" + ellipsis},         // no space before the ellipsis
    };
    // One more than the list shows, so the cut happens and takes exactly one entry.
    const int count = 101;
    std::string datas;
    for (int i = 1; i <= count; ++i) {
        const std::size_t t = static_cast<std::size_t>(i - 1);
        // The first seven entries carry the titles of the table and the rest are "Game 8" to "Game
        // 101".
        const std::string title = t < std::size(titles) ? titles[t].sent : "Game " + std::to_string(i);
        datas += (i > 1 ? "," : "") + entryJson(i, title, "https://store.test/" + std::to_string(i), "");
    }
    server.route("/games.json", {200, "{\"datas\": [" + datas + "]}", "application/json"});
    open("/games.json");
    ASSERT_TRUE(runUntil([&] { return loaded(); }));

    const auto list = entries();
    ASSERT_EQ(list.size(), 100u);
    // The entry left out must be the last one sent: the list ends with number 100, not 101.
    EXPECT_EQ(list.back()->title->text, "Game 100");
    EXPECT_EQ(list.back()->url, "https://store.test/100");
    // The log gives the number sent as well as the number shown, so a shortened list can be told
    // from a short one.
    EXPECT_TRUE(logged("error: catalogue entries: 101 (the first 100 are shown)"));
    for (std::size_t i = 0; i < std::size(titles); ++i)
        EXPECT_EQ(list[i]->title->text, titles[i].shown) << "entry " << i + 1;
}

// Five redirects lead to the catalogue; a sixth is refused and the panel goes away.
TEST_F(CatalogueTest, FiveRedirectsAreFollowedAndASixthIsRefused) {
    server.route("/games.json", {200, "{\"datas\": [" + entryJson(1, "One", "https://store.test/1", "") + "]}"});
    // Each hop leads to the one before it and /hop1 to the document. From /hop5 the way is 5, 4,
    // 3, 2, 1, /games.json, which is five redirects; /hop6 adds one.
    for (int hop = 1; hop <= 6; ++hop) {
        LoopbackServer::Response moved{302, "", "text/plain"};
        moved.location = hop == 1 ? "/games.json" : "/hop" + std::to_string(hop - 1);
        server.route("/hop" + std::to_string(hop), moved);
    }
    struct Case {
        const char* path;  // so many redirects before the document
        bool shown;
    };
    for (const Case c : {Case{"/hop5", true}, Case{"/hop6", false}}) {
        SCOPED_TRACE(c.path);
        // The refusal is looked for in the last line, so lines from the case before must not be
        // there to be mistaken for it.
        driver.eng->logLines.clear();
        open(c.path);
        ASSERT_TRUE(runUntil([&] { return loaded(); }));
        EXPECT_EQ(panel()->activeSelf(), c.shown);
        EXPECT_EQ(entries().size(), c.shown ? 1u : 0u);
        if (!c.shown) {
            // Stops the test here when nothing was logged, because back() on an empty vector is
            // undefined.
            ASSERT_FALSE(driver.eng->logLines.empty());
            const std::string& line = driver.eng->logLines.back();
            // Only the start of the message and the word "redirects" are fixed; the rest of the
            // wording may change.
            EXPECT_EQ(line.rfind("info: ERROR: ", 0), 0u) << line;
            EXPECT_NE(line.find("redirects"), std::string::npos) << line;
        }
    }
}

TEST_F(CatalogueTest, ATapOpensTheEntrysAddressAndOnlyAWebAddress) {
    server.route("/games.json",
                 {200, "{\"datas\": [" + entryJson(1, "Web", "https://store.test/web", "") + "," +
                           entryJson(2, "File", "file:///etc/passwd", "") + "," +
                           entryJson(3, "Script", "javascript:alert(1)", server.url("/notanimage.png")) + "]}"});
    // Announced as a PNG but not one, so the download succeeds and it is the decoding that has to
    // fail.
    server.route("/notanimage.png", {200, "GIF89a but not really", "image/png"});
    open("/games.json");
    ASSERT_TRUE(runUntil([&] { return loaded(); }));
    driver.frames(1);
    auto list = entries();
    ASSERT_EQ(list.size(), 3u);
    for (auto* e : list) tapWorld(e->gameObject()->worldPosition());
    // The whole list is compared, so a refused address that was opened after all would show up as
    // an extra element.
    EXPECT_EQ(opened, std::vector<std::string>{"https://store.test/web"});
    EXPECT_TRUE(loggedStart("error: refused to open \"file:///etc/passwd\""));
    EXPECT_TRUE(loggedStart("error: refused to open \"javascript:alert(1)\""));
    // An icon that is no picture, and one with no address, keep the placeholder.
    driver.frames(30);
    for (auto* e : entries()) EXPECT_EQ(e->icon->sprite.name, DataObject::kPlaceholderIcon);
}

TEST_F(CatalogueTest, ALongListScrollsAndADragIsNoTap) {
    std::string datas;
    for (int i = 1; i <= 9; ++i)
        datas += (i > 1 ? "," : "") + entryJson(i, "Game " + std::to_string(i), "https://store.test/" + std::to_string(i), "");
    server.route("/games.json", {200, "{\"datas\": [" + datas + "]}"});
    open("/games.json");
    ASSERT_TRUE(runUntil([&] { return loaded(); }));
    driver.frames(1);
    auto* panelBehaviour = panel()->GetComponent<CataloguePanel>();
    // There must be more room than the drag of three units uses, or the end of the list would stop
    // it and the scroll check below would mean nothing.
    ASSERT_GT(panelBehaviour->maxScroll(), 4.5f);
    EXPECT_TRUE(entries()[0]->gameObject()->activeSelf());
    EXPECT_FALSE(entries()[8]->gameObject()->activeSelf()) << "below the window";

    // Drag the list up by three units, starting on the first entry.
    Vec3 from = Camera::WorldToScreenPoint(entries()[0]->gameObject()->worldPosition());
    // Three world units turned into pixels by the camera, so the test holds at any screen size.
    Vec3 to = Camera::WorldToScreenPoint(entries()[0]->gameObject()->worldPosition() + Vec3{0, 3, 0});
    driver.press(from.x, from.y);
    driver.frames(1);
    for (int step = 1; step <= 10; ++step) {
        // Moves a tenth of the way each frame, 0.3 units at a time, as a finger does. Step 10
        // arrives at the height where the release below takes place.
        driver.eng->input.pointer = {from.x, from.y + (to.y - from.y) * static_cast<float>(step) / 10, 0};
        driver.frames(1);
    }
    driver.release(to.x, to.y);
    driver.frames(1);
    // The message is built only when the check fails, that is when the list has an element, so
    // front() is never called on an empty one.
    EXPECT_TRUE(opened.empty()) << "a drag opened " << opened.front();
    EXPECT_GE(panelBehaviour->scroll, 3.0f);
    driver.frames(120);  // the flick glides on, and stops at the end of the list
    // The glide may use up all the room that is left but must not carry the list past its end.
    EXPECT_LE(panelBehaviour->scroll, panelBehaviour->maxScroll());
    EXPECT_FALSE(entries()[0]->gameObject()->activeSelf()) << "scrolled away above the window";
    EXPECT_TRUE(entries()[8]->gameObject()->activeSelf());
}

TEST_F(CatalogueTest, MoreOpensThePanelOnlyWithACatalogueAndTheBackKeyClosesItFirst) {
    open("");
    EXPECT_FALSE(CataloguePanel::IsOpen());
    // With no catalogue set, the same tap hands one address to the browser, and the next check
    // shows that no download was started.
    EXPECT_EQ(opened.size(), 1u) << "the store page of the maker's games";
    EXPECT_EQ(driver.eng->downloads().sent(), 0u);

    server.route("/games.json", {200, "{\"datas\": [" + entryJson(1, "One", "https://store.test/1", "") + "]}"});
    open("/games.json");
    // The panel is open before its document has come; loading is waited for only afterwards.
    ASSERT_TRUE(CataloguePanel::IsOpen());
    ASSERT_TRUE(runUntil([&] { return loaded(); }));
    driver.frames(1);
    tapWorld(entries()[0]->gameObject()->worldPosition());
    // Looks at the last address, because the first one is still there from the tap without a
    // catalogue.
    EXPECT_EQ(opened.back(), "https://store.test/1");
    // The first back key is used up by the panel, so no quit is requested; the second finds the
    // bare menu and asks to quit.
    driver.back();
    driver.frames(1);
    EXPECT_FALSE(CataloguePanel::IsOpen());
    EXPECT_FALSE(driver.eng->quitRequested());
    driver.back();
    driver.frames(1);
    EXPECT_TRUE(driver.eng->quitRequested());
}

TEST_F(CatalogueTest, LeavingWhileDownloadsRunCancelsThemAndTheirAnswersGoNowhere) {
    LoopbackServer::Response stalled{200, ""};
    stalled.stall = true;
    LoopbackServer::Response lateDocument{200, "{\"datas\": [" + entryJson(1, "Late", "https://store.test/1", "") + "]}"};
    lateDocument.secondsBeforeBody = 0.2;
    server.route("/stall.json", stalled);
    server.route("/late.json", lateDocument);

    // Closing the panel, the back key and a scene change each leave a download running.
    DownloadLimits patient;
    // Replaces the one-second limit of SetUp(): a stalled download that timed out would also drop
    // its connection, and the test could not tell that from a cancel.
    driver.eng->downloads().setDownloader(backends::createDownloader(patient));
    open("/stall.json");
    // Waits until the request has reached the server, or there would be nothing under way to
    // cancel. The counts run on through the test, so the later openings wait for 2 and 3.
    ASSERT_TRUE(server.waitForRequests(1));
    Vec3 close = Camera::WorldToScreenPoint(panel()->FindChild("moreClose")->worldPosition());
    driver.press(close.x, close.y);
    driver.frames(1);
    driver.release(close.x, close.y);
    driver.frames(2);
    EXPECT_FALSE(CataloguePanel::IsOpen());
    // The server sees the connection go, which proves that the transfer itself ended and not just
    // the panel's interest in it.
    EXPECT_TRUE(server.waitForClientsGone(1));

    open("/stall.json");
    ASSERT_TRUE(server.waitForRequests(2));
    driver.back();
    driver.frames(2);
    EXPECT_FALSE(CataloguePanel::IsOpen());
    EXPECT_TRUE(server.waitForClientsGone(2));

    open("/late.json");
    ASSERT_TRUE(server.waitForRequests(3));
    // Changes the scene directly, with neither the close button nor the back key, so the
    // cancelling has to come from the panel being torn down.
    driver.eng->loadSceneNow("Elsewhere");
    // Thirty rounds of at least 20 ms make 0.6 seconds, three times the delay of the late
    // document, so an answer that was still wanted would have come by now.
    for (int i = 0; i < 30; ++i) {
        driver.frames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(driver.eng->downloads().running(), 0u);
    // The name a cloned entry gets; finding one would mean that the late document was put into the
    // new scene.
    EXPECT_EQ(driver.find("entry(Clone)"), nullptr);
    EXPECT_FALSE(loggedStart("error: catalogue entries"));
}

}  // namespace
