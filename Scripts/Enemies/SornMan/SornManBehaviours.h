// The SornMan's action registry, combat action and stance, behaviour
// start, hit history and timing, orders and allies, time factors and the
// decision tests. Each takes the SornMan object first and runs in its
// script context; a test answers 1 or 0.
//
// Names in this family read the buffer through the table's names; three
// roles carry another name there because two descriptions of the model use
// the same name for different slots: the behaviour word in force is
// mi_BehaviorWord (+532), the behaviour's kind bit mi_BehaviorBit (+1240)
// and the rules flags mi_RulesAIFlags (+1808).
#pragma once

#include "AIstruct.h"

#include <cstdint>

// Declares the free functions through which other scripts drive the actor, with the constants they
// share. There is no class here: a call names the actor by pointer, and what one call leaves for
// the next lies in the actor's own variable buffer. The declarations are grouped by job, from
// actions and stance through hits, orders and time factors to the decision tests. Many parameters
// in a row share one type, so argument order has to be checked by hand at the call.
struct OBJ_tdst_GameObject;

// Action word fields.
inline constexpr int32_t SornMan_C_Interruptible = 0x2000000;
// The three flags are separate bits, 25, 26 and 27, so one word can carry several: 0x2000000 |
// 0x8000000 gives 0xA000000. Test them with a mask, not by comparing the whole word.
inline constexpr int32_t SornMan_C_RunsToEnd = 0x4000000;
inline constexpr int32_t SornMan_C_Restartable = 0x8000000;
// 2048 is 0x800, bit 11, so it does not overlap the three flags above.
inline constexpr int32_t SornMan_C_OrderType = 2048;
// A finite number, not infinity. Floats of this size are 8 apart, so adding a frame time to it
// leaves it unchanged.
inline constexpr float SornMan_C_Endless = 100000000.0f;
// The three counts are unsigned. Compared with an int32_t index, -1 turns into 4294967295, so a
// signed index needs its own test for below zero.
inline constexpr uint32_t SornMan_C_TimeFactorSlots = 6;
inline constexpr uint32_t SornMan_C_Allies = 20;
inline constexpr uint32_t SornMan_C_StoredOrders = 5;

// Action registry.
void fn_RegisterActions(OBJ_tdst_GameObject* sornMan);
void fn_RegisterAction(OBJ_tdst_GameObject* sornMan, int32_t word);
int32_t fn_bIsWaitAction(OBJ_tdst_GameObject* sornMan, int32_t id);
int32_t fn_bIsHitAction(OBJ_tdst_GameObject* sornMan, int32_t id);
int32_t fn_bIsHeavyReaction(OBJ_tdst_GameObject* sornMan, int32_t id);
int32_t fn_iGetAttackOptions(OBJ_tdst_GameObject* sornMan, int32_t id);
int32_t fn_iGetAttackLimit(OBJ_tdst_GameObject* sornMan, int32_t id);
float fn_fGetAttackHoldTime(OBJ_tdst_GameObject* sornMan, int32_t id);
int32_t fn_iCheckAttackWanted(OBJ_tdst_GameObject* sornMan, int32_t id);
int32_t fn_iCheckAttackUnwanted(OBJ_tdst_GameObject* sornMan, int32_t id);
void fn_ClearAttackHistory(OBJ_tdst_GameObject* sornMan);
void fn_AddAttackHistory(OBJ_tdst_GameObject* sornMan, int32_t id);

// Combat action, animation rate and stance.
void fn_RequestBehavior(OBJ_tdst_GameObject* sornMan, int32_t code, int32_t restart, int32_t isId);
void fn_StartBehaviorById(OBJ_tdst_GameObject* sornMan, int32_t id);
void fn_SyncAnimFrequency(OBJ_tdst_GameObject* sornMan);
void fn_UpdateAnimFrequency(OBJ_tdst_GameObject* sornMan);
int32_t fn_iGetActionBlendFrames(OBJ_tdst_GameObject* sornMan, int32_t word);
void fn_SwitchStance(OBJ_tdst_GameObject* sornMan, int32_t withAction, int32_t mode);
void fn_ScheduleStanceSwitch(OBJ_tdst_GameObject* sornMan);
float fn_fGetStanceSwitchDelay(OBJ_tdst_GameObject* sornMan);
void fn_ResetStanceSwitchDelay(OBJ_tdst_GameObject* sornMan);
void fn_StampStanceSwitch(OBJ_tdst_GameObject* sornMan);

// Behaviours.
void fn_UpdateReactionStreaks(OBJ_tdst_GameObject* sornMan, int32_t kind);
void fn_ClearStrikeHistory(OBJ_tdst_GameObject* sornMan);
void fn_StartStagger(OBJ_tdst_GameObject* sornMan, int32_t noBodyReaction);
void fn_StopSideTracks(OBJ_tdst_GameObject* sornMan);

