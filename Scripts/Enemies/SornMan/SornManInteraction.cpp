// A SornMan's answer to the hero's moves that act on it (counter, attack
// off the wall, the retrieve moves, the frozen test), and the two
// reactions other routines force: the immediate block and the immediate
// interaction action.
#include "AIfunctions_act.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_col.h"
#include "AIfunctions_mdf.h"
#include "AIfunctions_obj.h"
#include "CameraProcs.h"
#include "CombatManager.h"
#include "GameFlowManagers.h"
#include "HeroVars.h"
#include "SornManNeighbours.h"
#include "SornManPrivate.h"
#include "SornManProcs.h"
#include "Spawner.h"

#include <cmath>

namespace
{
OBJ_tdst_GameObject* Manager()
{
    return SM_pst_Ref(SM_C_RefCombatManager);
}

// Drops the running reaction before a new one starts, so neither its blend nor its targets carry
// over into the answer to the hero.
void ResetBlendAndTargets(OBJ_tdst_GameObject* self)
{
    fn_ResetReactionBlend(self, 0.0f);
    fn_ClearReactionTargets(self);
}

// The point 1.5 units from the actor, away from the requester, cleared of
// the requester's other slot holders.
void ClearSpaceAway(OBJ_tdst_GameObject* self, char* v, OBJ_tdst_GameObject* requester)
{
    const MATH_tdst_Vector pos = SM_VEC("mv_Pos");
    // With the actor at the origin and the requester at (2, 0, 0), the direction is (-1, 0, 0) and
    // the point to clear is (-1.5, 0, 0).
    const MATH_tdst_Vector away = SM_st_Normalised(SM_st_Sub(pos, SM_st_Pos(requester)));
    const MATH_tdst_Vector point = SM_st_Add(pos, SM_st_Scale(away, 1.5f));
    fn_ClearSpaceAroundPoint(Manager(), requester, &point, 2.0f, self);
}

// True when the spawner has exactly one left. Without a spawner the answer is false, so the last
// enemy camera flag is not raised.
bool OneLeftToBring(char* v)
{
    OBJ_tdst_GameObject* spawner = AI_ActorCodeToObject(SM_OBJ("mo_Spawner"));
    return spawner && fn_iGetRemainingCount(spawner) == 1;
}

// The dissolve transform placed at the hero's power item.
void DissolveAtPowerItem(char* v)
{
    // The holder, the hero's variables and the power item are each checked, and a missing one
    // leaves the dissolve transform as it was.
    OBJ_tdst_GameObject* holder = AI_ActorCodeToObject(SM_OBJ("mo_DissolveHolder"));
    char* hero = SM_pc_Vars(SM_pst_Ref(SM_C_RefHero));
    if (!holder || !hero)
        return;
    OBJ_tdst_GameObject* item = AI_ActorCodeToObject(*SCR_pVar<Ptr32<OBJ_tdst_GameObject>>(
        hero, SCR_Var(Hero_Vars, "mo_PowerItem")));
    if (!item)
        return;
    MATH_tdst_Vector pos, axis, sight, up;
    AI_OBJGetPos(item, &pos);
    AI_OBJGetHorizontal(item, &axis);
    AI_OBJGetSight(item, &sight);
    AI_OBJGetUp(item, &up);
    AI_MDFTextureDissolveSetTransform(holder, 0, 0, &pos, &axis, &sight, &up);
}

// The retrieve cancelled: a fall with mf_RetrieveFall, else the end of the
// dissolve charge.
void CancelFall(OBJ_tdst_GameObject* self, char* v, bool withCombatAction)
{
    // mf_RetrieveFall is filled at the actor's start and set to 0 when interaction 12 completes
    // the retrieve. Only the standing cancel passes withCombatAction, which adds combat action 121
    // to reaction 88.
    if (SM_FLOAT("mf_RetrieveFall") > 0.0f)
    {
        fn_StartReactionId(self, 88);
        if (withCombatAction)
            fn_SetCombatAction(self, 121);
    }
    else
        fn_EndDissolveCharge(self);
}

// Clears the ground flag in both cases, but reports success only if there was a charge to cancel.
// The charge is kept in a local because CancelFall may end it before the return value is formed.
int32_t CancelGround(OBJ_tdst_GameObject* self, char* v)
{
    const bool charged = SM_FLOAT("mf_DissolveCharge") > 0.0f;
    if (charged)
        CancelFall(self, v, false);
    fn_ClearGroundRetrieveFlag(self);
    return charged ? 1 : 0;
}

// Unlike CancelGround it does not look at the charge: it starts the cancel, clears both retrieve
// flags and reports success.
int32_t CancelStanding(OBJ_tdst_GameObject* self, char* v)
{
    CancelFall(self, v, true);
    fn_ClearRetrieveFlags(self);
    return 1;
}

// The actor may answer a retrieve with a block if it is not frozen, has defence bit 0x80000 and is
// in fight mode 0. Interactions 10 and 12 use this to refuse, and the standing cancel uses it to
// start a block.
bool MayBlockRetrieve(OBJ_tdst_GameObject* self, char* v)
{
    return !fn_bIsFrozen(self) && (SM_INT("mi_DefenceFlags") & 0x80000) && SM_INT("mi_FightMode") == 0;
}
} // namespace

