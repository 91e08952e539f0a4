/*
 * Turns a level's text file into the playing board and slides that board into place. Awake reads
 * the file through mapReader and parseMap, keeps the codes in the static map and has GribCreate
 * build a cell object for them; a file that cannot be used ends the play instead. Update then
 * moves the board until it rests and calms its animations once the play is over. The statics map
 * and Cells are shared with the other board code: Cell reads map to place a lock's chain and
 * rewrites it when a lock or ice breaks.
 */
#include "board/CellScript.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "board/Cell.h"
#include "engine/Api.h"
#include "engine/DataFile.h"
#include "play/MapLoader.h"
#include "play/Menu.h"
#include "play/ScreenButtons.h"

using namespace engine;

namespace {
// The comma expression makes the registration run while the program's statics are initialised,
// before any CellScript object exists.
const bool registered = (StaticFields::Register("CellScript", &CellScript::describeStatics), true);

// The parent's local x where the slide stops; the speed below is in the same units per second.
constexpr float kRestX = -2.87f;
constexpr float kSlideSpeed = 8.0f;

bool isSpace(char c) { return c == ' ' || c == '\r' || c == '\v' || c == '\f' || c == '\t' || c == '\n'; }

// An empty string counts as blank too, since the loop finds nothing against it.
bool isBlank(std::string_view s) {
    for (char c : s)
        if (!isSpace(c)) return false;
    return true;
}

// Gives one piece more than there are separators, so neighbouring, leading and trailing separators
// yield empty pieces, and empty text yields one. The pieces are views into text, which must
// outlive them.
std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> out;
    for (std::size_t start = 0;;) {
        std::size_t end = text.find(separator, start);
        if (end == std::string_view::npos) {
            out.push_back(text.substr(start));
            return out;
        }
        out.push_back(text.substr(start, end - start));
        start = end + 1;
    }
}

// Words of a line split at any white space, for telling a line written with spaces.
std::size_t words(std::string_view line) {
    std::size_t n = 0;
    bool inWord = false;
    for (char c : line) {
        if (isSpace(c)) inWord = false;
        else if (!inWord) inWord = true, ++n;
    }
    return n;
}

// A decimal integer with an optional sign and white space around it; false when it is not one.
bool parseCode(std::string_view raw, int& value, std::string& why) {
    // Trimming also drops the carriage return that a file with CR LF line ends leaves on the
    // seventh entry of each line.
    std::size_t b = 0, e = raw.size();
    while (b < e && isSpace(raw[b])) ++b;
    while (e > b && isSpace(raw[e - 1])) --e;
    if (b == e) {
        why = raw.empty() ? "empty entry (two tabs in a row?); a cell code expected" : "blank entry; a cell code expected";
        return false;
    }
    std::string_view s = raw.substr(b, e - b);
    // A lone sign leaves no digit after it, so digits starts false and the entry is refused.
    std::size_t i = (s[0] == '+' || s[0] == '-') ? 1 : 0;
    bool digits = i < s.size();
    for (std::size_t k = i; k < s.size(); ++k) digits = digits && s[k] >= '0' && s[k] <= '9';
    if (!digits) {
        why = quoted(raw) + " is not a whole number; a cell code expected";
        if (raw.substr(0, 3) == "\xEF\xBB\xBF") why += " (the file starts with a byte-order mark: save it without one)";

        else if (s.find(' ') != std::string_view::npos) why += " (entries are separated by tabs, not spaces)";
        return false;
    }
    // strtoll sets errno on overflow but does not clear it on success, so an older ERANGE would be
    // taken for this number's. The copy into a string gives it the terminating NUL that a view
    // lacks.
    errno = 0;
    long long v = std::strtoll(std::string(s).c_str(), nullptr, 10);
    if (errno == ERANGE || v < INT_MIN || v > INT_MAX) {
        why = quoted(s) + " is too large for a cell code";
        return false;
    }
    value = static_cast<int>(v);
    return true;
}
}  // namespace

// Zero and negative codes pass as holes. From 10 up the units digit decides: 10 to 13 are refused,
// 14 and 15 pass, 16 is refused, and nothing above 95 gets that far.
bool CellScript::validCode(int c) {
    if (c <= kMostLayers) return true;  // holes and plain cells
    if (c > kMostLayers * 10 + kIceDigit) return false;
    const int units = c % 10;
    return units == kLockDigit || units == kIceDigit;  // locks 14..94, ice 15..95
}

