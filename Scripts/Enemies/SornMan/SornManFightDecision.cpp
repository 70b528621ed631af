// The SornMan's two decision states on track 2. The close-combat decision
// keeps or drops its target, asks the engagement and attack-time tests,
// turns to an approach order when the target is out of reach, chooses the
// next behaviour and starts it when the running one may be left, and hands
// the actor back when it has nothing to fight. The approach decision walks
// the actor to its place or its target and turns to the attack order when
// it is time.
#include "AIcompiled.h"
#include "AIcontext.h"
#include "AIfunctions_act.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_math.h"
#include "AIinterp.h"
#include "AIlog.h"
#include "CombatManager.h"
#include "GameFlowManagers.h"
#include "SornManActs.h"
#include "SornManBehaviours.h"
#include "SornManKeys.h"
#include "SornManNeighbours.h"
#include "SornManPending.h"
#include "SornManPrivate.h"
#include "SornManProcs.h"
#include "Spawner.h"

namespace
{
constexpr int32_t OneShotAction = 41;
// Beyond this the target is left for an approach order: farther without a
// formation slot than with one.
constexpr float ReachWithoutSlot = 10.0f;
constexpr float ReachWithSlot = 6.0f;

OBJ_tdst_GameObject* Manager()
{
    return SM_pst_Ref(SM_C_RefCombatManager);
}

bool CombatFree()
{
    return fn_bIsCombatFree(Manager()) != 0;
}

void StoreAndTake(OBJ_tdst_GameObject* self, const AI_tdst_Message& order)
{
    fn_StoreOrder(self, &order);
    fn_SelectOrder(self, 0, 1);
    fn_TakeOrder(self);
}

// No behaviour could be chosen: after half a second this is reported once
// and the wait starts again.
void NoBehaviour(OBJ_tdst_GameObject* self, char* v)
{
    float& since = SM_FLOAT("mf_NoBehaviorTime");
    if (since == 0.0f)
        since = SM_f_Now();
    else if (SM_f_Now() - since >= 0.5f)
    {
        since = 0.0f;
        SM_Report("AI Error: no behaviour could be chosen", self);
    }
}

// The target is dead: another is sought, or the one-shot action played, or
// the actor handed back. Answers 1 when the frame is over, 2 for the
// hand-back, 0 to go on.
int32_t TargetDead(OBJ_tdst_GameObject* self, char* v)
{
    fn_UpdateTargetData(self, nullptr);
    SM_VEC("mv_TargetRelative") = {0, 0, 0};
    SM_VEC("mv_PrevTargetRelative") = {0, 0, 0};
    OBJ_tdst_GameObject* node = AI_ActorCodeToObject(SM_OBJ("mo_CurrentNode"));
    const float z = node ? SM_st_Pos(node).z : SM_VEC("mv_Position").z;
    const MATH_tdst_Vector pos = SM_VEC("mv_Position");
    const MATH_tdst_Vector hold = fn_GetHoldOffset(self);
    OBJ_tdst_GameObject* found =
        fn_FindCombatTarget(Manager(), SM_INT("mi_AllyZone"), SM_OBJ("mo_Self"), &pos, &hold, 3.141593f,
                            z + SM_FLOAT("mf_ApproachNear"), z + SM_FLOAT("mf_ApproachFar"), fn_GetDefenceFlags(self));
    SM_OBJ("mo_OrderTarget") = found;
    if (found)
    {
        AI_AITrackSet(4, AI_pst_FunctionOfKey(SornMan_C_Key_SornMan_Engage));
        return 1;
    }
    const float r = AI_MATHRandomFloat(0.0f, 100.0f);
    if (SM_FLOAT("mf_OneShotChance") > r)
    {
        const int32_t word = fn_iGetRegisteredAction(self, OneShotAction);
        if (word != -1)
        {
            SM_StartWord(self, v, word, false);
            return 1;
        }
        return 0;
    }
    return CombatFree() ? 2 : 0;
}

// The engagement failed: an approach order when the target is out of reach
// and the running behaviour is no attack in progress. Answers whether the
// order was taken.
bool TurnToApproach(OBJ_tdst_GameObject* self, char* v, OBJ_tdst_GameObject* target)
{
    SM_INT("mb_EngageFailed") = 1;
    const MATH_tdst_Vector delta = SM_VEC("mv_TargetDelta");
    fn_ResetTargetDeltaSamples(self, &delta);
    if (fn_bIsAttackTime(self))
        return false;
    const int32_t inForce = SM_INT("mi_BehaviorWord");
    const bool attacking = fn_bIsAttackAction(self, inForce & 0xffff) && !AI_ANIIsMainPlayerDone(self);
    const int32_t slot = SM_INT("mi_LayoutIndex");
    const float reach = slot == -1 ? ReachWithoutSlot : ReachWithSlot;
    // Without a formation slot the approach is asked as for the engaging
    // slot: -1 is no slot, not another one.
    const bool outOfReach = SM_FLOAT("mf_TargetDistance") > reach || fn_bIsMainActorCellReserved(Manager(), target) ||
                            !fn_bCanApproach(self, target, slot == -1 ? 0 : slot);
    if (attacking || !outOfReach || !CombatFree())
        return false;
    SM_INT("mi_StatusFlags") |= 0x40;
    StoreAndTake(self, fn_MakeOrder2Message(Manager(), target));
    return true;
}

void Choose(OBJ_tdst_GameObject* self, char* v, OBJ_tdst_GameObject* target)
{
    OBJ_tdst_GameObject* spawner = AI_ActorCodeToObject(SM_OBJ("mo_Spawner"));
    if (spawner && fn_iGetHeroAttackMark(spawner) == 0)
    {
        // The spawner's watched mark: its hero-attack mark.
        if (target && target == AI_AIGetMainActor(0))
            fn_RaiseHeroAttackMark(spawner);
        fn_SetHeroAttackTime(Manager(), target);
    }
    if (target)
        fn_CountAttackOnMainActor(Manager(), target);
    const int32_t w = SM_i_BestAction(self, v);
    int32_t blend = SM_i_BlendFrames(self, v, w);
    bool may = true;
    const int32_t category = SM_INT("mi_BehaviorCategory");
    const int32_t inForce = SM_INT("mi_BehaviorWord");
    const bool ranOut = AI_ANIIsMainPlayerDone(self) != 0;
    if (category & SornMan_C_Interruptible)
    {
        if (blend == 20)
        {
            may = !(inForce != -1 && !ranOut);
            blend = 5;
        }
        else
        {
            SM_INT("mb_StateDone") = 1;
            // The special request's clearing (fn_ClearSpecialRequest).
            if (SM_INT("mb_SpecialRequest"))
                fn_ClearForcedMoves(self);
        }
    }
    else if (category & SornMan_C_RunsToEnd)
    {
        if (ranOut || blend < 3)
        {
            fn_ClearStrikeHistory(self);
            if (blend == 20)
                blend = 5;
        }
        else
            may = false;
    }
    else if (!(category & SornMan_C_Restartable))
    {
        if (w != -1)
        {
            SM_StartWord(self, v, w, false);
            return;
        }
        NoBehaviour(self, v);
    }
    else if (w != inForce)
    {
        if (blend != 20)
            SM_INT("mb_StateDone") = 1;
        else if (SM_INT("mb_StateDone") == 1)
            blend = 5;
    }
    else if (blend != 20)
        SM_INT("mb_StateDone") = 1;
    if (w == -1 && !(category & SornMan_C_Restartable))
        EmptyRoutine("SornMan no action chosen");

    const int32_t pathIndex = SM_INT("mi_PathIndex");
    if ((SM_INT("mb_SideStepping") == 1 || !target) && pathIndex >= 0 &&
        pathIndex < static_cast<int32_t>(SornMan_C_PathPoints))
    {
        const MATH_tdst_Vector point = SM_VEC("mv_Path", static_cast<uint32_t>(pathIndex));
        fn_SetLookPoint(self, &point);
    }
    const bool differs = w != inForce || (w & (SornMan_C_Interruptible | SornMan_C_RunsToEnd));
    if (w == -1 || blend == 20 || !differs || !may || SM_INT("mb_StateDone") != 1)
        return;
    fn_iCheckAttackWanted(self, w & 0xffff);
    if (w < 0x1000000)
        SM_Report("AI Error: behaviour word without category", self);
    const bool restart = w == inForce && AI_ACTTestNextItemFlags(self, 1);
    SM_StartWord(self, v, w, restart);
}

void HandBack(OBJ_tdst_GameObject* self, char* v)
{
    // Off every formation slot (fn_ClearActorFormationSlots).
    if (SM_b_HasTarget(v))
        fn_RemoveFromFormations(Manager(), self);
    fn_UpdateTargetData(self, nullptr);
    if (CombatFree())
        StoreAndTake(self, fn_MakeIdleOrder(self, 1));
}
} // namespace

