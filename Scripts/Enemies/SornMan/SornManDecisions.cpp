// The SornMan's yes/no tests that decide its fight: engage, approach, hold,
// attack, block, defend, back off, teleport, counter. An unresolved target
// or node makes them answer 0.
#include "AIcompiled.h"
#include "AIfunctions_act.h"
#include "AIfunctions_ai.h"
#include "AItime.h"
#include "CombatManager.h"
#include "GameFlowManagers.h"
#include "SornManBehaviours.h"
#include "SornManKeys.h"
#include "SornManNeighbours.h"
#include "SornManPending.h"
#include "SornManPrivate.h"
#include "SornManProcs.h"
#include "Spawner.h"

namespace
{
// Answers each fight question from the actor's stored variables, and asks the combat manager, the
// spawner and the global object for what the actor does not hold itself. The fn_ entry points that
// need those variables open with SM_ENTER, which gives them self and v, then combine the helpers
// below, so a change to HeightBandHolds or OnBlockedCell shifts engaging, approaching and holding
// together. Chance tests compare a stored chance with a roll the caller passes in. Little is
// written here: fn_bIntervalChance moves its own stamp, and fn_bCanAttackNow puts a request for a
// turn to the manager.
OBJ_tdst_GameObject* Manager()
{
    return SM_pst_Ref(SM_C_RefCombatManager);
}

bool ScriptedPathActive()
{
    return fn_bIsScriptedPathActive(SM_pst_Ref(SM_C_RefGlobal)) != 0;
}

// The actor stands within the height band of its current node.
bool HeightBandHolds(char* v)
{
    OBJ_tdst_GameObject* node = AI_ActorCodeToObject(SM_OBJ("mo_CurrentNode"));
    if (!node)
        return false;
    const float nodeZ = SM_st_Pos(node).z;
    const float z = SM_VEC("mv_Position").z;
    // Both ends count as inside: with the node at height 10, a near offset of -1 and a far one of
    // 2, heights 9 to 12 pass.
    return nodeZ + SM_FLOAT("mf_ApproachNear") <= z && z <= nodeZ + SM_FLOAT("mf_ApproachFar");
}

bool OnBlockedCell(OBJ_tdst_GameObject* target)
{
    return fn_bIsMainActorCellReserved(Manager(), target) != 0;
}

bool TargetIsCompanion(char* v)
{
    OBJ_tdst_GameObject* companion = AI_AIGetMainActor(1);
    // The companion is tested first, so that a missing target and a missing companion do not
    // compare as equal.
    return companion && SM_pst_Target(v) == companion;
}

// Near enough in height to the target, unless the actor may teleport.
bool HeightToTargetFits(char* v)
{
    // The 2.0 limit binds only when a target is stored and mf_TeleportDelay is exactly zero;
    // otherwise any height difference passes.
    return !(SM_OBJ("mo_Target") && SM_FLOAT("mf_TeleportDelay") == 0.0f) || SM_FLOAT("mf_TargetHeightDiff") <= 2.0f;
}

bool SeriesDone(char* v)
{
    const int32_t length = SM_INT("mi_AttackSeriesLength");
    // A length of 0 means no series is set, so it never counts as done. With length 3, step 2 is
    // still open and step 3 is done.
    return length >= 1 && SM_INT("mi_AttackStep") >= length;
}

// No spawner reads as unmarked. Callers that must tell the two apart test the spawner themselves,
// as SM_b_CanApproach does.
bool HeroAttackMarked(char* v)
{
    OBJ_tdst_GameObject* spawner = AI_ActorCodeToObject(SM_OBJ("mo_Spawner"));
    return spawner && fn_iGetHeroAttackMark(spawner) != 0;
}
} // namespace

