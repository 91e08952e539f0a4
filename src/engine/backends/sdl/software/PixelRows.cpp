// The row blends and samplers of drawing by hand, scalar and AVX2, and the choice between them
// (see PixelRows.h).
#include "PixelRows.h"

#include <atomic>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define LODESTAR_X86 1
#endif

namespace engine::backends::sdl {
namespace {

// Chosen at run time rather than by the loader (an ifunc resolver runs before any sanitizer or
// anything else is set up).
std::atomic<RowCode>& current() {
    static std::atomic<RowCode> code{hasAvx2() ? RowCode::Avx2 : RowCode::Scalar};
    return code;
}

bool avx2() {
#ifdef LODESTAR_X86
    return current().load(std::memory_order_relaxed) == RowCode::Avx2;
#else
    return false;
#endif
}

// The blends have no branches, so that the compiler turns them into vector code: each body is
// compiled twice, as scalar code and for AVX2.
__attribute__((always_inline)) inline void blendBody(const Uint32* from, Uint32* to, int count, Uint32 alphaMod,
                                                     Uint32 rMod, Uint32 gMod, Uint32 bMod) {
    for (int x = 0; x < count; ++x) {
        const Uint32 p = from[x], q = to[x];
        const Uint32 a = ((p >> 24) * alphaMod + 128) * 257 >> 16, na = 255 - a;
        const Uint32 r = ((p >> 16 & 255) * rMod + 128) * 257 >> 16;
        const Uint32 g = ((p >> 8 & 255) * gMod + 128) * 257 >> 16;
        const Uint32 b = ((p & 255) * bMod + 128) * 257 >> 16;
        Uint32 rb = (r << 16 | b) * a + (q & 0x00ff00ffu) * na;
        rb = ((rb + 0x00800080u + (rb >> 8 & 0x00ff00ffu)) >> 8) & 0x00ff00ffu;
        Uint32 gg = (g << 8) * a + (q & 0x0000ff00u) * na;
        gg = ((gg + 0x00008000u + (gg >> 8 & 0x0000ff00u)) >> 8) & 0x0000ff00u;
        to[x] = 0xff000000u | rb | gg;
    }
}

__attribute__((always_inline)) inline void blendFadedBody(const Uint32* from, Uint32* to, int count, Uint32 alphaMod) {
    for (int x = 0; x < count; ++x) {
        const Uint32 p = from[x], q = to[x];
        const Uint32 a = ((p >> 24) * alphaMod + 128) * 257 >> 16, na = 255 - a;
        Uint32 rb = (p & 0x00ff00ffu) * a + (q & 0x00ff00ffu) * na;
        rb = ((rb + 0x00800080u + (rb >> 8 & 0x00ff00ffu)) >> 8) & 0x00ff00ffu;
        Uint32 g = (p & 0x0000ff00u) * a + (q & 0x0000ff00u) * na;
        g = ((g + 0x00008000u + (g >> 8 & 0x0000ff00u)) >> 8) & 0x0000ff00u;
        to[x] = 0xff000000u | rb | g;
    }
}

__attribute__((always_inline)) inline void blendPlainBody(const Uint32* from, Uint32* to, int count) {
    for (int x = 0; x < count; ++x) {
        const Uint32 p = from[x], q = to[x];
        const Uint32 a = p >> 24, na = 255 - a;
        Uint32 rb = (p & 0x00ff00ffu) * a + (q & 0x00ff00ffu) * na;
        rb = ((rb + 0x00800080u + (rb >> 8 & 0x00ff00ffu)) >> 8) & 0x00ff00ffu;
        Uint32 g = (p & 0x0000ff00u) * a + (q & 0x0000ff00u) * na;
        g = ((g + 0x00008000u + (g >> 8 & 0x0000ff00u)) >> 8) & 0x0000ff00u;
        to[x] = 0xff000000u | rb | g;
    }
}

__attribute__((optimize("O3"))) void blendRowScalar(const Uint32* from, Uint32* to, int count, Uint32 alphaMod,
                                                    Uint32 rMod, Uint32 gMod, Uint32 bMod) {
    blendBody(from, to, count, alphaMod, rMod, gMod, bMod);
}
__attribute__((optimize("O3"))) void blendRowFadedScalar(const Uint32* from, Uint32* to, int count, Uint32 alphaMod) {
    blendFadedBody(from, to, count, alphaMod);
}
__attribute__((optimize("O3"))) void blendRowPlainScalar(const Uint32* from, Uint32* to, int count) {
    blendPlainBody(from, to, count);
}
#ifdef LODESTAR_X86
__attribute__((target("avx2"), optimize("O3"))) void blendRowAvx2(const Uint32* from, Uint32* to, int count,
                                                                  Uint32 alphaMod, Uint32 rMod, Uint32 gMod,
                                                                  Uint32 bMod) {
    blendBody(from, to, count, alphaMod, rMod, gMod, bMod);
}
__attribute__((target("avx2"), optimize("O3"))) void blendRowFadedAvx2(const Uint32* from, Uint32* to, int count,
                                                                       Uint32 alphaMod) {
    blendFadedBody(from, to, count, alphaMod);
}
__attribute__((target("avx2"), optimize("O3"))) void blendRowPlainAvx2(const Uint32* from, Uint32* to, int count) {
    blendPlainBody(from, to, count);
}
#endif

// One row of a scaled, turned or flipped copy: texel coordinates start at (u, v) and step by (du, dv)
// per pixel, in 1/65536 texels. Each pixel is the four nearest texels weighted by closeness and by
// their alpha (premultiplied, so that transparent texels lend no colour to the edges). Onto the
// screen (`over`) it is tinted and laid over the pixel there; into a copy it is written as it is,
// a pixel with nothing to show as transparent.
template <bool over>
__attribute__((optimize("O3"))) void sampleRow(const Uint32* texels, int pitch, int width, int height, Uint32* to,
                                                int count, std::int64_t u, std::int64_t v, std::int64_t du,
                                                std::int64_t dv, Uint32 alphaMod = 255, Uint32 rMod = 255,
                                                Uint32 gMod = 255, Uint32 bMod = 255) {
    // Sums of weight (2^14 in all) * alpha * channel; on screen, tinted over 255^3.
    constexpr std::uint64_t kOver255Cubed = (1ull << 40) / (255ull * 255 * 255) + 1;
    const std::uint64_t rTint = rMod * alphaMod * kOver255Cubed, gTint = gMod * alphaMod * kOver255Cubed,
                        bTint = bMod * alphaMod * kOver255Cubed;
    for (int x = 0; x < count; ++x, u += du, v += dv) {
        const std::int64_t su = u - 32768, sv = v - 32768;  // texel centres sit at half coordinates
        const int x0 = static_cast<int>(su >> 16), y0 = static_cast<int>(sv >> 16);
        const Uint32 fx = static_cast<Uint32>(su >> 9) & 127, fy = static_cast<Uint32>(sv >> 9) & 127;
        Uint32 p[4];
        if (static_cast<unsigned>(x0) < static_cast<unsigned>(width - 1) &&
            static_cast<unsigned>(y0) < static_cast<unsigned>(height - 1)) {
            const Uint32* t = texels + static_cast<std::ptrdiff_t>(y0) * pitch + x0;
            p[0] = t[0], p[1] = t[1], p[2] = t[pitch], p[3] = t[pitch + 1];
        } else {
            for (int k = 0; k < 4; ++k) {  // transparent outside the raster
                const int tx = x0 + (k & 1), ty = y0 + (k >> 1);
                p[k] = static_cast<unsigned>(tx) < static_cast<unsigned>(width) &&
                               static_cast<unsigned>(ty) < static_cast<unsigned>(height)
                           ? texels[static_cast<std::ptrdiff_t>(ty) * pitch + tx]
                           : 0;
            }
        }
        if ((p[0] | p[1] | p[2] | p[3]) >> 24 == 0) {  // all four transparent
            if constexpr (!over) to[x] = 0;
            continue;
        }
        const Uint32 weight[4] = {(128 - fx) * (128 - fy), fx * (128 - fy), (128 - fx) * fy, fx * fy};
        Uint32 a = 0, r = 0, g = 0, b = 0;
        for (int k = 0; k < 4; ++k) {
            const Uint32 wa = weight[k] * (p[k] >> 24);  // at most 2^14 * 255
            a += wa;
            r += wa * (p[k] >> 16 & 255);
            g += wa * (p[k] >> 8 & 255);
            b += wa * (p[k] & 255);
        }
        if (a < 1024) {  // under a sixteenth of a level: nothing shows
            if constexpr (!over) to[x] = 0;
            continue;
        }
        if constexpr (!over) {
            const float per = 1.0f / static_cast<float>(a);
            auto straight = [per](Uint32 c) { return std::min<Uint32>(255, static_cast<Uint32>(static_cast<float>(c) * per + 0.5f)); };
            to[x] = (a + 8192) >> 14 << 24 | straight(r) << 16 | straight(g) << 8 | straight(b);
        } else {
            const Uint32 alpha = ((a >> 6) * alphaMod * 257 + (1u << 23)) >> 24;  // (a / 2^14) * alphaMod / 255
            const Uint32 pr = static_cast<Uint32>(((r >> 14) * rTint) >> 40);
            const Uint32 pg = static_cast<Uint32>(((g >> 14) * gTint) >> 40);
            const Uint32 pb = static_cast<Uint32>(((b >> 14) * bTint) >> 40);
            const Uint32 q = to[x], keep = 255 - alpha;
            const Uint32 outR = std::min<Uint32>(255, pr + ((q >> 16 & 255) * keep + 127) / 255);
            const Uint32 outG = std::min<Uint32>(255, pg + ((q >> 8 & 255) * keep + 127) / 255);
            const Uint32 outB = std::min<Uint32>(255, pb + ((q & 255) * keep + 127) / 255);
            to[x] = 0xff000000u | outR << 16 | outG << 8 | outB;
        }
    }
}


struct LevelColumn {
    Uint32 a, r, g, b;  // weight * alpha and weight * alpha * channel, the two texel rows summed
};

// Columns [from, to) of two texel rows mixed by the vertical weight.
__attribute__((always_inline)) inline void levelColumnsBody(const Uint32* above, const Uint32* below, Uint32 fy,
                                                            LevelColumn* col, int from, int to) {
    for (int c = from; c < to; ++c) {
        const Uint32 p = above[c], q = below[c];
        const Uint32 wp = (128 - fy) * (p >> 24), wq = fy * (q >> 24);
        col[c] = {wp + wq, wp * (p >> 16 & 255) + wq * (q >> 16 & 255), wp * (p >> 8 & 255) + wq * (q >> 8 & 255),
                  wp * (p & 255) + wq * (q & 255)};
    }
}

__attribute__((optimize("O3"))) void levelColumnsScalar(const Uint32* above, const Uint32* below, Uint32 fy,
                                                        LevelColumn* col, int from, int to) {
    levelColumnsBody(above, below, fy, col, from, to);
}
#ifdef LODESTAR_X86
__attribute__((target("avx2"), optimize("O3"))) void levelColumnsAvx2(const Uint32* above, const Uint32* below,
                                                                      Uint32 fy, LevelColumn* col, int from, int to) {
    levelColumnsBody(above, below, fy, col, from, to);
}
#endif

void levelColumns(const Uint32* above, const Uint32* below, Uint32 fy, LevelColumn* col, int from, int to) {
#ifdef LODESTAR_X86
    if (avx2()) return levelColumnsAvx2(above, below, fy, col, from, to);
#endif
    levelColumnsScalar(above, below, fy, col, from, to);
}

// The pixels of such a row from its texel columns, without branches.
__attribute__((optimize("O3"))) void levelPixelsScalar(const LevelColumn* col, Uint32* to, int count, std::int64_t u,
                                                      std::int64_t du) {
    for (int x = 0; x < count; ++x) {
        const std::int64_t su = u + du * x - 32768;
        const int x0 = static_cast<int>(su >> 16);
        const Uint32 fx = static_cast<Uint32>(su >> 9) & 127, gx = 128 - fx;
        const LevelColumn& l = col[x0];
        const LevelColumn& rr = col[x0 + 1];
        const Uint32 a = gx * l.a + fx * rr.a;
        const Uint32 r = gx * l.r + fx * rr.r, g = gx * l.g + fx * rr.g, b = gx * l.b + fx * rr.b;
        // Under a sixteenth of a level nothing shows. The sums stay under 2^31, so they convert as
        // signed numbers, exactly.
        const float per = 1.0f / static_cast<float>(static_cast<std::int32_t>(a | (a < 1024)));
        auto straight = [per](Uint32 c) {
            return static_cast<Uint32>(std::min<std::int32_t>(
                255, static_cast<std::int32_t>(static_cast<float>(static_cast<std::int32_t>(c)) * per + 0.5f)));
        };
        const Uint32 pixel = (a + 8192) >> 14 << 24 | straight(r) << 16 | straight(g) << 8 | straight(b);
        to[x] = a < 1024 ? 0u : pixel;
    }
}

#ifdef LODESTAR_X86
// A value of the columns left and right of eight pixels, mixed by their horizontal weights.
__attribute__((target("avx2"), always_inline)) inline __m256i mixColumns(__m256i left, __m256i right, __m256i gx, __m256i fx) {
    return _mm256_add_epi32(_mm256_mullo_epi32(gx, left), _mm256_mullo_epi32(fx, right));
}

// A weighted channel sum back to a straight 0-255 level.
__attribute__((target("avx2"), always_inline)) inline __m256i straightChannel(__m256i c, __m256 per) {
    const __m256 level = _mm256_add_ps(_mm256_mul_ps(_mm256_cvtepi32_ps(c), per), _mm256_set1_ps(0.5f));
    return _mm256_min_epi32(_mm256_set1_epi32(255), _mm256_cvttps_epi32(level));
}

// Eight pixels from their weighted sums: alpha with 14 bits below the level, the channels
// premultiplied by it. Next to nothing of alpha (under 1024) comes out transparent.
__attribute__((target("avx2"), always_inline)) inline __m256i straightPixels(__m256i a, __m256i r, __m256i g, __m256i b) {
    const __m256i faint = _mm256_cmpgt_epi32(_mm256_set1_epi32(1024), a);  // a < 1024 (a < 2^31)
    const __m256 per =
        _mm256_div_ps(_mm256_set1_ps(1.0f), _mm256_cvtepi32_ps(_mm256_or_si256(a, _mm256_srli_epi32(faint, 31))));
    __m256i pixel = _mm256_slli_epi32(_mm256_srli_epi32(_mm256_add_epi32(a, _mm256_set1_epi32(8192)), 14), 24);
    pixel = _mm256_or_si256(pixel, _mm256_slli_epi32(straightChannel(r, per), 16));
    pixel = _mm256_or_si256(pixel, _mm256_slli_epi32(straightChannel(g, per), 8));
    pixel = _mm256_or_si256(pixel, straightChannel(b, per));
    return _mm256_andnot_si256(faint, pixel);
}

// The same, eight pixels at a time with AVX2: the same integer sums, and the same single-precision
// products, each rounded as the scalar code rounds it (no fused multiply-add), so the bits agree.
// The texel positions are followed in 32 bits: a row reaching beyond 32767 texels is left to the
// code above.
__attribute__((target("avx2"))) void levelPixelsAvx2(const LevelColumn* col, Uint32* to, int count, std::int64_t u,
                                                     std::int64_t du) {
    const std::int64_t first = u - 32768, last = first + du * (count - 1);
    const std::int64_t limit = std::int64_t{1} << 31;
    int x = 0;
    if (first > -limit && first < limit && last > -limit && last < limit && du > -(limit >> 4) && du < (limit >> 4)) {
        const __m256i steps = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
        const __m256i step8 = _mm256_set1_epi32(static_cast<int>(du * 8));
        __m256i su = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(first)),
                                      _mm256_mullo_epi32(steps, _mm256_set1_epi32(static_cast<int>(du))));
        const __m256i k127 = _mm256_set1_epi32(127), k128 = _mm256_set1_epi32(128);
        alignas(32) int at[8];
        for (; x + 8 <= count; x += 8, su = _mm256_add_epi32(su, step8)) {
            const __m256i x0 = _mm256_srai_epi32(su, 16);
            const __m256i fx = _mm256_and_si256(_mm256_srai_epi32(su, 9), k127), gx = _mm256_sub_epi32(k128, fx);
            // Each pixel's two columns side by side (left a r g b, right a r g b), turned into eight
            // lanes of each of the eight values: cheaper than gathering them one value at a time.
            _mm256_store_si256(reinterpret_cast<__m256i*>(at), x0);
            __m256i c[8];
            for (int i = 0; i < 8; ++i) c[i] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(col + at[i]));
            const __m256i t0 = _mm256_unpacklo_epi32(c[0], c[1]), t1 = _mm256_unpackhi_epi32(c[0], c[1]);
            const __m256i t2 = _mm256_unpacklo_epi32(c[2], c[3]), t3 = _mm256_unpackhi_epi32(c[2], c[3]);
            const __m256i t4 = _mm256_unpacklo_epi32(c[4], c[5]), t5 = _mm256_unpackhi_epi32(c[4], c[5]);
            const __m256i t6 = _mm256_unpacklo_epi32(c[6], c[7]), t7 = _mm256_unpackhi_epi32(c[6], c[7]);
            const __m256i q0 = _mm256_unpacklo_epi64(t0, t2), q1 = _mm256_unpackhi_epi64(t0, t2);
            const __m256i q2 = _mm256_unpacklo_epi64(t1, t3), q3 = _mm256_unpackhi_epi64(t1, t3);
            const __m256i q4 = _mm256_unpacklo_epi64(t4, t6), q5 = _mm256_unpackhi_epi64(t4, t6);
            const __m256i q6 = _mm256_unpacklo_epi64(t5, t7), q7 = _mm256_unpackhi_epi64(t5, t7);
            // q0: left a of pixels 0-3 | right a of 0-3 (lanes 4-7: the right column), and so on.
            const __m256i la = _mm256_permute2x128_si256(q0, q4, 0x20), ra = _mm256_permute2x128_si256(q0, q4, 0x31);
            const __m256i lr = _mm256_permute2x128_si256(q1, q5, 0x20), rr = _mm256_permute2x128_si256(q1, q5, 0x31);
            const __m256i lg = _mm256_permute2x128_si256(q2, q6, 0x20), rg = _mm256_permute2x128_si256(q2, q6, 0x31);
            const __m256i lb = _mm256_permute2x128_si256(q3, q7, 0x20), rb = _mm256_permute2x128_si256(q3, q7, 0x31);
            const __m256i a = mixColumns(la, ra, gx, fx), r = mixColumns(lr, rr, gx, fx);
            const __m256i g = mixColumns(lg, rg, gx, fx), b = mixColumns(lb, rb, gx, fx);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + x), straightPixels(a, r, g, b));
        }
    }
    levelPixelsScalar(col, to + x, count - x, u + du * x, du);
}
#endif

