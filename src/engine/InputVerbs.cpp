/*
 * Turns the words of a script line into an InputEvent and later plays that event into an
 * InputState. Both steps run through one table, kVerbs: read() finds the row by name, stores its
 * index in the event and lets the row's reader fill x and y; apply() and frameTime() return to the
 * row by that index. Events therefore go through read() before they are played. Board positions
 * stay column and row until apply(), where the caller's resolver makes them pixels. pressLines()
 * goes the other way, from key and button bits to script text.
 */
#include "InputVerbs.h"

#include <charconv>
#include <cmath>

#include "DataFile.h"
#include "ScreenSize.h"

namespace engine {

namespace {

constexpr float kMaxCell = 1e6f;  // far past any board, well inside an int

// The whole word has to be the number: from_chars stops at the first character it cannot use, so
// "12x" and, for an int, "1.5" leave `end` short of the word's end and are refused.
template <class T>
bool number(std::string_view word, T& out) {
    auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), out);
    return ec == std::errc() && end == word.data() + word.size() && !word.empty();
}

std::string needs(std::string_view verb, const std::string& what) { return engine::quoted(verb) + " needs " + what; }

// How a verb reads its words: "" or what is wrong.
std::string readNothing(std::string_view, Words&, InputEvent&) { return ""; }

std::string readPoint(std::string_view verb, Words& words, InputEvent& e) {
    // || runs left to right, so x takes the first word and y the second. from_chars also reads
    // "inf" and "nan", hence the isfinite tests.
    if (!number(words.next(), e.x) || !number(words.next(), e.y) || !std::isfinite(e.x) || !std::isfinite(e.y))
        return needs(verb, "two numbers");
    return "";
}

std::string readCell(std::string_view verb, Words& words, InputEvent& e) {
    // The size limit keeps the cast to int in apply() within range. Negative whole numbers pass
    // here; whether such a cell exists is for the resolver to say.
    if (!readPoint(verb, words, e).empty() || e.x != std::floor(e.x) || e.y != std::floor(e.y) ||
        std::fabs(e.x) > kMaxCell || std::fabs(e.y) > kMaxCell)
        return needs(verb, "a board position: two whole numbers, column and row");
    return "";
}

std::string readSize(std::string_view verb, Words& words, InputEvent& e) {
    int w = 0, h = 0;
    if (!number(words.next(), w) || !number(words.next(), h) || !screenSideFits(w) || !screenSideFits(h))
        return needs(verb, "a width and a height in pixels (" + screenSideRange() + ")");
    e.x = static_cast<float>(w);
    e.y = static_cast<float>(h);
    return "";
}

std::string readSeconds(std::string_view verb, Words& words, InputEvent& e) {
    const std::string_view seconds = words.next();
    if (seconds.empty()) return needs(verb, "a frame time in seconds");
    // Written as a negated range so that a NaN, which fails both comparisons, is refused too.
    if (!number(seconds, e.x) || !(e.x > 0 && e.x <= 1))
        return "the frame time " + engine::quoted(seconds) + " is not a number of seconds above 0 and at most 1";
    return "";
}

// The names of keys and gamepad buttons in scripts and recordings, by code.
constexpr std::string_view kKeyNames[] = {"up", "down", "left", "right", "enter", "space"};
// A name's place is its code and so its bit: "south" is 4, which button() sets as 1 << 4 = 16.
// Reordering the list changes what a script presses.
constexpr std::string_view kButtonNames[] = {"up", "down", "left", "right", "south", "east", "start"};

template <std::size_t N>
std::string readName(std::string_view verb, Words& words, InputEvent& e, const std::string_view (&names)[N]) {
    const std::string_view word = words.next();
    for (std::size_t i = 0; i < N; ++i)
        if (word == names[i]) {
            e.x = static_cast<float>(i);
            return "";
        }
    std::string list;
    for (auto name : names) list += (list.empty() ? "" : ", ") + std::string(name);
    return needs(verb, "one of " + list + (word.empty() ? "" : ", not " + engine::quoted(word)));
}
std::string readKey(std::string_view verb, Words& words, InputEvent& e) { return readName(verb, words, e, kKeyNames); }
std::string readButton(std::string_view verb, Words& words, InputEvent& e) {
    return readName(verb, words, e, kButtonNames);
}

// What a verb does to the input; board positions are already pixels here.
void press(const InputEvent& e, InputState& in) {
    in.pointer = {e.x, e.y, 0};
    // Of the pointer verbs only release() clears `held`; move() leaves it alone, so a press, some
    // moves and a release make a drag.
    in.pressed = in.held = true;
}
void move(const InputEvent& e, InputState& in) { in.pointer = {e.x, e.y, 0}; }
void release(const InputEvent& e, InputState& in) {
    in.pointer = {e.x, e.y, 0};
    in.released = true;
    in.held = false;
}
void back(const InputEvent&, InputState& in) { in.back = true; }
void focusLost(const InputEvent&, InputState& in) { in.focusLost = true; }
// Or-ing keeps the keys set by earlier events, so several key lines of one frame add up.
void key(const InputEvent& e, InputState& in) { in.keys |= 1u << static_cast<unsigned>(e.x); }
void button(const InputEvent& e, InputState& in) { in.buttons |= 1u << static_cast<unsigned>(e.x); }
void screen(const InputEvent& e, InputState& in) {
    in.outputWidth = static_cast<int>(e.x);
    in.outputHeight = static_cast<int>(e.y);
}