bool SM_b_CanEngage(char* v, int32_t loose)
{
    OBJ_tdst_GameObject* target = SM_pst_Target(v);
    if (!target || SM_INT("mb_PowerFreeze"))
        return 0;
    const int32_t klass = SM_INT("mi_BehaviorClass");
    // A loose of 1, or one of these classes, takes 0.5 off the reach: with a keep distance of 3.0
    // the target must be within 2.5.
    const float margin = loose == 1 || klass == 11 || klass == 12 || klass == 90 ? 0.5f : 0.0f;
    return SM_FLOAT("mf_SmoothedTargetDistance") <= SM_FLOAT("mf_KeepDistance") - margin &&
           SM_INT("mi_LayoutIndex") == 0 && !OnBlockedCell(target) && HeightBandHolds(v);
}

int32_t fn_bCanEngage(OBJ_tdst_GameObject* sornMan, int32_t loose)
{
    SM_ENTER(sornMan, 0);
    return SM_b_CanEngage(v, loose) ? 1 : 0;
}

int32_t fn_bIsAttackTime(OBJ_tdst_GameObject* sornMan)
{
    SM_ENTER(sornMan, 0);
    OBJ_tdst_GameObject* target = SM_pst_Target(v);
    if (SM_INT("mb_AttackTiming") != 1 || !target || SM_INT("mb_PowerFreeze"))
        return 0;
    // The two distances add up here: a base of 2 and a keep distance of 3 pass up to 5, where
    // SM_b_CanEngage stops at 3 or 2.5.
    return SM_FLOAT("mf_SmoothedTargetDistance") <= SM_FLOAT("mf_KeepDistanceBase") + SM_FLOAT("mf_KeepDistance") &&
           SM_INT("mi_LayoutIndex") == 0 && !OnBlockedCell(target) && HeightToTargetFits(v) && HeightBandHolds(v);
}

int32_t SM_b_CanApproach([[maybe_unused]] OBJ_tdst_GameObject* self, char* v, OBJ_tdst_GameObject* target, int32_t slot)
{
    target = AI_ActorCodeToObject(target);
    if (!target || SM_INT("mb_Dormant"))
        return 0;
    // Measured afresh from both positions, height included, because the target is the caller's and
    // the stored distances belong to mo_Target.
    const float d = SM_f_Length(SM_st_Sub(SM_st_Pos(target), SM_VEC("mv_Position")));
    // Range binds only an actor whose spawner exists and carries no hero attack mark. With no
    // spawner, or with the mark set, it may approach from any distance.
    if (d > SM_FLOAT("mf_ApproachRange") && AI_ActorCodeToObject(SM_OBJ("mo_Spawner")) && !HeroAttackMarked(v))
        return 0;
    return slot == 0 && !ScriptedPathActive() && !SM_INT("mb_DirectPath") && !SM_INT("mb_PowerFreeze") &&
           !OnBlockedCell(target) && HeightToTargetFits(v) && HeightBandHolds(v);
}

int32_t fn_bCanApproach(OBJ_tdst_GameObject* sornMan, OBJ_tdst_GameObject* target, int32_t slot)
{
    SM_ENTER(sornMan, 0);
    return SM_b_CanApproach(self, v, target, slot);
}

int32_t fn_bShouldHoldPosition(OBJ_tdst_GameObject* sornMan)
{
    SM_ENTER(sornMan, 0);
    OBJ_tdst_GameObject* target = SM_pst_Target(v);
    if (!target || !(SM_INT("mi_StatusFlags") & 0x1000) || ScriptedPathActive() || SM_INT("mb_DirectPath") ||
        SM_INT("mb_PowerFreeze") || SM_INT("mi_LayoutIndex") != 0 || OnBlockedCell(target))
        return 0;
    // The hero attack mark lifts the range limit. Unlike in SM_b_CanApproach, an actor without a
    // spawner stays bound by it.
    if (!HeroAttackMarked(v) &&
        SM_f_Length(SM_st_Sub(SM_VEC("mv_Position"), SM_VEC("mv_TargetPos"))) > SM_FLOAT("mf_HoldRange"))
        return 0;
    return HeightBandHolds(v);
}

