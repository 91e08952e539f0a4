#include "TrueTypeFont.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>

#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb/stb_truetype.h>

namespace engine::backends::sdl {
namespace {

// Big-endian reads that give 0 past the end, so that a bad offset reads nothing instead of memory
// that is not the file's.
struct Bytes {
    const unsigned char* data = nullptr;
    std::size_t size = 0;

    // The second test catches `at + 2` wrapping round for an offset near the top of size_t, which
    // the first test alone would accept.
    unsigned u16(std::size_t at) const { return at + 2 <= size && at + 2 > at ? data[at] << 8 | data[at + 1] : 0; }
    // The cast gives the sign back: 0xfffb reads as 65531 and becomes -5.
    int s16(std::size_t at) const { return static_cast<std::int16_t>(u16(at)); }
    std::uint32_t u32(std::size_t at) const { return std::uint32_t{u16(at)} << 16 | u16(at + 2); }
};

struct Table {
    std::size_t offset = 0, length = 0;
    bool found = false;
};

// Directory records are 16 bytes from offset 12, so record 2 is at 44, with the tag first, the
// offset at +8 and the length at +12. The memcmp reads the file directly, not through the bounded
// readers, so checkLayout must have found that the whole directory fits before this is called.
Table findTable(const Bytes& file, const char* tag) {
    const unsigned count = file.u16(4);
    for (unsigned i = 0; i < count; ++i) {
        std::size_t record = 12 + 16 * std::size_t{i};
        if (std::memcmp(file.data + record, tag, 4) == 0) return {file.u32(record + 8), file.u32(record + 12), true};
    }
    return {};
}

// Why the file is not a TrueType font whose tables this reader can walk ("" when it is).
std::string checkLayout(const Bytes& file) {
    if (file.size < 12) return "too short to be a font";
    const std::uint32_t version = file.u32(0);
    if (version != 0x00010000 && version != 0x74727565 /* 'true' */)
        return version == 0x4f54544f /* 'OTTO' */ ? "an OpenType font with PostScript outlines, not TrueType"
                                                 : "not a TrueType font";
    const unsigned count = file.u16(4);
    // Has to come before the loops below and before findTable, which read tags straight from the
    // directory.
    if (12 + 16 * std::size_t{count} > file.size) return "its table directory runs past the end of the file";
    for (unsigned i = 0; i < count; ++i) {
        std::size_t record = 12 + 16 * std::size_t{i};
        // Held in 64 bits so that the sum of two 32-bit values cannot wrap and slip under the file
        // size.
        std::uint64_t offset = file.u32(record + 8), length = file.u32(record + 12);
        if (offset + length > file.size)
            return "its table '" + std::string(reinterpret_cast<const char*>(file.data + record), 4) +
                   "' runs past the end of the file";
    }
    for (const char* tag : {"cmap", "head", "hhea", "hmtx", "loca", "glyf", "maxp"})
        if (!findTable(file, tag).found) return std::string("it has no '") + tag + "' table";
    const Table head = findTable(file, "head"), maxp = findTable(file, "maxp"), hhea = findTable(file, "hhea"),
                hmtx = findTable(file, "hmtx"), loca = findTable(file, "loca"), glyf = findTable(file, "glyf");
    // Long enough for the furthest fields read below: 'head' at +50, 'maxp' at +4 and 'hhea' at
    // +34, two bytes each.
    if (head.length < 54 || maxp.length < 6 || hhea.length < 36) return "its header tables are cut short";
    // The em is a divisor in pixelsUp and render, so 0 must not get past here.
    if (file.u16(head.offset + 18) == 0) return "its em is 0 units";
    const unsigned glyphs = file.u16(maxp.offset + 4), metrics = file.u16(hhea.offset + 34);
    if (glyphs == 0 || metrics == 0 || metrics > glyphs) return "its glyph count does not match its metrics";
    // The first `metrics` glyphs have 4 bytes each (advance and bearing), the rest a 2-byte
    // bearing. With 100 glyphs and 90 metrics that is 360 + 20 = 380 bytes.
    if (hmtx.length < 4 * std::size_t{metrics} + 2 * std::size_t{glyphs - metrics}) return "its 'hmtx' table is cut short";
    // Every glyph's outline within 'glyf', in order.
    const bool longOffsets = file.u16(head.offset + 50) != 0;
    // There is one entry more than there are glyphs, because a glyph ends where the next begins.
    // Short entries hold half the offset, hence the doubling below.
    if (loca.length < (longOffsets ? 4 : 2) * (std::size_t{glyphs} + 1)) return "its 'loca' table is cut short";
    std::uint64_t previous = 0;
    for (unsigned g = 0; g <= glyphs; ++g) {
        std::uint64_t at = longOffsets ? file.u32(loca.offset + 4 * std::size_t{g})
                                       : 2 * std::uint64_t{file.u16(loca.offset + 2 * std::size_t{g})};
        // Equal neighbours are allowed: they mark a glyph with no outline, such as a space.
        if (at < previous || at > glyf.length) return "its 'loca' table points outside 'glyf'";
        previous = at;
    }
    return "";
}

// Pair kerning from GPOS: the pair-adjustment lookups of every 'kern' feature, each applied in
// lookup order and added up (within a lookup, the first subtable that has the pair counts).
// stb_truetype kerns from GPOS too (stbtt_GetGlyphKernAdvance), but it stops at the first
// subtable of any lookup that covers the first glyph, and takes only value records that hold the
// x advance alone. The game's font kerns in two lookups that add up (classes of glyphs, then pairs
// of single glyphs): stb misses the second whenever the first glyph has a class in the first ("7a",
// ".T", 29 printable pairs), so this reader stays (TrueTypeFontTest shows the pairs it misses).
class PairKerning {
public:
    // Walks GPOS from script to language to features to lookups and keeps the file offsets of the
    // pair subtables; values are read later, in pair(). Each early return leaves lookups_ empty,
    // which any() reports as no GPOS kerning.
    explicit PairKerning(const Bytes& file) : file_(file) {
        const Table gpos = findTable(file, "GPOS");
        if (!gpos.found || file.u16(gpos.offset) != 1) return;
        const std::size_t scripts = gpos.offset + file.u16(gpos.offset + 4);
        const std::size_t features = gpos.offset + file.u16(gpos.offset + 6);
        const std::size_t lookups = gpos.offset + file.u16(gpos.offset + 8);
        // The features of the default script's default language, else the Latin script's (labels
        // are not told their script).
        std::size_t script = 0;
        for (std::uint32_t wanted : {0x44464c54u /* 'DFLT' */, 0x6c61746eu /* 'latn' */})
            for (unsigned i = 0, n = file.u16(scripts); i < n && !script; ++i)
                if (file.u32(scripts + 2 + 6 * std::size_t{i}) == wanted)
                    script = scripts + file.u16(scripts + 2 + 6 * std::size_t{i} + 4);
        // Offset 0 means that the script has no default language, so there are no features to
        // take.
        if (!script || !file.u16(script)) return;
        const std::size_t language = script + file.u16(script);
        std::vector<unsigned> indices;
        for (unsigned i = 0, n = file.u16(language + 4); i < n; ++i) {
            const unsigned f = file.u16(language + 6 + 2 * std::size_t{i});
            if (f >= file.u16(features)) continue;
            std::size_t record = features + 2 + 6 * std::size_t{f};
            if (file.u32(record) != 0x6b65726e /* 'kern' */) continue;
            std::size_t feature = features + file.u16(record + 4);
            for (unsigned k = 0, m = file.u16(feature + 2); k < m; ++k) indices.push_back(file.u16(feature + 4 + 2 * k));
        }
        // Lookups apply in the order of the lookup list, not the order in which features name
        // them. Dropping duplicates keeps a lookup shared by two 'kern' features from being added
        // twice.
        std::sort(indices.begin(), indices.end());
        indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
        for (unsigned index : indices) {
            if (index >= file.u16(lookups)) continue;
            const std::size_t lookup = lookups + file.u16(lookups + 2 + 2 * std::size_t{index});
            const unsigned type = file.u16(lookup);
            std::vector<std::size_t> subtables;
            // Type 2 is pair adjustment. Type 9 wraps another type behind a 32-bit offset counted
            // from the wrapping subtable itself, and is unwrapped here when it holds type 2. Other
            // types are left out.
            for (unsigned s = 0, n = file.u16(lookup + 4); s < n; ++s) {
                std::size_t subtable = lookup + file.u16(lookup + 6 + 2 * std::size_t{s});
                if (type == 9 && file.u16(subtable) == 1 && file.u16(subtable + 2) == 2)  // an extension
                    subtables.push_back(subtable + file.u32(subtable + 4));
                else if (type == 2)
                    subtables.push_back(subtable);
            }
            if (!subtables.empty()) lookups_.push_back(std::move(subtables));
        }
    }