int32_t fn_bIsInRecoilBehavior(OBJ_tdst_GameObject* sornMan)
{
    SM_ENTER(sornMan, 0);
    switch (SM_INT("mi_Behavior"))
    {
    case 10:
    case 11:
    case 12:
    case 15:
    case 90:
    case 120:
        return 1;
    default:
        return 0;
    }
}

// Outside the recoil behaviours it returns 0 and changes nothing. Otherwise it starts action 128,
// records the hit and resets the guard with the block pause time. Interaction 9 hands this result
// back to its caller.
int32_t fn_bTrySpecialRecoil(OBJ_tdst_GameObject* sornMan)
{
    SM_ENTER(sornMan, 0);
    if (!fn_bIsInRecoilBehavior(self))
        return 0;
    fn_StartActionWord(self, 128, 0, 1);
    fn_UpdateHitHistory(self, 0x10000000);
    fn_ResetGuard(self, SM_FLOAT("mf_BlockPauseTime"));
    return 1;
}

int32_t fn_GetInteractionReaction(OBJ_tdst_GameObject* sornMan)
{
    SM_ENTER(sornMan, -1);
    // Fight mode 1 chooses by charge: 121 with one, 125 without.
    if (SM_INT("mi_FightMode") == 1)
        return SM_i_Registered(self, v, SM_FLOAT("mf_DissolveCharge") > 0.0f ? 121 : 125);
    // The sign of the dot product picks the side: -1 gives 25, while 0 or 1 gives 120.
    // fn_bWallCounter treats a result of -1 as nothing to start.
    return SM_i_Registered(self, v, SM_f_Dot(SM_VEC("mv_Sight"), SM_VEC("mv_FromTargetFlat")) < 0.0f ? 25 : 120);
}

// Answers an attack off the wall with either a counter or a plain reaction. Both paths return 1,
// so the result does not tell the caller which one was played.
int32_t fn_bWallCounter(OBJ_tdst_GameObject* sornMan)
{
    SM_ENTER(sornMan, 1);
    fn_UpdateHitHistory(self, 0x40000000);
    int32_t reaction = -1;
    const int32_t mode = SM_INT("mi_FightMode");
    // One failed condition is enough to refuse the counter. The limit is tested for equality,
    // which works because mi_WallCounters rises by one at a time; keep it that way if the count is
    // changed elsewhere.
    if (fn_bIsFrozen(self) || !(SM_INT("mi_DefenceFlags") & 0x20000) ||
        SM_INT("mi_WallCounters") == SM_INT("mi_MaxWallCounters") || fn_bIsHeroSlowMotion(Manager()) || mode != 0)
    {
        fn_ResetGuard(self, 0.0f);
        reaction = fn_GetInteractionReaction(self);
    }
    else
    {
        const MATH_tdst_Vector zero = {0, 0, 0};
        fn_SendHurtMessage(self, SM_OBJ("mo_Target"), 5, 2, 5, 4, 2, SM_INT("mi_AttackLevel"), 5.0f, &zero, 0.25f);
        // A counter draws on two budgets: time from mf_CounterTimer and one of the allowed wall
        // counters.
        SM_FLOAT("mf_CounterTimer") -= SM_FLOAT("mf_CounterTimerCost");
        SM_INT("mi_WallCounters")++;
        reaction = SM_i_Registered(self, v, 46);
        fn_UpdateHitHistory(self, 4);
    }
    if (reaction != -1)
        fn_StartActionWord(self, reaction, 1, 0);
    return 1;
}