// A verb reads its words into the event's x and y (a key's or a button's code in x) and plays them
// into the InputState the step reads.
struct Verb {
    std::string_view name;
    std::string (*read)(std::string_view verb, Words& words, InputEvent& event);
    void (*apply)(const InputEvent& event, InputState& input);  // nullptr: the frame time
    bool cell;  // x and y are a board position, made pixels before `apply`
};

// InputEvent::verb holds a row's index in eight bits, which limits the table to 256 rows. The
// -cell rows share the plain verbs' apply functions and differ in their reader and the last flag.
const Verb kVerbs[] = {
    {"press", readPoint, press, false},
    {"move", readPoint, move, false},
    {"release", readPoint, release, false},
    {"press-cell", readCell, press, true},
    {"move-cell", readCell, move, true},
    {"release-cell", readCell, release, true},
    {"back", readNothing, back, false},
    {"focus-lost", readNothing, focusLost, false},
    {"key", readKey, key, false},
    {"button", readButton, button, false},
    {"screen", readSize, screen, false},
    {"dt", readSeconds, nullptr, false},
};

const Verb* find(std::string_view name) {
    for (const Verb& v : kVerbs)
        if (v.name == name) return &v;
    return nullptr;
}

}  // namespace

bool InputVerbs::known(std::string_view verb) { return find(verb) != nullptr; }

// The inverse of readName() with key() and button(): keys = 16 has bit 4 set and gives the line
// "key enter". Bits beyond the name lists produce no line.
std::string InputVerbs::pressLines(const std::string& framePrefix, std::uint32_t keys, std::uint32_t buttons) {
    std::string out;
    for (std::size_t i = 0; i < std::size(kKeyNames); ++i)
        if (keys >> i & 1u) out += framePrefix + "key " + std::string(kKeyNames[i]) + "\n";
    for (std::size_t i = 0; i < std::size(kButtonNames); ++i)
        if (buttons >> i & 1u) out += framePrefix + "button " + std::string(kButtonNames[i]) + "\n";
    return out;
}

std::string InputVerbs::names() {
    std::string out;
    for (const Verb& v : kVerbs) out += (out.empty() ? "" : ", ") + std::string(v.name);
    return out;
}

std::string InputVerbs::read(std::string_view verb, Words& words, InputEvent& event) {
    const Verb* v = find(verb);
    if (!v) return "unknown event " + engine::quoted(verb) + " (" + names() + ")";
    // find() returns a pointer into kVerbs, so the difference is the row's index.
    event.verb = static_cast<std::uint8_t>(v - kVerbs);
    if (std::string why = v->read(verb, words, event); !why.empty()) return why;
    // A reader takes just the words it needs, so leftovers are caught here for all verbs: "press
    // 10 20 30" fails on "30".
    if (std::string_view extra = words.next(); !extra.empty())
        return "unexpected " + engine::quoted(extra) + " at the end of the line";
    return "";
}

std::optional<float> InputVerbs::frameTime(const InputEvent& event) {
    // A null apply function is what marks the frame time verb; its reader left the seconds in x.
    if (kVerbs[event.verb].apply) return std::nullopt;
    return event.x;
}

bool InputVerbs::apply(const InputEvent& event, InputState& input, const CellResolver& cells, std::string& error) {
    const Verb& v = kVerbs[event.verb];
    // A frame time changes nothing in the input, so it counts as played; callers get its value
    // from frameTime().
    if (!v.apply) return true;
    if (!v.cell) {
        v.apply(event, input);
        return true;
    }
    const int bx = static_cast<int>(event.x), by = static_cast<int>(event.y);
    // An empty resolver is treated like an unknown position, so cell verbs fail with a message
    // when no scene provides one.
    const std::optional<Vec3> at = cells ? cells(bx, by) : std::nullopt;
    if (!at) {
        const std::string where = std::to_string(bx) + " " + std::to_string(by);
        error = engine::quoted(std::string(v.name) + " " + where) + ": there is no board position (" +
                std::to_string(bx) + ", " + std::to_string(by) +
                ") in this scene; a column and a row of the board expected, counted from 0";
        return false;
    }
    // The pixels go into a copy, so the event keeps its column and row and can be resolved afresh
    // when played again.
    InputEvent onScreen = event;
    onScreen.x = at->x;
    onScreen.y = at->y;
    v.apply(onScreen, input);
    return true;
}

}  // namespace engine