// Hit history, blocks, attack timing, zones, formation place, samples and
// damage.
int32_t fn_bHasHitHistory(OBJ_tdst_GameObject* sornMan, int32_t mask);
void fn_ExpireHitHistory(OBJ_tdst_GameObject* sornMan);
void fn_UpdateBlockDecision(OBJ_tdst_GameObject* sornMan);
void fn_AddBlockRate(OBJ_tdst_GameObject* sornMan);
void fn_ComputeBlockRate(OBJ_tdst_GameObject* sornMan);
void fn_RewindBlockCheck(OBJ_tdst_GameObject* sornMan);
void fn_UpdateAttackReady(OBJ_tdst_GameObject* sornMan);
void fn_AddAttackRate(OBJ_tdst_GameObject* sornMan);
void fn_ComputeAttackRate(OBJ_tdst_GameObject* sornMan);
// Both points have the same type, so swapping a and b still compiles.
int32_t fn_iUpdateRelativeZone(OBJ_tdst_GameObject* sornMan, const MATH_tdst_Vector* a, const MATH_tdst_Vector* b);
void fn_UpdateLayoutPosition(OBJ_tdst_GameObject* sornMan);
void fn_ComputeLayoutBands(OBJ_tdst_GameObject* sornMan);
void fn_ResetTargetVelocitySamples(OBJ_tdst_GameObject* sornMan, const MATH_tdst_Vector* velocity);
void fn_AddTargetVelocitySample(OBJ_tdst_GameObject* sornMan, const MATH_tdst_Vector* velocity);
// The result comes back by value, so the caller holds its own copy and later samples do not change
// it.
MATH_tdst_Vector fn_GetSmoothedTargetVelocity(OBJ_tdst_GameObject* sornMan);
void fn_ResetTargetDeltaSamples(OBJ_tdst_GameObject* sornMan, const MATH_tdst_Vector* delta);
void fn_AddTargetDeltaSample(OBJ_tdst_GameObject* sornMan, const MATH_tdst_Vector* delta);
void fn_ApplyHitDamage(OBJ_tdst_GameObject* sornMan);
void fn_ClearHitDamage(OBJ_tdst_GameObject* sornMan);

// Orders, net nodes and allies.
void fn_StoreOrder(OBJ_tdst_GameObject* sornMan, const AI_tdst_Message* order);
int32_t fn_bReplaceStoredOrder(OBJ_tdst_GameObject* sornMan, const AI_tdst_Message* order);
// Two int32_t flags stand side by side; the compiler accepts them in either order, force comes
// first.
void fn_SelectOrder(OBJ_tdst_GameObject* sornMan, int32_t force, int32_t floorFromPending);
void fn_TakeOrder(OBJ_tdst_GameObject* sornMan);
void fn_ApplyTransition(OBJ_tdst_GameObject* sornMan, const AI_tdst_Message* order);
void fn_StartOrderState(OBJ_tdst_GameObject* sornMan);
int32_t fn_bHasCurrentOrder(OBJ_tdst_GameObject* sornMan);
int32_t fn_bHasPendingOrder(OBJ_tdst_GameObject* sornMan);
int32_t fn_bIsOrderPending(OBJ_tdst_GameObject* sornMan);
// The node being left comes before the node to reach; both are plain object pointers, so a swap
// compiles.
void fn_GoToNode(OBJ_tdst_GameObject* sornMan, OBJ_tdst_GameObject* from, OBJ_tdst_GameObject* to);
void fn_CollectAllies(OBJ_tdst_GameObject* sornMan);
void fn_UpdateTargetData(OBJ_tdst_GameObject* sornMan, OBJ_tdst_GameObject* target);

// Time factors.
void fn_ClearTimeFactors(OBJ_tdst_GameObject* sornMan);
// Duration comes before target, the same order as in fn_SetTimeFactorEntry after its index.
void fn_PushTimeFactor(OBJ_tdst_GameObject* sornMan, float duration, float target);
// The index is signed while SornMan_C_TimeFactorSlots is unsigned, so a range check has to cover
// negative values separately.
void fn_SetTimeFactorEntry(OBJ_tdst_GameObject* sornMan, int32_t index, float duration, float target);
// fn_StopDissolveTransition calls this on behalf of objects that may not be a SornMan, and checks
// for the whole record first. A new caller that can meet other actors needs the same check.
void fn_ResetTimeFactors(OBJ_tdst_GameObject* sornMan);
void fn_ConsumeTimeFactorEntry(OBJ_tdst_GameObject* sornMan, int32_t index, float seconds);
float fn_GetTimeFactorRemaining(OBJ_tdst_GameObject* sornMan);
int32_t fn_bHasTimeFactors(OBJ_tdst_GameObject* sornMan);
void fn_UpdateTimeFactors(OBJ_tdst_GameObject* sornMan);
void fn_StartSlowDown(OBJ_tdst_GameObject* sornMan, float seconds);
void fn_SetFreezeDelayFromPoint(OBJ_tdst_GameObject* sornMan, const MATH_tdst_Vector* point);
void fn_UpdateFreezeDelay(OBJ_tdst_GameObject* sornMan);
void fn_CheckHeroPowerFreeze(OBJ_tdst_GameObject* sornMan);
void fn_FreezeByHeroPower(OBJ_tdst_GameObject* sornMan);
void fn_ReleaseHeroPowerFreeze(OBJ_tdst_GameObject* sornMan);

