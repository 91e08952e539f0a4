/*
 * Reads a compiled gettext catalogue into a map from English text to translation. parse() checks
 * the size, the magic number, the revision and the bounds of both tables before it touches a
 * string, then checks each string before copying it. The entry with the empty original is the
 * header, which gives the charset, the plural rule and the language. Lookups use these copies
 * alone, so the source bytes may go once parse() returns: find() gives the first form, and
 * findPlural() asks the rule for a form and walks to it.
 */
#include "MoCatalogue.h"

#include <algorithm>
#include <cctype>
#include <cstdint>

namespace engine {

namespace {

constexpr std::uint32_t kMagic = 0x950412de;
constexpr std::uint32_t kSwappedMagic = 0xde120495;

struct Bytes {
    std::string_view data;
    bool bigEndian = false;

    // The caller must have checked that four bytes exist at `at`. Joining single bytes makes the
    // result independent of alignment and of the machine's own byte order.
    std::uint32_t u32(std::uint64_t at) const {
        const auto* p = reinterpret_cast<const unsigned char*>(data.data() + at);
        return bigEndian ? std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3]
                         : std::uint32_t{p[3]} << 24 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[1]} << 8 | p[0];
    }
};

// Whether `s` is well-formed UTF-8 (no overlong forms, surrogates or code points past U+10FFFF).
bool validUtf8(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        // The lead byte's top bits give the length; 0 marks a byte that cannot start a character.
        // For 0xC3 0xA9 the length is 2, 0xC3 & 0x1f is 3, and 3 << 6 | 0x29 gives 0xE9.
        std::size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (len == 0 || i + len > s.size()) return false;
        std::uint32_t cp = len == 1 ? c : c & (0x7f >> len);
        for (std::size_t k = 1; k < len; ++k) {
            const auto cc = static_cast<unsigned char>(s[i + k]);
            if ((cc >> 6) != 2) return false;
            cp = cp << 6 | (cc & 0x3f);
        }
        // The least code point for each length, indexed by length: 0xC0 0x80 decodes to 0, below
        // 0x80, and is refused as overlong.
        static const std::uint32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < kLeast[len] || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) return false;
        i += len;
    }
    return true;
}

// The value of a header line "Key: value" ("" when the header has none).
std::string headerField(std::string_view header, std::string_view key) {
    for (std::size_t start = 0; start < header.size();) {
        std::size_t end = header.find('\n', start);
        if (end == std::string_view::npos) end = header.size();
        std::string_view line = header.substr(start, end - start);
        if (line.size() > key.size() && line.substr(0, key.size()) == key && line[key.size()] == ':') {
            line.remove_prefix(key.size() + 1);
            while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
            return std::string(line);
        }
        start = end + 1;
    }
    return "";
}

std::string lower(std::string s) {
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

std::optional<MoCatalogue> MoCatalogue::parse(std::string_view data, std::string& error) {
    auto fail = [&](const std::string& what) {
        error = what;
        return std::nullopt;
    };
    if (data.size() > kMaxBytes) return fail("it is " + std::to_string(data.size()) + " bytes long, far more than a catalogue");
    if (data.size() < 28) return fail("it is too short to be a gettext catalogue");
    Bytes file{data};
    const std::uint32_t magic = file.u32(0);
    // The number was read as little-endian; finding it reversed means the file is big-endian, and
    // u32() switches order for the reads that follow.
    if (magic == kSwappedMagic) file.bigEndian = true;
    else if (magic != kMagic) return fail("it is not a compiled gettext catalogue (.mo)");
    if ((file.u32(4) >> 16) > 1) return fail("it is a catalogue of a revision this game does not read");
    // Held in 64 bits so that 8 * count and the sums below cannot wrap round and pass the size
    // check.
    const std::uint64_t count = file.u32(8), originals = file.u32(12), translations = file.u32(16);
    if (originals + 8 * count > data.size() || translations + 8 * count > data.size())
        return fail("its tables run past the end of the file");

    // A string of the tables: `length` bytes at `offset`, ended by a NUL inside the file.
    auto string = [&](std::uint64_t table, std::uint64_t i, std::string_view& out) {
        const std::uint64_t length = file.u32(table + 8 * i), offset = file.u32(table + 8 * i + 4);
        // The byte after the string must also lie inside the data, hence >= and not >: it is the
        // NUL tested next.
        if (offset + length >= data.size() || data[offset + length] != '\0') return false;
        out = data.substr(offset, length);
        return true;
    };
    MoCatalogue catalogue;
    std::string_view header;
    for (std::uint64_t i = 0; i < count; ++i) {
        std::string_view original, translation;
        if (!string(originals, i, original) || !string(translations, i, translation))
            return fail("text " + std::to_string(i + 1) + " lies outside the file or is not ended");
        if (!validUtf8(original) || !validUtf8(translation))
            return fail("text " + std::to_string(i + 1) + " is not UTF-8");
        if (original.empty()) {
            header = translation;
            continue;
        }
        // An untranslated text is left out, so lookups return null and the caller can fall back to
        // English.
        if (translation.empty()) continue;
        Entry entry;
        entry.forms = std::string(translation);
        entry.count = 1 + static_cast<std::size_t>(std::count(translation.begin(), translation.end(), '\0'));
        // An original with a plural is stored as singular, NUL, plural; the singular alone is the
        // key. emplace keeps the first of two equal keys.
        catalogue.texts_.emplace(std::string(original.substr(0, original.find('\0'))), std::move(entry));
    }
    const std::string type = lower(headerField(header, "Content-Type"));
    if (const auto charset = type.find("charset="); charset != std::string::npos) {
        const std::string name = type.substr(charset + 8);
        if (name != "utf-8" && name != "utf8") return fail("its texts are in " + name + ", not UTF-8");
    }
    std::string why;
    auto rule = PluralRule::fromHeader(header, why);
    if (!rule) return fail(why);
    catalogue.rule_ = std::move(*rule);
    catalogue.language_ = headerField(header, "Language");
    return catalogue;
}

const char* MoCatalogue::find(const char* english) const {
    auto it = texts_.find(english);
    return it == texts_.end() ? nullptr : it->second.forms.c_str();
}

const char* MoCatalogue::findPlural(const char* singular, unsigned long n) const {
    auto it = texts_.find(singular);
    if (it == texts_.end()) return nullptr;
    const Entry& entry = it->second;
    // Limited to the forms this entry really has, which may be fewer than the rule expects. count
    // is at least 1, so the subtraction cannot wrap.
    std::size_t form = std::min(rule_.formFor(n), entry.count - 1);
    // Each turn of the loop skips one form and its NUL: form 1 of "Datei\0Dateien" starts 6 bytes
    // in.
    const char* text = entry.forms.c_str();
    while (form-- > 0) text += std::char_traits<char>::length(text) + 1;
    return text;
}

}  // namespace engine