int32_t fn_bCanAttackNow(OBJ_tdst_GameObject* sornMan, float distance, float height, float roll)
{
    SM_ENTER(sornMan, 0);
    OBJ_tdst_GameObject* target = SM_pst_Target(v);
    if (!target || SM_INT("mb_PowerFreeze") || SM_INT("mb_AttackReady") != 1)
        return 0;
    if (height < SM_FLOAT("mf_AttackHeightMin") || height > SM_FLOAT("mf_AttackHeightMax"))
        return 0;
    // A positive product means the sight runs along mv_FromTargetDir, and refuses the attack; a
    // right angle gives 0 and still passes.
    if (SM_f_Dot(SM_VEC("mv_Sight"), SM_VEC("mv_FromTargetDir")) > 0.0f)
        return 0;
    // The first slot whose reach covers the distance, not the best one.
    bool reach = false;
    // Slots with action 0 are empty and skipped. The search only proves that some attack reaches;
    // it does not keep which one.
    for (uint32_t i = 0; i < SornMan_C_Attacks && !reach; i++)
        reach = SM_INT("mi_AttackActions", i) != 0 && SM_FLOAT("mf_AttackReach", i) >= distance;
    // The manager is asked only after the actor's own state, height, facing and reach have passed.
    // The roll and the keep distance come after it, so a granted turn can still end in 0.
    if (!reach || !fn_bTakeAttackTurn(Manager(), SM_OBJ("mo_Self"), target))
        return 0;
    // The comparison is strict: a chance of 0.3 fails against a roll of 0.3, and a chance of 0
    // fails against any roll from 0 up.
    return SM_FLOAT("mf_AttackChance") > roll && distance < SM_FLOAT("mf_KeepDistance");
}

int32_t fn_bCanAttackWithOption(OBJ_tdst_GameObject* sornMan, float distance, float height, float roll)
{
    SM_ENTER(sornMan, 0);
    // The global flag goes first, so that no attack turn is asked for while it is off.
    if (!fn_bTestGlobalFlags(SM_pst_Ref(SM_C_RefGlobal), 1) || !fn_bCanAttackNow(self, distance, height, roll))
        return 0;
    // Any filled slot with option bit 0 will do; it need not be the slot whose reach covered the
    // distance.
    for (uint32_t i = 0; i < SornMan_C_Attacks; i++)
        if (SM_INT("mi_AttackActions", i) != 0 && (SM_INT("mi_AttackOptions", i) & 1))
            return 1;
    return 0;
}

// The guard tests the hurt procedure made under other names.
int32_t fn_bShouldBlock(OBJ_tdst_GameObject* sornMan)
{
    return fn_bHoldsGuard(sornMan);
}

int32_t fn_bFacingBlock(OBJ_tdst_GameObject* sornMan)
{
    return fn_bIsFacedByTarget(sornMan);
}

int32_t fn_bMayDefend(OBJ_tdst_GameObject* sornMan, float value)
{
    SM_ENTER(sornMan, 0);
    // An actor that uses defence help may defend whenever it is not helping, whatever the value.
    // The others need a value of exactly 1000 and no block under way.
    if (SM_INT("mb_UsesDefenceHelp"))
        return fn_bIsHelping(self) == 0;
    return value == 1000.0f && !SM_INT("mb_BlockNow");
}

bool SM_b_BackHitAllowed(OBJ_tdst_GameObject* self, char* v)
{
    if (SM_INT("mb_AvoidAllies") != 1)
        return 0;
    const int32_t klass = SM_INT("mi_BehaviorClass");
    // Status bit 0x800000 opens this to every class but 13. Without it only class 14 passes, and
    // not while it plays action 6.
    if (SM_INT("mi_StatusFlags") & 0x800000)
        return klass != 13;
    return klass == 14 && SM_i_PlayedAction(self, v) != 6;
}

int32_t fn_bBackHitAllowed(OBJ_tdst_GameObject* sornMan, float)
{
    SM_ENTER(sornMan, 0);
    return SM_b_BackHitAllowed(self, v) ? 1 : 0;
}

