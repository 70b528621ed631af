// Hero procedures that other hero routines and other models call on the
// hero object. Each switches to the hero's script context for its body.
#pragma once

#include "Math/MATHstruct.h"

#include <cstdint>

struct AI_tdst_Message;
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

// The debug keys; 1 when one acted.
int32_t fn_bCheckDebugButtons(OBJ_tdst_GameObject* hero);
// Follows the button sequences entered while pad action 11 is held and
// grants the bonus of a completed one.
void fn_CheckButtonSequences(OBJ_tdst_GameObject* hero);
// Every tenth frame, when enabled, logs the hero's father and sticking.
void fn_TraceHierarchyAndSticking(OBJ_tdst_GameObject* hero);
// Signed angle from the hero's sight to the camera-relative stick: index 0
// the raw stick, 1 the smoothed one; 0 while the stick is released.
float fn_fGetStickAngleToHero(OBJ_tdst_GameObject* hero, int32_t index);
// Strikes the objects of the push model touching the hero through reports
// of the filter; 1 when one was struck.
int32_t fn_bStrikeTouchedObjects(OBJ_tdst_GameObject* hero, int32_t filter, int32_t flag);
// Zones 0, 4 and 1 back to their standard centres.
void fn_ResetCollisionZoneCenters(OBJ_tdst_GameObject* hero);
void fn_SetReferenceBlendMode(OBJ_tdst_GameObject* hero, int32_t mode, float rate, int32_t flag);
void fn_SetSecondaryReferenceBlendMode(OBJ_tdst_GameObject* hero, int32_t mode, float time);
// The hero's message processors, one message each; handled is set to 1
// when the message was taken.
void ProcessHurtMessages(OBJ_tdst_GameObject* hero, int32_t* handled, AI_tdst_Message* message);
void ProcessEventMessages(OBJ_tdst_GameObject* hero, int32_t* handled, AI_tdst_Message* message);
void fn_bProcessSequenceMessages(OBJ_tdst_GameObject* hero, int32_t* handled, AI_tdst_Message* message);
// Class 4 with the action; with search set, toward a landing point.
void fn_TransitionToFall(OBJ_tdst_GameObject* hero, int32_t action, int32_t search);
// Movement index 0 wait, 1 walk, 2 run for the stick ratio.
int32_t fn_iGetMovementActionBasedOnJoy(OBJ_tdst_GameObject* hero, float ratio);
// Starts the current transition step from where the hero is now: start
// time, position (relative to his father), sight and up; plays the step's
// start action; with zeroSpeed stops him; value 1 holds him still for the
// whole transition. Track 2 runs the transition steps.
void fn_RecordTransitionStart(OBJ_tdst_GameObject* hero, int32_t zeroSpeed, int32_t value);
// Plays the current item of the player's action so that it lasts the time.
void fn_SetPlayerFrequencyForDuration(OBJ_tdst_GameObject* hero, int32_t player, float time);
