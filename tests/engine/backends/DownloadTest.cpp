// Web downloads through the engine and the real curl backend, against a server on the loopback
// address: what arrives, what is refused, and that nothing waits for a slow or hostile server.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <thread>

#include "engine/Api.h"
#include "engine/WebRequest.h"
#include "engine/backends/Backends.h"
#include "support/LoopbackServer.h"
#include "support/TestImages.h"

using namespace engine;

namespace {

// Component that runs one request in a coroutine and copies the outcome into its own fields,
// because the request object is a local that ends with the routine. An empty `error` means the
// routine has not resumed yet, while an empty string in it means success.
class Fetcher : public BehaviourT<Fetcher> {
public:
    std::optional<std::string> error, text;
    Texture2D texture;
    std::uint64_t resumedAt = 0;
    // `url` is taken by value because a coroutine keeps its own copy of such a parameter across
    // the suspension; a reference could dangle by the time the routine resumes.
    Routine fetch(std::string url, bool image) {
        WebRequest www = image ? WebRequest::GetTexture(url) : WebRequest::Get(url);
        co_await www.SendWebRequest();
        resumedAt = Engine::current().frame();
        // Nothing suspends between these assignments, so a test that sees `error` filled between
        // frames can also read the text and texture of the same request.
        error = www.error();
        text = www.text();
        texture = www.texture();
    }
};

// Short limits, so that the tests of them are quick.
DownloadLimits testLimits() {
    DownloadLimits limits;
    limits.maxTextBytes = 1000;
    // 65536 bytes, the figure the test of oversized images looks for in the message.
    limits.maxImageBytes = 64 << 10;
    limits.maxImageSide = 300;
    // Unlike `maxImageSide`, this limit shrinks rather than refuses: 250 x 125 is accepted and
    // kept as 100 x 50, while 301 x 10 is turned down.
    limits.keptImageSide = 100;
    limits.connectSeconds = 2;
    limits.totalSeconds = 1;
    return limits;
}

// The server is declared before the engine, so it is destroyed after it and outlives whatever the
// engine still has running at the end of a test.
struct DownloadTest : ::testing::Test {
    LoopbackServer server;
    Engine eng;
    Fetcher* fetcher = nullptr;