bool SM_b_BlockedByAlly(char* v)
{
    const int32_t klass = SM_INT("mi_BehaviorClass");
    if (SM_INT("mb_AvoidAllies") != 1 || !(SM_INT("mi_StatusFlags") & 0x400000) || klass == 150 || klass == 14 ||
        SM_INT("mi_SubState") != 0)
        return 0;
    // On a direct path the cell costs are not consulted. Otherwise the cell ahead must cost 0 and
    // the actor must be neither away nor teleporting.
    return SM_INT("mb_DirectPath") == 1 || (SM_INT("mi_CellCostAhead") == 0 && !SM_b_IsAwayOrTeleporting(v));
}

int32_t fn_bBlockedByAlly(OBJ_tdst_GameObject* sornMan, float)
{
    SM_ENTER(sornMan, 0);
    return SM_b_BlockedByAlly(v) ? 1 : 0;
}

int32_t fn_bIntervalChance(OBJ_tdst_GameObject* sornMan, float roll)
{
    SM_ENTER(sornMan, 0);
    if (!AI_TIMEIsElapsed(SM_FLOAT("mf_IntervalStamp"), SM_FLOAT("mf_IntervalTime")) ||
        !(SM_FLOAT("mf_IntervalChance") > roll))
        return 0;
    // The stamp moves only on success. After a failed roll the interval stays elapsed, so the next
    // call may roll again at once: with chance 0.3, a roll of 0.5 fails and a following 0.2
    // passes.
    SM_FLOAT("mf_IntervalStamp") = SM_f_Now();
    return 1;
}

int32_t fn_bOneShotChance(OBJ_tdst_GameObject* sornMan, float roll)
{
    SM_ENTER(sornMan, 0);
    // Nothing is stamped, unlike in fn_bIntervalChance, so repeated calls can each pass; holding
    // it to one try is up to the caller.
    return SM_FLOAT("mf_OneShotChance") > roll;
}

int32_t fn_bMayRunToTarget(OBJ_tdst_GameObject* sornMan, float roll)
{
    SM_ENTER(sornMan, 0);
    const int32_t klass = SM_INT("mi_BehaviorClass");
    // An equal roll passes here, unlike in the other chance tests. mb_RunOnce blocks a run only
    // once mb_MoveMark is set too.
    if (klass == 13 || klass == 14 || (SM_INT("mb_RunOnce") && SM_INT("mb_MoveMark")) || SM_INT("mb_PowerFreeze") ||
        !(SM_FLOAT("mf_RunChance") >= roll))
        return 0;
    OBJ_tdst_GameObject* target = SM_pst_Target(v);
    if (!target)
        return 0;
    const MATH_tdst_Vector d = SM_st_Sub(SM_st_Pos(target), SM_VEC("mv_Position"));
    // Compares squares to spare the root: the target must be at least 10 units away, height
    // included.
    return SM_f_Dot(d, d) >= 100.0f;
}

int32_t fn_bMayTeleportAttack(OBJ_tdst_GameObject* sornMan, const MATH_tdst_Vector* place, float roll)
{
    SM_ENTER(sornMan, 0);
    // The low 16 bits of the behaviour word are the action number that the hit and reaction tests
    // take.
    const int32_t inForce = SM_INT("mi_BehaviorWord") & 0xffff;
    const int32_t klass = SM_INT("mi_BehaviorClass");
    if (SM_INT("mb_CanTeleport") != 1 || (SM_INT("mi_RulesAIFlags") & 0x400) || fn_bIsHitAction(self, inForce) ||
        fn_bIsHeavyReaction(self, inForce) || fn_bIsAwayOrTeleporting(self) || klass == 13 || klass == 14)
        return 0;
    OBJ_tdst_GameObject* target = SM_pst_Target(v);
    if (!target || SM_INT("mi_LayoutIndex") != 0 || OnBlockedCell(target) ||
        fn_iCountFreeSlots(Manager(), target, SM_OBJ("mo_Self")) < 1)
        return 0;
    const float chance = SM_FLOAT("mf_TeleportChance");
    // Any one of three reasons is enough. mb_NoTeleportChance shuts off only this one; distance
    // and height can still justify a teleport.
    const bool byChance = chance > 0.0f && chance > roll && SM_INT("mb_NoTeleportChance") == 0;
    // A null place is allowed and just rules out this reason.
    const bool far = place && SM_f_Length(SM_st_Sub(*place, SM_VEC("mv_Position"))) >= 8.5f;
    // Only a slot above the actor counts: a slot at height 5 and an actor at 3 differ by 2 and
    // pass, the reverse gives -2 and does not.
    const bool high = SM_VEC("mv_LayoutPos").z - SM_VEC("mv_Position").z > 1.5f;
    if (!byChance && !far && !high)
        return 0;
    return fn_bIsTeleportStampElapsed(Manager(), target) != 0;
}

