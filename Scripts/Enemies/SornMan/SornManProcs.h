// The SornMan's procedures. Each takes the SornMan object first and runs in
// its script context; a query answers through its result. Action answers
// are registered action words (action id in the low 16 bits, its flags
// above), -1 for none.
#pragma once

#include "AIstruct.h"

#include <cstdint>

struct OBJ_tdst_GameObject;

// Response categories of fn_GetResponseCategory.
enum : int32_t
{
    SornMan_C_RespNone = 0,
    SornMan_C_RespAttack = 50,
    SornMan_C_RespSpecial = 51,
    SornMan_C_RespBlock = 70,
    SornMan_C_RespStep = 90,
    SornMan_C_RespWait = 210,
};

// Results of fn_ProcessHurtMessage.
enum : int32_t
{
    SornMan_C_HurtIgnored = 0,
    SornMan_C_HurtLanded = 1,
    SornMan_C_HurtBlocked = 2,
    SornMan_C_HurtGuardBroken = 3,
    SornMan_C_HurtCountered = 4,
};

// The hurt message: type 1; the id and parameter words pack the blow.
struct SornMan_tdst_Blow
{
    int32_t i_Kind;      // id bits 0-3
    int32_t i_SubKind;   // 4-7
    int32_t i_AttackKind; // 8-10
    int32_t i_Direction; // 12-14
    int32_t i_Value2;    // 15-16
    int32_t i_Value3;    // 17-19
    int32_t i_BlockType; // 20-21
};
inline constexpr int32_t SornMan_C_HurtType = 1;
constexpr int32_t SornMan_i_HurtId(const SornMan_tdst_Blow& b)
{
    return (b.i_Kind & 0xf) + ((b.i_SubKind & 0xf) << 4) + ((b.i_AttackKind & 7) << 8) + ((b.i_Direction & 7) << 12) +
           ((b.i_Value2 & 3) << 15) + ((b.i_Value3 & 7) << 17) + ((b.i_BlockType & 3) << 20);
}
constexpr SornMan_tdst_Blow SornMan_st_DecodeHurtId(int32_t id)
{
    return {id & 0xf, (id >> 4) & 0xf, (id >> 8) & 7, (id >> 12) & 7, (id >> 15) & 3, (id >> 17) & 7, (id >> 20) & 3};
}

// Messages the SornMan receives from its spawner and the level.
inline constexpr AI_tdst_MessageKind SornMan_C_Msg_Spawn{2, 550};
inline constexpr AI_tdst_MessageKind SornMan_C_Msg_Suspend{2, 527};
inline constexpr AI_tdst_MessageKind SornMan_C_Msg_Release{2, 528};
inline constexpr AI_tdst_MessageKind SornMan_C_Msg_MovePoint{9345, 6235};
// The suspend parameter that kills every actor of the spawner at once.
inline constexpr int32_t SornMan_C_SuspendKillAll = 0x32000000;

// Action choice.
int32_t fn_GetBestAction(OBJ_tdst_GameObject* sornMan);
int32_t fn_GetBestNavigationAction(OBJ_tdst_GameObject* sornMan, int32_t i_CurrentAction, int32_t unused);
int32_t fn_GetResponseCategory(OBJ_tdst_GameObject* sornMan, int32_t running, float f_Draw);
int32_t fn_GetAttackAction(OBJ_tdst_GameObject* sornMan, int32_t running, int32_t i_Depth, int32_t i_Mask);
int32_t fn_GetStepAction(OBJ_tdst_GameObject* sornMan, int32_t running);
int32_t fn_GetIdleAction(OBJ_tdst_GameObject* sornMan);
int32_t fn_GetApproachAction(OBJ_tdst_GameObject* sornMan, int32_t unused);
int32_t fn_GetAttackMask(OBJ_tdst_GameObject* sornMan);
int32_t fn_GetForcedInteractionAction(OBJ_tdst_GameObject* sornMan, int32_t running);
int32_t fn_KeepAction(OBJ_tdst_GameObject* sornMan, int32_t i_Action);
int32_t fn_iClassifyDirection(OBJ_tdst_GameObject* sornMan, MATH_tdst_Vector* v_Sight, MATH_tdst_Vector* v_Direction,
                              int32_t i_SideOnly);
