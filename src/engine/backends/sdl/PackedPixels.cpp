/*
 * Packs a raster in one greedy pass and unpacks it with every count checked against the space
 * left. At each pixel pack() tries three places to copy from: the pixel before, the row above, and
 * where a pair with the same hash was last seen. The longest match becomes a step, together with
 * the new pixels gathered since the previous step. Distances count pixels without gaps, so both
 * directions go through a flat buffer when pitch and width differ.
 */
#include "PackedPixels.h"

#include <cstddef>
#include <cstring>

namespace engine::backends::sdl {
namespace {

// Taken off each copy count by pack() and added back by unpack(), so packed bytes are readable
// only with the value they were made with.
constexpr std::size_t kShortest = 2;  // copies shorter than this are given as new pixels
constexpr int kHashBits = 12;

void putCount(std::vector<std::uint8_t>& out, std::size_t n) {
    // The last byte must be below 255, as that is where getCount() stops: 300 gives 255, 45, and
    // 255 gives 255, 0.
    for (; n >= 255; n -= 255) out.push_back(255);
    out.push_back(static_cast<std::uint8_t>(n));
}

void putDistance(std::vector<std::uint8_t>& out, std::size_t n) {
    // 300 gives 172, 2: its low seven bits are 44, plus 128 for more to come, then 300 >> 7.
    for (; n >= 128; n >>= 7) out.push_back(static_cast<std::uint8_t>(n | 128));
    out.push_back(static_cast<std::uint8_t>(n));
}

// Both false when the bytes run out, or the number grows past anything a raster holds.
bool getCount(const std::uint8_t*& at, const std::uint8_t* end, std::size_t& n) {
    std::uint8_t b;
    do {
        if (at == end || n > (std::size_t{1} << 40)) return false;
        b = *at++;
        // Adds to what the caller passes in, the 15 already read from the step's first byte.
        n += b;
    } while (b == 255);
    return true;
}

bool getDistance(const std::uint8_t*& at, const std::uint8_t* end, std::size_t& n) {
    n = 0;
    for (int shift = 0;; shift += 7) {
        if (at == end || shift > 35) return false;
        const std::uint8_t b = *at++;
        n |= static_cast<std::size_t>(b & 127) << shift;
        if (!(b & 128)) return true;
    }
}

// Reads two pixels, so `p` must not be the last one.
std::size_t hashAt(const std::uint32_t* p) {
    const std::uint64_t v = (static_cast<std::uint64_t>(p[0]) << 32 | p[1]) * 0x9e3779b97f4a7c15ull;
    return static_cast<std::size_t>(v >> (64 - kHashBits));
}

// The pixels `px` (rows end to end) as steps.
void pack(const std::uint32_t* px, std::size_t total, std::size_t width, std::vector<std::uint8_t>& out) {
    std::vector<std::size_t> seen(std::size_t{1} << kHashBits, SIZE_MAX);  // where a pair of pixels was last
    std::size_t i = 0, newFrom = 0;
    // `copied` is 0 only for the closing step. 20 new pixels and 5 copied start with 0xF3,
    // followed by one count byte of 5.
    auto step = [&](std::size_t newTo, std::size_t distance, std::size_t copied) {
        const std::size_t fresh = newTo - newFrom, more = copied ? copied - kShortest : 0;
        out.push_back(static_cast<std::uint8_t>((fresh >= 15 ? 15 : fresh) << 4 | (more >= 15 ? 15 : more)));
        if (fresh >= 15) putCount(out, fresh - 15);
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(px + newFrom);
        out.insert(out.end(), bytes, bytes + fresh * 4);
        if (!copied) return;
        if (more >= 15) putCount(out, more - 15);
        putDistance(out, distance);
    };
    while (i + 1 < total) {
        std::size_t best = 0, bestDistance = 0;
        auto tryBack = [&](std::size_t distance) {
            if (distance == 0 || distance > i) return;
            // The match may run past i into the pixels it will itself produce. With ten equal
            // pixels, the first is given as new and the other nine are copied from one back.
            std::size_t n = 0;
            while (i + n < total && px[i + n] == px[i + n - distance]) ++n;
            if (n > best) best = n, bestDistance = distance;
        };
        tryBack(1);
        tryBack(width);
        std::size_t& slot = seen[hashAt(px + i)];
        // Different pairs can share a slot, but tryBack() compares the pixels themselves, so a
        // collision can only cost a match.
        if (slot != SIZE_MAX) tryBack(i - slot);
        slot = i;
        if (best < kShortest) {
            ++i;
            continue;
        }
        step(i, bestDistance, best);
        // Pairs inside the copied stretch are recorded too, so that later pixels can match from
        // the middle of it.
        for (std::size_t k = i + 1; k < i + best && k + 1 < total; ++k) seen[hashAt(px + k)] = k;
        i += best;
        newFrom = i;
    }
    // Written even when no new pixels are left, because unpack() accepts an end only right after a
    // step's new pixels.
    step(total, 0, 0);
}

}  // namespace

PackedPixels PackedPixels::of(const std::uint32_t* pixels, int pitch, int width, int height) {
    PackedPixels out;
    if (width <= 0 || height <= 0) return out;
    out.width = width;
    out.height = height;
    const std::size_t total = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    std::vector<std::uint32_t> flat;  // the rows end to end, so that the row above is `width` back
    const std::uint32_t* px = pixels;
    if (pitch != width) {
        flat.resize(total);
        for (int y = 0; y < height; ++y)
            std::memcpy(&flat[static_cast<std::size_t>(y) * static_cast<std::size_t>(width)],
                        pixels + static_cast<std::ptrdiff_t>(y) * pitch, static_cast<std::size_t>(width) * 4);
        px = flat.data();
    }
    out.bytes.reserve(total);
    pack(px, total, static_cast<std::size_t>(width), out.bytes);
    out.bytes.shrink_to_fit();
    return out;
}

bool PackedPixels::unpack(std::uint32_t* out, int pitch) const {
    if (width <= 0 || height <= 0 || pitch < width) return false;
    const std::size_t total = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    std::vector<std::uint32_t> flat;  // rows end to end, when the output's are not
    std::uint32_t* px = out;
    if (pitch != width) {
        flat.resize(total);
        px = flat.data();
    }
    const std::uint8_t *at = bytes.data(), *end = at + bytes.size();
    std::size_t done = 0;
    for (;;) {
        if (at == end) return false;
        const std::uint8_t head = *at++;
        std::size_t fresh = head >> 4, copied = head & 15;
        if (fresh == 15 && !getCount(at, end, fresh)) return false;
        // `done` never exceeds `total`, so the subtraction cannot wrap. Both the output and the
        // remaining input must have room before the copy.
        if (fresh > total - done || fresh * 4 > static_cast<std::size_t>(end - at)) return false;
        std::memcpy(px + done, at, fresh * 4);
        at += fresh * 4;
        done += fresh;
        if (at == end) {
            if (copied != 0 || done != total) return false;
            break;
        }
        std::size_t distance = 0;
        if (copied == 15 && !getCount(at, end, copied)) return false;
        copied += kShortest;
        // A distance of 0 would copy pixels not yet written, and one above `done` would read
        // before the start of the raster.
        if (!getDistance(at, end, distance) || distance == 0 || distance > done || copied > total - done) return false;
        std::uint32_t* to = px + done;
        const std::uint32_t* from = to - distance;
        if (distance == 1) {
            const std::uint32_t p = *from;
            for (std::size_t k = 0; k < copied; ++k) to[k] = p;
        } else if (distance >= copied) {
            std::memcpy(to, from, copied * 4);
        } else {
            // Source and target overlap here, so the order matters: going forward with distance 2
            // and 5 copied, A B continues as A B A B A.
            for (std::size_t k = 0; k < copied; ++k) to[k] = from[k];
        }
        done += copied;
    }
    if (px != out)
        for (int y = 0; y < height; ++y)
            std::memcpy(out + static_cast<std::ptrdiff_t>(y) * pitch, px + static_cast<std::size_t>(y) * static_cast<std::size_t>(width),
                        static_cast<std::size_t>(width) * 4);
    return true;
}

}  // namespace engine::backends::sdl
