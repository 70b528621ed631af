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

// Makes the companion drop every order (go-to, interaction, combat target)
// that points at the object.
void fn_ForgetObject(OBJ_tdst_GameObject* companion, OBJ_tdst_GameObject* object);
// The companion drops the object as her combat target.
void fn_ForgetCombatTarget(OBJ_tdst_GameObject* companion, OBJ_tdst_GameObject* object);