int32_t st_SornMan_Fight()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = SM_pc_Enter();
    OBJ_tdst_GameObject* global = SM_pst_Ref(SM_C_RefGlobal);
    if (!self || !v || fn_bIsScriptedPathActive(global) || SM_INT("mi_LifePoints") == 0 || SM_INT("mi_Presence") != 2)
        return AI_C_Code_CompiledEnd;
    if (SM_b_HasPendingOrder(v))
    {
        fn_ClearStrikeHistory(self);
        fn_TakeOrder(self);
        return AI_C_Code_CompiledEnd;
    }
    EmptyRoutine("SornMan fight %p", static_cast<void*>(self));
    SM_FollowPath(self, v);
    const int32_t status = SM_INT("mi_StatusFlags");
    if ((status & 0x1c) && (status & 0xf00))
        fn_ClearStrikeHistory(self);
    if (fn_bIsScriptedPathActive(global) || SM_INT("mb_DirectPath") != 0)
        return AI_C_Code_CompiledEnd;
    OBJ_tdst_GameObject* target = SM_pst_Target(v);
    if (!target || SM_INT("mb_PowerFreeze"))
    {
        HandBack(self, v);
        return AI_C_Code_CompiledEnd;
    }
    if (fn_iGetActorLifePoints(Manager(), target) == 0)
    {
        const int32_t dead = TargetDead(self, v);
        if (dead == 2)
            HandBack(self, v);
        if (dead != 0)
            return AI_C_Code_CompiledEnd;
        target = SM_pst_Target(v);
    }
    SM_UpdateDestination(self, v);
    if (!SM_b_CanEngage(v, 0))
    {
        if (!target)
            SM_INT("mb_EngageFailed") = 1;
        else if (TurnToApproach(self, v, target))
            return AI_C_Code_CompiledEnd;
    }
    Choose(self, v, target);
    return AI_C_Code_CompiledEnd;
}

