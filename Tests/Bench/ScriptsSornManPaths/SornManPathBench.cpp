// Twenty SornMen computing their grid paths in one frame (the search, the
// thinning to turning points and the first step along the path), against
// the same searches followed by a plain thinning loop over the points. The
// ratio is the cost of the SornMan's path procedure around the search.
//
// The procedure runs as the game runs it, with no script log and no
// recorder of built-in calls.
#include "AIfunctions_obj.h"
#include "AIhook.h"
#include "AIlog.h"
#include "BenchGrid.h"
#include "LOAdefs.h"
#include "SCRkeys.h"
#include "ScriptBench.h"
#include "SornManActs.h"
#include "SornManKeys.h"
#include "SornManVars.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <stdexcept>
#include <vector>

namespace
{
// Edge is counted in cells and Blocks in blocks, so the square grid is 16 * 4 = 64 cells on a
// side.
constexpr int Edge = 16;
constexpr int Blocks = 4;
constexpr int Side = Edge * Blocks;
constexpr int NbActors = 20;

// Built once and shared by both benchmarks. Index i means the same actor in actors, from and to,
// so each accepted actor is pushed to all three.
struct World
{
    std::vector<uint8_t> cells = std::vector<uint8_t>(Side * Side, 0);
    std::unique_ptr<fix::ScriptBench> bench;
    std::vector<OBJ_tdst_GameObject*> actors;
    std::vector<MATH_tdst_Vector> from, to;
    GRID_tdst_Grid* grid = nullptr;

