/*
 * Turns a list of Player records into XML text and back. Write builds the document; Read parses it
 * and keeps one slot per Player element, empty where the record is unusable, together with the
 * first error found. When the whole text does not parse, Read falls back to cutting it into single
 * records and reading each alone. ReadAll is the strict form, which throws on any error Read
 * reports. Callers that mend a list rely on a slot's position, so a bad record must leave a gap
 * and not shift the ones after it.
 */
#include "progress/PlayerListXml.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <sstream>
#include <stdexcept>

#include <pugixml.hpp>

namespace {

constexpr const char* kXsi = "http://www.w3.org/2001/XMLSchema-instance";
constexpr const char* kXsd = "http://www.w3.org/2001/XMLSchema";

void appendText(pugi::xml_node parent, const char* name, const std::string& text) {
    parent.append_child(name).text() = text.c_str();
}

int lineAt(std::string_view text, std::ptrdiff_t offset) {
    if (offset < 0) return 1;
    const auto end = text.begin() + std::min<std::ptrdiff_t>(offset, static_cast<std::ptrdiff_t>(text.size()));
    return 1 + static_cast<int>(std::count(text.begin(), end, '\n'));
}

// The result is a view into the caller's text, so it is valid only as long as that text is.
std::string_view trimmed(std::string_view s) {
    const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!s.empty() && space(s.front())) s.remove_prefix(1);
    while (!s.empty() && space(s.back())) s.remove_suffix(1);
    return s;
}

template <class Int>
bool parseInt(std::string_view s, Int& out) {
    s = trimmed(s);
    // std::from_chars does not accept a leading plus sign, so it is taken off first.
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty()) return false;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    // The number must fill the whole text and fit the type: " +12 " gives 12, while "12a" and a
    // value too large for Int fail. After a failure `out` may already have been written, so
    // callers must not use it.
    return ec == std::errc() && end == s.data() + s.size();
}

bool parseBool(std::string_view s, bool& out) {
    s = trimmed(s);
    // The match is case-sensitive: "True" is refused, and `out` then keeps its value.
    if (s == "true" || s == "1") out = true;
    else if (s == "false" || s == "0") out = false;
    else return false;
    return true;
}

// One Player element; "" or what is wrong with it.
std::string readPlayer(pugi::xml_node node, Player& p) {
    // Fields may come in any order. A missing one keeps the default from Player, an unknown one is
    // ignored, and of two with the same name the later wins.
    for (pugi::xml_node field : node.children()) {
        if (field.type() != pugi::node_element) continue;
        const std::string_view name = field.name();
        const std::string_view value = field.text().get();
        bool ok = true;
        if (name == "Level") ok = parseInt(value, p.Level);
        else if (name == "Name") p.Name = std::string(value);
        else if (name == "UnLocked") ok = parseBool(value, p.UnLocked);
        else if (name == "Stars") ok = parseInt(value, p.Stars);
        else if (name == "HightScore") ok = parseInt(value, p.HightScore);
        if (!ok) {
            const char* kind = name == "UnLocked" ? "true or false" : "a whole number";
            // The quoted value is cut to 40 bytes to keep the message short.
            return std::string(name) + " \"" + std::string(value.substr(0, 40)) + "\" is not " + kind;
        }
    }
    return "";
}

// The offset of the next Player start tag at or after `from` (npos when none).
std::size_t nextPlayerTag(std::string_view text, std::size_t from) {
    for (std::size_t at = text.find("<Player", from); at != std::string_view::npos; at = text.find("<Player", at + 1)) {
        // 7 is the length of "<Player". The character after it must end the tag name, so that
        // "<Players>" is not taken for a record.
        const std::size_t after = at + 7;
        if (after < text.size() && (text[after] == '>' || text[after] == ' ' || text[after] == '/' ||
                                    text[after] == '\t' || text[after] == '\r' || text[after] == '\n'))
            return at;
    }
    return std::string_view::npos;
}