    bool any() const { return !lookups_.empty(); }

    // In font units.
    int between(int first, int second) const {
        // With -40 from one lookup and 10 from the next, the pair gets -30. A subtable that has
        // the pair with value 0 still ends its lookup, so a font can exempt a pair from a broader
        // rule in a later subtable.
        int total = 0;
        for (const auto& lookup : lookups_)
            for (std::size_t subtable : lookup) {
                int value = 0;
                if (pair(subtable, first, second, value)) {
                    total += value;
                    break;
                }
            }
        return total;
    }

private:
    // Each set bit in the low byte of the format stands for one 16-bit field, so format 0x0005
    // takes 4 bytes.
    static int valueSize(unsigned format) { return 2 * __builtin_popcount(format & 0xff); }

    // Binary search for the glyph's position in a coverage table, -1 when it is not covered; the
    // entries must be sorted by glyph. Format 1 lists glyphs and the position is the list index.
    // Format 2 lists ranges with the index of their first glyph: in a range 40 to 49 starting at
    // index 12, glyph 43 gives 15.
    int coverageIndex(std::size_t coverage, int glyph) const {
        const unsigned format = file_.u16(coverage), count = file_.u16(coverage + 2);
        int lo = 0, hi = static_cast<int>(count) - 1;
        while (lo <= hi) {
            int mid = (lo + hi) / 2;
            if (format == 1) {
                int g = static_cast<int>(file_.u16(coverage + 4 + 2 * std::size_t(mid)));
                if (glyph < g) hi = mid - 1;
                else if (glyph > g) lo = mid + 1;
                else return mid;
            } else if (format == 2) {
                std::size_t range = coverage + 4 + 6 * std::size_t(mid);
                int start = static_cast<int>(file_.u16(range)), end = static_cast<int>(file_.u16(range + 2));
                if (glyph < start) hi = mid - 1;
                else if (glyph > end) lo = mid + 1;
                else return static_cast<int>(file_.u16(range + 4)) + glyph - start;
            } else {
                return -1;
            }
        }
        return -1;
    }

