/*
 * Splits input into lines and lines into words, with get() and peek() hiding from next() whether
 * the bytes come from memory or a stream buffer.
 */
#include "LineReader.h"

namespace engine {

int LineReader::get() {
    if (in_) {
        const auto c = in_->sbumpc();
        // Through unsigned char, byte 0xFF becomes 255 and cannot be mistaken for the -1 of the
        // end.
        return c == std::char_traits<char>::eof() ? -1 : static_cast<unsigned char>(c);
    }
    return at_ < text_.size() ? static_cast<unsigned char>(text_[at_++]) : -1;
}

int LineReader::peek() {
    if (in_) {
        const auto c = in_->sgetc();
        return c == std::char_traits<char>::eof() ? -1 : static_cast<unsigned char>(c);
    }
    return at_ < text_.size() ? static_cast<unsigned char>(text_[at_]) : -1;
}

LineReader::Got LineReader::next(std::string& line) {
    line.clear();
    int c = get();
    if (c < 0) return Got::End;
    ++number_;
    for (; c >= 0; c = get()) {
        if (c == '\n' || c == '\r') {
            if (c == '\r' && peek() == '\n') get();
            ended_ = true;
            return Got::Line;
        }
        // A line of exactly maxLine_ bytes still passes. The byte over the limit is already taken
        // and is not stored.
        if (line.size() == maxLine_) return Got::TooLong;
        line += static_cast<char>(c);
    }
    ended_ = false;
    return Got::Line;
}

namespace {
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }
}  // namespace

std::string_view Words::next() {
    while (at_ < line_.size() && isBlank(line_[at_])) ++at_;
    const std::size_t start = at_;
    while (at_ < line_.size() && !isBlank(line_[at_])) ++at_;
    return line_.substr(start, at_ - start);
}

std::string_view Words::rest() const {
    // at_ stands on the blank that ended the last word; only that one is skipped, so after "a" in
    // "a  b" the rest is " b".
    const std::size_t from = at_ < line_.size() ? at_ + 1 : at_;
    return line_.substr(from);
}

bool Words::done() {
    while (at_ < line_.size() && isBlank(line_[at_])) ++at_;
    return at_ == line_.size();
}

}  // namespace engine
