// What the SornMan procedures call of neighbours not built yet: the
// SornMan's own services of its behaviours, reactions, dissolve and
// navigation, the spawner's procedures and the Combat_Manager's order and
// slot procedures. Their placeholders keep the callers correct and nothing
// more.
#pragma once

#include "AIstruct.h"

#include <cstdint>

struct OBJ_tdst_GameObject;

// Behaviour start: the behaviour word of the action word (its top byte the
// behaviour flags, its low 16 bits the combat action).
int32_t fn_StartBehavior(OBJ_tdst_GameObject* sornMan, int32_t actionWord);
void fn_SetCombatAction(OBJ_tdst_GameObject* sornMan, int32_t word);
int32_t fn_bWantsCloseReactionA(OBJ_tdst_GameObject* sornMan, float draw);
int32_t fn_bWantsCloseReactionB(OBJ_tdst_GameObject* sornMan, float draw);
int32_t fn_bWantsTimedReaction(OBJ_tdst_GameObject* sornMan, float draw);
int32_t fn_bIsTargetInReach(OBJ_tdst_GameObject* sornMan, int32_t wide);
int32_t fn_bShouldTakePathAction(OBJ_tdst_GameObject* sornMan, const MATH_tdst_Vector* point, float draw);
int32_t fn_bCanMoveOnPath(OBJ_tdst_GameObject* sornMan);
int32_t fn_bCanReachZone(OBJ_tdst_GameObject* sornMan);
MATH_tdst_Vector fn_GetZonePoint(OBJ_tdst_GameObject* sornMan, OBJ_tdst_GameObject* zone);
int32_t fn_bIsNearTarget(OBJ_tdst_GameObject* sornMan, OBJ_tdst_GameObject* target, int32_t slotLayout);
int32_t fn_bIsOutOfCombat(OBJ_tdst_GameObject* sornMan);
int32_t fn_iUpdateTargetSide(OBJ_tdst_GameObject* sornMan, const MATH_tdst_Vector* targetSight,
                             const MATH_tdst_Vector* fromTarget);