// Forces a block at once. The counters and stamps are changed before the block action is looked
// up, so they count even when none is found. Set mi_AttackDirection first, since it picks the
// direction action; the callers here set it to 5.
void fn_BlockNow(OBJ_tdst_GameObject* sornMan)
{
    SM_ENTER(sornMan, );
    SM_INT("mi_Blocking") = 1;
    SM_INT("mi_BlockCount")++;
    SM_INT("mi_HitsTaken") = 0;
    // The stamp is set back by the full pause, so a pause measured from it is already over: with
    // now at 50 and a pause of 2, it becomes 48.
    SM_FLOAT("mt_BlockPause") = SM_f_Now() - SM_FLOAT("mf_BlockPauseTime");
    SM_FLOAT("mt_LastBlock") = SM_f_Now();
    fn_ExpireBlockRoll(self);
    const int32_t block = fn_GetBlockAction(self);
    if (block == -1)
        SM_Report("AI Error: Unable To Block", self);
    // A missing target is only reported. Only a missing block action ends the routine.
    if (!SM_b_HasTarget(v))
        SM_Report("AI Error: No Target Available To Block. Why?", self);
    if (block == -1)
        return;
    fn_StartBehavior(self, block);
    // A plain assignment, not an added bit, so it replaces the flags held after fn_StartBehavior.
    // It belongs after that call.
    SM_INT("mi_BehaviorFlags") = 0x4000000;
    const int32_t direction = fn_GetBlockDirectionAction(self, SM_INT("mi_AttackDirection"));
    // Keeps the low 16 bits of the direction and sets the top bit: 7 becomes 0x80000007. The mask
    // keeps the upper half of a negative value out, so -1 becomes 0x8000ffff.
    fn_SetCombatAction(self, (direction & 0xffff) | static_cast<int32_t>(0x80000000u));
    fn_SetSight(self, SM_OBJ("mo_Target"), 1.0f, 0);
}

// Picks and starts the best action straight away. Bit 0x2000 is up only for the length of this
// call, so an early return added in between would leave it set.
void fn_ActNow(OBJ_tdst_GameObject* sornMan)
{
    SM_ENTER(sornMan, );
    SM_INT("mi_AIFlags") |= 0x2000;
    fn_UpdateHitHistory(self, 0x20000000);
    const int32_t action = fn_GetBestAction(self);
    if (action != -1)
    {
        SM_StartWord(self, v, action, false);
        fn_ScheduleNextDelay(self);
        SM_FLOAT("mf_AnimSpeedRatio") = 0.0f;
    }
    SM_INT("mi_AIFlags") &= ~0x2000;
}

void fn_SetGroundRetrieveFlag(OBJ_tdst_GameObject* sornMan)
{
    SM_ENTER(sornMan, );
    SM_INT("mi_AIFlags") |= 0x40000;
}

void fn_ClearGroundRetrieveFlag(OBJ_tdst_GameObject* sornMan)
{
    SM_ENTER(sornMan, );
    SM_INT("mi_AIFlags") &= ~0x40000;
}

void fn_ClearRetrieveFlags(OBJ_tdst_GameObject* sornMan)
{
    SM_ENTER(sornMan, );
    // 0x48000 is the ground bit 0x40000 and the standing bit 0x8000 together.
    SM_INT("mi_AIFlags") &= ~0x48000;
}

// Action 84 is the one interaction 12 expects while bit 0x8000 is clear.
void fn_StartGroundRetrieve(OBJ_tdst_GameObject* sornMan)
{
    SM_ENTER(sornMan, );
    SM_INT("mi_AIFlags") |= 0x40000;
    fn_StartActionWord(self, 84, 0, 1);
}

// Raises both retrieve bits, so interaction 12, which asks for 0x40000, accepts a standing
// retrieve too. Bit 0x8000 is what tells the two apart. If the actor cannot be retrieved standing,
// or has no charge, nothing changes and the caller is not told.
void fn_StartStandingRetrieve(OBJ_tdst_GameObject* sornMan)
{
    SM_ENTER(sornMan, );
    if (!SM_INT("mi_CanRetrieveStanding") || SM_FLOAT("mf_DissolveCharge") == 0.0f)
        return;
    SM_INT("mi_AIFlags") |= 0x48000;
    fn_StartActionWord(self, 96, 0, 1);
}

int32_t fn_bSpawnerCinematicRunning(OBJ_tdst_GameObject* sornMan)
{
    SM_ENTER(sornMan, 0);
    OBJ_tdst_GameObject* spawner = AI_ActorCodeToObject(SM_OBJ("mo_Spawner"));
    return spawner && fn_bSpawnerHasRunningCinematic(spawner) ? 1 : 0;
}

