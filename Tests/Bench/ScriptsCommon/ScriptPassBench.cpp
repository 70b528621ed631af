// The script pass over 200 objects whose track runs a compiled routine,
// reached through the installed table by key, against the reference: a
// plain loop over the same objects calling the same routine with the same
// context set. The ratio of the two is the cost of the pass itself.
#include "AIcompiled.h"
#include "AIcontext.h"
#include "AIfunctions_obj.h"
#include "LOAdefs.h"
#include "Math/MATHstruct.h"
#include "OBJstruct.h"
#include "SCRkeys.h"
#include "SCRvars.h"
#include "ScriptBench.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
constexpr int NbObjects = 200;
constexpr uint32_t KeySeek = 0x0a00b001;

constexpr SCR_tdst_Var Vars[] = {
    {"mi_Frame", 0, SCR_C_Int},
    {"mf_Speed", 4, SCR_C_Float, 1, 0, 0x40000000u},
    {"mv_Position", 8, SCR_C_Vector},
    {"mv_Target", 20, SCR_C_Vector, 1, 0, 0x41200000u},
};
constexpr const SCR_tdst_Var& VarFrame = SCR_Var(Vars, "mi_Frame");
constexpr const SCR_tdst_Var& VarSpeed = SCR_Var(Vars, "mf_Speed");
constexpr const SCR_tdst_Var& VarPosition = SCR_Var(Vars, "mv_Position");
constexpr const SCR_tdst_Var& VarTarget = SCR_Var(Vars, "mv_Target");

// A state routine's usual work: reads its variables, moves its object
// through the built-ins toward a target that turns around it, and counts
// its frames.
int32_t Seek()
{
    OBJ_tdst_GameObject* o = AI_gpst_CurrentGameObject;
    char* v = SCR_pc_Vars(AI_gpst_CurrentInstance);
    MATH_tdst_Vector& t = *SCR_pVar<MATH_tdst_Vector>(v, VarTarget);
    const float step = *SCR_pVar<float>(v, VarSpeed) / 60.0f;
    for (int i = 0; i < 4; i++)
    {
        MATH_tdst_Vector p;
        AI_OBJGetPos(o, &p);
        const float dx = t.x - p.x, dy = t.y - p.y, dz = t.z - p.z;
        const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
        if (d > 1e-3f)
        {
            p.x += dx / d * step;
            p.y += dy / d * step;
            p.z += dz / d * step;
            AI_OBJSetPos(o, &p);
        }
        const float c = 0.9998f, s = 0.02f;
        const float x = t.x * c - t.y * s;
        t.y = t.x * s + t.y * c;
        t.x = x;
    }
    *SCR_pVar<MATH_tdst_Vector>(v, VarPosition) = t;
    ++*SCR_pVar<int32_t>(v, VarFrame);
    return 1000;
}

#define BENCH_KEYS(K) K(KeySeek, Seek, Track)
constexpr SCR_tdst_Key Keys[] = {BENCH_KEYS(SCR_KEY_ROW)};

struct World
{
    std::unique_ptr<fix::ScriptBench> bench;
    std::vector<OBJ_tdst_GameObject*> objects;

    World()
    {
        LOA_Init();
        const SCR_tdst_KeyList list = SCR_KeyList("bench", Keys);
        SCR_InstallAtStartUp(&list, 1);
        bench = std::make_unique<fix::ScriptBench>();
        for (int i = 0; i < NbObjects; i++)
            objects.push_back(bench->Object(0x0d000000u + static_cast<uint32_t>(i), Vars, {KeySeek}));
    }
};

World& Shared()
{
    static World w;
    return w;
}

void BM_ScriptPass200CompiledObjects(benchmark::State& state)
{
    World& w = Shared();
    for (auto _ : state)
        w.bench->Frame();
    state.SetItemsProcessed(state.iterations() * NbObjects);
}
BENCHMARK(BM_ScriptPass200CompiledObjects);

// Reference: the same objects, the same routine, the context set as the
// pass sets it.
void BM_PlainLoop200Calls(benchmark::State& state)
{
    World& w = Shared();
    AI_tdpfni_Compiled routine = AI_pfni_FindCompiledScript(KeySeek);
    benchmark::DoNotOptimize(routine);
    for (auto _ : state)
        for (OBJ_tdst_GameObject* o : w.objects)
        {
            AI_gpst_CurrentGameObject = AI_gpst_TargetGameObject = o;
            AI_gpst_CurrentInstance = AI_gpst_TargetInstance = fix::ScriptBench::Instance(o);
            benchmark::DoNotOptimize(routine());
        }
    state.SetItemsProcessed(state.iterations() * NbObjects);
}
BENCHMARK(BM_PlainLoop200Calls);
} // namespace

BENCHMARK_MAIN();
