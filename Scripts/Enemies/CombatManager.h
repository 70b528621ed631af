// The Combat_Manager's procedures that other models call. Each takes the
// manager object first; a query answers through its result.
#pragma once

#include "AIstruct.h"

#include <cstdint>

struct OBJ_tdst_GameObject;

enum : uint32_t
{
    Combat_C_ManagerKey = 0x08002717,
};

// What a slot holder receives when its main actor leaves the fight: the
// main actor is the message's second object.
inline constexpr AI_tdst_MessageKind Combat_C_Msg_MainActorGone{2, 557};

// Registers an actor with the manager: kind 2 a target, kind 1 an
// attacker. 1 when added or already listed (and for any other kind, which
// stores nothing), 0 when the list is full.
int32_t fn_RegisterCombatActor(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* actor, int32_t kind);
void fn_UnregisterCombatActor(OBJ_tdst_GameObject* manager, int32_t kind, OBJ_tdst_GameObject* actor);

// The engagement count: enemies still to be fought.
void fn_DecreaseEngagedCount(OBJ_tdst_GameObject* manager, int32_t count);
int32_t fn_iGetEngagedCount(OBJ_tdst_GameObject* manager);
// The free attack turn: one attacker in one frame out of eight.
int32_t fn_bIsCombatFree(OBJ_tdst_GameObject* manager);
void fn_TakeAttackTurn(OBJ_tdst_GameObject* manager);
void fn_ResetEngagement(OBJ_tdst_GameObject* manager);

// Time stamps: which bit 0 the second combat time, bit 1 the attack start.
void fn_SetCombatTime(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* actor, int32_t which, float value);
void fn_MarkMainActor(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* actor);
int32_t fn_bIsMainActorMarkOld(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* actor);
void fn_StampHeroEngage(OBJ_tdst_GameObject* manager);
// Answers 0 always; sets the override only for a main actor.
int32_t fn_SetAttackedOverride(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* actor, int32_t value);
void fn_CountKill(OBJ_tdst_GameObject* manager);
void fn_UpdateMainActorCooldowns(OBJ_tdst_GameObject* manager);
void fn_AddWatchedActor(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* actor);
void fn_RemoveWatchedActor(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* actor);

// Main actors: the targets that own a formation ring.
int32_t fn_iGetMainActorIndex(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* actor);
int32_t fn_AddMainActor(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* actor);
void fn_RemoveMainActor(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* actor);
void fn_IncrementMainActorCounter(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* actor,
                                  OBJ_tdst_GameObject* mainActor);
// Attack bookkeeping: counts cleared and the end of a manager frame.
void fn_ResetAttackCounts(OBJ_tdst_GameObject* manager);
void fn_AdvanceEngageCycle(OBJ_tdst_GameObject* manager);

// Records the actor that started slow motion and whether it runs.
void fn_SetSlowMotionActor(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* actor, int32_t on);
// 1 while the manager's slow motion runs; 1 while a hero power runs.
int32_t fn_bIsSlowMotionActive(OBJ_tdst_GameObject* manager);
int32_t fn_bIsHeroPowerActive(OBJ_tdst_GameObject* manager);

// The armour an actor still has, asked of its own model; 0 for none.
int32_t fn_iGetActorArmour(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* actor);