// Screens out a dead or unready actor, brings target and orders up to date, then answers by the
// kind of interaction. The work before the switch is done even if the interaction is then refused,
// so asking is not free of effects. The result is 1 for accepted and 0 for refused, except for
// Frozen_Status, which hands back mi_Dissolved.
int32_t fn_AcceptInteraction(OBJ_tdst_GameObject* sornMan, OBJ_tdst_GameObject* o_Requester, int32_t i_Interaction)
{
    SM_ENTER(sornMan, 0);
    if (SM_INT("mi_Dead"))
    {
        SM_Report("AI Error: DEAD MAN - Message", self);
        return 0;
    }
    OBJ_tdst_GameObject* spawner = AI_ActorCodeToObject(SM_OBJ("mo_Spawner"));
    if (!spawner || SM_INT("mi_CombatState") == 64)
    {
        SM_Report("AI Error: The object is NOT yet ready to interact with", self);
        return 0;
    }
    OBJ_tdst_GameObject* hero = AI_AIGetMainActor(0);
    if (fn_iGetSpawnerResume(spawner) == 0 && hero && SM_pst_Target(v) == hero)
        fn_SetSharedValue(spawner, 1);
    SM_INT("mi_ForcedStep") = 0;
    fn_ClearInteractionMark(self);
    if (SM_b_HasTarget(v))
        fn_SetHeroAttackTime(Manager(), SM_OBJ("mo_Target"));
    else
    {
        const AI_tdst_Message order = fn_MakeOrderMessage(Manager(), o_Requester);
        // An order of type 0 means the manager has none to give. A real one is queued before it is
        // applied, so that the actor can take up a target.
        if (order.i_Type)
        {
            fn_QueueOrder(self, &order);
            fn_SetOrderState(self, 0, 1);
            fn_ApplyOrder(self);
        }
    }
    // Mode, charge and flags are copied after the order step and not read again. The cases test
    // these copies even after a call has changed the fields.
    const int32_t mode = SM_INT("mi_FightMode");
    const bool charged = SM_FLOAT("mf_DissolveCharge") > 0.0f;
    const int32_t flags = SM_INT("mi_AIFlags");
    switch (i_Interaction)
    {
    case C_ActorInteraction_Counter:
        ResetBlendAndTargets(self);
        fn_ActNow(self);
        // Cleared after fn_ActNow, which calls fn_ScheduleNextDelay and could otherwise leave a
        // delay standing.
        SM_FLOAT("mf_ActionDelay") = 0.0f;
        fn_ClearOutOfCombatMarks(self);
        return 1;
    case C_ActorInteraction_WallingAttack:
        ResetBlendAndTargets(self);
        fn_ClearOutOfCombatMarks(self);
        if (mode != 0 && mode != 1)
            return 0;
        // Has to come before fn_bWallCounter, which sends its hurt message to mo_Target.
        fn_SetTarget(self, o_Requester);
        if (fn_bWallCounter(self))
        {
            SM_INT("mi_BlockCount") = 0;
            ClearSpaceAway(self, v, o_Requester);
        }
        return 1;
    case C_ActorInteraction_Retrieve:
        if (!charged)
            return 0;
        ResetBlendAndTargets(self);
        fn_StartGroundRetrieve(self);
        return 1;
    case C_ActorInteraction_Retrieve_Request: {
        const float heroZ = SM_st_Pos(SM_pst_Ref(SM_C_RefHero)).z;
        // The heights must differ by less than 1.5: 2.0 against 3.4 passes, 2.0 against 3.5 is
        // refused.
        if (!AI_COLHasReport(self, 64) || std::fabs(SM_VEC("mv_Pos").z - heroZ) >= 1.5f)
            return 0;
        // Stamped before the state test, so a request refused below still counts as the latest
        // one.
        SM_FLOAT("mt_LastRetrieve") = SM_f_Now();
        if ((charged && mode == 2) || (SM_INT("mi_CombatState") == 256 && !SM_INT("mi_Dissolved")))
        {
            if (OneLeftToBring(v))
                fn_SetLastEnemyCameraFlag(SM_pst_Ref(SM_C_RefCameraManager));
            fn_SetGroundRetrieveFlag(self);
            return 1;
        }
        return 0;
    }
    case C_ActorInteraction_Retrieve_Cancel:
        // A standing retrieve carries both bits and so takes the ground path here, which leaves
        // 0x8000 set. RetrieveStanding_Cancel tests the bits the other way round and takes the
        // standing path for the same flags.
        if (flags & 0x40000)
            return CancelGround(self, v);
        if (flags & 0x8000)
            return CancelStanding(self, v);
        return 0;
    case C_ActorInteraction_Frozen_Status:
        return SM_INT("mi_TimeFactorCount") >= 1 ? SM_INT("mi_Dissolved") : 0;
    case C_ActorInteraction_RetrieveStanding: {
        if (!charged)
        {
            fn_UpdateHitHistory(self, 4);
            return 0;
        }
        SM_FLOAT("mt_LastRetrieve") = SM_f_Now();
        fn_UpdateHitHistory(self, 2);
        const int32_t defence = SM_INT("mi_DefenceFlags");
        // Each defence bit counts only with its own history bit: 0x80000 with 0x40000, and
        // 0x400000 with 0x800000.
        const bool guarded = ((defence & 0x80000) && fn_bHistoryHas(self, 0x40000)) ||
                             ((defence & 0x400000) && fn_bHistoryHas(self, 0x800000));
        if (!fn_bIsFrozen(self) && mode == 0 && !fn_bIsHeroSlowMotion(Manager()) && guarded)
        {
            // Must be set before fn_BlockNow, which reads it to choose the block direction. The
            // retrieve is then refused.
            SM_INT("mi_AttackDirection") = 5;
            fn_BlockNow(self);
            fn_UpdateHitHistory(self, 4);
            return 0;
        }
        fn_SetTarget(self, o_Requester);
        if (SM_INT("mi_HasDissolve"))
            if (OBJ_tdst_GameObject* holder = AI_ActorCodeToObject(SM_OBJ("mo_DissolveHolder")))
                AI_MDFTextureDissolveSetValue(holder, 0, 0, 0.75f);
        ResetBlendAndTargets(self);
        fn_StartStandingRetrieve(self);
        if (OneLeftToBring(v))
            fn_SetLastEnemyCameraFlag(SM_pst_Ref(SM_C_RefCameraManager));
        return 1;
    }
    case C_ActorInteraction_RetrieveStanding_Cancel:
        if (flags & 0x8000)
            return CancelStanding(self, v);
        if (flags & 0x40000)
            return CancelGround(self, v);
        // Reached when no retrieve is under way. The actor may block, but the answer stays 0.
        if (MayBlockRetrieve(self, v))
        {
            fn_SetTarget(self, o_Requester);
            SM_INT("mi_AttackDirection") = 5;
            fn_BlockNow(self);
        }
        return 0;
    case 9: {
        const int32_t r = fn_bTrySpecialRecoil(self);
        if (r == 1)
            ClearSpaceAway(self, v, o_Requester);
        return r;
    }
    case 10:
        if ((flags & 0x8000) && !MayBlockRetrieve(self, v))
        {
            DissolveAtPowerItem(v);
            ResetBlendAndTargets(self);
            fn_ClearRetrieveFlags(self);
            return 1;
        }
        return 0;
    case 11:
        if (!charged)
            return 0;
        if (SM_INT("mi_HasDissolve"))
            DissolveAtPowerItem(v);
        fn_ClearReactionTargets(self);
        // Only the ground bit goes; 0x8000 stays if it was set, whereas interaction 10 clears
        // both.
        fn_ClearGroundRetrieveFlag(self);
        return 1;
    case 12: {
        if (!(flags & 0x40000))
            return 0;
        const int32_t played = AI_ACTGetCurrentAction(self);
        // A mismatch between the flags and the action being played is reported, but the retrieve
        // still goes on.
        if ((flags & 0x8000) && played != 96)
            SM_Report("ERROR: NOT a Retrieve Standing Action", self);
        else if (!(flags & 0x8000) && played != 84)
            SM_Report("ERROR: NOT a Ground Retrieve Action", self);
        if (MayBlockRetrieve(self, v))
            return 0;
        SM_INT("mi_ArmourCount") = 0;
        SM_INT("mi_StaggerHits") = 0;
        // From here on, CancelFall ends the dissolve charge instead of playing reaction 88.
        SM_FLOAT("mf_RetrieveFall") = 0.0f;
        fn_CutRewindHistory(SM_pst_Ref(SM_C_RefRewindManager), 3.0f);
        fn_EndDissolveAtHero(self);
        return 1;
    }
    default:
        return 0;
    }
}

// The Combat_Manager forwards the hero's interaction questions here.
int32_t fn_SornManAcceptInteraction(OBJ_tdst_GameObject* sornMan, OBJ_tdst_GameObject* requester, int32_t interaction)
{
    return fn_AcceptInteraction(sornMan, requester, interaction);
}
