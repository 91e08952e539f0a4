#pragma once
// A bare board for the jewel tests: an engine, the board grids, and jewels made by hand, without
// the play scene. Boards are written like level files: nine rows of seven, top row first.
//   '.'  no jewel            '0'..'8'  a still jewel of that type
//   'a'..'g'  moving jewel of type 0..6 (isMove)    'A'..'G'  jewel of type 0..6 being destroyed
//   'S'  the star jewel (99)  'X'  a colour bomb (9)
#include <array>
#include <string>

#include "board/BoardCodes.h"
#include "board/CellScript.h"
#include "board/Jewel.h"
#include "board/JewelSpawn.h"
#include "engine/Api.h"

using Rows = std::array<const char*, 9>;

inline engine::EngineConfig configWithSeed(std::uint32_t seed) {
    engine::EngineConfig c;
    c.seed = seed;
    return c;
}

struct JewelTestBoard {
    engine::Engine eng;
    engine::GameObject* parent = nullptr;

    explicit JewelTestBoard(std::uint32_t seed = 1) : eng(configWithSeed(seed)) {
        CellScript::map.fill(1);
        JewelSpawn::JewelList = BoardGrid<ObjRef>{};
        parent = engine::Object::Create("JewelParent");
    }

    // A jewel object as the play scene makes them: collider and a "Render" child with its look.
    engine::GameObject* makeJewelObject(engine::GameObject* under) {
        auto* o = engine::Object::Create("Jewel", under);
        auto* r = engine::Object::Create("Render", o);
        r->AddComponent<engine::SpriteDisplay>();
        r->AddComponent<engine::Animator>()->controller = "jewel";
        o->AddComponent<engine::BoxCollider>();
        o->AddComponent<Jewel>();
        return o;
    }

    // A jewel resting on (x, y), entered in the jewel grid.
    Jewel* put(int x, int y, int type) {
        auto* o = makeJewelObject(parent);
        o->localPosition = {static_cast<float>(x), static_cast<float>(y), -1};
        auto* j = o->GetComponent<Jewel>();
        j->type = type;
        j->PosMap = {static_cast<float>(x), static_cast<float>(y)};
        JewelSpawn::JewelList(x, y) = ObjRef(o);
        return j;
    }

    void load(const Rows& rows) {
        for (int r = 0; r < 9; ++r) {
            const std::string line = rows[r];
            const int y = 8 - r;
            for (int x = 0; x < 7 && x < static_cast<int>(line.size()); ++x) {
                const char c = line[x];
                if (c == '.') continue;
                if (c >= '0' && c <= '8') put(x, y, c - '0');
                else if (c >= 'a' && c <= 'g') put(x, y, c - 'a')->isMove = true;
                else if (c >= 'A' && c <= 'G') put(x, y, c - 'A')->isDestroy = true;
                else if (c == 'S') put(x, y, kStarJewel)->PowerUp = kStarJewel;
                else if (c == 'X') put(x, y, kColourBomb)->PowerUp = kColourBomb;
            }
        }
    }

    static Jewel* at(int x, int y) {
        auto* o = JewelSpawn::JewelList(x, y).get();
        return o ? o->GetComponent<Jewel>() : nullptr;
    }

    void frames(int n) {
        for (int i = 0; i < n; ++i) eng.step(1.0f / 60.0f);
    }
};
