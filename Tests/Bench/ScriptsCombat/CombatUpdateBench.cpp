// Combat_Manager_Update in a fight: 20 registered attackers, the hero and
// the companion as main actors with five held slots each. The reference is
// a plain loop over the same lists doing the per-frame checks the routine
// makes: each attacker resolved and tested active, each slot holder's claim
// tested for age. The ratio is the cost of the routine around that work.
#include "AIcompiled.h"
#include "AIcontext.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_obj.h"
#include "AItime.h"
#include "CombatKeys.h"
#include "CombatManager.h"
#include "CombatVars.h"
#include "LOAdefs.h"
#include "OBJstruct.h"
#include "SCRguard.h"
#include "SCRkeys.h"
#include "ScriptBench.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{
constexpr int NbAttackers = 20;

struct World
{
    std::unique_ptr<fix::ScriptBench> bench;
    OBJ_tdst_GameObject* manager = nullptr;
    std::vector<OBJ_tdst_GameObject*> attackers;

    World()
    {
        LOA_Init();
        const SCR_tdst_KeyList list = Combat_KeyList();
        SCR_InstallAtStartUp(&list, 1);
        bench = std::make_unique<fix::ScriptBench>();
        manager = bench->Object(Combat_C_ManagerKey, Combat_Vars);
        char* v = fix::ScriptBench::Vars(manager);
        for (int32_t i = 0; i < 2; i++)
        {
            OBJ_tdst_GameObject* main = bench->Plain(0x0d200000u + static_cast<uint32_t>(i));
            AI_AISetMainActor(main, i);
            fn_RegisterCombatActor(manager, main, Combat_C_KindTarget);
            *SCR_pVar<float>(v, Combat_Var("mf_LayoutRadius"), static_cast<uint32_t>(i)) = 3.0f;
            *SCR_pVar<float>(v, Combat_Var("mf_LayoutSpin"), static_cast<uint32_t>(i)) = 0.1f;
        }
        *SCR_pVar<int32_t>(v, Combat_Var("mi_WaveSize")) = Combat_C_SlotsPerRing;
        *SCR_pVar<int32_t>(v, Combat_Var("mi_EngagedCount")) = NbAttackers;
        for (int i = 0; i < NbAttackers; i++)
        {
            OBJ_tdst_GameObject* a = bench->Plain(0x0d100000u + static_cast<uint32_t>(i));
            const MATH_tdst_Vector p{static_cast<float>(i), 1.0f, 0.0f};
            AI_OBJSetPos(a, &p);
            fn_RegisterCombatActor(manager, a, Combat_C_KindAttacker);
            if (i < 2 * Combat_C_SlotsPerRing)
            {
                // Claims renewed far ahead: the rings stay full every frame.
                *SCR_pVar<Ptr32<OBJ_tdst_GameObject>>(v, Combat_Var("mo_Attacker"), static_cast<uint32_t>(i)) = a;
                *SCR_pVar<float>(v, Combat_Var("mt_SlotTime"), static_cast<uint32_t>(i)) = 1e9f;
            }
            attackers.push_back(a);
        }
    }
};

World& Shared()
{
    static World w;
    return w;
}

void BM_CombatManagerUpdate20Attackers(benchmark::State& state)
{
    World& w = Shared();
    AI_tdpfni_Compiled routine = AI_pfni_FindCompiledScript(Combat_C_Key_Combat_Manager_Update);
    AI_gpst_CurrentGameObject = AI_gpst_TargetGameObject = w.manager;
    AI_gpst_CurrentInstance = AI_gpst_TargetInstance = fix::ScriptBench::Instance(w.manager);
    for (auto _ : state)
        benchmark::DoNotOptimize(routine());
    state.SetItemsProcessed(state.iterations() * NbAttackers);
}
BENCHMARK(BM_CombatManagerUpdate20Attackers);

// Reference: the same attackers and slot holders, resolved and tested.
void BM_PlainLoopOverTheLists(benchmark::State& state)
{
    World& w = Shared();
    char* v = fix::ScriptBench::Vars(w.manager);
    const SCR_tdst_Var& list = Combat_Var("mo_AttackerList");
    const SCR_tdst_Var& holders = Combat_Var("mo_Attacker");
    const SCR_tdst_Var& times = Combat_Var("mt_SlotTime");
    for (auto _ : state)
    {
        int32_t active = 0;
        for (uint32_t i = 0; i < static_cast<uint32_t>(Combat_C_MaxAttackers); i++)
        {
            OBJ_tdst_GameObject* a =
                AI_ActorCodeToObject(*SCR_pVar<Ptr32<OBJ_tdst_GameObject>>(v, list, i));
            active += a && (AI_OBJGetStatusFlags(a) & 0x40000) ? 1 : 0;
        }
        for (uint32_t e = 0; e < 2u * Combat_C_SlotsPerRing; e++)
        {
            OBJ_tdst_GameObject* h =
                AI_ActorCodeToObject(*SCR_pVar<Ptr32<OBJ_tdst_GameObject>>(v, holders, e));
            active += h && AI_TIMEIsElapsed(*SCR_pVar<float>(v, times, e), 5.0f) ? 1 : 0;
        }
        benchmark::DoNotOptimize(active);
    }
    state.SetItemsProcessed(state.iterations() * NbAttackers);
}
BENCHMARK(BM_PlainLoopOverTheLists);
} // namespace

BENCHMARK_MAIN();
