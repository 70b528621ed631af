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
// Gives (1) or takes (0) the player's pad control of the hero.
void fn_SetPlayerControl(OBJ_tdst_GameObject* hero, int32_t control);
// Sets the hero's own visibility flag (1 shown, 0 hidden).
void fn_SetHeroVisibleFlag(OBJ_tdst_GameObject* hero, int32_t visible);
// 1 when the hero's state lets a camera shot on him start.
void fn_bHeroAllowsShot(OBJ_tdst_GameObject* hero, int32_t* out);
// Ends the hero's slow motion; with flag 0 the sound groups come back too.
void fn_StopSlowMotion(OBJ_tdst_GameObject* hero, int32_t flag);
// The rewind screen effect on the rewind manager, at the manager's speed.
void fn_CreateRewindEffect(OBJ_tdst_GameObject* manager);
// Rebuilds the weapon set-up from the source (none and -1 keep the current one).
void fn_SetHeroEquipment(OBJ_tdst_GameObject* hero, OBJ_tdst_GameObject* source, int32_t value);
void fn_ResetHeroEffectState(OBJ_tdst_GameObject* hero);
// Strength of the hero's power effect, 0..1 (0 = off).
void fn_SetHeroEffectLevel(OBJ_tdst_GameObject* hero, float level);

struct AI_tdst_Function;

// Behaviour transitions. The transition action T, flags and blend are those
// of AI_ACTSetActionEx; T = -2 starts the action plainly.
// Onto the ground; move -1 takes the move index from the stick.
void fn_TransitionToMovement(OBJ_tdst_GameObject* hero, int32_t move, int32_t transition, int32_t flags, int32_t blend);
// Into the air: a jump (class 4, state 1041) or a fall (state 1042). Flags
// bit 0 keeps the caller's fall start, bit 1 marks a fall from a ledge.
void fn_TransitionToFall(OBJ_tdst_GameObject* hero, int32_t action, int32_t jump, int32_t jumpToHang,
                         int32_t transition, int32_t flags, int32_t blend, int32_t fallFlags);
void fn_TransitionToAttack(OBJ_tdst_GameObject* hero, int32_t action);
void fn_StartActionWithState(OBJ_tdst_GameObject* hero, AI_tdst_Function* state, int32_t action, int32_t behaviourClass,
                             int32_t stateNumber);
void fn_StopDrawOverlay(OBJ_tdst_GameObject* hero);
void fn_PlaySheatheOverlay(OBJ_tdst_GameObject* hero, int32_t action);
// Turns the hero on the spot; out = 1 when he was standing.
void fn_bOrientHeroTo(OBJ_tdst_GameObject* hero, int32_t* out, const MATH_tdst_Vector* direction);
// A zero position or direction leaves that part as it is.
void fn_TeleportHero(OBJ_tdst_GameObject* hero, const MATH_tdst_Vector* position, const MATH_tdst_Vector* direction);

// Orient-to-object steps: set the count, fill each step, then start.
// A step's position of (100000, 100000, 100000) means no position target.
void fn_TransitionToBhv_OrientToObject(OBJ_tdst_GameObject* hero, int32_t i_Step, const MATH_tdst_Vector* position,
                                       const MATH_tdst_Vector* sight, const MATH_tdst_Vector* up, float f_Time,
                                       int32_t action, int32_t frequencyFlag, AI_tdst_Function* state,
                                       int32_t endAction);
void fn_SetNbBhv_OrientToObjectTransitions(OBJ_tdst_GameObject* hero, int32_t i_NbTransitions);
void fn_StartBhv_OrientToObject(OBJ_tdst_GameObject* hero, int32_t stop, int32_t value);
// Plays the player's current item over f_Time seconds (frequency up to 255).
void fn_SetPlayerFrequencyForDuration(OBJ_tdst_GameObject* hero, int32_t player, float f_Time);
void fn_MoveTowardOrientTarget(OBJ_tdst_GameObject* hero, float speed);
// The reference's sight, horizontal axis or their opposites: whichever lies
// nearest the direction.
void fn_GetNearestAxisDirection(OBJ_tdst_GameObject* hero, MATH_tdst_Vector* out, OBJ_tdst_GameObject* reference,
                                const MATH_tdst_Vector* direction);
// The horizontal direction from -> to turned a quarter turn clockwise; both
// points are flattened in place.
void fn_GetSideDirection(OBJ_tdst_GameObject* hero, MATH_tdst_Vector* out, MATH_tdst_Vector* from,
                         MATH_tdst_Vector* to);

