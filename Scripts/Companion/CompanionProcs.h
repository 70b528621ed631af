// Companion procedures that other models call on the companion object.
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;

// 1 while the companion's countdown gauge is to be shown.
void fn_bIsCompanionGaugeShown(OBJ_tdst_GameObject* companion, int32_t* out);
// The companion's counter (counts down from 5 while her countdown runs).
void fn_iGetCounterValue(OBJ_tdst_GameObject* companion, int32_t* out);
// Writes her start flag (1632), set by a checkpoint restore.
void fn_SetCompanionStartFlag(OBJ_tdst_GameObject* companion, int32_t value);
// 1 when her saved record holds its integer, else whether the IO_Manager
// has a linked switch on.
void fn_bIsCompanionHeld(OBJ_tdst_GameObject* companion, int32_t* out);
// 1 lets her join combat, 0 forbids it.
void fn_SetCombatAllowed(OBJ_tdst_GameObject* companion, int32_t allowed);
// 1 lets her step aside and dodge on her own, 0 forbids it.
void fn_SetAutonomyAllowed(OBJ_tdst_GameObject* companion, int32_t allowed);

// The commands level and object scripts steer her with. Object arguments
// may be actor codes.
// Walk to the object and do nothing there (none: no goal).
void fn_GoToObject(OBJ_tdst_GameObject* companion, OBJ_tdst_GameObject* target);
// Walk to the object and use it; an object she cannot use is refused.
void fn_GoToInteractionObject(OBJ_tdst_GameObject* companion, OBJ_tdst_GameObject* target);
void fn_FollowHero(OBJ_tdst_GameObject* companion);
// Puts her on the object; none is refused.
void fn_TeleportToObject(OBJ_tdst_GameObject* companion, OBJ_tdst_GameObject* target);
// Marks every slot's object done and releases them; the walk goes on.
void fn_CancelAllInteractions(OBJ_tdst_GameObject* companion, int32_t ignored);
// Bit 0 follow the hero, bit 1 combat allowed, bit 2 autonomy allowed.
void fn_iGetPermissionMask(OBJ_tdst_GameObject* companion, int32_t* pi_Mask);
void fn_SetPermissionMask(OBJ_tdst_GameObject* companion, int32_t i_Mask);
// The value with the bit (modulo 32) set or cleared; the bit's value.
void fn_iSetBit(OBJ_tdst_GameObject* object, int32_t* pi_Result, int32_t i_Value, int32_t i_Bit, int32_t i_On);
void fn_iTestBit(OBJ_tdst_GameObject* object, int32_t* pi_Result, int32_t i_Value, int32_t i_Bit);
// Empties the slots holding the object; the served one resets her.
void fn_RemovePendingInteraction(OBJ_tdst_GameObject* companion, OBJ_tdst_GameObject* object);
void fn_ForgetGoToTarget(OBJ_tdst_GameObject* companion, OBJ_tdst_GameObject* object);
// Back into plain play: follow-ready, shown, registered, five life points.
void fn_ResetToDefaultState(OBJ_tdst_GameObject* companion);

// Makes the companion drop every order (go-to, interaction, combat target)
// that points at the object.
void fn_ForgetObject(OBJ_tdst_GameObject* companion, OBJ_tdst_GameObject* object);
// Its two halves: the go-to and interaction objects, and the combat focus.
void fn_DropCompanionTarget(OBJ_tdst_GameObject* companion, OBJ_tdst_GameObject* object);
void fn_DropCompanionFocus(OBJ_tdst_GameObject* companion, OBJ_tdst_GameObject* object);
// The companion drops the object as her combat target.
void fn_ForgetCombatTarget(OBJ_tdst_GameObject* companion, OBJ_tdst_GameObject* object);
// The actor lands where it stands and plays the action (a cinematic put it there).
void fn_StartLanding(OBJ_tdst_GameObject* actor, int32_t action);

// Questions other scripts ask about her.
void fn_bIsIdleAction(OBJ_tdst_GameObject* companion, int32_t* out);
void fn_bIsWalkAction(OBJ_tdst_GameObject* companion, int32_t* out);
// 1 for the fidget actions; the object is not read.
void fn_bIsFidgetAction(OBJ_tdst_GameObject* object, int32_t* out, int32_t action);
void fn_bIsDead(OBJ_tdst_GameObject* companion, int32_t* out);
// 0 at full life; else 1 while her countdown runs or she fights.
void fn_bShowLifeGauge(OBJ_tdst_GameObject* companion, int32_t* out);
// 1 within 5 s of her start.
void fn_bJustStarted(OBJ_tdst_GameObject* companion, int32_t* out);

// The camera manager's part of her conversation with the hero: whether she
// stands well inside the picture, and the switch to the view of her.
void fn_bIsCompanionInView(OBJ_tdst_GameObject* camera, int32_t* out);
void fn_StartCompanionView(OBJ_tdst_GameObject* camera);
