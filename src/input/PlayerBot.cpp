#include "input/PlayerBot.h"

#include "board/Editor.h"
#include "board/Jewel.h"
#include "board/JewelSpawn.h"
#include "board/Process.h"
#include "engine/Api.h"
#include "input/GreedyBot.h"
#include "input/Touch.h"
#include "play/Menu.h"

using namespace engine;

namespace {

// Draws from the generator's raw output only: the standard fixes it, unlike its distributions,
// so a recording replays the same on every build.
float unit(std::mt19937& rng) { return static_cast<float>(rng()) / 4294967296.0f; }

std::size_t below(std::mt19937& rng, std::size_t n) {
    const std::uint32_t limit = static_cast<std::uint32_t>(0x100000000ull / n * n - 1);
    std::uint32_t r;
    do r = rng();
    while (r > limit);
    return r % n;
}

}  // namespace

PlayerBot::PlayerBot(std::uint32_t seed) : rng_(seed ^ 0x9E3779B9u) {}

bool PlayerBot::boardAtRest(const Touch& touch) {
    if (Editor::down || touch.isMove || Touch::isPause || Menu::ended())
        return false;
    if (Process::DropTimer > 0) return false;
    bool any = false;
    for (int x = 0; x < kBoardCols; ++x)
        for (int y = 0; y < kBoardRows; ++y)
            if (const Jewel* j = JewelSpawn::jewelAt(x, y)) {
                if (!j->atRest()) return false;
                any = true;
            }
    return any;  // before the first fill there is nothing to play
}

std::vector<std::array<ObjRef, 2>> PlayerBot::legalSwaps(Touch& touch) {
    std::vector<std::array<ObjRef, 2>> out;
    for (int x = 0; x < kBoardCols; ++x)
        for (int y = 0; y < kBoardRows; ++y) {
            Jewel* a = JewelSpawn::jewelAt(x, y);
            if (!a || !a->atRest()) continue;
            for (auto [nx, ny] : {std::pair{x + 1, y}, std::pair{x, y + 1}}) {
                Jewel* b = JewelSpawn::jewelAt(nx, ny);
                if (!b || !b->atRest()) continue;
                GameObject* oa = a->gameObject();
                GameObject* ob = b->gameObject();
                if (Touch::Sweeps(a->type, b->type) || touch.BackChecker(oa, ob) || touch.BackChecker(ob, oa))
                    out.push_back({ObjRef(oa), ObjRef(ob)});
            }
        }
    return out;
}

std::array<ObjRef, 2> PlayerBot::pick(Touch& touch) {
    // The draw comes first, so that how often the bot errs does not depend on the board.
    const bool greedy = below(rng_, kGreedyOneIn) != 0;
    if (greedy) return GreedyBot().choose(touch);
    auto swaps = legalSwaps(touch);
    if (swaps.empty()) return {};
    return swaps[below(rng_, swaps.size())];
}

void PlayerBot::step(Touch& touch) {
    if (!boardAtRest(touch)) {
        waiting_ = false;
        return;
    }
    const double now = Time::time();
    if (!waiting_) {
        waiting_ = true;
        due_ = now + kReactionMin + (kReactionMax - kReactionMin) * unit(rng_);
        return;
    }
    if (now < due_) return;
    // A board with no move left waits, still, for the game to notice and fill it anew.
    auto move = pick(touch);
    if (!move[0] || !move[1]) return;
    waiting_ = false;
    touch.WaitToBack(move[0].get(), move[1].get());
}