int32_t fn_bCanCounterHit(OBJ_tdst_GameObject* sornMan)
{
    SM_ENTER(sornMan, 0);
    // The hit history is asked for its top bit alone; the cast is needed because that value
    // exceeds the positive range of int32_t.
    return !TargetIsCompanion(v) && !SeriesDone(v) && !fn_bHasHitHistory(self, static_cast<int32_t>(0x80000000u)) &&
           SM_INT("mi_ComboStep") >= SM_INT("mi_CounterComboMin") && SM_INT("mi_SubState") == 0 &&
           !fn_bHasTimeFactors(self);
}

int32_t fn_bAttackSeriesDone(OBJ_tdst_GameObject* sornMan)
{
    SM_ENTER(sornMan, 0);
    if (SM_INT("mb_AttackSeriesOver") == 1)
        return 1;
    // While mi_HitKind is 3 the step count cannot end the series; only mb_AttackSeriesOver can.
    return SM_INT("mi_HitKind") != 3 && SeriesDone(v);
}

int32_t fn_bComboDone(OBJ_tdst_GameObject* sornMan)
{
    SM_ENTER(sornMan, 0);
    // A combo length of 0 counts as done at once, whereas SeriesDone treats a length of 0 as no
    // series.
    return SM_INT("mi_ComboStep") >= SM_INT("mi_ComboLength");
}

int32_t fn_bHasGroupLeft(OBJ_tdst_GameObject* sornMan)
{
    SM_ENTER(sornMan, 0);
    OBJ_tdst_GameObject* spawner = AI_ActorCodeToObject(SM_OBJ("mo_Spawner"));
    return (SM_INT("mi_DefenceFlags") & 0x2000000) && spawner && fn_iGetRemainingCount(spawner) > 1;
}

int32_t fn_bIsInCloseFight(OBJ_tdst_GameObject* sornMan)
{
    SM_ENTER(sornMan, 0);
    if (SM_INT("mi_Variant") == 2)
        return 0;
    const int32_t sub = SM_INT("mi_SubState");
    // In sub-states 1 and 2 only the combo decides, and it must have gone past its length: with
    // length 3, step 3 gives 0 and step 4 gives 1.
    if (sub == 1 || sub == 2)
        return SM_INT("mi_ComboStep") > SM_INT("mi_ComboLength");
    if (sub != 0)
        return 0;
    const int32_t klass = SM_INT("mi_BehaviorClass");
    return !fn_bHasTimeFactors(self) && klass != 13 && klass != 14 && !fn_bIsHeroPowerActive(Manager()) &&
           !fn_bIsHeroSlowMotion(Manager()) && SM_FLOAT("mf_TargetHeightDiff") <= 3.0f &&
           SM_FLOAT("mf_TargetDistance") <= 6.0f && AI_AITrackIs(2, AI_pst_FunctionOfKey(SornMan_C_Key_SornMan_Fight));
}