// Collision zones and limb placement.
void fn_SetDefaultZoneCentres(OBJ_tdst_GameObject* hero);
// Blends zones 0, 1 and 4 toward their default centres offset by the point.
void fn_StartZoneBlend(OBJ_tdst_GameObject* hero, const MATH_tdst_Vector* point, float f_Time);
void fn_UpdateZoneBlend(OBJ_tdst_GameObject* hero);
void fn_ApplyZoneBlend(OBJ_tdst_GameObject* hero);
// Hangs the zone object under foot 1 or 2.
void fn_SnapFootZDE(OBJ_tdst_GameObject* hero, int32_t foot);
// Foot placement on (mode != 0) or off; rate <= 0 switches at once.
void fn_SetReferenceBlendMode(OBJ_tdst_GameObject* hero, int32_t mode, float rate, float delay);
void fn_UpdateFootPlacement(OBJ_tdst_GameObject* hero);
void fn_SetHandPlacementMode(OBJ_tdst_GameObject* hero, int32_t mode, float rate);
void fn_UpdateHandPlacement(OBJ_tdst_GameObject* hero);

// Pad input and movement choice.
int32_t fn_iGetMovementActionBasedOnJoy(OBJ_tdst_GameObject* hero, float ratio);
float fn_fGetStickAngle(OBJ_tdst_GameObject* hero, int32_t smoothed);
// Idle sequences, expressions and the companion.
void fn_PlayReaction(OBJ_tdst_GameObject* hero, int32_t column, int32_t restart, float duration);
void fn_PlayExpression(OBJ_tdst_GameObject* hero, int32_t column, float duration);
void fn_SendCompanionMessage(OBJ_tdst_GameObject* hero, int32_t id, OBJ_tdst_GameObject* second);
// The fight routine's attack bookkeeping and the orient scan.
void fn_ResetAttackState(OBJ_tdst_GameObject* hero);
void fn_ResetAttackChain(OBJ_tdst_GameObject* hero);
// Clears the hero's held control state (after a camera cut).
void fn_ResetControlState(OBJ_tdst_GameObject* hero);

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
void fn_SetSecondaryReferenceBlendMode(OBJ_tdst_GameObject* hero, int32_t mode, float time);
// The hero's message processors, one message each; handled is set to 1
// when the message was taken.
void ProcessHurtMessages(OBJ_tdst_GameObject* hero, int32_t* handled, AI_tdst_Message* message);
void ProcessEventMessages(OBJ_tdst_GameObject* hero, int32_t* handled, AI_tdst_Message* message);
void fn_bProcessSequenceMessages(OBJ_tdst_GameObject* hero, int32_t* handled, AI_tdst_Message* message);
// Starts the current transition step from where the hero is now: start
// time, position (relative to his father), sight and up; plays the step's
// start action; with zeroSpeed stops him; value 1 holds him still for the
// whole transition. Track 2 runs the transition steps.
void fn_RecordTransitionStart(OBJ_tdst_GameObject* hero, int32_t zeroSpeed, int32_t value);

// Pad tests on the hero's pad row. While his player control is 0 every one
// answers 0. Held answers 255.
int32_t fn_bIsActionJustPressed(OBJ_tdst_GameObject* hero, int32_t pad, int32_t action);
int32_t fn_iIsActionHeld(OBJ_tdst_GameObject* hero, int32_t pad, int32_t action);
int32_t fn_bIsActionJustReleased(OBJ_tdst_GameObject* hero, int32_t pad, int32_t action);
// 1 when the action's last press is less than f_Time seconds old.
int32_t fn_bWasActionPressedWithin(OBJ_tdst_GameObject* hero, int32_t pad, int32_t action, float f_Time);
// Stick sectors: 1 ahead, 2 behind, 3 and 4 the sides, 0 released; sector
// 5 asks for any of 1-4.
int32_t fn_bIsStickInCameraSector(OBJ_tdst_GameObject* hero, int32_t sector);
// f_Time at most 0: entered this very frame.
int32_t fn_bIsStickInCameraSectorSince(OBJ_tdst_GameObject* hero, float f_Time, int32_t sector);
int32_t fn_bIsStickInHeroSector(OBJ_tdst_GameObject* hero, int32_t sector);
int32_t fn_bIsHeroSectorEnteredWithin(OBJ_tdst_GameObject* hero, float f_Time, int32_t sector);
int32_t fn_bIsHeroSectorDoubleTap(OBJ_tdst_GameObject* hero, float f_MaxGap, float f_Window, int32_t sector);
int32_t fn_bIsStickPushedTowardSight(OBJ_tdst_GameObject* hero, float f_MaxAngle, float f_MinRatio, int32_t smoothed);
// Signed angle from the hero's sight to the stick seen through the camera.
float fn_fGetStickAngle(OBJ_tdst_GameObject* hero, int32_t smoothed);
MATH_tdst_Vector* fn_GetStickWorldDirection(OBJ_tdst_GameObject* hero, MATH_tdst_Vector* out);
// 0 wait, 1 walk, 2 run: the last movement threshold the ratio reaches.
int32_t fn_iGetMovementActionBasedOnJoy(OBJ_tdst_GameObject* hero, float Ratio);
void fn_ResetControlState(OBJ_tdst_GameObject* hero);
// f_Min + f_NormCoef x (f_Max - f_Min); 0 outside 0..1 or with f_Min > f_Max.
float fn_fGetCoefNormWithBoundary(OBJ_tdst_GameObject* hero, float f_NormCoef, float f_Min, float f_Max);
// 0 for a negative distance or a speed below 0.001.
float fn_fGetTimeToTravelAtSpeed(OBJ_tdst_GameObject* hero, float f_Distance, float f_Speed);