int32_t fn_GetCloseReactionA(OBJ_tdst_GameObject* sornMan);
int32_t fn_GetCloseReactionB(OBJ_tdst_GameObject* sornMan);
int32_t fn_GetBlockAction(OBJ_tdst_GameObject* sornMan);
int32_t fn_GetAction41(OBJ_tdst_GameObject* sornMan);
int32_t fn_GetTimedReaction(OBJ_tdst_GameObject* sornMan);
int32_t fn_GetAction51(OBJ_tdst_GameObject* sornMan);
int32_t fn_GetPathAction(OBJ_tdst_GameObject* sornMan);
// The navigation choice and the one-shot word under the names the combat
// navigation and decision states call them by.
inline constexpr auto& fn_GetBestMoveAction = fn_GetBestNavigationAction;
inline constexpr auto& fn_GetOneShotWord = fn_GetAction41;

// Blows and hurt messages.
void fn_SendAttack(OBJ_tdst_GameObject* sornMan, OBJ_tdst_GameObject* i_Target);
// The strike's hit sender: the current blow's hurt message to the object.
inline void fn_SendStrikeHit(OBJ_tdst_GameObject* sornMan, OBJ_tdst_GameObject* object)
{
    fn_SendAttack(sornMan, object);
}
void fn_SendHurtMessage(OBJ_tdst_GameObject* sornMan, OBJ_tdst_GameObject* i_Target, int32_t i_AttackKind,
                        int32_t i_Value2, int32_t i_Direction, int32_t i_Value3, int32_t i_BlockType, int32_t i_Level,
                        float f_Value, const MATH_tdst_Vector* v_Vector, float f_Delay);
// A hit message is the hurt message with its fields in this order.
inline void fn_SendHitMessage(OBJ_tdst_GameObject* sornMan, OBJ_tdst_GameObject* target, int32_t attackKind,
                              int32_t value2, int32_t direction, int32_t value3, int32_t blockType, int32_t level,
                              float damage, const MATH_tdst_Vector* vector, float delay)
{
    fn_SendHurtMessage(sornMan, target, attackKind, value2, direction, value3, blockType, level, damage, vector, delay);
}
int32_t fn_FilterAttackKind(OBJ_tdst_GameObject* sornMan, int32_t i_AttackKind);
void fn_DecodeHurtMessage(OBJ_tdst_GameObject* sornMan, const AI_tdst_Message* message);
int32_t fn_ProcessHurtMessage(OBJ_tdst_GameObject* sornMan, const AI_tdst_Message* message);
int32_t fn_bBlocksHit(OBJ_tdst_GameObject* sornMan);
int32_t fn_GetBlockDirectionAction(OBJ_tdst_GameObject* sornMan, int32_t i_Direction);
int32_t fn_GetHurtAction(OBJ_tdst_GameObject* sornMan);
int32_t fn_GetFacingHurtAction(OBJ_tdst_GameObject* sornMan);
OBJ_tdst_GameObject* fn_GetRetaliationTarget(OBJ_tdst_GameObject* sornMan, OBJ_tdst_GameObject* i_Attacker);
AI_tdst_Message fn_MakeHitOrder(OBJ_tdst_GameObject* sornMan, const AI_tdst_Message* hurt);

// Interaction answer and forced reactions.
int32_t fn_AcceptInteraction(OBJ_tdst_GameObject* sornMan, OBJ_tdst_GameObject* o_Requester, int32_t i_Interaction);
void fn_BlockNow(OBJ_tdst_GameObject* sornMan);
void fn_ActNow(OBJ_tdst_GameObject* sornMan);
// The registered reaction of an actor that takes an attack it cannot
// answer: by its fight mode, its dissolve charge and whether it faces away.
int32_t fn_GetInteractionReaction(OBJ_tdst_GameObject* sornMan);
int32_t fn_bWallCounter(OBJ_tdst_GameObject* sornMan);
int32_t fn_bTrySpecialRecoil(OBJ_tdst_GameObject* sornMan);
int32_t fn_bIsInRecoilBehavior(OBJ_tdst_GameObject* sornMan);
void fn_StartGroundRetrieve(OBJ_tdst_GameObject* sornMan);
void fn_StartStandingRetrieve(OBJ_tdst_GameObject* sornMan);
void fn_SetGroundRetrieveFlag(OBJ_tdst_GameObject* sornMan);
void fn_ClearGroundRetrieveFlag(OBJ_tdst_GameObject* sornMan);
void fn_ClearRetrieveFlags(OBJ_tdst_GameObject* sornMan);
int32_t fn_bSpawnerCinematicRunning(OBJ_tdst_GameObject* sornMan);