    // A glyph that the table does not list is in class 0. That is a real class with its own row or
    // column in the pair matrix, not a failure.
    unsigned glyphClass(std::size_t classes, int glyph) const {
        const unsigned format = file_.u16(classes);
        if (format == 1) {
            int start = static_cast<int>(file_.u16(classes + 2)), count = static_cast<int>(file_.u16(classes + 4));
            return glyph >= start && glyph < start + count ? file_.u16(classes + 6 + 2 * std::size_t(glyph - start)) : 0;
        }
        if (format != 2) return 0;
        int lo = 0, hi = static_cast<int>(file_.u16(classes + 2)) - 1;
        while (lo <= hi) {
            int mid = (lo + hi) / 2;
            std::size_t range = classes + 4 + 6 * std::size_t(mid);
            if (glyph < static_cast<int>(file_.u16(range))) hi = mid - 1;
            else if (glyph > static_cast<int>(file_.u16(range + 2))) lo = mid + 1;
            else return file_.u16(range + 4);
        }
        return 0;
    }

    // The first glyph's x advance change from one pair-adjustment subtable; false when it does not
    // have the pair.
    bool pair(std::size_t subtable, int first, int second, int& value) const {
        const unsigned format = file_.u16(subtable);
        const int covered = coverageIndex(subtable + file_.u16(subtable + 2), first);
        if (covered < 0) return false;
        const unsigned format1 = file_.u16(subtable + 4), format2 = file_.u16(subtable + 6);
        // Where XAdvance sits in the first value record (after XPlacement and YPlacement, if there).
        const std::size_t xAdvance = 2 * __builtin_popcount(format1 & 0x3);
        if (format == 1) {
            // The coverage index picks the first glyph's pair set, so an index past the number of
            // sets has nothing to point at.
            if (static_cast<unsigned>(covered) >= file_.u16(subtable + 8)) return false;
            const std::size_t set = subtable + file_.u16(subtable + 10 + 2 * std::size_t(covered));
            // A record is the second glyph's index followed by both value records. With format1
            // 0x4 and format2 0 it is 4 bytes long. Records are sorted by second glyph, which the
            // search below relies on.
            const std::size_t record = 2 + valueSize(format1) + valueSize(format2);
            int lo = 0, hi = static_cast<int>(file_.u16(set)) - 1;
            while (lo <= hi) {
                int mid = (lo + hi) / 2;
                std::size_t at = set + 2 + record * std::size_t(mid);
                int g = static_cast<int>(file_.u16(at));
                if (second < g) hi = mid - 1;
                else if (second > g) lo = mid + 1;
                else {
                    value = (format1 & 0x4) ? file_.s16(at + 2 + xAdvance) : 0;
                    return true;
                }
            }
            return false;
        }
        if (format == 2) {
            const unsigned class1 = glyphClass(subtable + file_.u16(subtable + 8), first);
            const unsigned class2 = glyphClass(subtable + file_.u16(subtable + 10), second);
            const unsigned count1 = file_.u16(subtable + 12), count2 = file_.u16(subtable + 14);
            // Once the first glyph is covered and both classes are in range, the pair counts as
            // found even when its value is 0, and later subtables of the lookup are not asked.
            if (class1 >= count1 || class2 >= count2) return false;
            const std::size_t record = valueSize(format1) + valueSize(format2);
            // The matrix is stored row by row, one row for each first class. With 5 second classes
            // and 2-byte records, classes 2 and 3 give entry 2 * 5 + 3 = 13, at byte 16 + 26 = 42
            // of the subtable.
            std::size_t at = subtable + 16 + record * (std::size_t{class1} * count2 + class2);
            value = (format1 & 0x4) ? file_.s16(at + xAdvance) : 0;
            return true;
        }
        return false;
    }