// ---- the approach decision ------------------------------------------------

namespace
{
void WalkTo(OBJ_tdst_GameObject* self, const MATH_tdst_Vector& place)
{
    fn_ComputePath(self, &place);
    fn_FollowPath(self);
}

void WalkToNode(OBJ_tdst_GameObject* self, char* v)
{
    WalkTo(self, fn_PlaceAtNode(self, SM_OBJ("mo_CurrentNode")));
}

// The order list refreshed (forcing 1) and the order taken.
void Withdraw(OBJ_tdst_GameObject* self, int32_t floorFromPending)
{
    fn_SelectOrder(self, 1, floorFromPending);
    fn_TakeOrder(self);
}

// The next movement word by the category in force; true when it was started
// at once and the frame is over.
bool ChooseMove(OBJ_tdst_GameObject* self, char* v, int32_t& w)
{
    const int32_t category = SM_INT("mi_BehaviorCategory");
    const int32_t inForce = SM_INT("mi_BehaviorWord");
    if (category & SornMan_C_Interruptible)
        w = fn_GetBestNavigationAction(self, inForce, 0);
    else if (category & SornMan_C_RunsToEnd)
    {
        w = AI_ANIIsMainPlayerDone(self) ? fn_GetBestNavigationAction(self, inForce, 1) : inForce;
        if (w == -1)
            EmptyRoutine("SornMan no move chosen");
    }
    else if (!(category & SornMan_C_Restartable))
    {
        w = fn_GetBestNavigationAction(self, 1, 1);
        fn_iGetActionBlendFrames(self, w);
        if (w == -1)
        {
            NoBehaviour(self, v);
            return false;
        }
        SM_StartWord(self, v, w, false);
        return true;
    }
    else
        w = fn_GetBestNavigationAction(self, inForce, 0);
    fn_iGetActionBlendFrames(self, w);
    return false;
}
} // namespace