// Target, sight, turning and move point.
void fn_SetTarget(OBJ_tdst_GameObject* sornMan, OBJ_tdst_GameObject* i_Target);
void fn_ClearTarget(OBJ_tdst_GameObject* sornMan);
// A Combat_Manager procedure: a main actor (or attacker) to fight, none
// when none.
OBJ_tdst_GameObject* fn_FindTarget(OBJ_tdst_GameObject* manager, int32_t i_Mode, OBJ_tdst_GameObject* i_From,
                                   const MATH_tdst_Vector* v_Pos, const MATH_tdst_Vector* v_Dir, float f_MaxAngle,
                                   float f_MinZ, float f_MaxZ, int32_t i_Flags);
void fn_SetSight(OBJ_tdst_GameObject* sornMan, OBJ_tdst_GameObject* i_Target, float f_Factor, int32_t i_FrontOnly);
void fn_SetDesiredSight(OBJ_tdst_GameObject* sornMan, const MATH_tdst_Vector* v_Sight, int32_t i_OnlyIfChanged);
void fn_LookAtPoint(OBJ_tdst_GameObject* sornMan, const MATH_tdst_Vector* v_Point);
void fn_UpdateTurning(OBJ_tdst_GameObject* sornMan);
void fn_SetTurnRates(OBJ_tdst_GameObject* sornMan, int32_t i_Accelerates);
void fn_SetTurnRate(OBJ_tdst_GameObject* sornMan, float f_Rate);
void fn_SetAnimSpeedRatio(OBJ_tdst_GameObject* sornMan, float f_Ratio);
void fn_UpdatePositionAndCells(OBJ_tdst_GameObject* sornMan);
void fn_SetMovePoint(OBJ_tdst_GameObject* sornMan, const AI_tdst_Message* message);
int32_t fn_bIsAtMovePoint(OBJ_tdst_GameObject* sornMan);
void fn_UpdateMovePoint(OBJ_tdst_GameObject* sornMan);
void fn_ClearForcedMoves(OBJ_tdst_GameObject* sornMan);
// The per-frame position data and the move point (the special request of
// id 6235) under their other names.
inline constexpr auto& fn_UpdateFrameData = fn_UpdatePositionAndCells;
inline constexpr auto& fn_bIsSpecialRequestDone = fn_bIsAtMovePoint;
void fn_SetZoneHeights(OBJ_tdst_GameObject* sornMan, float f_Min, float f_Max);