// On failure the result is empty and error holds a full message naming the file.
std::optional<BoardGrid<int>> CellScript::mapReader(const std::string& mapname, std::string& error) {
    const std::string path = "Maps/" + mapname;
    if (mapname.empty()) {
        error = "level file: the level in play has no name, so there is no level file to read";
        return std::nullopt;
    }
    std::string why;
    auto text = Resources::LoadText(path, &why);
    if (!text) {
        error = "level file " + path + ": " + why;
        return std::nullopt;
    }
    return parseMap(*text, path, error);
}

// Stops at the first fault and reports it with line and column counted from 1; a map is returned
// only when all nine rows hold seven valid codes.
std::optional<BoardGrid<int>> CellScript::parseMap(std::string_view text, const std::string& path, std::string& error) {
    const std::string file = "level file " + path;
    constexpr const char* kExpected = "seven cell codes separated by tabs expected";
    // UTF-16 text: a byte-order mark of its own, or every other byte of its first characters NUL.
    const bool utf16 = text.substr(0, 2) == "\xFF\xFE" || text.substr(0, 2) == "\xFE\xFF" ||
                       (text.size() >= 4 && (text[1] == '\0') && (text[3] == '\0'));
    auto fail = [&](std::size_t line, std::size_t column, const std::string& what) {
        error = file + ", line " + std::to_string(line) + ", column " + std::to_string(column) + ": " + what +
                (utf16 ? " (the file is UTF-16 text: save it as UTF-8 or plain ASCII)" : "");
        return std::nullopt;
    };
    if (isBlank(text)) {
        error = file + ": the file is empty; nine lines of " + std::string(kExpected);
        return std::nullopt;
    }
    std::vector<std::string_view> lines = split(text, '\n');
    if (lines.back().empty()) lines.pop_back();  // the line feed that ends the last line

    // The rows first: a file that is not a level file at all (UTF-16, binary) goes wrong on line 1.
    BoardGrid<int> m;
    // Capped at nine so that a longer file cannot index the grid below row 0; the lines beyond are
    // checked at the end.
    const std::size_t rows = std::min<std::size_t>(lines.size(), kBoardRows);
    for (std::size_t row = 0; row < rows; ++row) {
        const std::size_t line = row + 1;
        const std::vector<std::string_view> entries = split(lines[row], '\t');
        if (entries.size() != kBoardCols) {
            if (isBlank(lines[row])) return fail(line, 1, "the line is blank; " + std::string(kExpected));
            if (lines[row].find('\t') == std::string_view::npos && words(lines[row]) > 1)
                return fail(line, 1, "the entries are separated by spaces; " + std::string(kExpected));
            // Points at the first missing or first surplus entry: 5 entries give column 6, 9
            // entries give column 8.
            const std::size_t column = std::min<std::size_t>(entries.size(), kBoardCols) + 1;
            std::string what = std::to_string(entries.size()) + (entries.size() == 1 ? " entry" : " entries");
            if (entries.size() > kBoardCols && isBlank(entries.back())) what += " (a tab at the end of the line?)";
            return fail(line, column, what + "; " + kExpected);
        }
        for (std::size_t col = 0; col < kBoardCols; ++col) {
            int c = 0;
            std::string why;
            if (!parseCode(entries[col], c, why)) return fail(line, col + 1, why);
            if (!validCode(c))
                return fail(line, col + 1,
                            "cell code " + std::to_string(c) +
                                " is not one of: 0 or less (hole), 1-9 (layers), 14..94 (lock), 15..95 (ice)");
            // The first line is the top row; x runs left to right within a row.
            m(static_cast<int>(col), kBoardRows - 1 - static_cast<int>(row)) = c;
        }
    }
    // Tested after the rows, so a malformed line in a short file is reported before the missing
    // ones.
    if (lines.size() < kBoardRows) {
        error = file + ": " + std::to_string(lines.size()) + (lines.size() == 1 ? " line" : " lines") +
                ", nine expected (one line of seven cell codes for each board row, top row first)";
        return std::nullopt;
    }
    // Blank lines may follow the ninth; nothing else may.
    for (std::size_t n = kBoardRows; n < lines.size(); ++n)
        if (!isBlank(lines[n]))
            return fail(n + 1, 1, quoted(lines[n]) + " after the ninth line; a level file has nine lines of " + kExpected);
    return m;
}

void CellScript::Awake() {
    // Cells is static and would otherwise still refer to the previous board's objects.
    Cells = BoardGrid<ObjRef>{};
    std::string error;
    auto read = mapReader(MapLoader::MapPlayer.name(), error);
    if (!read) {
        // A broken level file: say what is wrong once, build nothing, and leave the play.
        mapFailed = true;
        // All holes, so code that reads the map before the play is left does not find the previous
        // level's codes.
        map.fill(0);
        leaveBrokenLevel(error);
        return;
    }
    mapFailed = false;
    map = *read;
    GribCreate(map);
}