int32_t st_SornMan_Approach()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = SM_pc_Enter();
    if (!self || !v || fn_bIsScriptedPathActive(SM_pst_Ref(SM_C_RefGlobal)) || fn_bIsDead(self) ||
        SM_INT("mi_Presence") != 2)
        return AI_C_Code_CompiledEnd;
    OBJ_tdst_GameObject* target = SM_pst_Target(v);
    if (target)
        fn_CountAttackOnMainActor(Manager(), target);
    if (fn_bIsOrderPending(self) && CombatFree())
    {
        fn_TakeOrder(self);
        return AI_C_Code_CompiledEnd;
    }
    EmptyRoutine("SornMan approach %p", static_cast<void*>(self));
    fn_FollowPath(self);
    const bool canApproach = fn_bCanApproach(self, SM_OBJ("mo_Target"), SM_INT("mi_LayoutIndex")) != 0;
    if (canApproach && !fn_bIsTargetAlive(self))
    {
        const bool found = fn_bEngageNearestActor(self, SM_OBJ("mo_Target")) != 0;
        if (found && CombatFree())
        {
            fn_UpdateTargetData(self, SM_OBJ("mo_OrderTarget"));
            SM_OBJ("mo_OrderTarget") = nullptr;
            WalkToNode(self, v);
            fn_FollowPath(self);
        }
        else if (!found && CombatFree())
        {
            Withdraw(self, 0);
            return AI_C_Code_CompiledEnd;
        }
    }
    else if (!canApproach && !fn_bShouldHoldPosition(self) && CombatFree())
    {
        Withdraw(self, 1);
        return AI_C_Code_CompiledEnd;
    }
    fn_UpdateDestination(self);
    if (fn_bIsAttackTime(self) && CombatFree())
    {
        StoreAndTake(self, fn_MakeOrderMessage(Manager(), SM_OBJ("mo_Target")));
        return AI_C_Code_CompiledEnd;
    }
    const bool valid = fn_bCanFollowLayout(self) != 0;
    const bool done = fn_bIsPathDone(self) != 0;
    if (done)
    {
        if (CombatFree())
            WalkTo(self, SM_VEC("mv_TargetPos"));
    }
    else if (!valid)
    {
        if (canApproach)
        {
            if (CombatFree())
                WalkToNode(self, v);
        }
        else if (CombatFree())
        {
            Withdraw(self, 0);
            return AI_C_Code_CompiledEnd;
        }
    }
    int32_t w = -1;
    if (ChooseMove(self, v, w))
        return AI_C_Code_CompiledEnd;
    if (SM_INT("mi_PathIndex") == -1 || fn_bIsPathDone(self))
    {
        const MATH_tdst_Vector layout = SM_VEC("mv_LayoutPos");
        const MATH_tdst_Vector targetPos = SM_VEC("mv_TargetPos");
        if (!SM_b_IsZero(layout))
            fn_SetLookPoint(self, &layout);
        else if (!SM_b_IsZero(targetPos))
            fn_SetLookPoint(self, &targetPos);
    }
    const int32_t inForce = SM_INT("mi_BehaviorWord");
    const bool differs = w != inForce || (w & (SornMan_C_Interruptible | SornMan_C_RunsToEnd));
    if (w != -1 && differs && SM_INT("mb_StateDone") == 1)
    {
        fn_iCheckAttackUnwanted(self, w & 0xffff);
        SM_StartWord(self, v, w, false);
    }
    return AI_C_Code_CompiledEnd;
}
