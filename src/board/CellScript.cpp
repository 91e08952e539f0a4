#include "board/CellScript.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <vector>

#include "board/Cell.h"
#include "engine/Api.h"
#include "play/MapLoader.h"

using namespace engine;

namespace {
const bool registered = (StaticFields::Register("CellScript", &CellScript::describeStatics), true);

constexpr int kTokens = kBoardCols * kBoardRows;
constexpr float kRestX = -2.87f;
constexpr float kSlideSpeed = 8.0f;

// One entry of a level file and where it stands, for messages.
struct Token {
    std::string text;
    int line = 1;    // 1-based line of the file
    int column = 1;  // 1-based entry within its line
};

// Splits at every tab and line feed; empty entries count as entries.
std::vector<Token> splitTokens(const std::string& text, std::size_t wanted) {
    std::vector<Token> out;
    Token cur;
    for (char ch : text) {
        if (ch == '\t' || ch == '\n') {
            out.push_back(cur);
            if (out.size() == wanted) return out;
            cur.text.clear();
            if (ch == '\n') {
                ++cur.line;
                cur.column = 1;
            } else {
                ++cur.column;
            }
        } else {
            cur.text += ch;
        }
    }
    out.push_back(cur);
    return out;
}

bool isSpace(char c) { return c == ' ' || c == '\r' || c == '\v' || c == '\f' || c == '\t' || c == '\n'; }

// A decimal integer with an optional sign and white space around it; false when it is not one.
bool parseCode(const std::string& raw, int& value, std::string& why) {
    std::size_t b = 0, e = raw.size();
    while (b < e && isSpace(raw[b])) ++b;
    while (e > b && isSpace(raw[e - 1])) --e;
    if (b == e) {
        why = raw.empty() ? "empty entry (two separators in a row, or a tab at the end of a line?)"
                          : "blank entry";
        return false;
    }
    std::string s = raw.substr(b, e - b);
    std::size_t i = (s[0] == '+' || s[0] == '-') ? 1 : 0;
    if (i == s.size()) {
        why = "\"" + s + "\" is not a whole number";
        return false;
    }
    for (std::size_t k = i; k < s.size(); ++k)
        if (s[k] < '0' || s[k] > '9') {
            why = "\"" + s + "\" is not a whole number";
            return false;
        }
    errno = 0;
    long long v = std::strtoll(s.c_str(), nullptr, 10);
    if (errno == ERANGE || v < INT_MIN || v > INT_MAX) {
        why = "\"" + s + "\" is too large for a cell code";
        return false;
    }
    value = static_cast<int>(v);
    return true;
}
}  // namespace

bool CellScript::validCode(int c) {
    if (c <= 9) return true;  // holes and plain cells
    if (c > 95) return false;
    const int units = c % 10;
    return units == 4 || units == 5;  // locks 14..94, ice 15..95
}

std::optional<BoardGrid<int>> CellScript::mapReader(const std::string& mapname, std::string& error) {
    const std::string path = "Maps/" + mapname;
    if (mapname.empty()) {
        error = "level file: the level in play has no name, so there is no level file to read";
        return std::nullopt;
    }
    auto text = Resources::LoadText(path);
    if (!text) {
        error = "level file " + path + ": not found";
        return std::nullopt;
    }
    auto tokens = splitTokens(*text, kTokens);
    if (tokens.size() < static_cast<std::size_t>(kTokens)) {
        error = "level file " + path + ": only " + std::to_string(tokens.size()) +
                " entries, 63 needed (nine lines of seven tab-separated cell codes)";
        return std::nullopt;
    }
    BoardGrid<int> m;
    for (int n = 0; n < kTokens; ++n) {
        const Token& t = tokens[n];
        const std::string where = "level file " + path + ", line " + std::to_string(t.line) + ", column " +
                                  std::to_string(t.column) + " (entry " + std::to_string(n + 1) + "): ";
        int c = 0;
        std::string why;
        if (!parseCode(t.text, c, why)) {
            error = where + why;
            return std::nullopt;
        }
        if (!validCode(c)) {
            error = where + "cell code " + std::to_string(c) +
                    " is not one of: 0 or less (hole), 1-9 (layers), 14..94 (lock), 15..95 (ice)";
            return std::nullopt;
        }
        // The first seven entries are the top row; x runs left to right within a row.
        m(n % kBoardCols, kBoardRows - 1 - n / kBoardCols) = c;
    }
    return m;
}

void CellScript::Awake() {
    Cells = BoardGrid<ObjRef>{};
    std::string error;
    auto read = mapReader(MapLoader::MapPlayer.name(), error);
    if (!read) {
        // A broken level file: say what is wrong once, build nothing, and leave the play.
        mapFailed = true;
        map.fill(0);
        leaveBrokenLevel(error);
        return;
    }
    mapFailed = false;
    map = *read;
    GribCreate(map);
}

void CellScript::leaveBrokenLevel(const std::string& message) {
    Log::Error(message);
    if (Engine::current().hasScene("HomeScene")) SceneManager::LoadScene("HomeScene");
    else OS::Quit(3);
}

void CellScript::Update() {
    if (!movedone) GribMove();
}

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
        copy->GetComponent<Cell>()->Type = type;
        Cells(x, y) = ObjRef(copy);
    };

    if (MapLoader::Mode == 1) {
        MapLoader::CellNotEmpty = 0;
        const int cols = std::min(static_cast<int>(Size.x), kBoardCols);
        const int rows = std::min(static_cast<int>(Size.y), kBoardRows);
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < cols; ++x) {
                const int c = m(x, y);
                if (c <= 0) continue;
                place(x, y, c < 10 ? c : c / 10, c);
                ++MapLoader::CellNotEmpty;
            }
    } else {
        for (int y = 0; y < kBoardRows; ++y)
            for (int x = 0; x < kBoardCols; ++x) place(x, y, 0, m(x, y));
    }
}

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

Cell* CellScript::cellAt(int x, int y) {
    if (!BoardGrid<int>::inside(x, y)) return nullptr;
    engine::GameObject* o = Cells(x, y).get();
    return o ? o->GetComponent<Cell>() : nullptr;
}