// Spawn hand-over, orders, hold, death and withdrawal.
void fn_OnSpawned(OBJ_tdst_GameObject* sornMan, const AI_tdst_Message* message);
AI_tdst_Message fn_MakeZoneOrder(OBJ_tdst_GameObject* sornMan, int32_t i_OrderKind);
// The order that hands the actor back, by the order kinds it may take.
AI_tdst_Message fn_MakeIdleOrder(OBJ_tdst_GameObject* sornMan, int32_t flag);
int32_t fn_ValidateOrderKind(OBJ_tdst_GameObject* sornMan, int32_t i_OrderKind);
void fn_OnSpawnerSuspend(OBJ_tdst_GameObject* sornMan, int32_t i_SpawnerId);
void fn_OnSpawnerRelease(OBJ_tdst_GameObject* sornMan, int32_t i_SpawnerId);
void fn_CheckSpawnMessages(OBJ_tdst_GameObject* sornMan, const AI_tdst_Message* message);
void fn_SetupHold(OBJ_tdst_GameObject* sornMan, const AI_tdst_Message* message);
int32_t fn_bIsNotHeld(OBJ_tdst_GameObject* sornMan);
void fn_StartHold(OBJ_tdst_GameObject* sornMan);
void fn_StartTimedHold(OBJ_tdst_GameObject* sornMan);
void fn_EndHold(OBJ_tdst_GameObject* sornMan);
void fn_EnterPowerDissolve(OBJ_tdst_GameObject* sornMan);
void fn_LeavePowerDissolve(OBJ_tdst_GameObject* sornMan);
void fn_SendPulseRequest(OBJ_tdst_GameObject* sornMan);
// The stagger's landing pulse is this request.
inline constexpr auto& fn_SendLandingPulse = fn_SendPulseRequest;
void fn_SornManDie(OBJ_tdst_GameObject* sornMan, int32_t i_Instant);
void fn_Withdraw(OBJ_tdst_GameObject* sornMan, int32_t i_Instant);
void fn_NotifySpawnerOfDeath(OBJ_tdst_GameObject* sornMan, OBJ_tdst_GameObject* o_Spawner);
void fn_ForgetSelfAtSpawner(OBJ_tdst_GameObject* sornMan);

// Small services of the SornMan that the procedures above share.
int32_t fn_iGetRegisteredAction(OBJ_tdst_GameObject* sornMan, int32_t id);
void fn_StartActionWord(OBJ_tdst_GameObject* sornMan, int32_t word, int32_t bit31, int32_t isId);
int32_t fn_bCanAttack(OBJ_tdst_GameObject* sornMan, float distance, float height, float draw);
int32_t fn_bCanSpecialAttack(OBJ_tdst_GameObject* sornMan, float distance, float height, float draw);
int32_t fn_bShouldReposition(OBJ_tdst_GameObject* sornMan, float distance, float draw);
int32_t fn_bHistoryHas(OBJ_tdst_GameObject* sornMan, int32_t mask);
int32_t fn_bIsFacedByTarget(OBJ_tdst_GameObject* sornMan);
int32_t fn_bIsHurtAction(OBJ_tdst_GameObject* sornMan, int32_t id);
int32_t fn_bIsUninterruptibleAction(OBJ_tdst_GameObject* sornMan, int32_t id);
int32_t fn_bIsInIdleList(OBJ_tdst_GameObject* sornMan, int32_t id);
int32_t fn_bIsAttackAction(OBJ_tdst_GameObject* sornMan, int32_t id);
int32_t fn_bIsFrozen(OBJ_tdst_GameObject* sornMan);
int32_t fn_bIsBlockLimitReached(OBJ_tdst_GameObject* sornMan);
int32_t fn_bIsLethal(OBJ_tdst_GameObject* sornMan, float damage);
int32_t fn_bIsZoneHoldRunning(OBJ_tdst_GameObject* sornMan);
int32_t fn_bIsCellBlockedAround(OBJ_tdst_GameObject* sornMan);
int32_t fn_bWasBumpedRecently(OBJ_tdst_GameObject* sornMan);
int32_t fn_bIsAtPathPoint(OBJ_tdst_GameObject* sornMan);
int32_t fn_bHoldsGuard(OBJ_tdst_GameObject* sornMan);
void fn_ClearHurtReaction(OBJ_tdst_GameObject* sornMan);
void fn_ClearInteractionMark(OBJ_tdst_GameObject* sornMan);
void fn_ExpireBlockRoll(OBJ_tdst_GameObject* sornMan);
void fn_ResetGuard(OBJ_tdst_GameObject* sornMan, float time);
void fn_SetNearHeroFactor(OBJ_tdst_GameObject* sornMan, const MATH_tdst_Vector* position);
void fn_UpdateArmour(OBJ_tdst_GameObject* sornMan);
void fn_ScheduleNextDelay(OBJ_tdst_GameObject* sornMan);
void fn_StampIdleTimer(OBJ_tdst_GameObject* sornMan);
void fn_ClearReactionTargets(OBJ_tdst_GameObject* sornMan);
void fn_ReturnToFight(OBJ_tdst_GameObject* sornMan);
void fn_QueueOrder(OBJ_tdst_GameObject* sornMan, const AI_tdst_Message* order);