    void SetUp() override {
        eng.downloads().setDownloader(backends::createDownloader(testLimits()));
        fetcher = eng.createObject("fetcher")->AddComponent<Fetcher>();
    }
    // Steps frames (real time passes between them) until `done`; false after ten seconds.
    template <class F>
    bool stepUntil(F done) {
        // The deadline counts real time, as network waits do, and lies well beyond the one second
        // a download may take in all.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done()) {
            if (std::chrono::steady_clock::now() > until) return false;
            eng.step(1 / 60.f);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    // Downloads `path` and returns the error text ("" on success).
    std::string fetch(const std::string& url, bool image = false) {
        // An answer left from an earlier call would end the wait at once and be returned as the
        // result of this request.
        fetcher->error.reset();
        fetcher->StartCoroutine(fetcher->fetch(url, image));
        EXPECT_TRUE(stepUntil([&] { return fetcher->error.has_value(); })) << url;
        // After a timeout this yields a text that is neither "" nor an expected message, so the
        // caller's own check fails too.
        return fetcher->error.value_or("no answer");
    }
};

TEST_F(DownloadTest, TextArrivesAndTheRoutineGoesOnInALaterFrame) {
    server.route("/doc", {200, "{\"datas\": []}", "application/json"});
    const std::uint64_t started = eng.frame();
    EXPECT_EQ(fetch(server.url("/doc")), "");
    EXPECT_EQ(*fetcher->text, "{\"datas\": []}");
    EXPECT_GT(fetcher->resumedAt, started);
    EXPECT_EQ(eng.downloads().sent(), 1u);
}

// Each route breaks one bound or fails in one way, and is fetched in turn by the same component. A
// failed download must also leave the text empty rather than partial.
TEST_F(DownloadTest, EveryBoundHoldsWhateverTheServerSends) {
    LoopbackServer::Response redirectToFile{302, "", "text/plain"};
    redirectToFile.location = "file:///etc/passwd";
    LoopbackServer::Response redirectHere{301, "", "text/plain"};
    redirectHere.location = "/doc";
    LoopbackServer::Response noLength{200, std::string(5000, 'x')};
    // Without an announced length the limit has to be applied to the bytes as they come in.
    noLength.sendLength = false;
    LoopbackServer::Response endless{200, ""};
    endless.endlessBytes = 100u << 20;
    LoopbackServer::Response stalled{200, ""};
    stalled.stall = true;
    LoopbackServer::Response slowBody{200, "late"};
    // Five seconds of silence against a total limit of one, so the body never arrives in time.
    slowBody.secondsBeforeBody = 5;
    server.route("/doc", {200, "the text"});
    server.route("/long", {200, std::string(5000, 'x')});
    server.route("/no-length", noLength);
    server.route("/endless", endless);
    server.route("/stall", stalled);
    server.route("/slow", slowBody);
    server.route("/to-file", redirectToFile);
    server.route("/moved", redirectHere);
    server.route("/broken", {500, "oops"});

    struct Case {
        std::string url;
        std::string errorHas;  // "" for success
    };
    // The expected texts are fragments; "imed out" and "onnect" leave out the first letter so that
    // either capitalisation matches. "/missing" has no route, which the server answers with 404.
    const Case cases[] = {
        {server.url("/moved"), ""},
        {server.url("/missing"), "HTTP 404"},
        {server.url("/broken"), "HTTP 500"},
        {server.url("/long"), "more than the 1000 bytes"},
        {server.url("/no-length"), "more than the 1000 bytes"},
        {server.url("/endless"), "more than the 1000 bytes"},
        {server.url("/stall"), "imed out"},
        {server.url("/slow"), "imed out"},
        {server.url("/to-file"), "file"},
        {"http://127.0.0.1:1/nothing-listens-here", "onnect"},
    };
    for (const auto& c : cases) {
        const std::string error = fetch(c.url);
        if (c.errorHas.empty()) {
            EXPECT_EQ(error, "") << c.url;
            EXPECT_EQ(*fetcher->text, "the text");
        } else {
            EXPECT_NE(error.find(c.errorHas), std::string::npos) << c.url << ": " << error;
            // The first case left "the text" here, so this also shows that a failure overwrites
            // the earlier result.
            EXPECT_EQ(*fetcher->text, "") << c.url;
        }
    }
}

TEST_F(DownloadTest, AddressesOtherThanHttpAreNeverSent) {
    for (const char* url : {"file:///etc/passwd", "javascript:alert(1)", "ftp://127.0.0.1/x", "", "http://",
                            "gopher://127.0.0.1:70/"}) {
        EXPECT_EQ(fetch(url), "only http and https addresses are downloaded") << url;
    }
    EXPECT_EQ(eng.downloads().sent(), 0u);
}

TEST_F(DownloadTest, ImagesAreDecodedIntoSpritesAndBadOnesRefused) {
    server.route("/icon.png", {200, pngBytes(40, 20), "image/png"});
    server.route("/big.png", {200, pngBytes(250, 125), "image/png"});
    // Only a header claiming ten thousand million pixels: the refusal has to come from the stated
    // size, before memory is set aside for the pixels.
    server.route("/huge.png", {200, pngHeaderOnly(100000, 100000), "image/png"});
    server.route("/wide.png", {200, pngBytes(301, 10), "image/png"});
    server.route("/text.png", {200, "<html>not an image</html>", "image/png"});
    // A PNG's signature and header chunk take 33 bytes, so the first 60 still give a valid 40 x 40
    // size and the failure comes only in decoding.
    server.route("/cut.png", {200, pngBytes(40, 40).substr(0, 60), "image/png"});
    // 70 << 10 is 71680 bytes, over the limit of 65536, so the byte count is reported and not the
    // unreadable content.
    server.route("/heavy.png", {200, std::string(70 << 10, '\x89'), "image/png"});

    EXPECT_EQ(fetch(server.url("/icon.png"), true), "");
    ASSERT_TRUE(fetcher->texture);
    EXPECT_EQ(fetcher->texture.width(), 40);
    EXPECT_EQ(fetcher->texture.height(), 20);
    const SpriteInfo* sprite = eng.sprites().find(fetcher->texture.sprite);
    ASSERT_NE(sprite, nullptr);
    EXPECT_FLOAT_EQ(sprite->size.x, 1.0f);  // the longest side is one unit
    EXPECT_FLOAT_EQ(sprite->size.y, 0.5f);
    EXPECT_EQ(fetcher->texture.pixels->rgba[0], 0x30);  // red of the first pixel
    EXPECT_EQ(fetcher->texture.pixels->rgba[2], 0xe0);

    EXPECT_EQ(fetch(server.url("/big.png"), true), "");
    EXPECT_EQ(fetcher->texture.width(), 100);  // kept at most 100 pixels a side
    EXPECT_EQ(fetcher->texture.height(), 50);

    const std::pair<const char*, const char*> refused[] = {
        {"/huge.png", "100000 x 100000 pixels"},
        {"/wide.png", "301 x 10 pixels"},
        {"/text.png", "not a PNG or JPEG image"},
        {"/cut.png", "cannot be decoded"},
        {"/heavy.png", "more than the 65536 bytes"},
    };
    for (auto [path, why] : refused) {
        const std::string error = fetch(server.url(path), true);
        EXPECT_NE(error.find(why), std::string::npos) << path << ": " << error;
        // A refused image replaces the texture of the download before it with an empty one.
        EXPECT_FALSE(fetcher->texture) << path;
    }
}

TEST_F(DownloadTest, APixelSpriteIsForgottenOnceNobodyKeepsItsPixels) {
    server.route("/icon.png", {200, pngBytes(8, 8), "image/png"});
    ASSERT_EQ(fetch(server.url("/icon.png"), true), "");
    // Copying the name does not hold the pixels. The second download of the same address gets
    // another name, or the two lookups below could not differ.
    const std::string first = fetcher->texture.sprite;
    fetcher->texture = {};
    ASSERT_EQ(fetch(server.url("/icon.png"), true), "");
    EXPECT_EQ(eng.sprites().find(first), nullptr);
    EXPECT_NE(eng.sprites().find(fetcher->texture.sprite), nullptr);
}

TEST_F(DownloadTest, RemovingTheOwnerCancelsADownloadInFlightAndDropsItsAnswer) {
    LoopbackServer::Response stalled{200, ""};
    stalled.stall = true;
    LoopbackServer::Response late{200, "too late"};
    late.secondsBeforeBody = 0.3;
    server.route("/stall", stalled);
    server.route("/late", late);
    // Limits far longer than the test waits: only the cancel can end these downloads in time.
    DownloadLimits patient = testLimits();
    patient.connectSeconds = patient.totalSeconds = 600;
    eng.downloads().setDownloader(backends::createDownloader(patient));
    auto* other = eng.createObject("other")->AddComponent<Fetcher>();
    fetcher->StartCoroutine(fetcher->fetch(server.url("/stall"), false));
    other->StartCoroutine(other->fetch(server.url("/late"), false));
    // Both requests must have reached the server before their owners go, otherwise nothing would
    // be in flight to cancel. No frame is stepped until then, so sending does not depend on one.
    ASSERT_TRUE(server.waitForRequests(2));

    eng.destroy(fetcher->gameObject());
    eng.destroy(other->gameObject());
    eng.step(1 / 60.f);
    // The stalled server sees its client hang up; the late answer comes to nobody.
    EXPECT_TRUE(server.waitForClientsGone(1));
    // At least 600 ms pass here, twice the 0.3 s delay of the late answer, so it would have shown
    // up by now.
    for (int i = 0; i < 30; ++i) {
        eng.step(1 / 60.f);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(eng.downloads().running(), 0u);
    EXPECT_EQ(eng.pendingRoutines(), 0u);
}

// Uses a bare engine, since the fixture installs a downloader in its set-up.
TEST(Downloads, WithoutADownloaderEveryRequestFailsInTheNextFrame) {
    Engine eng;
    auto* f = eng.createObject("f")->AddComponent<Fetcher>();
    f->StartCoroutine(f->fetch("https://example.test/catalogue.json", false));
    // Even a failure known at once is not delivered inside StartCoroutine; the routine resumes in
    // the next step.
    EXPECT_FALSE(f->error);
    eng.step(1 / 60.f);
    ASSERT_TRUE(f->error);
    EXPECT_EQ(*f->error, "downloads are not available here");
    EXPECT_EQ(eng.downloads().sent(), 0u);
}

}  // namespace
