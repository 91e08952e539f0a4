#pragma once
// Text read a line at a time, from memory or from a file, holding no more than one line: so a
// recording of any length is read in the memory of its longest line. Lines end with a line feed,
// a carriage return and a line feed, or a bare carriage return.
#include <cstddef>
#include <istream>
#include <string>
#include <string_view>

namespace engine {

class LineReader {
public:
    LineReader(std::string_view text, std::size_t maxLine) : text_(text), maxLine_(maxLine) {}
    LineReader(std::istream& in, std::size_t maxLine) : in_(in.rdbuf()), maxLine_(maxLine) {}

    enum class Got {
        Line,     // `line` holds the next line
        End,      // no more lines
        TooLong,  // the next line is longer than the limit (it is not read further)
    };
    Got next(std::string& line);
    // The number of the line last read, from 1.
    std::size_t number() const { return number_; }
    // Whether the line last read had its line end: a last line without one was cut off.
    bool ended() const { return ended_; }

private:
    int get();   // the next byte, or -1 at the end
    int peek();  // the same, left to be read

    std::string_view text_;
    std::size_t at_ = 0;
    std::streambuf* in_ = nullptr;
    std::size_t maxLine_;
    std::size_t number_ = 0;
    bool ended_ = true;
};

// The words of one line, split at spaces and tabs, read in turn.
class Words {
public:
    explicit Words(std::string_view line) : line_(line) {}
    // The next word, "" when there is none.
    std::string_view next();
    // What follows the last word read (after one separating space), to the end of the line: a text
    // that may hold spaces and '#'.
    std::string_view rest() const;
    bool done();  // no word left

private:
    std::string_view line_;
    std::size_t at_ = 0;
};

}  // namespace engine