    // A pointer and a size, not a copy: the font bytes must outlive this object. Impl::data owns
    // them.
    Bytes file_;
    std::vector<std::vector<std::size_t>> lookups_;  // each lookup's pair subtables, file offsets
};

// The next code point of UTF-8 `text` from `at`; a bad byte reads as U+FFFD and is skipped.
char32_t nextCodePoint(const std::string& text, std::size_t& at) {
    // `at` must be inside the text on entry, and is moved past at least one byte, so a caller's
    // loop ends.
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at++);
    if (lead < 0x80) return lead;
    // `more` is the number of continuation bytes. Leads 0x80 to 0xc1 get -1: they are stray
    // continuation bytes or could only begin an overlong form. Leads from 0xf5 fall into the 2
    // case here and are turned away on the next line.
    int more = lead >= 0xf0 && lead < 0xf5 ? 3 : lead >= 0xe0 ? 2 : lead >= 0xc2 && lead < 0xe0 ? 1 : -1;
    if (more < 0 || lead >= 0xf5) return 0xfffd;
    // Keeps the lead's payload bits: the mask is 0x1f, 0x0f or 0x07 for 1, 2 or 3 more bytes. For
    // E2 82 AC the value goes 0x2, 0x82, 0x20ac.
    char32_t cp = lead & (0x3f >> more);
    for (int i = 0; i < more; ++i) {
        // The offending byte is not consumed, so it starts the next code point: E2 followed by 'A'
        // reads as U+FFFD and then 'A'.
        if (at >= text.size() || (byte(at) & 0xc0) != 0x80) return 0xfffd;
        cp = cp << 6 | (byte(at++) & 0x3f);
    }
    const char32_t least[] = {0, 0x80, 0x800, 0x10000};
    // Rejects overlong forms (E0 80 80 would decode to 0, below 0x800), values past the end of
    // Unicode, and surrogates.
    if (cp < least[more] || cp > 0x10ffff || (cp >= 0xd800 && cp < 0xe000)) return 0xfffd;
    return cp;
}

}  // namespace