void levelPixels(const LevelColumn* col, Uint32* to, int count, std::int64_t u, std::int64_t du) {
#ifdef LODESTAR_X86
    if (avx2()) return levelPixelsAvx2(col, to, count, u, du);
#endif
    levelPixelsScalar(col, to, count, u, du);
}

#ifdef LODESTAR_X86
// Texel k of the four around eight points (k & 1: the right one, k >> 1: the one below), transparent
// outside the raster.
__attribute__((target("avx2"), always_inline)) inline __m256i texelsAround(const Uint32* texels, __m256i x0, __m256i y0,
                                                                         int k, __m256i pitch, __m256i width,
                                                                         __m256i height) {
    const __m256i tx = _mm256_add_epi32(x0, _mm256_set1_epi32(k & 1)), ty = _mm256_add_epi32(y0, _mm256_set1_epi32(k >> 1));
    // 0 <= t < limit, as signed numbers
    const __m256i inX = _mm256_andnot_si256(_mm256_cmpgt_epi32(_mm256_setzero_si256(), tx), _mm256_cmpgt_epi32(width, tx));
    const __m256i inY = _mm256_andnot_si256(_mm256_cmpgt_epi32(_mm256_setzero_si256(), ty), _mm256_cmpgt_epi32(height, ty));
    const __m256i inside = _mm256_and_si256(inX, inY);
    const __m256i at = _mm256_and_si256(_mm256_add_epi32(_mm256_mullo_epi32(ty, pitch), tx), inside);
    return _mm256_mask_i32gather_epi32(_mm256_setzero_si256(), reinterpret_cast<const int*>(texels), at, inside, 4);
}