// Either ends the program with exit status 3 or goes back through the menu button's own path, as
// quitOnBrokenLevel says.
void CellScript::leaveBrokenLevel(const std::string& message) {
    Log::Error(message);
    if (quitOnBrokenLevel) OS::Quit(3);
    else ScreenButtons::MenuReturn();
}

namespace {
// Every idle look on the board (bomb, lightning and star markers, colour bombs, the hint glow,
// the selection marker) plays out its round and rests there, so the board stands still.
void settleLooks(GameObject& o) {
    // Update comes here every frame after the end, so an animator already settling is not asked
    // again. An inactive child is skipped with everything below it.
    if (auto* an = o.GetComponent<Animator>(); an && an->isEnabled() && !an->isSettling()) an->Settle();
    for (auto& child : o.children())
        if (child->activeSelf()) settleLooks(*child);
}
}  // namespace

void CellScript::Update() {
    if (!movedone) GribMove();
    // Once the play is won or lost the board rests behind the end screen; looks made or started
    // after the end come to rest too.
    if (Menu::ended()) settleLooks(*gameObject());
}

// Builds the cells by changing the template's sprite and then copying it, so the sprite must be
// set before Instantiate. Without a template that has both components no cell is made.
void CellScript::GribCreate(const BoardGrid<int>& m) {
    GameObject* tmpl = CellTemplate.get();
    if (!tmpl) return;
    auto* cell = tmpl->GetComponent<Cell>();
    auto* display = tmpl->GetComponent<SpriteDisplay>();
    if (!cell || !display) return;

    auto place = [&](int x, int y, int spriteIndex, int type) {
        if (spriteIndex >= 0 && spriteIndex < static_cast<int>(cell->cellsprite.size()))
            display->sprite = cell->cellsprite[spriteIndex];
        GameObject* copy = Object::Instantiate(tmpl, parent.get());
        copy->localPosition = {static_cast<float>(x), static_cast<float>(y), -0.2f};
        copy->localScale = {1.98f, 1.945f, 1};
        // Cell::Start chooses the lock or ice from Type, so the copy gets the full code and not
        // just its layer count.
        copy->GetComponent<Cell>()->Type = type;
        Cells(x, y) = ObjRef(copy);
    };

    // In mode 1 holes get no object, and CellNotEmpty counts the cells made; Cell::playAnimation
    // counts it down to bring on the star jewel. In other modes each of the 63 positions gets a
    // cell with sprite 0, whatever its code.
    if (MapLoader::Mode == 1) {
        MapLoader::CellNotEmpty = 0;
        const int cols = std::min(static_cast<int>(Size.x), kBoardCols);
        const int rows = std::min(static_cast<int>(Size.y), kBoardRows);
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < cols; ++x) {
                const int c = m(x, y);
                if (c <= kHole) continue;
                // The sprite goes by layers: code 3 shows sprite 3, and code 24, a lock over two
                // layers, shows sprite 2 while its Type stays 24.
                place(x, y, c <= kMostLayers ? c : c / 10, c);
                ++MapLoader::CellNotEmpty;
            }
    } else {
        for (int y = 0; y < kBoardRows; ++y)
            for (int x = 0; x < kBoardCols; ++x) place(x, y, 0, m(x, y));
    }
}

// Moves left until x is at or past kRestX; the call after that sets it exactly and ends the slide.
// From -2.80 a frame of 1/60 s moves 0.133 to about -2.93, and the next call puts it back to
// -2.87.
void CellScript::GribMove() {
    GameObject* root = parent.get();
    if (!root) return;
    if (root->localPosition.x > kRestX) {
        root->localPosition.x -= kSlideSpeed * Time::smoothDeltaTime();
    } else {
        root->localPosition.x = kRestX;
        movedone = true;
    }
}

void CellScript::describe(FieldVisitor& v) {
    v.ref("CellTemplate", CellTemplate);
    v.field("Size", Size);
    v.ref("parent", parent);
}

void CellScript::describeStatics(FieldVisitor& v) {
    v.grid("map", map.data(), kBoardCols, kBoardRows);
    v.grid("Cells", Cells.data(), kBoardCols, kBoardRows);
    v.field("movedone", movedone);
    v.field("mapFailed", mapFailed);
}

// Null off the board and where no cell object stands, such as a hole in mode 1, so callers must
// test the result.
Cell* CellScript::cellAt(int x, int y) {
    if (!BoardGrid<int>::inside(x, y)) return nullptr;
    engine::GameObject* o = Cells(x, y).get();
    return o ? o->GetComponent<Cell>() : nullptr;
}