// `info` and `kerning` hold pointers into `data`, so `data` must not be changed, and an Impl must
// not be moved or copied, once open() has set them up. Passing the unique_ptr along is fine, as
// the Impl stays where it is.
struct TrueTypeFont::Impl {
    std::string data;
    stbtt_fontinfo info{};
    int ascender = 0, descender = 0;  // font units, descender below 0
    int unitsPerEm = 0;
    std::unique_ptr<PairKerning> kerning;
    bool kernTable = false;

    // Glyph cover rasters by glyph and size: a score counting up draws the same ten digits anew
    // every frame or two. Emptied whole when it outgrows its budget.
    static constexpr std::size_t kCacheBytes = 128 * 1024;
    std::unordered_map<std::uint64_t, std::vector<unsigned char>> glyphs;
    std::size_t glyphBytes = 0;

    // Returns the cached image of a glyph, drawing it on a miss. The key has the size in its upper
    // 32 bits and the glyph in its lower; w, h and scale are left out because they follow from
    // those two. The reference lasts until a later miss empties the cache. An image larger than
    // the whole budget is still stored, and the next miss clears it.
    const std::vector<unsigned char>& cover(int glyph, int size, float scale, int w, int h) {
        const std::uint64_t key = std::uint64_t(std::uint32_t(size)) << 32 | std::uint32_t(glyph);
        if (auto it = glyphs.find(key); it != glyphs.end()) return it->second;
        const std::size_t bytes = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
        if (glyphBytes + bytes > kCacheBytes) glyphs.clear(), glyphBytes = 0;
        std::vector<unsigned char>& out = glyphs[key];
        out.assign(bytes, 0);
        stbtt_MakeGlyphBitmap(&info, out.data(), w, h, w, scale, scale, glyph);
        glyphBytes += bytes;
        return out;
    }
};