void fn_UpdateHitHistory(OBJ_tdst_GameObject* sornMan, int32_t kind);
int32_t fn_bBlocksAfterHits(OBJ_tdst_GameObject* sornMan);
void fn_DropPendingTurn(OBJ_tdst_GameObject* sornMan);
void fn_FinishPendingTurn(OBJ_tdst_GameObject* sornMan);
void fn_ClearReactionSlots(OBJ_tdst_GameObject* sornMan);
void fn_ResetReactionBlend(OBJ_tdst_GameObject* sornMan, float value);
void fn_ClearOutOfCombatMarks(OBJ_tdst_GameObject* sornMan);
void fn_SetOrderState(OBJ_tdst_GameObject* sornMan, int32_t a, int32_t b);
void fn_ApplyOrder(OBJ_tdst_GameObject* sornMan);
int32_t fn_bHasOrder(OBJ_tdst_GameObject* sornMan);
void fn_UpdatePowerDissolve(OBJ_tdst_GameObject* sornMan);
void fn_StartHitEffect(OBJ_tdst_GameObject* sornMan, int32_t direction);
void fn_SetStaggerMark(OBJ_tdst_GameObject* sornMan);
void fn_StampIdleTimer(OBJ_tdst_GameObject* sornMan);
void fn_SetDissolveParams(OBJ_tdst_GameObject* sornMan, float time);
void fn_SetDissolveTiming(OBJ_tdst_GameObject* sornMan, float time);
void fn_EnterDissolvedForm(OBJ_tdst_GameObject* sornMan, float time);
void fn_EndDissolveCharge(OBJ_tdst_GameObject* sornMan);
void fn_StopDissolveParticles(OBJ_tdst_GameObject* sornMan);
void fn_StopDeathModifiers(OBJ_tdst_GameObject* sornMan);
void fn_QueueDissolveStep(OBJ_tdst_GameObject* sornMan, float duration, float target);
void fn_EndDissolveAtHero(OBJ_tdst_GameObject* sornMan);
void fn_StartReactionId(OBJ_tdst_GameObject* sornMan, int32_t id);
void fn_DropCarriedObject(OBJ_tdst_GameObject* sornMan, int32_t instant);
void fn_ReleaseAttachments(OBJ_tdst_GameObject* sornMan, int32_t instant);
void fn_PrepareRunIn(OBJ_tdst_GameObject* sornMan);
void fn_ReadZoneOrders(OBJ_tdst_GameObject* sornMan, OBJ_tdst_GameObject* oldZone, OBJ_tdst_GameObject* newZone);
OBJ_tdst_GameObject* fn_GetNextZone(OBJ_tdst_GameObject* sornMan, OBJ_tdst_GameObject* zone);
void fn_ResetEffects(OBJ_tdst_GameObject* sornMan);
void fn_PrepareDissolveHolder(OBJ_tdst_GameObject* sornMan);
void fn_ResetDissolveState(OBJ_tdst_GameObject* sornMan);
void fn_EnterFight(OBJ_tdst_GameObject* sornMan);
void fn_ResetApproach(OBJ_tdst_GameObject* sornMan);
void fn_SetMoveTarget(OBJ_tdst_GameObject* sornMan, const MATH_tdst_Vector* direction);
void fn_SetZoneGoal(OBJ_tdst_GameObject* sornMan, const MATH_tdst_Vector* point);
void fn_SetOrderTarget(OBJ_tdst_GameObject* sornMan, const MATH_tdst_Vector* point);
void fn_ResetRecovery(OBJ_tdst_GameObject* sornMan);
void fn_CheckFall(OBJ_tdst_GameObject* sornMan);
void fn_SetPushGoal(OBJ_tdst_GameObject* sornMan, const MATH_tdst_Vector* goal, float weight, float time);
void fn_SlideUpdate(OBJ_tdst_GameObject* sornMan);
// The per-frame services of the combat update, in the order it runs them.
void fn_UpdateFightData(OBJ_tdst_GameObject* sornMan);
void fn_UpdateEffects(OBJ_tdst_GameObject* sornMan);
void fn_UpdateZoneTimers(OBJ_tdst_GameObject* sornMan);
void fn_UpdateSlotWatch(OBJ_tdst_GameObject* sornMan);
void fn_UpdateOrders(OBJ_tdst_GameObject* sornMan);
void fn_UpdateAim(OBJ_tdst_GameObject* sornMan);
void fn_UpdateBlend(OBJ_tdst_GameObject* sornMan);
void fn_UpdateSideState(OBJ_tdst_GameObject* sornMan);
void fn_UpdateAttackTimers(OBJ_tdst_GameObject* sornMan);
void fn_UpdatePush(OBJ_tdst_GameObject* sornMan);
void fn_UpdateWeapons(OBJ_tdst_GameObject* sornMan);
void fn_UpdateSounds(OBJ_tdst_GameObject* sornMan);
void fn_UpdateHitZones(OBJ_tdst_GameObject* sornMan);
void fn_UpdateGuard(OBJ_tdst_GameObject* sornMan);
void fn_UpdateBlocking(OBJ_tdst_GameObject* sornMan);
void fn_UpdateLook(OBJ_tdst_GameObject* sornMan, int32_t a, int32_t b);
void fn_UpdateAttackChoice(OBJ_tdst_GameObject* sornMan);
void fn_UpdateSlotTime(OBJ_tdst_GameObject* sornMan);
void fn_UpdateNavigation(OBJ_tdst_GameObject* sornMan);
void fn_UpdateSides(OBJ_tdst_GameObject* sornMan);
void fn_TrackTargetSpeed(OBJ_tdst_GameObject* sornMan, const MATH_tdst_Vector* speed);
void fn_UpdateTargetVector(OBJ_tdst_GameObject* sornMan, const MATH_tdst_Vector* toTarget);
void fn_UpdateEngagement(OBJ_tdst_GameObject* sornMan);

// The spawner's procedures (the spawner object first).
int32_t fn_iGetRemainingCount(OBJ_tdst_GameObject* spawner);
int32_t fn_iGetSpawnerResume(OBJ_tdst_GameObject* spawner);
void fn_SetSharedValue(OBJ_tdst_GameObject* object, int32_t value);
void ChildActorKilled(OBJ_tdst_GameObject* spawner, OBJ_tdst_GameObject* actor);
void fn_ForgetActor(OBJ_tdst_GameObject* spawner, OBJ_tdst_GameObject* actor);

