#pragma once
// Reading the data files a run is given (level files, start positions, input scripts) and quoting
// what is in them for messages.
#include <cstddef>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// The whole of a regular file of at most `maxBytes`. A folder, a device, a pipe or a larger file is
// refused without being read (a pipe would wait for ever, /dev/zero would never end): then nullopt
// and `error` says why, e.g. "is a folder, not a file".
std::optional<std::string> readDataFile(const std::string& path, std::size_t maxBytes, std::string& error);
// The same checks, then the file opened for reading a part at a time (a recording, read frame by
// frame); nullopt with `error` as above.
std::optional<std::ifstream> openDataFile(const std::string& path, std::size_t maxBytes, std::string& error);

// `text` in double quotes for a message: control bytes, bytes above 0x7e and quotes escaped
// (\t, \r, \n, \0, \", \\, \xNN), and cut after `limit` bytes of the original with "..." and
// the full length.
std::string quoted(std::string_view text, std::size_t limit = 40);
// The same without the quotes: text from outside (a server's answer) made safe for one log line.
std::string escaped(std::string_view text, std::size_t limit);
// The bytes of a whole (uncut) escaped text back; nullopt when it is not one.
std::optional<std::string> unescaped(std::string_view text);

}  // namespace engine
