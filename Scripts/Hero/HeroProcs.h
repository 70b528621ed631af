// Hero procedures that other hero routines and other models call on the
// hero object. Each switches to the hero's script context for its body.
#pragma once

#include "Math/MATHstruct.h"

#include <cstdint>

struct OBJ_tdst_GameObject;

// Selects collision-zone mode 0..5 (sizes and centres from the hero's tables).
void SetupZde(OBJ_tdst_GameObject* hero, int32_t mode);
// Attaches the sword by draw type and position; (0, 3) puts it on the back.
void fn_SnapSword(OBJ_tdst_GameObject* hero, int32_t drawType, int32_t position);
// Hit zones and trails of weapon `index` (-1 every weapon) on or off.
void fn_SetWeaponActivation(OBJ_tdst_GameObject* hero, int32_t index, int32_t on);
void fn_SetWeaponTrailActivation(OBJ_tdst_GameObject* hero, int32_t index, int32_t on);
void fn_ResetTrailLayers(OBJ_tdst_GameObject* hero);
// Fill the expression rows and the idle sequence tables.
void fn_SetupExpressionRows(OBJ_tdst_GameObject* hero);
void fn_SetupIdleSequences(OBJ_tdst_GameObject* hero);
// Stores the row and duration; with playNow plays one of the row's actions
// on the expression object.
void fn_SetExpression(OBJ_tdst_GameObject* hero, int32_t row, int32_t playNow, float duration);
void fn_SetIdleExpression(OBJ_tdst_GameObject* hero, int32_t row);
// The hang point's camera offset; a zero vector means none.
void fn_SetCameraOffset(OBJ_tdst_GameObject* hero, const MATH_tdst_Vector* offset);
// Makes the object the current weapon of that index and sheathes it.
void fn_EquipWeapon(OBJ_tdst_GameObject* hero, OBJ_tdst_GameObject* weapon, int32_t index);
void fn_ResetPowerItemEffect(OBJ_tdst_GameObject* hero);
// Glow of the power item, level 0..1; 0 switches it off.
void fn_SetPowerItemGlow(OBJ_tdst_GameObject* hero, float level);

// 0 while the hero cannot act on his own: falling, dying, in action 59 or
// without life points.
void fn_bIsHeroAvailable(OBJ_tdst_GameObject* hero, int32_t* out);
// Rebuilds his weapon set-up from the source; none and -1 keep the current one.
void fn_SetHeroEquipment(OBJ_tdst_GameObject* hero, OBJ_tdst_GameObject* source, int32_t value);
// Idle set 1-10, restarting his idle sequence; other values change nothing.
void fn_SetHeroIdleSet(OBJ_tdst_GameObject* hero, int32_t set);