    World()
    {
        // The fixed seed gives the same walls and actors on each run, which keeps timings
        // comparable. next(n) yields 0 to n - 1 from the upper bits, since the low bits of such a
        // generator repeat quickly.
        uint32_t seed = 4242;
        auto next = [&seed](int n) {
            seed = seed * 1103515245u + 12345u;
            return static_cast<int>((seed >> 16) % static_cast<uint32_t>(n));
        };
        // Sixty walls of 3 to 10 cells, along x or along y, which may cross. The bounds test cuts
        // a wall at the border; without it a wall along x would run on into the next row.
        for (int i = 0; i < 60; ++i)
        {
            const int x = next(Side), y = next(Side), length = 3 + next(8);
            const bool across = next(2) != 0;
            for (int k = 0; k < length; ++k)
            {
                const int cx = across ? x + k : x, cy = across ? y : y + k;
                if (cx < Side && cy < Side)
                    cells[cy * Side + cx] = 0x20;
            }
        }
        std::vector<std::vector<fix::GridRun>> records;
        fix::GridFile file;
        file.BlocksX = file.BlocksY = file.WindowWidth = file.WindowHeight = Blocks;
        file.Edge = Edge;
        for (int by = 0; by < Blocks; ++by)
            for (int bx = 0; bx < Blocks; ++bx)
            {
                std::vector<uint8_t> block;
                // Copies one block out of the row-major map. Block (1, 2), cell (3, 4) reads (32 +
                // 4) * 64 + 16 + 3 = 2323.
                for (int y = 0; y < Edge; ++y)
                    for (int x = 0; x < Edge; ++x)
                        block.push_back(cells[(by * Edge + y) * Side + bx * Edge + x]);
                records.push_back(fix::EncodeGridBlock(block));
            }
        const fix::GridCellData data = fix::WriteCellData(records);
        file.BlockTable = data.Offsets;
        LOA_Init();
        const SCR_tdst_KeyList list = SornMan_KeyList();
        SCR_InstallAtStartUp(&list, 1);
        grid = benchgrid::Install(file, data);
        if (!grid)
            throw std::runtime_error("the bench grid did not load");

        bench = std::make_unique<fix::ScriptBench>();
        // Cleared after the ScriptBench is made, so the hooks are null whatever its constructor
        // stored in them.
        AI_gpfv_ScriptLogHook = nullptr;
        AI_gpfv_BuiltinHook = nullptr;
        // Draws until twenty pairs are accepted. The goal lies at most 15 cells from the start on
        // each axis, and the bounds are tested before the goal cell is read. Only the two end
        // cells must be free, so walls may stand between them.
        while (static_cast<int>(actors.size()) < NbActors)
        {
            const int sx = next(Side), sy = next(Side);
            const int gx = sx + next(31) - 15, gy = sy + next(31) - 15;
            if (gx < 0 || gy < 0 || gx >= Side || gy >= Side || cells[sy * Side + sx] || cells[gy * Side + gx] ||
                (gx == sx && gy == sy))
                continue;
            const MATH_tdst_Vector p{sx + 0.5f, sy + 0.5f, 0.0f};
            OBJ_tdst_GameObject* a = bench->Object(0x0d300000u + static_cast<uint32_t>(actors.size()), SornMan_Vars);
            // The object, its mv_Position and the from entry all take the same p, so both
            // benchmarks start their searches at the same point.
            AI_OBJSetPos(a, &p);
            char* v = fix::ScriptBench::Vars(a);
            *SCR_pVar<MATH_tdst_Vector>(v, SornMan_Var("mv_Position")) = p;
            *SCR_pVar<MATH_tdst_Vector>(v, SornMan_Var("mv_Sight")) = {0, -1, 0};
            *SCR_pVar<Ptr32<OBJ_tdst_GameObject>>(v, SornMan_Var("mo_Self")) = a;
            actors.push_back(a);
            from.push_back(p);
            to.push_back({gx + 0.5f, gy + 0.5f, 0.0f});
        }
    }
};

World& GetWorld()
{
    static World world;
    return world;
}

// The World is fetched before the timed loop, so building it is not measured. One iteration is
// twenty paths, and items are counted as paths.
void BM_SornManComputePath(benchmark::State& state)
{
    World& w = GetWorld();
    for (auto _ : state)
        for (int i = 0; i < NbActors; i++)
            fn_ComputePath(w.actors[static_cast<size_t>(i)], &w.to[static_cast<size_t>(i)]);
    state.SetItemsProcessed(int64_t(state.iterations()) * NbActors);
}

// The reference: the same search, then the turning points kept in a loop.
int Thin(MATH_tdst_Vector* p, int n)
{
    // The result is the index of the last point, not the number of points: two points give 1.
    if (n < 3)
        return n - 1;
    auto unit = [](MATH_tdst_Vector d) {
        const float l = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        return l > 0.0f ? MATH_tdst_Vector{d.x / l, d.y / l, d.z / l} : d;
    };
    MATH_tdst_Vector d = unit({p[1].x - p[0].x, p[1].y - p[0].y, p[1].z - p[0].z});
    float cz = 0.0f;
    int k = 1;
    // Thins in place: k never passes i - 1, so no unread point is overwritten. The turn is
    // compared with the previous turn, not with zero. For (0,0) (1,0) (2,0) (2,1) (2,2), c is 0,
    // 1, 0, which stores (2,0) and then (2,1); with both ends the result is 3.
    for (int i = 2; i < n; i++)
    {
        const MATH_tdst_Vector d2 = unit({p[i].x - p[i - 1].x, p[i].y - p[i - 1].y, p[i].z - p[i - 1].z});
        const float c = d.x * d2.y - d.y * d2.x;
        if (c != cz)
            p[k++] = p[i - 1];
        d = d2;
        cz = c;
    }
    p[k] = p[n - 1];
    return k;
}

void BM_ShortWayAndPlainThinning(benchmark::State& state)
{
    World& w = GetWorld();
    static MATH_tdst_Vector way[SornMan_C_PathPoints];
    int64_t kept = 0;
    for (auto _ : state)
        for (int i = 0; i < NbActors; i++)
        {
            const size_t a = static_cast<size_t>(i);
            const int n = GRID_ShortWay(w.actors[a], w.grid, w.grid, &w.from[a], &w.to[a], way, 0, 1, 30.0f, 50,
                                        SornMan_C_PathPoints);
            kept += Thin(way, n);
            benchmark::DoNotOptimize(way[0]);
        }
    state.SetItemsProcessed(int64_t(state.iterations()) * NbActors);
    // Thin's results summed over the twenty actors, averaged per iteration.
    state.counters["kept"] = static_cast<double>(kept) / static_cast<double>(state.iterations());
}

BENCHMARK(BM_SornManComputePath);
BENCHMARK(BM_ShortWayAndPlainThinning);
} // namespace

BENCHMARK_MAIN();
