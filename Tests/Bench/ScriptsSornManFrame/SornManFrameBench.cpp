// Twenty SornMen's frames: each reads a message from its box on the message
// track, makes its close-combat decision and steps its time factors. All
// fight the hero, standing around him engaged, so the decision goes through
// the choice of the next behaviour every frame. The reference is a plain loop making the
// same calls in the same order: the message sent and popped, the target's
// life asked, the engagement test, the choice and its blend, the time
// factor read. The actors wait (their wait word restartable), as engaged
// enemies do between their attack turns. The ratio is the cost of the routines around that work.
//
// The second pair is the per-frame combat update of the same twenty, engaged
// (their fall check kept out), against the procedures it calls made from a
// plain loop in its order. Many of those procedures still answer as
// placeholders, so the pair weighs the update's own work around them.
//
// The routines run as the game runs them, without script log or recorder of
// built-in calls.
#include "AIcompiled.h"
#include "AIcontext.h"
#include "AIfunctions_act.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_col.h"
#include "AIfunctions_dyn.h"
#include "AIfunctions_math.h"
#include "AIfunctions_msg.h"
#include "AIfunctions_obj.h"
#include "AIhook.h"
#include "AIlog.h"
#include "AIobject.h"
#include "CombatKeys.h"
#include "CombatManager.h"
#include "CombatVars.h"
#include "EnemyModels.h"
#include "GameFlowManagers.h"
#include "HeroVars.h"
#include "LOAdefs.h"
#include "SCRguard.h"
#include "SCRkeys.h"
#include "ScriptBench.h"
#include "SornManBehaviours.h"
#include "SornManKeys.h"
#include "SornManNeighbours.h"
#include "SornManPrivate.h"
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
            Var<int32_t>(a, "mi_Engaged") = 1;
            // Far in the future: the fall check of an actor without ground
            // stays out of the frame.
            Var<float>(a, "mt_LastScriptedPath") = 1.0e9f;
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
// A fixed count for instruction counts (callgrind, each case filtered alone).
BENCHMARK(BM_SornManFrames20Actors)->Iterations(500);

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
BENCHMARK(BM_PlainLoopSameCalls)->Iterations(500);
void BM_SornManCombatUpdate20Actors(benchmark::State& state)
{
    World& w = Shared();
    // The engaged part of the update marks the frame: without it the pair
    // would time an early return.
    for (OBJ_tdst_GameObject* a : w.actors)
    {
        Var<float>(a, "mf_UpdateMark") = 0.0f;
        SCR_tdst_ProcGuard g(a);
        SornMan_CombatUpdate();
        if (Var<float>(a, "mf_UpdateMark") != 1.0f)
        {
            state.SkipWithError("the update did not reach its engaged part");
            return;
        }
    }
    for (auto _ : state)
    {
        for (OBJ_tdst_GameObject* a : w.actors)
        {
            SCR_tdst_ProcGuard g(a);
            benchmark::DoNotOptimize(SornMan_CombatUpdate());
        }
    }
    state.SetItemsProcessed(state.iterations() * NbActors);
}
BENCHMARK(BM_SornManCombatUpdate20Actors);
BENCHMARK(BM_SornManCombatUpdate20Actors)->Iterations(500);

// The update's calls in its order, its variables by their offsets; the
// bump and target steps as the update makes them when nothing was bumped.
void BM_PlainLoopUpdateCalls(benchmark::State& state)
{
    World& w = Shared();
    for (auto _ : state)
    {
        for (OBJ_tdst_GameObject* a : w.actors)
        {
            SCR_tdst_ProcGuard g(a);
            char* v = g.Vars();
            fn_UpdateFightData(a);
            MATH_tdst_Vector speed{}, local{};
            AI_DYNGetSpeed(a, &speed);
            AI_MATHVecWorldToLocal(a, &speed, &local);
            SM_FLOAT("mf_SideSpeed") = std::fabs(local.y);
            SM_VEC("mv_LastValidPos") = SM_VEC("mv_Pos");
            fn_UpdatePositionAndCells(a);
            benchmark::DoNotOptimize(fn_bIsScriptedPathActive(SM_pst_Ref(SM_C_RefGlobal)));
            SM_FLOAT("mt_LastMoved") = SM_f_Now();
            fn_UpdateEffects(a);
            fn_UpdateZoneTimers(a);
            AI_DYNChangeFlags(a, 0x800000, 0);
            fn_UpdateSlotWatch(a);
            fn_UpdateOrders(a);
            fn_UpdateAim(a);
            fn_UpdateBlend(a);
            fn_UpdateSideState(a);
            fn_UpdateAttackTimers(a);
            fn_UpdatePush(a);
            fn_UpdateWeapons(a);
            fn_UpdateSounds(a);
            fn_UpdateHitZones(a);
            benchmark::DoNotOptimize(AI_COLHasReport(a, 64));
            SM_FLOAT("mf_UpdateMark") = 1.0f;
            fn_ClearHurtReaction(a);
            fn_UpdateMovePoint(a);
            if (AI_AIEvery5Frames(a))
            {
                fn_UpdateBlocking(a);
                fn_UpdateGuard(a);
            }
            fn_UpdateTurning(a);
            fn_UpdateLook(a, 1, 2);
            fn_SetTurnRates(a, AI_ACTTestCurrentItemFlags(a, 1) ? 1 : 0);
            fn_UpdateAttackChoice(a);
            fn_UpdateSlotTime(a);
            benchmark::DoNotOptimize(AI_MSGHasMessage(a, 2, 557));
            if (AI_AIEvery5Frames(a))
                fn_UpdateNavigation(a);
            fn_CollectAllies(a);
            SM_INT("mi_TouchingTarget") = 0;
            benchmark::DoNotOptimize(AI_COLHasReport(a, 128));
            fn_SetTarget(a, SM_OBJ("mo_Target"));
            fn_UpdateSides(a);
            AI_DYNGetSpeed(SM_pst_Target(v), &speed);
            if (AI_AIEveryOtherFrame(a))
                fn_TrackTargetSpeed(a, &speed);
            const MATH_tdst_Vector pos = SM_VEC("mv_Pos"), tp = SM_VEC("mv_TargetPos");
            SM_FLOAT("mf_TargetDistance") = SM_f_Dist2D(pos, tp);
            SM_FLOAT("mf_TargetHeightDiff") = std::fabs(tp.z - pos.z);
            SM_FLOAT("mf_TargetSpeed") = SM_f_Length(speed);
            if (AI_AIEvery5Frames(a))
            {
                const MATH_tdst_Vector to = SM_VEC("mv_ToTarget");
                fn_UpdateTargetVector(a, &to);
            }
            if (AI_AIEvery11Frames(a) && SM_INT("mi_FightMode") == 0 && !AI_ACTTestNextItemFlags(a, 4))
                fn_UpdateEngagement(a);
            const MATH_tdst_Vector d = SM_st_Flat(SM_st_Sub(tp, SM_VEC("mv_SlotPoint")));
            SM_FLOAT("mf_SlotAlignment") = SM_f_Dot(d, SM_VEC("mv_ToTargetDir"));
            SM_VEC("mv_SlotSide") = SM_st_Cross(d, SM_VEC("mv_ToTargetDir"));
            SM_INT("mi_ForceFullUpdate") = 0;
        }
    }
    state.SetItemsProcessed(state.iterations() * NbActors);
}
BENCHMARK(BM_PlainLoopUpdateCalls);
BENCHMARK(BM_PlainLoopUpdateCalls)->Iterations(500);
} // namespace

BENCHMARK_MAIN();
