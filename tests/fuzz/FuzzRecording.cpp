// The recording reader on any bytes: it reads them through or names the line that is wrong, and a
// recording it takes replays frame by frame (frame times, input, checks, downloads) as a replay
// reads it, then once more from an earlier frame.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/Recording.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string error;
    auto recording =
        engine::Recording::parse(std::string(reinterpret_cast<const char*>(data), size), "fuzz.txt", "0.1.0", error);
    if (!recording) {
        if (error.rfind("fuzz.txt", 0) != 0 || error.size() > 600) std::abort();
        return 0;
    }
    if (recording->screenWidth() > 8192 || recording->screenHeight() > 8192) std::abort();
    recording->settingsStore();
    auto downloads = recording->downloader();
    for (std::uint64_t id = 1; id <= 4; ++id) downloads->start(id, "https://example.test/", engine::Downloader::Kind::Text);
    engine::InputState input;
    auto cells = [](int bx, int by) -> std::optional<engine::Vec3> {
        if (bx < 0 || bx > 6 || by < 0 || by > 8) return std::nullopt;
        return engine::Vec3(static_cast<float>(bx) * 60 + 60, static_cast<float>(by) * 60 + 100, 0);
    };
    const std::uint64_t last = std::min<std::uint64_t>(recording->lastFrame(), 3000);
    for (std::uint64_t frame = 1; frame <= last; ++frame) {
        const float dt = recording->frameTime(frame, 1.0f / 60);
        if (!(dt > 0 && dt <= 1)) std::abort();
        recording->apply(frame, input, cells);
        recording->check(frame);
        for (auto& answer : downloads->finished())
            if (answer.id < 1 || answer.id > 4) std::abort();
        if (input.outputWidth > 8192 || input.outputHeight > 8192) std::abort();
    }
    if (last > 1) recording->apply(last / 2, input, cells);
    return 0;
}