int32_t fn_bShouldGoToSlot(OBJ_tdst_GameObject* sornMan)
{
    SM_ENTER(sornMan, 0);
    // An index of -1 or a zero position means there is no slot to walk to.
    if (fn_bIsAwayOrTeleporting(self) || SM_INT("mi_LayoutIndex") == -1 || SM_b_IsZero(SM_VEC("mv_LayoutPos")))
        return 0;
    // Any one of these sends it to the slot. The engage test is asked with 1, so it uses the reach
    // shortened by 0.5.
    if (SM_INT("mb_SpecialRequest") == 1 || SM_FLOAT("mf_SlotAlignment") < 0.825467f || !fn_bCanEngage(self, 1))
        return 1;
    const MATH_tdst_Vector target = SM_VEC("mv_TargetPos");
    const MATH_tdst_Vector slot = SM_st_Normalised(SM_st_Sub(SM_VEC("mv_LayoutPos"), target));
    const MATH_tdst_Vector here = SM_st_Normalised(SM_st_Sub(SM_VEC("mv_Position"), target));
    // Even when engaged, it goes if the slot lies on the target's far side: slot direction (1,0)
    // against actor direction (-1,0) gives -1. At a right angle the product is 0 and it stays.
    return SM_f_Dot(slot, here) < 0.0f;
}

int32_t fn_bNodeAllowsFight(OBJ_tdst_GameObject* sornMan)
{
    SM_ENTER(sornMan, 0);
    // On a direct path the node must carry bit 0x40 or 0x80; fn_GetHoldOffset tells these two
    // apart.
    return SM_INT("mb_DirectPath") == 0 || (SM_INT("mi_NodeFlags") & 0xc0);
}

int32_t fn_bIsPresentationWaiting(OBJ_tdst_GameObject* sornMan)
{
    // The zone hold of the hurt procedure is this wait under another name.
    return fn_bIsZoneHoldRunning(sornMan);
}

int32_t fn_bIsDead(OBJ_tdst_GameObject* sornMan)
{
    SM_ENTER(sornMan, 0);
    // Guard points are not counted here, though fn_iGetSornManLifePoints adds them in.
    return SM_INT("mi_LifePoints") == 0;
}

int32_t fn_bIsMarkedMoveRunning(OBJ_tdst_GameObject* sornMan)
{
    SM_ENTER(sornMan, 0);
    return SM_i_PlayedAction(self, v) == 51 && !AI_ANIIsMainPlayerDone(self);
}

int32_t fn_bIsAction(OBJ_tdst_GameObject* sornMan, int32_t action, int32_t id)
{
    SM_ENTER(sornMan, 0);
    // With the alternative set on, 113, 114 and codes from 150 up are shifted before comparing:
    // 160 matches id 10, 113 matches -37, and 112 stays 112.
    if (SM_INT("mb_AltActionSet") == 1 && (action == 113 || action == 114 || action > 149))
        action -= 150;
    return action == id;
}

int32_t fn_bCanWalkOn(OBJ_tdst_GameObject* sornMan)
{
    SM_ENTER(sornMan, 0);
    if (SM_INT("mb_DirectPath") == 1)
        return 1;
    if (fn_bIsAwayOrTeleporting(self))
        return 0;
    const int32_t pathCost = SM_INT("mi_PathCellCost");
    // Bits 0x08 and 0x10 block only together, 0x20 blocks alone: a cost of 0x08 is open, 0x18 and
    // 0x20 are not. No path index also counts as blocked.
    const bool pathBlocked = SM_INT("mi_PathIndex") == -1 || (pathCost & 0x18) == 0x18 || (pathCost & 0x20);
    // It stops only when all three hold, so side-stepping or an open path lets it walk on despite
    // the cell ahead.
    return !(SM_INT("mb_SideStepping") == 0 && (SM_INT("mi_CellCostAhead") & 0x20) && pathBlocked);
}

int32_t fn_bSornManIsOtherSide(OBJ_tdst_GameObject*)
{
    return 1;
}

void SM_CheckAllowedZone(OBJ_tdst_GameObject* self, char* v)
{
    // The node is tested first because HeightBandHolds also answers false without one, which would
    // report an actor that merely has no node.
    if (AI_ActorCodeToObject(SM_OBJ("mo_CurrentNode")) && !HeightBandHolds(v))
        SM_Report("AI Error: Actor is outside of allowed zone", self);
}

void fn_CheckAllowedZone(OBJ_tdst_GameObject* sornMan)
{
    SM_ENTER(sornMan, );
    SM_CheckAllowedZone(self, v);
}