// sampleRow<false>, eight pixels at a time with AVX2, to the same bits: the same texels (those
// outside the raster transparent), the same integer sums and the same single-precision division
// and products. Positions are followed in 32 bits: a row whose points leave that range, or a
// raster too large for 32-bit offsets, is left to sampleRow.
__attribute__((target("avx2"))) void sampleCopyRowAvx2(const Uint32* texels, int pitch, int width, int height, Uint32* to,
                                                       int count, std::int64_t u, std::int64_t v, std::int64_t du,
                                                       std::int64_t dv) {
    const std::int64_t limit = std::int64_t{1} << 30;
    auto fits = [limit](std::int64_t a) { return a > -limit && a < limit; };
    const std::int64_t u0 = u - 32768, v0 = v - 32768, u1 = u0 + du * count, v1 = v0 + dv * count;
    int x = 0;
    if (fits(u0) && fits(v0) && fits(u1) && fits(v1) && fits(du * 8) && fits(dv * 8) &&
        static_cast<std::int64_t>(pitch) * (height + 1) < limit) {
        const __m256i steps = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
        __m256i su = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(u0)), _mm256_mullo_epi32(steps, _mm256_set1_epi32(static_cast<int>(du))));
        __m256i sv = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(v0)), _mm256_mullo_epi32(steps, _mm256_set1_epi32(static_cast<int>(dv))));
        const __m256i stepU = _mm256_set1_epi32(static_cast<int>(du * 8)), stepV = _mm256_set1_epi32(static_cast<int>(dv * 8));
        const __m256i vPitch = _mm256_set1_epi32(pitch), vWidth = _mm256_set1_epi32(width), vHeight = _mm256_set1_epi32(height);
        const __m256i k127 = _mm256_set1_epi32(127), k128 = _mm256_set1_epi32(128), k255 = _mm256_set1_epi32(255);
        for (; x + 8 <= count; x += 8, su = _mm256_add_epi32(su, stepU), sv = _mm256_add_epi32(sv, stepV)) {
            const __m256i x0 = _mm256_srai_epi32(su, 16), y0 = _mm256_srai_epi32(sv, 16);
            const __m256i fx = _mm256_and_si256(_mm256_srai_epi32(su, 9), k127), fy = _mm256_and_si256(_mm256_srai_epi32(sv, 9), k127);
            const __m256i gx = _mm256_sub_epi32(k128, fx), gy = _mm256_sub_epi32(k128, fy);
            const __m256i weight[4] = {_mm256_mullo_epi32(gx, gy), _mm256_mullo_epi32(fx, gy), _mm256_mullo_epi32(gx, fy),
                                       _mm256_mullo_epi32(fx, fy)};
            __m256i a = _mm256_setzero_si256(), r = a, g = a, b = a;
            for (int k = 0; k < 4; ++k) {
                const __m256i p = texelsAround(texels, x0, y0, k, vPitch, vWidth, vHeight);
                const __m256i wa = _mm256_mullo_epi32(weight[k], _mm256_srli_epi32(p, 24));
                a = _mm256_add_epi32(a, wa);
                r = _mm256_add_epi32(r, _mm256_mullo_epi32(wa, _mm256_and_si256(_mm256_srli_epi32(p, 16), k255)));
                g = _mm256_add_epi32(g, _mm256_mullo_epi32(wa, _mm256_and_si256(_mm256_srli_epi32(p, 8), k255)));
                b = _mm256_add_epi32(b, _mm256_mullo_epi32(wa, _mm256_and_si256(p, k255)));
            }
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + x), straightPixels(a, r, g, b));
        }
    }
    sampleRow<false>(texels, pitch, width, height, to + x, count - x, u + du * x, v + dv * x, du, dv);
}
#endif

}  // namespace

