// Twenty SornMen's frames: each reads a message from its box on the message
// track, makes its close-combat decision and steps its time factors. All
// fight the hero, standing around him engaged, so the decision goes through
// the choice of the next behaviour every frame. The reference is a plain loop making the
// same calls in the same order: the message sent and popped, the target's
// life asked, the engagement test, the choice and its blend, the time
// factor read. The actors wait (their wait word restartable), as engaged
// enemies do between their attack turns. The ratio is the cost of the routines around that work.
//
// The routines run as the game runs them, without script log or recorder of
// built-in calls.
#include "AIcompiled.h"
#include "AIcontext.h"
#include "AIfunctions_act.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_msg.h"
#include "AIfunctions_obj.h"
#include "AIhook.h"
#include "AIlog.h"
#include "AIobject.h"
#include "CombatKeys.h"
#include "CombatManager.h"
#include "CombatVars.h"
#include "EnemyModels.h"
#include "HeroVars.h"
#include "LOAdefs.h"
#include "SCRguard.h"
#include "SCRkeys.h"
#include "ScriptBench.h"
#include "SornManBehaviours.h"
#include "SornManKeys.h"
#include "SornManNeighbours.h"
#include "SornManProcs.h"
#include "SornManVars.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
constexpr int NbActors = 20;

template <class T> T& Var(OBJ_tdst_GameObject* o, const char* name, uint32_t i = 0)
{
    return *SCR_pVar<T>(fix::ScriptBench::Vars(o), SCR_Var(SornMan_Vars, name), i);
}

struct World
{
    std::unique_ptr<fix::ScriptBench> bench;
    OBJ_tdst_GameObject* manager = nullptr;
    std::vector<OBJ_tdst_GameObject*> actors;

    World()
    {
        LOA_Init();
        const SCR_tdst_KeyList lists[] = {Combat_KeyList(), SornMan_KeyList()};
        SCR_InstallAtStartUp(lists, 2);
        bench = std::make_unique<fix::ScriptBench>();
        AI_gpfv_ScriptLogHook = nullptr;
        AI_gpfv_BuiltinHook = nullptr;
        manager = bench->Object(Combat_C_ManagerKey, Combat_Vars);
        OBJ_tdst_GameObject* node = bench->Plain(0x0e024001);
        OBJ_tdst_GameObject* hero = bench->Object(SornMan_C_HeroObject, Hero_Vars);
        AI_AISetMainActor(hero, 0);
        *SCR_pVar<int32_t>(fix::ScriptBench::Vars(hero), SCR_Var(Hero_Vars, "mi_LifePoints")) = 100;
        LOA_AddAddress(Enemy_C_ModelHero, host::Addr32(fix::ScriptBench::Instance(hero)->pst_Model.Get()));
        AI_gul_WorldLoadCounter++;
        for (int i = 0; i < NbActors; i++)
        {
            OBJ_tdst_GameObject* a = bench->Object(0x0e024100u + static_cast<uint32_t>(i), SornMan_Vars);
            const float angle = 6.2831853f * static_cast<float>(i) / NbActors;
            const MATH_tdst_Vector p{2.0f * std::cos(angle), 2.0f * std::sin(angle), 0.0f};
            AI_OBJSetPos(a, &p);
            Var<Ptr32<OBJ_tdst_GameObject>>(a, "mo_Self") = a;
            Var<MATH_tdst_Vector>(a, "mv_Position") = p;
            Var<Ptr32<OBJ_tdst_GameObject>>(a, "mo_CurrentNode") = node;
            Var<Ptr32<OBJ_tdst_GameObject>>(a, "mo_Target") = hero;
            Var<float>(a, "mf_ApproachNear") = -1.0f;
            Var<float>(a, "mf_ApproachFar") = 1.0f;
            Var<float>(a, "mf_KeepDistance") = 3.0f;
            Var<float>(a, "mf_SmoothedTargetDistance") = 2.0f;
            Var<int32_t>(a, "mi_LayoutIndex") = 0;
            Var<int32_t>(a, "mi_Presence") = 2;
            Var<int32_t>(a, "mi_LifePoints") = 5;
            Var<int32_t>(a, "mi_BehaviorWord") = -1;
            for (uint32_t k = 0; k < SornMan_C_IdleActions; k++)
                Var<int32_t>(a, "mi_WaitActions", k) = -1;
            fn_RegisterActions(a);
            actors.push_back(a);
        }
    }
};

World& Shared()
{
    static World w;
    return w;
}

void Poke(OBJ_tdst_GameObject* a)
{
    AI_tdst_Message m{};
    m.i_Type = 111;
    m.pst_Sender = a;
    AI_MSGSend(a, &m);
}

void BM_SornManFrames20Actors(benchmark::State& state)
{
    World& w = Shared();
    for (auto _ : state)
    {
        for (OBJ_tdst_GameObject* a : w.actors)
        {
            Poke(a);
            SCR_tdst_ProcGuard g(a);
            benchmark::DoNotOptimize(st_SornMan_Messages());
            benchmark::DoNotOptimize(st_SornMan_Fight());
            fn_UpdateTimeFactors(a);
        }
    }
    state.SetItemsProcessed(state.iterations() * NbActors);
}
BENCHMARK(BM_SornManFrames20Actors);

void BM_PlainLoopSameCalls(benchmark::State& state)
{
    World& w = Shared();
    for (auto _ : state)
    {
        for (OBJ_tdst_GameObject* a : w.actors)
        {
            Poke(a);
            SCR_tdst_ProcGuard g(a);
            // The variables by their offsets, as the routines read them.
            char* v = g.Vars();
            while (AI_MSGGetCount(a) > 0)
                *SCR_pVar<int32_t>(v, SornMan_Var("mb_Poked")) = AI_MSGPop(a)->i_Type == 111;
            OBJ_tdst_GameObject* target = *SCR_pVar<Ptr32<OBJ_tdst_GameObject>>(v, SornMan_Var("mo_Target"));
            benchmark::DoNotOptimize(fn_iGetActorLifePoints(w.manager, target));
            benchmark::DoNotOptimize(fn_bCanEngage(a, 0));
            const int32_t word = fn_GetBestAction(a);
            benchmark::DoNotOptimize(fn_iGetActionBlendFrames(a, word));
            benchmark::DoNotOptimize(AI_OBJGetTimeFactor(a));
        }
    }
    state.SetItemsProcessed(state.iterations() * NbActors);
}
BENCHMARK(BM_PlainLoopSameCalls);
} // namespace

BENCHMARK_MAIN();
