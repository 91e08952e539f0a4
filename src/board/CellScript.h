#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "board/BoardCodes.h"
#include "board/BoardGrid.h"
#include "engine/Behaviour.h"

class Cell;

// Builds the board from the level file and slides it into view.
class CellScript : public engine::BehaviourT<CellScript> {
public:
    static inline BoardGrid<int> map;
    static inline BoardGrid<ObjRef> Cells;
    static inline bool movedone = true;
    // The level file of the play in progress could not be read: no board, the play does not start.
    static inline bool mapFailed = false;

    ObjRef CellTemplate;              // template with a sprite display and a Cell
    engine::Vec2 Size{7, 9};
    ObjRef parent;                    // the board root, which slides in

    void Awake() override;
    void Update() override;
    // Reads "Maps/" + mapname. A broken file yields nullopt with `error` naming file, place and fault.
    static std::optional<BoardGrid<int>> mapReader(const std::string& mapname, std::string& error);
    // The text of a level file (`path` names it in messages): nine lines of seven tab-separated cell
    // codes, top row first; blank lines may follow.
    static std::optional<BoardGrid<int>> parseMap(std::string_view text, const std::string& path, std::string& error);
    // Whether a cell code is level content: a hole (0 or less), a plain cell 1-9, a lock 14..94 or
    // ice 15..95.
    static bool validCode(int c);
    void GribCreate(const BoardGrid<int>& m);
    void GribMove();
    // The cell behaviour on a board position, or nullptr (holes, off the board).
    static Cell* cellAt(int x, int y);
    // A play started straight from the command line has no menu to go back to: a level that
    // cannot be played then ends the program. Cleared as soon as a menu scene is shown.
    static inline bool quitOnBrokenLevel = false;
    // A level that cannot be played: says why once and leaves the play (back to the level list,
    // or the home menu in classic mode; out of the program with status 3 when there is no menu to
    // go back to).
    static void leaveBrokenLevel(const std::string& message);
    // The lock rule: a code whose units digit is 4 holds its jewel and lets nothing fall through
    // (also true of a plain cell of four layers).
    static bool followsLockRule(int code) { return code % 10 == kLockDigit; }

    void describe(engine::FieldVisitor& v) override;
    static void describeStatics(engine::FieldVisitor& v);
};