TrueTypeFont::TrueTypeFont(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defined here because unique_ptr needs the complete Impl to delete it, and the header only
// declares it.
TrueTypeFont::~TrueTypeFont() = default;

std::unique_ptr<TrueTypeFont> TrueTypeFont::open(std::string data, std::string& error) {
    auto impl = std::make_unique<Impl>();
    // Moved into its final place before a pointer to the bytes is taken; a short string keeps its
    // bytes inside the object, so moving it later would leave the pointers dangling.
    impl->data = std::move(data);
    const Bytes file{reinterpret_cast<const unsigned char*>(impl->data.data()), impl->data.size()};
    if (error = checkLayout(file); !error.empty()) return nullptr;
    if (!stbtt_InitFont(&impl->info, file.data, 0) || impl->info.index_map == 0) {
        error = "it has no Unicode character map";
        return nullptr;
    }
    const std::size_t map = static_cast<std::size_t>(impl->info.index_map);
    const unsigned mapFormat = file.u16(map);
    // Formats from 8 up have a 32-bit length at +4, the older ones a 16-bit length at +2.
    const std::uint64_t mapLength = mapFormat >= 8 ? file.u32(map + 4) : file.u16(map + 2);
    if ((mapFormat != 0 && mapFormat != 4 && mapFormat != 6 && mapFormat != 12 && mapFormat != 13) ||
        map + mapLength > file.size) {
        error = "its character map is not one this game reads";
        return nullptr;
    }
    int gap = 0;
    stbtt_GetFontVMetrics(&impl->info, &impl->ascender, &impl->descender, &gap);
    if (impl->ascender - impl->descender <= 0) {
        error = "its ascender is not above its descender";
        return nullptr;
    }
    impl->unitsPerEm = static_cast<int>(file.u16(findTable(file, "head").offset + 18));
    impl->kerning = std::make_unique<PairKerning>(file);
    // The old table is a fallback for fonts without GPOS pairs; using both would kern twice.
    impl->kernTable = !impl->kerning->any() && impl->info.kern != 0;
    return std::unique_ptr<TrueTypeFont>(new TrueTypeFont(std::move(impl)));
}

namespace {

// `units` of a font with `em` units to the em, at `size` pixels to the em: whole pixels, rounded up.
int pixelsUp(int units, int size, int em) {
    // In 64 bits, as units times size can outgrow an int. 1901 units at size 20 with an em of 2048
    // is 18.56 and gives 19. Below zero, dropping the fraction already rounds up: -4.7 gives -4.
    const std::int64_t v = std::int64_t{units} * size;
    return static_cast<int>(v >= 0 ? (v + em - 1) / em : -(-v / em));
}

}  // namespace

int TrueTypeFont::lineHeight(int size) const {
    // Rounds the sum once. At size 10 with an em of 2048, 1901 and -483 give 11.64, so 12;
    // rounding the two parts separately would give 10 + 3 = 13.
    return pixelsUp(impl_->ascender - impl_->descender, size, impl_->unitsPerEm);
}

// Though const, this fills the glyph cache behind impl_, so calls on one font from several threads
// would need a lock.
TrueTypeFont::Raster TrueTypeFont::render(const std::string& text, int size, int align) const {
    const stbtt_fontinfo* info = &impl_->info;
    const float scale = stbtt_ScaleForMappingEmToPixels(info, static_cast<float>(size));
    const int ascent = pixelsUp(impl_->ascender, size, impl_->unitsPerEm);
    const int line = lineHeight(size);
    constexpr float kSlack = 0.25f;
    // Font units to 1/64 pixels, rounded.
    const std::int64_t em = impl_->unitsPerEm;
    auto units26 = [&](int units) {
        std::int64_t v = std::int64_t{units} * size * 64;
        return static_cast<int>((v >= 0 ? v + em / 2 : v - em / 2) / em);
    };

    struct Glyph {
        int index, x, line;  // the pen's whole pixel on its line
        int x0, y0, x1, y1;  // its box from the pen on the baseline
    };
    std::vector<Glyph> glyphs;
    std::vector<int> lineLeft(1, 0), lineRight(1, 0);  // each line's extent from its pen start
    int top = 0, bottom = line;
    int pen = 0, previous = -1;  // in 1/64 pixels: advances are whole pixels, kerning is not
    for (std::size_t at = 0; at < text.size();) {
        const char32_t cp = nextCodePoint(text, at);
        if (cp == '\n') {
            // `at` is already past the break, so "A\n" is one line high while "A\n\nB" is three.
            if (at == text.size()) break;  // a final line break opens no line
            lineLeft.push_back(0), lineRight.push_back(0);
            bottom += line;
            pen = 0, previous = -1;
            continue;
        }
        const int index = stbtt_FindGlyphIndex(info, static_cast<int>(cp));
        // `previous` is -1 at the start of a line, so kerning does not reach across a break.
        if (previous >= 0) {
            int kern = impl_->kerning->any() ? impl_->kerning->between(previous, index)
                       : impl_->kernTable    ? stbtt_GetGlyphKernAdvance(info, previous, index)
                                             : 0;
            pen += units26(kern);
        }
        int advance = 0, bearing = 0;
        stbtt_GetGlyphHMetrics(info, index, &advance, &bearing);
        Glyph g{index, pen >> 6, static_cast<int>(lineLeft.size()) - 1, 0, 0, 0, 0};
        stbtt_GetGlyphBitmapBox(info, index, scale, scale, &g.x0, &g.y0, &g.x1, &g.y1);
        // 1139 units at size 16 with an em of 2048 is 570 in 1/64 pixels, which becomes 576, or 9
        // pixels. A kern of -25 after it puts the pen at 551, so the next glyph is drawn at pixel
        // 8, and the remainder carries on to later glyphs.
        pen += (units26(advance) + 32) & ~63;  // the advance to the nearest pixel
        int& left = lineLeft.back();
        int& right = lineRight.back();
        // Uses the pen as well as the ink, so trailing spaces count towards the line's width.
        right = std::max(right, pen >> 6);
        // A glyph without ink still advances and kerns but is not painted. The test also guards
        // the box read below, which stb_truetype leaves unset for an empty glyph.
        if (g.x1 > g.x0 && g.y1 > g.y0) {
            left = std::min(left, g.x + g.x0);
            right = std::max(right, g.x + g.x1);
            // Ink less than a quarter pixel past the lines' box (a descender's tip) is cut rather
            // than growing the raster by a nearly empty row.
            int x0, y0, x1, y1;
            stbtt_GetGlyphBox(info, index, &x0, &y0, &x1, &y1);
            const float base = static_cast<float>(g.line * line + ascent);
            // Font y runs up and raster y runs down, hence the subtraction. With the first
            // baseline at 19, ink reaching 19.2 above it gives floor(0.05) = 0 and adds no row;
            // 19.5 gives floor(-0.25) = -1 and adds one.
            top = std::min(top, static_cast<int>(std::floor(base - static_cast<float>(y1) * scale + kSlack)));
            bottom = std::max(bottom, static_cast<int>(std::ceil(base - static_cast<float>(y0) * scale - kSlack)));
            glyphs.push_back(g);
        }
        previous = index;
    }
    int width = 0;
    for (std::size_t i = 0; i < lineLeft.size(); ++i) width = std::max(width, lineRight[i] - lineLeft[i]);
    Raster out;
    // Text of spaces has a width but no ink, and gives an empty raster too.
    if (width <= 0 || glyphs.empty()) return out;
    out.width = width;
    out.height = bottom - top;
    std::vector<unsigned char>& cover = out.cover;
    cover.assign(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height), 0);
    for (const Glyph& g : glyphs) {
        const int lineWidth = lineRight[g.line] - lineLeft[g.line];
        const int shift = align < 0 ? 0 : align > 0 ? width - lineWidth : (width - lineWidth) / 2;
        // Subtracting lineLeft moves the line's leftmost extent to `shift`. In a width of 100, a
        // centred line from -2 to 58 has shift 20, and a glyph whose ink starts at -2 lands at 20.
        const int gx = shift - lineLeft[g.line] + g.x + g.x0;
        const int gy = g.line * line + ascent - top + g.y0;
        const int w = g.x1 - g.x0, h = g.y1 - g.y0;
        const std::vector<unsigned char>& glyph = impl_->cover(g.index, size, scale, w, h);
        // Neighbours that touch share edge pixels: their cover adds up.
        for (int y = std::max(0, -gy); y < std::min(h, out.height - gy); ++y) {
            // Rows are clipped by the loop above because the slack may have left a glyph's first
            // or last row outside the raster. Columns need no clipping: the line extents include
            // each painted glyph's full box.
            unsigned char* row = cover.data() + static_cast<std::size_t>(gy + y) * out.width + gx;
            const unsigned char* from = glyph.data() + static_cast<std::size_t>(y) * w;
            for (int x = 0; x < w; ++x) row[x] = static_cast<unsigned char>(std::min(255, row[x] + from[x]));
        }
    }
    return out;
}

}  // namespace engine::backends::sdl