// Where the document breaks, each Player element is read on its own, so that one bad byte (a NUL,
// a broken tag) costs the record it is in, not every record after it.
void readPiecewise(std::string_view text, std::vector<std::optional<Player>>& records) {
    for (std::size_t at = nextPlayerTag(text, 0); at != std::string_view::npos;) {
        const std::size_t next = nextPlayerTag(text, at + 1);
        // The piece stops at the next start tag, so a record that lost its end tag cannot borrow
        // the one of the record after it.
        const std::string_view piece = text.substr(at, (next == std::string_view::npos ? text.size() : next) - at);
        at = next;
        const std::size_t close = piece.find("</Player>");
        std::optional<Player> record;
        pugi::xml_document doc;
        // 9 is the length of "</Player>", so the parsed part ends right behind the end tag and
        // whatever follows is left out.
        if (close != std::string_view::npos &&
            doc.load_buffer(piece.data(), close + 9, pugi::parse_default, pugi::encoding_utf8)) {
            Player p;
            if (readPlayer(doc.child("Player"), p).empty()) record = std::move(p);
        }
        // Pushed even when empty, so the slot number still matches the element's place in the
        // text.
        records.push_back(std::move(record));
    }
}

}  // namespace

std::string PlayerListXml::Write(const std::string& root, const std::vector<Player>& maps, const std::string& field,
                                 const std::string& value) {
    pugi::xml_document doc;
    auto decl = doc.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    // The text itself is saved as UTF-8 below. Read names that encoding explicitly and does not go
    // by this attribute.
    decl.append_attribute("encoding") = "utf-16";
    auto top = doc.append_child(root.c_str());
    top.append_attribute("xmlns:xsi") = kXsi;
    top.append_attribute("xmlns:xsd") = kXsd;
    auto list = top.append_child("Maps");
    for (const Player& p : maps) {
        auto e = list.append_child("Player");
        appendText(e, "Level", std::to_string(p.Level));
        // A record without a name gets no element, so it reads back as having none, distinct from
        // an empty name.
        if (p.Name) appendText(e, "Name", *p.Name);
        appendText(e, "UnLocked", p.UnLocked ? "true" : "false");
        appendText(e, "Stars", std::to_string(p.Stars));
        appendText(e, "HightScore", std::to_string(p.HightScore));
    }
    appendText(top, field.c_str(), value);
    std::ostringstream out;
    // The declaration added above is written as a node of the document; the flag only keeps
    // pugixml from adding a default one.
    doc.save(out, "  ", pugi::format_indent | pugi::format_no_declaration, pugi::encoding_utf8);
    std::string text = out.str();
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

PlayerListXml::Reading PlayerListXml::Read(std::string_view text, const std::string& root) {
    Reading reading;
    pugi::xml_document doc;
    const pugi::xml_parse_result parsed =
        doc.load_buffer(text.data(), text.size(), pugi::parse_default | pugi::parse_declaration, pugi::encoding_utf8);
    if (!parsed) {
        reading.error = text.empty() ? "no text" : "line " + std::to_string(lineAt(text, parsed.offset)) + ": " +
                                                       parsed.description();
    }
    // pugixml keeps what it parsed before a failure, so the root can be checked even in a broken
    // text. A wrong root ends the reading with no records, and its message replaces the parse
    // error.
    const pugi::xml_node top = doc.document_element();
    if (top && root != top.name()) {
        reading.error = "the document is <" + std::string(top.name()) + ">, not <" + root + ">";
        return reading;
    }
    if (!parsed) {
        readPiecewise(text, reading.records);
        return reading;
    }
    if (!top) {
        reading.error = "no XML element";
        return reading;
    }
    int index = 0;
    // Without a Maps element the loop does not run, and the result is an empty list with no error.
    // Callers that need a certain number of records have to check the count themselves.
    for (pugi::xml_node node : top.child("Maps").children("Player")) {
        ++index;
        Player p;
        const std::string wrong = readPlayer(node, p);
        if (wrong.empty()) {
            reading.records.emplace_back(std::move(p));
            continue;
        }
        reading.records.emplace_back(std::nullopt);
        // Only the first bad record is described, numbered from 1; later ones still leave an empty
        // slot.
        if (reading.error.empty())
            reading.error = "line " + std::to_string(lineAt(text, node.offset_debug())) + ": record " +
                            std::to_string(index) + ": " + wrong;
    }
    return reading;
}

std::vector<Player> PlayerListXml::ReadAll(std::string_view text, const std::string& root) {
    Reading reading = Read(text, root);
    if (!reading.error.empty()) throw std::runtime_error(reading.error);
    std::vector<Player> out;
    out.reserve(reading.records.size());
    // Each slot is filled here: wherever Read leaves one empty it also sets an error, and that has
    // thrown above.
    for (auto& r : reading.records) out.push_back(std::move(*r));
    return out;
}
