// A collapsing floor of 25 groups x 10 tiles, every group shaking under the
// hero (shake-always, a shake time that never ends), its run once a frame,
// against the reference: a plain loop over the same 250 tiles that moves
// each to its shake height. The ratio is the group machine's cost around
// the tile moves.
#include "AIcompiled.h"
#include "AIcontext.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_obj.h"
#include "AIlog.h"
#include "AItime.h"
#include "CollapsingFloor.h"
#include "LOAdefs.h"
#include "ObjectsKeys.h"
#include "Ptr32.h"
#include "SCRguard.h"
#include "SCRkeys.h"
#include "ScriptBench.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
struct World
{
    std::unique_ptr<fix::ScriptBench> bench;
    OBJ_tdst_GameObject* floor = nullptr;
    std::vector<OBJ_tdst_GameObject*> tiles;

    World()
    {
        LOA_Init();
        const SCR_tdst_KeyList lists[] = {Objects_KeyList()};
        SCR_b_InstallKeyLists(lists, 1);
        bench = std::make_unique<fix::ScriptBench>();
        AI_AISetMainActor(bench->Plain(0xcc000431), 0);
        floor = bench->Object(0x0d300000, CollapsingFloor_Vars);
        char* v = fix::ScriptBench::Vars(floor);
        auto& vars = CollapsingFloor_Vars;
        *SCR_pVar<int32_t>(v, SCR_Var(vars, "mi_ShakeAlways")) = 1;
        *SCR_pVar<float>(v, SCR_Var(vars, "mf_ShakeTime")) = 1e9f;
        *SCR_pVar<int32_t>(v, SCR_Var(vars, "mi_GroupCount")) = IO_C_FloorGroups;
        for (int32_t i = 0; i < IO_C_FloorGroups; i++)
        {
            *SCR_pVar<int32_t>(v, SCR_Var(vars, "mi_GroupStates"), i) = IO_C_GroupShaking;
            *SCR_pVar<int32_t>(v, SCR_Var(vars, "mi_TileCounts"), i) = IO_C_FloorTiles;
            for (int32_t j = 0; j < IO_C_FloorTiles; j++)
            {
                OBJ_tdst_GameObject* t = bench->Plain(0x0d310000u + static_cast<uint32_t>(j * 25 + i));
                *SCR_pVar<Ptr32<OBJ_tdst_GameObject>>(v, SCR_Var(vars, "mo_Tiles"), j * 25 + i) = t;
                tiles.push_back(t);
            }
        }
        // The running game has no script trace.
        AI_gpfv_ScriptLogHook = nullptr;
    }
};

World& TheWorld()
{
    static World w;
    return w;
}

void Floor(benchmark::State& state)
{
    World& w = TheWorld();
    for (auto _ : state)
    {
        SCR_tdst_ProcGuard guard(w.floor);
        benchmark::DoNotOptimize(IO_CollapsingFloor_Run());
    }
}

void PlainLoop(benchmark::State& state)
{
    World& w = TheWorld();
    for (auto _ : state)
    {
        SCR_tdst_ProcGuard guard(w.floor);
        const float now = AI_TIMEGetTime();
        for (size_t k = 0; k < w.tiles.size(); k++)
        {
            MATH_tdst_Vector at;
            AI_OBJGetInitialPos(w.tiles[k], &at);
            at.z += 0.02f * std::cos(now * 50.0f * static_cast<float>(k / 25 + 1));
            AI_OBJSetPos(w.tiles[k], &at);
        }
        benchmark::ClobberMemory();
    }
}
} // namespace

BENCHMARK(PlainLoop);
BENCHMARK(Floor);
BENCHMARK_MAIN();