// Engagement and decision tests.
int32_t fn_bCanEngage(OBJ_tdst_GameObject* sornMan, int32_t loose);
int32_t fn_bIsAttackTime(OBJ_tdst_GameObject* sornMan);
int32_t fn_bCanApproach(OBJ_tdst_GameObject* sornMan, OBJ_tdst_GameObject* target, int32_t slot);
int32_t fn_bShouldHoldPosition(OBJ_tdst_GameObject* sornMan);
// Distance, height and roll are three floats in a row, so a wrong order compiles without a
// warning.
int32_t fn_bCanAttackNow(OBJ_tdst_GameObject* sornMan, float distance, float height, float roll);
// Takes the same arguments in the same order as fn_bCanAttackNow, so one set of values serves both
// tests.
int32_t fn_bCanAttackWithOption(OBJ_tdst_GameObject* sornMan, float distance, float height, float roll);
int32_t fn_bShouldBlock(OBJ_tdst_GameObject* sornMan);
int32_t fn_bFacingBlock(OBJ_tdst_GameObject* sornMan);
int32_t fn_bMayDefend(OBJ_tdst_GameObject* sornMan, float value);
// The roll comes in from the caller. Passing one roll to several tests ties their outcomes
// together; independent chances need a fresh roll per test.
int32_t fn_bBackHitAllowed(OBJ_tdst_GameObject* sornMan, float roll);
int32_t fn_bBlockedByAlly(OBJ_tdst_GameObject* sornMan, float roll);
int32_t fn_bIntervalChance(OBJ_tdst_GameObject* sornMan, float roll);
int32_t fn_bOneShotChance(OBJ_tdst_GameObject* sornMan, float roll);
int32_t fn_bMayRunToTarget(OBJ_tdst_GameObject* sornMan, float roll);
// The place comes by const pointer and stands before the roll, unlike the neighbouring tests,
// which take the roll straight after the actor.
int32_t fn_bMayTeleportAttack(OBJ_tdst_GameObject* sornMan, const MATH_tdst_Vector* place, float roll);
int32_t fn_bCanCounterHit(OBJ_tdst_GameObject* sornMan);
int32_t fn_bAttackSeriesDone(OBJ_tdst_GameObject* sornMan);
int32_t fn_bComboDone(OBJ_tdst_GameObject* sornMan);
int32_t fn_bHasGroupLeft(OBJ_tdst_GameObject* sornMan);
int32_t fn_bIsInCloseFight(OBJ_tdst_GameObject* sornMan);
int32_t fn_bShouldGoToSlot(OBJ_tdst_GameObject* sornMan);
int32_t fn_bNodeAllowsFight(OBJ_tdst_GameObject* sornMan);
int32_t fn_bIsPresentationWaiting(OBJ_tdst_GameObject* sornMan);
int32_t fn_bIsDead(OBJ_tdst_GameObject* sornMan);
int32_t fn_bIsMarkedMoveRunning(OBJ_tdst_GameObject* sornMan);
int32_t fn_bIsAction(OBJ_tdst_GameObject* sornMan, int32_t action, int32_t id);
int32_t fn_bCanWalkOn(OBJ_tdst_GameObject* sornMan);
// The parameter is a plain object, not named as a SornMan, so do not assume from the signature
// that the SornMan record is there.
int32_t fn_bSornManIsOtherSide(OBJ_tdst_GameObject* object);
void fn_CheckAllowedZone(OBJ_tdst_GameObject* sornMan);
// The first argument is a manager object, not the SornMan, and the second is the target.
int32_t fn_bIsMainActorCellReserved(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* target);
int32_t fn_bIsAwayOrTeleporting(OBJ_tdst_GameObject* sornMan);

// Message track helpers.
int32_t fn_SornManHurt(OBJ_tdst_GameObject* sornMan, const AI_tdst_Message* message);
void fn_SetupCinematic(OBJ_tdst_GameObject* sornMan, const AI_tdst_Message* message);
void fn_FallOutOfFight(OBJ_tdst_GameObject* sornMan);

// The close-combat decision of track 2. It takes the fight state's key from
// the plain walker (SornMan_Fight) once the navigation and order states
// drive the actor.
int32_t st_SornMan_Fight();