// Behaviour transitions.
void fn_TransitionToFall(OBJ_tdst_GameObject* hero, int32_t action, int32_t jump, int32_t jumpToHang,
                         int32_t transitionAction, int32_t transitionFlags, int32_t blend, int32_t flags);
void fn_TransitionToAttack(OBJ_tdst_GameObject* hero, int32_t action);
// With the sword in hand: the overlay action on the secondary player, and
// the sword is no longer in hand.
void fn_PlaySheatheOverlay(OBJ_tdst_GameObject* hero, int32_t action);
// Orient-to-object steps.
void fn_SetNbBhv_OrientToObjectTransitions(OBJ_tdst_GameObject* hero, int32_t i_NbTransitions);
void fn_StartBhv_OrientToObject(OBJ_tdst_GameObject* hero, int32_t stop, int32_t value);
// Collision zones.
void fn_UpdateZoneBlend(OBJ_tdst_GameObject* hero);
// Hang types, walling entry, pushing and carrying.
void fn_SetHangType(OBJ_tdst_GameObject* hero, int32_t type);
int32_t fn_GotoWallingEntry(OBJ_tdst_GameObject* hero);
int32_t fn_bSendCrushMessage(OBJ_tdst_GameObject* hero, int32_t reportFilter, int32_t single);
int32_t fn_bNudgeTouchedBoxes(OBJ_tdst_GameObject* hero, int32_t reportFilter);
int32_t fn_bStartPushPull(OBJ_tdst_GameObject* hero);
int32_t fn_bCollectNearestItem(OBJ_tdst_GameObject* hero);
void fn_AttachToCarrier(OBJ_tdst_GameObject* hero, OBJ_tdst_GameObject* carrier);
// Life, power and combat counters.
int32_t fn_bTryGroundRefill(OBJ_tdst_GameObject* hero);
void fn_RegenerateLife(OBJ_tdst_GameObject* hero);
// Idle sequences, expressions and effects.
void fn_RunIdleSequencer(OBJ_tdst_GameObject* hero);
void fn_RestartIdle(OBJ_tdst_GameObject* hero);
void fn_SendCompanionMessage(OBJ_tdst_GameObject* hero, int32_t id, OBJ_tdst_GameObject* second);
void fn_ReduceBodyDirt(OBJ_tdst_GameObject* hero, int32_t layer, int32_t amount);
void fn_ChangeBodyDirt(OBJ_tdst_GameObject* hero, int32_t dirtier);
void fn_UpdateGlow(OBJ_tdst_GameObject* hero);
void fn_UpdateFlash(OBJ_tdst_GameObject* hero);
void fn_UpdateExpressionValue(OBJ_tdst_GameObject* hero);
void fn_UpdateFaceTimers(OBJ_tdst_GameObject* hero);
// Moves that start from the ground or the air.
int32_t fn_bSlideOffUnstandable(OBJ_tdst_GameObject* hero, int32_t forced);
int32_t fn_bStepOntoEdgeLine(OBJ_tdst_GameObject* hero, int32_t forced);
int32_t fn_bTryClimbUpLedgeAhead(OBJ_tdst_GameObject* hero, int32_t lineEventFlags);
int32_t fn_bTryGrabColumn(OBJ_tdst_GameObject* hero, int32_t lineEventSet);
int32_t fn_bTryCatchColumnOrRope(OBJ_tdst_GameObject* hero, int32_t kind);
int32_t fn_bTryJumpOffWallAhead(OBJ_tdst_GameObject* hero);
// The far point when no hang point lies ahead.
MATH_tdst_Vector* fn_vFindHangPointAhead(OBJ_tdst_GameObject* hero, MATH_tdst_Vector* out, float minDistance,
                                         float maxDistance, float minHeight, float maxHeight);
// The zero vector when nothing to orient to lies in the cone.
MATH_tdst_Vector* fn_vScanForNearbyAutoOrientObject(OBJ_tdst_GameObject* hero, MATH_tdst_Vector* out,
                                                    const MATH_tdst_Vector* scanDirection, float distance, float height,
                                                    float halfAngle, int32_t lineEventKinds);
void fn_UpdateWeaponSweep(OBJ_tdst_GameObject* hero);

// Idle set 1-10, restarting his idle sequence; other values change nothing.
void fn_SetHeroIdleSet(OBJ_tdst_GameObject* hero, int32_t set);
// The hero drops the actor as his combat target.
void fn_ForgetTarget(OBJ_tdst_GameObject* hero, OBJ_tdst_GameObject* actor);
// 0 when the hero is falling (class 4), dead (class 21), in action 59 or
// below 1 life point; else 1.
int32_t fn_bIsHeroAvailable(OBJ_tdst_GameObject* hero);

// Run by a lever that does not send messages on each linked object of the
// hero's model: the linked object takes the lever's event.
void fn_LeverNotify(OBJ_tdst_GameObject* linked, OBJ_tdst_GameObject* lever);
