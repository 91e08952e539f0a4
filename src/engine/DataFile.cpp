/*
 * Reads files whole or opens them for reading in parts, and turns arbitrary bytes into printable
 * text and back. Both ways in pass regularFileSize() first, because opening a pipe or a device
 * could already block. Failures are told through `error` and an empty optional rather than by
 * throwing. quoted() builds on escaped(), and unescaped() undoes what escaped() writes for a text
 * that was not cut.
 */
#include "DataFile.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>

namespace engine {

namespace {

// The size of a regular file of at most `maxBytes`; nullopt with `error` saying why it cannot be one.
std::optional<std::size_t> regularFileSize(const std::string& path, std::size_t maxBytes, std::string& error) {
    // stat follows symbolic links, so a link is judged by what it leads to.
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        error = errno == ENOENT ? "not found" : std::string("cannot be read: ") + std::strerror(errno);
        return std::nullopt;
    }
    if (S_ISDIR(info.st_mode)) {
        error = "is a folder, not a file";
        return std::nullopt;
    }
    if (!S_ISREG(info.st_mode)) {
        error = "is not a regular file (a device, a pipe or a socket)";
        return std::nullopt;
    }
    // Compared only after the kind is known, since st_size is a length of content for a regular
    // file. Exactly `maxBytes` is still accepted.
    if (static_cast<std::size_t>(info.st_size) > maxBytes) {
        error = "is " + std::to_string(info.st_size) + " bytes long, more than the " + std::to_string(maxBytes) +
                " such a file can be";
        return std::nullopt;
    }
    return static_cast<std::size_t>(info.st_size);
}

}  // namespace

// The size is measured once, before opening; how far to read from the stream is up to the caller.
std::optional<std::ifstream> openDataFile(const std::string& path, std::size_t maxBytes, std::string& error) {
    if (!regularFileSize(path, maxBytes, error)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = std::string("cannot be read: ") + std::strerror(errno);
        return std::nullopt;
    }
    return in;
}

// An empty file gives an empty string, not nullopt: the size is 0, the room 1, and the first read
// gets 0 bytes.
std::optional<std::string> readDataFile(const std::string& path, std::size_t maxBytes, std::string& error) {
    const std::optional<std::size_t> size = regularFileSize(path, maxBytes, error);
    if (!size) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = std::string("cannot be read: ") + std::strerror(errno);
        return std::nullopt;
    }
    // Room for the size measured and one byte more, which tells a file that grew since; it is read
    // on while it grows, but never past the limit. (A buffer of the limit itself would be written
    // all through, megabytes for a file of a few hundred bytes.)
    std::string text;
    std::size_t got = 0;
    // For a file of 300 bytes the room is 301: a read that gets 300 proves the end was reached,
    // while one that gets 301 shows the file has grown and the room doubles to 602.
    std::size_t room = std::min(*size, maxBytes) + 1;
    for (;;) {
        text.resize(room);
        in.read(text.data() + got, static_cast<std::streamsize>(room - got));
        // A read that meets the end early sets the fail and end flags, which is the expected way
        // out; only bad() means a real read error.
        if (in.bad()) {
            error = std::string("cannot be read: ") + std::strerror(errno);
            return std::nullopt;
        }
        got += static_cast<std::size_t>(in.gcount());
        // Room left over means the end of the file; room above `maxBytes` that is full means one
        // byte too many, which the size test below turns into an error.
        if (got < room || room > maxBytes) break;
        room = std::min(room * 2, maxBytes + 1);
    }
    text.resize(got);
    if (text.size() > maxBytes) {
        error = "is more than the " + std::to_string(maxBytes) + " bytes such a file can be";
        return std::nullopt;
    }
    return text;
}

std::string quoted(std::string_view text, std::size_t limit) {
    // The text is cut before escaped() sees it, so escaped() adds no tail of its own and the
    // length follows the closing quote. The limit counts original bytes, and each can take up to
    // four characters.
    return "\"" + escaped(text.substr(0, limit), limit) + "\"" +
           (text.size() > limit ? "... (" + std::to_string(text.size()) + " bytes)" : "");
}

std::string escaped(std::string_view text, std::size_t limit) {
    std::string out;
    const std::size_t shown = text.size() > limit ? limit : text.size();
    for (std::size_t i = 0; i < shown; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        switch (c) {
            case '\t': out += "\\t"; break;
            case '\r': out += "\\r"; break;
            case '\n': out += "\\n"; break;
            case '\0': out += "\\0"; break;
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            default:
                if (c < 0x20 || c > 0x7e) {
                    // Room for the backslash, the x, two hex digits and the closing zero. Byte
                    // 0xC3 becomes \xC3, so a letter outside ASCII shows as its separate bytes.
                    char hex[5];
                    std::snprintf(hex, sizeof hex, "\\x%02X", c);
                    out += hex;
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    if (shown < text.size()) out += "... (" + std::to_string(text.size()) + " bytes)";
    return out;
}

std::optional<std::string> unescaped(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            out += text[i];
            continue;
        }
        // A backslash as the last character has nothing to escape, so the text is not a whole
        // escaped one.
        if (++i == text.size()) return std::nullopt;
        switch (text[i]) {
            case 't': out += '\t'; break;
            case 'r': out += '\r'; break;
            case 'n': out += '\n'; break;
            case '0': out += '\0'; break;
            case '"': out += '"'; break;
            case '\\': out += '\\'; break;
            case 'x': {
                unsigned value = 0;
                if (i + 2 >= text.size()) return std::nullopt;
                for (int k = 1; k <= 2; ++k) {
                    const char c = text[i + k];
                    // Only upper-case digits count, as escaped() writes them. For \x0A the value
                    // goes 0, then 0 * 16 + 10 = 10, a line feed.
                    const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
                    if (digit < 0) return std::nullopt;
                    value = value * 16 + static_cast<unsigned>(digit);
                }
                out += static_cast<char>(value);
                i += 2;
                break;
            }
            default: return std::nullopt;
        }
    }
    return out;
}

}  // namespace engine