void sampleCopyRow(const Uint32* texels, int pitch, int width, int height, Uint32* to, int count, std::int64_t u,
                   std::int64_t v, std::int64_t du, std::int64_t dv) {
#ifdef LODESTAR_X86
    if (avx2()) return sampleCopyRowAvx2(texels, pitch, width, height, to, count, u, v, du, dv);
#endif
    sampleRow<false>(texels, pitch, width, height, to, count, u, v, du, dv);
}

// sampleRow<false> for a row that stays on one line of texels (a copy scaled or flipped but not
// turned: dv is 0), with the same result to the bit: the two texel rows are first mixed by the
// vertical weight once for each texel column the row reaches, then each pixel mixes two columns. A
// sprite drawn larger than its raster (an explosion from its stand-in) reads each column once, not
// for every pixel.
void sampleLevelRow(const Uint32* texels, int pitch, int width, int height, Uint32* to, int count, std::int64_t u,
                    std::int64_t v, std::int64_t du) {
    if (count <= 0) return;
    const std::int64_t sv = v - 32768;
    const int y0 = static_cast<int>(sv >> 16);
    const Uint32 fy = static_cast<Uint32>(sv >> 9) & 127;
    const std::int64_t first = u - 32768, last = first + du * (count - 1);
    const int c0 = static_cast<int>(std::min(first, last) >> 16), c1 = static_cast<int>(std::max(first, last) >> 16) + 1;
    thread_local std::vector<LevelColumn> columns;
    columns.resize(static_cast<std::size_t>(c1 - c0 + 1));
    const Uint32* above = static_cast<unsigned>(y0) < static_cast<unsigned>(height) ? texels + static_cast<std::ptrdiff_t>(y0) * pitch : nullptr;
    const Uint32* below =
        static_cast<unsigned>(y0 + 1) < static_cast<unsigned>(height) ? texels + static_cast<std::ptrdiff_t>(y0 + 1) * pitch : nullptr;
    // Outside the raster the texels are transparent: a missing row reads as one of zeros.
    thread_local std::vector<Uint32> zeros;
    if (!above || !below) zeros.assign(static_cast<std::size_t>(width), 0u);
    LevelColumn* col = columns.data() - c0;
    const int from = std::max(c0, 0), to_ = std::min(c1, width - 1);
    for (int c = c0; c < std::min(from, c1 + 1); ++c) col[c] = {0, 0, 0, 0};
    for (int c = std::max(to_ + 1, c0); c <= c1; ++c) col[c] = {0, 0, 0, 0};
    levelColumns(above ? above : zeros.data(), below ? below : zeros.data(), fy, col, from, to_ + 1);
    levelPixels(col, to, count, u, du);
}

