// The engine frame on a world of 2 000 objects with no display: the whole
// frame, each frame step and each pass of the world update, against a plain
// loop over arrays of matrices doing the hierarchy's multiplications (the
// work of the passes built so far) twice, as the world update does.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "AImain.h"
#include "BenchWorld.h"
#include "ANImain.h"
#include "COLpass.h"
#include "DYNmain.h"
#include "ENGloop.h"
#include "Events/EVEtracks.h"
#include "MDFmodifier.h"
#include "Math/MATHmatrix.h"
#include "OBJgameobject.h"
#include "OBJstruct.h"
#include "WORobjects.h"
#include "WORstruct.h"
#include "WORworldlist.h"
#include "base/memory/Allocator.h"

namespace
{
constexpr int NbObjects = 2000;
using Clock = std::chrono::steady_clock;

using bench::RandomPlacement;

// A world run by the game update: a third of the objects are children, a
// quarter have dynamics.
struct FrameWorld
{
    WOR_tdst_World* world;
    std::vector<OBJ_tdst_GameObject*> objects;

    FrameWorld()
    {
        TAB_Registry_Init();
        WOR_InitWorldTable();
        world = WOR_AllocWorld();
        WOR_InitWorld(world, NbObjects, 1);
        TAB_PairTable_Append(&WOR_WorldTable, host::Addr32(world), 1);
        WOR_gpst_CurrentWorld = world;
        objects = bench::FillWorld(world, NbObjects, 4);
        ENG_FrameCallbacks = {nullptr, ENG_GameUpdate, nullptr};
    }
    ~FrameWorld()
    {
        ENG_FrameCallbacks = {};
        for (OBJ_tdst_GameObject* o : objects)
            OBJ_GameObject_Remove(o, 0);
        TAB_PairTable_RemoveKey(&WOR_WorldTable, host::Addr32(world));
        WOR_DestroyTables(world);
        nok::Free(world);
        WOR_gpst_CurrentWorld = nullptr;
        WOR_CloseWorldTable();
        TAB_Registry_Free();
    }
};

// Time of each frame step, summed over the run.
std::map<std::string, double> g_StepSeconds;
const char* g_Step = nullptr;
Clock::time_point g_StepStart;

void StepTimer(const char* step)
{
    const Clock::time_point now = Clock::now();
    if (g_Step)
        g_StepSeconds[g_Step] += std::chrono::duration<double>(now - g_StepStart).count();
    g_Step = step;
    g_StepStart = Clock::now();
}

void BM_EngineFrame(benchmark::State& state)
{
    FrameWorld w;
    g_StepSeconds.clear();
    ENG_gpfn_FrameStepObserver = StepTimer;
    for (auto _ : state)
    {
        ENG_Frame();
        StepTimer(nullptr);
        benchmark::ClobberMemory();
    }
    ENG_gpfn_FrameStepObserver = nullptr;
    double total = 0.0;
    for (const auto& [step, seconds] : g_StepSeconds)
        total += seconds;
    // Each step's share of the frame, in percent.
    for (const auto& [step, seconds] : g_StepSeconds)
        if (total > 0.0)
            state.counters["%" + step] = 100.0 * seconds / total;
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EngineFrame)->Unit(benchmark::kMicrosecond);

// The passes of the world update, each timed on its own within a frame.
void BM_WorldUpdatePasses(benchmark::State& state)
{
    FrameWorld w;
    struct Pass
    {
        const char* name;
        void (*run)(WOR_tdst_World*);
        double seconds;
    } passes[] = {
        {"events", EVE_MainCall, 0},
        {"animation", ANI_WorldPass, 0},
        {"scripts", [](WOR_tdst_World* x) { AI_MainCall(x); }, 0},
        {"hierarchy", WOR_UpdateHierarchy, 0},
        {"dynamics", DYN_WorldPass, 0},
        {"collision", COL_WorldPass, 0},
        {"colmaps", COL_ColMapVsColMapPass, 0},
        {"reports", [](WOR_tdst_World* x) { DYN_ApplyCollisionReports(x, 0); }, 0},
        {"hierarchy2", WOR_UpdateHierarchy, 0},
        {"modifiers", MDF_WorldFramePass, 0},
        {"late", WOR_UpdateHierarchyLate, 0},
    };
    for (auto _ : state)
    {
        for (Pass& p : passes)
        {
            const Clock::time_point start = Clock::now();
            p.run(w.world);
            p.seconds += std::chrono::duration<double>(Clock::now() - start).count();
        }
        benchmark::ClobberMemory();
    }
    // Microseconds a frame for each pass.
    for (const Pass& p : passes)
        state.counters[std::string("us_") + p.name] = 1e6 * p.seconds / double(state.iterations());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WorldUpdatePasses)->Unit(benchmark::kMicrosecond);

// The reference: the same hierarchy multiplications over plain arrays, twice
// a frame, and one read of every object's position.
void BM_PlainFrameLoop(benchmark::State& state)
{
    std::mt19937 rng(7);
    const int nbChildren = NbObjects / 3;
    std::vector<MATH_tdst_Matrix> fathers(NbObjects - nbChildren), locals(nbChildren), globals(nbChildren);
    std::vector<int> fatherOf;
    for (MATH_tdst_Matrix& m : fathers)
        RandomPlacement(&m, rng);
    for (int i = 0; i < nbChildren; i++)
    {
        RandomPlacement(&locals[i], rng);
        fatherOf.push_back(static_cast<int>((i * 7) % fathers.size()));
    }
    for (auto _ : state)
    {
        for (int pass = 0; pass < 2; pass++)
            for (size_t i = 0; i < locals.size(); i++)
                MATH_MulMatrix(&globals[i], &locals[i], &fathers[fatherOf[i]]);
        float sum = 0.0f;
        for (const MATH_tdst_Matrix& m : fathers)
            sum += m.st_T.x;
        for (const MATH_tdst_Matrix& m : globals)
            sum += m.st_T.x;
        benchmark::DoNotOptimize(sum);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PlainFrameLoop)->Unit(benchmark::kMicrosecond);
} // namespace