// The Combat_Manager's order and slot procedures (the manager first).
void fn_SubmitOrder(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* actor, const AI_tdst_Message* order);
void fn_MarkSlotAttacked(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* actor, OBJ_tdst_GameObject* mainActor);
int32_t fn_bIsHeroSlowMotion(OBJ_tdst_GameObject* manager);
int32_t fn_iGetActorLife(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* actor);
MATH_tdst_Vector fn_GetActorCenter(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* actor);
// The rewind manager's consent to remove a dead body.
int32_t fn_bRewindAllowsRemoval(OBJ_tdst_GameObject* rewindManager);
// The SornBird's countered reaction and its leaving its group.
void fn_SornBirdCountered(OBJ_tdst_GameObject* sornBird);
void fn_SornBirdLeaveGroup(OBJ_tdst_GameObject* sornBird);

// Enemy record and decisions: the behaviour requests, stance switch, attack
// limits, stagger start, time factors and the predicates of the behaviours.
void fn_RequestBehavior(OBJ_tdst_GameObject* sornMan, int32_t code, int32_t restart, int32_t isId);
void fn_ScheduleStanceSwitch(OBJ_tdst_GameObject* sornMan);
int32_t fn_iGetAttackLimit(OBJ_tdst_GameObject* sornMan, int32_t attackId);
void fn_StartStagger(OBJ_tdst_GameObject* sornMan, int32_t flag);
void fn_CheckHeroPowerFreeze(OBJ_tdst_GameObject* sornMan);
void fn_ClearTimeFactors(OBJ_tdst_GameObject* sornMan);
void fn_ResetTimeFactors(OBJ_tdst_GameObject* sornMan);
float fn_GetTimeFactorRemaining(OBJ_tdst_GameObject* sornMan);
int32_t fn_bIsDead(OBJ_tdst_GameObject* sornMan);
int32_t fn_bCanEngage(OBJ_tdst_GameObject* sornMan, int32_t loose);
int32_t fn_bCanApproach(OBJ_tdst_GameObject* sornMan, OBJ_tdst_GameObject* target, int32_t slot);
int32_t fn_bCanWalkOn(OBJ_tdst_GameObject* sornMan);
int32_t fn_bNodeAllowsFight(OBJ_tdst_GameObject* sornMan);
int32_t fn_bIsMarkedMoveRunning(OBJ_tdst_GameObject* sornMan);
int32_t fn_bShouldHoldPosition(OBJ_tdst_GameObject* sornMan);
int32_t fn_iCheckAttackUnwanted(OBJ_tdst_GameObject* sornMan, int32_t word);

// The model's and the Combat_Manager's services of the movement, orders,
// formation and cinematics.
void fn_UpdateLayoutPosition(OBJ_tdst_GameObject* sornMan);
// The slot found for the actor around the target: its position snapped to
// the grid, sector, depth, index and angle offset; false when none.
struct SornMan_tdst_Slot
{
    MATH_tdst_Vector st_Pos;
    float f_Sector, f_Depth;
    int32_t i_Index;
    float f_AngleOffset;
};
bool fn_FindFormationSlot(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* target, OBJ_tdst_GameObject* actor,
                          int32_t mask, SornMan_tdst_Slot* out);
int32_t fn_iChooseWaitAction(OBJ_tdst_GameObject* sornMan);
void fn_StoreOrder(OBJ_tdst_GameObject* sornMan, const AI_tdst_Message* order);
void fn_SelectOrder(OBJ_tdst_GameObject* sornMan, int32_t a, int32_t b);
void fn_TakeOrder(OBJ_tdst_GameObject* sornMan);
int32_t fn_bHasPendingOrder(OBJ_tdst_GameObject* sornMan);
int32_t fn_bHoldsPost(OBJ_tdst_GameObject* sornMan);
int32_t fn_iGetRunBehavior(OBJ_tdst_GameObject* sornMan, OBJ_tdst_GameObject* target);
void fn_TurnToDirection(OBJ_tdst_GameObject* sornMan, const MATH_tdst_Vector* direction, int32_t now);
