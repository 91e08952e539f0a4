// The move finder and the run scans on full 7 x 9 boards.
#include <benchmark/benchmark.h>

#include <random>

#include "board/CellScript.h"
#include "board/Jewel.h"
#include "board/JewelController.h"
#include "board/JewelSpawn.h"
#include "engine/Api.h"
#include "input/Supporter.h"

namespace {

// A full board of still jewels; `pattern` picks the type of each cell.
struct Board {
    engine::Engine eng;
    template <class F>
    explicit Board(F pattern) {
        CellScript::map.fill(1);
        JewelSpawn::JewelList = BoardGrid<ObjRef>{};
        auto* parent = engine::Object::Create("JewelParent");
        for (int x = 0; x < kBoardCols; ++x)
            for (int y = 0; y < kBoardRows; ++y) {
                auto* o = engine::Object::Create("Jewel", parent);
                auto* j = o->AddComponent<Jewel>();
                j->type = pattern(x, y);
                j->PosMap = {static_cast<float>(x), static_cast<float>(y)};
                JewelSpawn::JewelList(x, y) = ObjRef(o);
            }
    }
};

// Three kinds laid out so that no swap makes a run: the finder visits every position.
int noMove(int x, int y) { return (x + 2 * y) % 3; }

void BM_MoveFinder_NoMove(benchmark::State& state) {
    Board b(noMove);
    Supporter sp;
    for (auto _ : state) {
        sp.SetVirtualJewel();
        auto r = sp.MoveSupportPiece();
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_MoveFinder_NoMove);

void BM_MoveFinder_RandomBoards(benchmark::State& state) {
    std::mt19937 rng(1);
    Board b([&](int, int) { return static_cast<int>(rng() % 6); });
    Supporter sp;
    for (auto _ : state) {
        sp.SetVirtualJewel();
        auto r = sp.MoveSupportPiece();
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_MoveFinder_RandomBoards);

// Both run scans through every position, as processing a whole landed board does.
void BM_RunScans_EveryPosition(benchmark::State& state) {
    std::mt19937 rng(2);
    Board b([&](int, int) { return static_cast<int>(rng() % 6); });
    for (auto _ : state) {
        std::size_t found = 0;
        for (int x = 0; x < kBoardCols; ++x)
            for (int y = 0; y < kBoardRows; ++y) {
                const int t = JewelSpawn::JewelList(x, y)->GetComponent<Jewel>()->type;
                found += JewelController::RowChecker(t, y, x).size();
                found += JewelController::ColumnChecker(t, x, y).size();
            }
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_RunScans_EveryPosition);

// The longest scans: a board of one kind, every run a full row and a full column.
void BM_RunScans_OneKind(benchmark::State& state) {
    Board b([](int, int) { return 0; });
    for (auto _ : state) {
        std::size_t found = 0;
        for (int x = 0; x < kBoardCols; ++x)
            for (int y = 0; y < kBoardRows; ++y) {
                found += JewelController::RowChecker(0, y, x).size();
                found += JewelController::ColumnChecker(0, x, y).size();
            }
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_RunScans_OneKind);

}  // namespace

BENCHMARK_MAIN();