bool hasAvx2() {
#ifdef LODESTAR_X86
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
#else
    return false;
#endif
}

RowCode rowCode() { return avx2() ? RowCode::Avx2 : RowCode::Scalar; }

void useRowCode(RowCode code) { current().store(code == RowCode::Avx2 && hasAvx2() ? code : RowCode::Scalar); }

void blendRow(const Uint32* from, Uint32* to, int count, Uint32 alphaMod, Uint32 rMod, Uint32 gMod, Uint32 bMod) {
#ifdef LODESTAR_X86
    if (avx2()) return blendRowAvx2(from, to, count, alphaMod, rMod, gMod, bMod);
#endif
    blendRowScalar(from, to, count, alphaMod, rMod, gMod, bMod);
}

void blendRowFaded(const Uint32* from, Uint32* to, int count, Uint32 alphaMod) {
#ifdef LODESTAR_X86
    if (avx2()) return blendRowFadedAvx2(from, to, count, alphaMod);
#endif
    blendRowFadedScalar(from, to, count, alphaMod);
}

void blendRowPlain(const Uint32* from, Uint32* to, int count) {
#ifdef LODESTAR_X86
    if (avx2()) return blendRowPlainAvx2(from, to, count);
#endif
    blendRowPlainScalar(from, to, count);
}

void sampleOverRow(const Uint32* texels, int pitch, int width, int height, Uint32* to, int count, std::int64_t u,
                   std::int64_t v, std::int64_t du, std::int64_t dv, Uint32 alphaMod, Uint32 rMod, Uint32 gMod,
                   Uint32 bMod) {
    sampleRow<true>(texels, pitch, width, height, to, count, u, v, du, dv, alphaMod, rMod, gMod, bMod);
}

void setRect(SDL_Surface* screen, const SDL_Rect& r, Uint32 pixel) {
    for (int y = r.y; y < r.y + r.h; ++y) {
        auto* to = reinterpret_cast<Uint32*>(static_cast<Uint8*>(screen->pixels) + y * screen->pitch) + r.x;
        std::fill(to, to + r.w, pixel);
    }
}

__attribute__((optimize("O3"))) void blendRect(SDL_Surface* screen, const SDL_Rect& r, SDL_Color c) {
    if (c.a == 255) {
        setRect(screen, r, 0xff000000u | static_cast<Uint32>(c.r) << 16 | static_cast<Uint32>(c.g) << 8 | c.b);
        return;
    }
    const Uint32 keep = 255 - c.a;
    const Uint32 cr = c.r * c.a / 255u, cg = c.g * c.a / 255u, cb = c.b * c.a / 255u;
    for (int y = r.y; y < r.y + r.h; ++y) {
        auto* to = reinterpret_cast<Uint32*>(static_cast<Uint8*>(screen->pixels) + y * screen->pitch) + r.x;
        for (int x = 0; x < r.w; ++x) {
            const Uint32 q = to[x];
            to[x] = 0xff000000u | ((q >> 16 & 255) * keep / 255 + cr) << 16 | ((q >> 8 & 255) * keep / 255 + cg) << 8 |
                    ((q & 255) * keep / 255 + cb);
        }
    }
}

}  // namespace engine::backends::sdl
