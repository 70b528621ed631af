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
// The same set-ups under the names the idle and expression player uses.
inline void fn_InitFaceTables(OBJ_tdst_GameObject* hero)
{
    fn_SetupExpressionRows(hero);
}
inline void fn_InitIdleSequences(OBJ_tdst_GameObject* hero)
{
    fn_SetupIdleSequences(hero);
}
// The hang point's camera offset; a zero vector means none.
void fn_SetCameraOffset(OBJ_tdst_GameObject* hero, const MATH_tdst_Vector* offset);
// Makes the object the current weapon of that index and sheathes it.
void fn_EquipWeapon(OBJ_tdst_GameObject* hero, OBJ_tdst_GameObject* weapon, int32_t index);
// Glow of the power item, level 0..1; 0 switches it off. Its frame step
// eases it toward its target while enabled.
void fn_SetPowerGlow(OBJ_tdst_GameObject* hero, float value);
void fn_UpdatePowerGlow(OBJ_tdst_GameObject* hero);
void fn_EnablePowerGlow(OBJ_tdst_GameObject* hero, int32_t on);
// Gives (1) or takes (0) the player's pad control of the hero.
void fn_SetPlayerControl(OBJ_tdst_GameObject* hero, int32_t control);
// Sets the hero's own visibility flag (1 shown, 0 hidden).
void fn_SetHeroVisibleFlag(OBJ_tdst_GameObject* hero, int32_t visible);
// 1 when the hero's state lets a camera shot on him start.
void fn_bHeroAllowsShot(OBJ_tdst_GameObject* hero, int32_t* out);
// Ends the hero's slow motion; with flag 0 the sound groups come back too.
void fn_StopSlowMotion(OBJ_tdst_GameObject* hero, int32_t flag);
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
// Plays the action in the behaviour class and state and hands the current
// track to the state's routine.
void fn_GotoState(OBJ_tdst_GameObject* hero, AI_tdst_Function* state, int32_t action, int32_t behaviourClass,
                  int32_t stateNumber);
// The same under the name the wall run, beam and column states use.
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
// The horizontal direction from -> to turned a quarter turn clockwise.
MATH_tdst_Vector* fn_vGetFacingBetweenPoints(OBJ_tdst_GameObject* hero, MATH_tdst_Vector* out,
                                             const MATH_tdst_Vector* from, const MATH_tdst_Vector* to);
// The same, with both points flattened in place.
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
// The fight and hit routines' name for the word to the companion.
inline void fn_NotifyCompanion(OBJ_tdst_GameObject* hero, int32_t id)
{
    fn_SendCompanionMessage(hero, id, nullptr);
}
// The fight routine's attack bookkeeping and the orient scan.
void fn_ResetAttackState(OBJ_tdst_GameObject* hero);
void fn_ResetAttackChain(OBJ_tdst_GameObject* hero);
// Clears the hero's held control state (after a camera cut).
void fn_ResetControlState(OBJ_tdst_GameObject* hero);

// Follows the button sequences entered while pad action 11 is held and
// grants the bonus of a completed one.
void fn_CheckButtonSequences(OBJ_tdst_GameObject* hero);
// The button sequences are the pad codes.
inline void fn_CheckPadCodes(OBJ_tdst_GameObject* hero)
{
    fn_CheckButtonSequences(hero);
}
// The bonus of a completed pad code (0-4): out 0 when it needs the power
// item he lacks; another code does nothing.
void fn_bApplyPadCode(OBJ_tdst_GameObject* hero, int32_t* out, int32_t code);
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
void fn_SetSecondaryReferenceBlendMode(OBJ_tdst_GameObject* hero, int32_t mode, float rate);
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
// The edge walk's name for the hero-relative sector test.
inline int32_t fn_bIsStickInQuadrant(OBJ_tdst_GameObject* hero, int32_t quadrant)
{
    return fn_bIsStickInHeroSector(hero, quadrant);
}
int32_t fn_bIsHeroSectorEnteredWithin(OBJ_tdst_GameObject* hero, float f_Time, int32_t sector);
int32_t fn_bIsHeroSectorDoubleTap(OBJ_tdst_GameObject* hero, float f_MaxGap, float f_Window, int32_t sector);
// The fight's names for the stick tests above: a flick into a quadrant
// relative to the hero (5 any), and a double tap toward one.
inline int32_t fn_bIsStickFlickedWithin(OBJ_tdst_GameObject* hero, int32_t quadrant, float f_Time)
{
    return fn_bIsHeroSectorEnteredWithin(hero, f_Time, quadrant);
}
inline int32_t fn_bIsStickDoubleTap(OBJ_tdst_GameObject* hero, float f_MaxGap, float f_Window, int32_t quadrant)
{
    return fn_bIsHeroSectorDoubleTap(hero, f_MaxGap, f_Window, quadrant);
}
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
// Nothing blocks a step back from the point against the direction; nothing
// collidable near the point 0.6 ahead along it.
int32_t fn_bIsRoomToPull(OBJ_tdst_GameObject* hero, const MATH_tdst_Vector* point, const MATH_tdst_Vector* direction);
int32_t fn_bIsSpaceAhead(OBJ_tdst_GameObject* hero, const MATH_tdst_Vector* point, const MATH_tdst_Vector* direction);
// Lets go of the held lever, or drops the held box or device, and walks on.
void fn_ReleaseLeverAndWalk(OBJ_tdst_GameObject* hero);
void fn_DropGrabbedObject(OBJ_tdst_GameObject* hero);
// The held box's push sounds: start and loop kept going, and the stop.
void fn_UpdatePushSound(OBJ_tdst_GameObject* hero);
void fn_PlayPushStopSound(OBJ_tdst_GameObject* hero);
void fn_StartPushSound(OBJ_tdst_GameObject* hero);
void fn_StopPushSound(OBJ_tdst_GameObject* hero);
// The combat manager's end of the combat music: asked for, then done (out
// 1) when the music is on and was asked to end.
void fn_RequestCombatMusicEnd(OBJ_tdst_GameObject* manager);
void fn_bStopCombatMusic(OBJ_tdst_GameObject* manager, int32_t* out);
// The registered action of an actor's hit reaction: in mode 1 by the
// strength, else by whether the hit came against its facing.
int32_t fn_iGetHitReactionAction(OBJ_tdst_GameObject* actor, int32_t mode, float strength,
                                 const MATH_tdst_Vector* hitDirection, const MATH_tdst_Vector* facing);
void fn_AttachToCarrier(OBJ_tdst_GameObject* hero, OBJ_tdst_GameObject* carrier);
void fn_AttachToMovingSupport(OBJ_tdst_GameObject* hero, OBJ_tdst_GameObject* support);
void fn_NotifyCompanion(OBJ_tdst_GameObject* hero, int32_t id, OBJ_tdst_GameObject* second);
// Fresh presses of the attack actions into the buffered attacks.
void fn_BufferAttackPresses(OBJ_tdst_GameObject* hero);
// Life, power and combat counters.
int32_t fn_bTryGroundRefill(OBJ_tdst_GameObject* hero);
void fn_RegenerateLife(OBJ_tdst_GameObject* hero);
// Idle sequences, expressions and effects.
void fn_RunIdleSequencer(OBJ_tdst_GameObject* hero);
void fn_RestartIdle(OBJ_tdst_GameObject* hero);
void fn_SendCompanionMessage(OBJ_tdst_GameObject* hero, int32_t id, OBJ_tdst_GameObject* second);
void fn_ReduceBodyDirt(OBJ_tdst_GameObject* hero, int32_t layer, int32_t amount);
void fn_ReduceBodyLayerLevel(OBJ_tdst_GameObject* hero, int32_t level, float amount);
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

// Trap hurts, and the damage, particles and reaction of one; died = 1 when
// the hero died of it.
void fn_bProcessTrapMessages(OBJ_tdst_GameObject* hero, int32_t* handled, AI_tdst_Message* message);
void fn_ApplyTrapDamage(OBJ_tdst_GameObject* hero, int32_t* died, float damage, int32_t hurtAction,
                        int32_t deathAction);
// Kills the hero (class 21, state 2102) unless he is dead already or forced.
// i_Transition -2 starts the action plainly; any other value starts it
// through that transition with the two bytes.
void fn_TransitionToDeath(OBJ_tdst_GameObject* hero, int32_t action, int32_t i_Transition, int32_t i_Byte1,
                          int32_t i_Byte2, float delay, int32_t forced);
// Lets go of the held object (mo_HangObject) and forgets it; the drop lets
// it fall where it is.
void fn_ReleaseHeldObject(OBJ_tdst_GameObject* hero);
void fn_DropHeldObject(OBJ_tdst_GameObject* hero);
// The same let-go under the name the objects use.
inline void fn_ReleaseGrabbedObject(OBJ_tdst_GameObject* hero)
{
    fn_ReleaseHeldObject(hero);
}
// Ends the power state of class 23; with the end action he attacks after.
void fn_EndPowerMode(OBJ_tdst_GameObject* hero, int32_t withEndAction);
// The power state ended as the message processors name it.
inline void fn_EndPowerState(OBJ_tdst_GameObject* hero, int32_t withEndAction)
{
    fn_EndPowerMode(hero, withEndAction);
}
void fn_StopOverlayIfActive(OBJ_tdst_GameObject* hero, int32_t action);
void fn_SetOverlayEffect(OBJ_tdst_GameObject* hero, int32_t on, float fadeTime);
void fn_ProcessMeeleeWeaponHits(OBJ_tdst_GameObject* hero, AI_tdst_Message* message);
void fn_ClearWeaponHitList(OBJ_tdst_GameObject* hero);
// A hit makes the hero let go of where he hangs and fall.
void fn_FallFromHit(OBJ_tdst_GameObject* hero, float damage);
void fn_TransitionToCombat(OBJ_tdst_GameObject* hero, int32_t action);
void fn_ApplyAppearanceSet(OBJ_tdst_GameObject* hero, OBJ_tdst_GameObject* set);
void fn_ShiftCollisionZones(OBJ_tdst_GameObject* hero, const MATH_tdst_Vector* offset, float time);
void fn_SpawnGroundImpactEffects(OBJ_tdst_GameObject* hero, int32_t kind);
void fn_SpawnSwordSparkles(OBJ_tdst_GameObject* hero);
void fn_ProbeGroundMaterial(OBJ_tdst_GameObject* hero, const MATH_tdst_Vector* position, int32_t force);
// Requests of the hero to the camera manager object.
void fn_SetCameraRequestFlag(OBJ_tdst_GameObject* manager, int32_t request);
void fn_bCanStartCameraMode(OBJ_tdst_GameObject* manager, int32_t* out);
void fn_RequestCameraMode(OBJ_tdst_GameObject* manager, int32_t mode);
void fn_RequestCameraMode10(OBJ_tdst_GameObject* manager);
void fn_SetCameraOffsetFlag(OBJ_tdst_GameObject* manager, int32_t offsetSet);
// Particles or an impact copy where the hero meets the ground at the speed.
void fn_EmitImpactEffects(OBJ_tdst_GameObject* hero, float speed);
// 1 when the dead body slides on over an edge.
int32_t fn_bDeadSlideOffEdge(OBJ_tdst_GameObject* hero);
// Life, power and the debug keys.
void fn_bIsHeroSettled(OBJ_tdst_GameObject* hero, int32_t* out);
void fn_iGetLifePoints(OBJ_tdst_GameObject* hero, int32_t* out);
void fn_bIsHeroDead(OBJ_tdst_GameObject* hero, int32_t* out);
void fn_FadePowerEffects(OBJ_tdst_GameObject* hero);
void fn_StopPowerEffects(OBJ_tdst_GameObject* hero);
// The power stance's names for the particles' fade and stop.
inline void fn_FadePowerParticles(OBJ_tdst_GameObject* hero)
{
    fn_FadePowerEffects(hero);
}
inline void fn_StopPowerParticles(OBJ_tdst_GameObject* hero)
{
    fn_StopPowerEffects(hero);
}
// Up to 30 life points from the held source (or 30 without one); emptied
// is 1 when the source has nothing left.
void fn_bTakeLifeFromSource(OBJ_tdst_GameObject* hero, int32_t* emptied);
// The drink's name for one refill step.
inline void fn_RefillLifeStep(OBJ_tdst_GameObject* hero, int32_t* emptied)
{
    fn_bTakeLifeFromSource(hero, emptied);
}
// 1 when a refill on special ground started.
int32_t fn_bStartGroundRefill(OBJ_tdst_GameObject* hero);
void fn_GrantRewindCharge(OBJ_tdst_GameObject* hero);
// The debug keys (with the game state's debug flag); 1 when one acted.
int32_t fn_bHandleDebugKeys(OBJ_tdst_GameObject* hero);
// The debug keys as the frame controller names them.
inline int32_t fn_bCheckDebugButtons(OBJ_tdst_GameObject* hero)
{
    return fn_bHandleDebugKeys(hero);
}
void fn_CycleSecondaryWeapon(OBJ_tdst_GameObject* hero);
void fn_ProbeWallMaterial(OBJ_tdst_GameObject* hero, const MATH_tdst_Vector* position,
                          const MATH_tdst_Vector* direction, int32_t force);
// Particles of the ground material where the hero lands at the speed.
void fn_EmitLandingParticles(OBJ_tdst_GameObject* hero, const MATH_tdst_Vector* position, float speed);
// Sends the receiver (actor codes 1 and 2 the hero and the companion) the
// order to move away from the spot along the direction.
void fn_SendMoveAwayOrder(OBJ_tdst_GameObject* sender, OBJ_tdst_GameObject* receiver, const MATH_tdst_Vector* spot,
                          const MATH_tdst_Vector* direction);
// The climb animation set of the subtype.
void fn_SetClimbSubtype(OBJ_tdst_GameObject* hero, int32_t subtype);
// The glow: on (for the duration when above 0) or fading out; its frame
// step; and off at once.
void fn_SetGlow(OBJ_tdst_GameObject* hero, int32_t on, float duration);
void fn_ResetGlow(OBJ_tdst_GameObject* hero);
// The power item's effect and glow as the hero's set-up names them.
inline void fn_ResetPowerItemEffect(OBJ_tdst_GameObject* hero)
{
    fn_ResetGlow(hero);
}
inline void fn_SetPowerItemGlow(OBJ_tdst_GameObject* hero, float level)
{
    fn_SetPowerGlow(hero, level);
}
void fn_ClearBodyDirt(OBJ_tdst_GameObject* hero);
// 1 when a dirt layer is above 50.
void fn_bIsBodyDirty(OBJ_tdst_GameObject* hero, int32_t* out);
// Arc particles for ten seconds after a splash on special ground, and foot
// particles for ten seconds after leaving it (every frame).
void fn_EmitArcs(OBJ_tdst_GameObject* hero);
void fn_EmitFootTrail(OBJ_tdst_GameObject* hero);
// The speed: horizontal in a random direction, and vertical.
void fn_PushInRandomDirection(OBJ_tdst_GameObject* hero, float vertical, float horizontal);
// 0.3..1.0 by the hero's distance to the rope, within its length.
void fn_fGetRopeDistanceFactor(OBJ_tdst_GameObject* hero, float* out, OBJ_tdst_GameObject* rope);
// The kind (0-3) of the weapon the hero carries.
void fn_iGetWeaponKind(OBJ_tdst_GameObject* hero, int32_t* out);
// The sword fight: weapon hits, the attacks the pad starts, hit reactions.
void fn_ProcessWeaponHits(OBJ_tdst_GameObject* hero);
// Drops the first queued weapon-on event, so that it cannot switch a weapon
// on after a hit reaction switched them off.
void fn_DiscardWeaponOnMessages(OBJ_tdst_GameObject* hero);
// i_Handled 1 when an attack or move started that the fight must not override.
void fn_ProcessSwordInput(OBJ_tdst_GameObject* hero, int32_t* i_Handled, float f_StickMagnitude, float f_StickAngle);
void fn_bStartTargetedAttack(OBJ_tdst_GameObject* hero, int32_t* i_Started);
void fn_bStartWallAttack(OBJ_tdst_GameObject* hero, int32_t* i_Started);
void fn_bStartCounterAttack(OBJ_tdst_GameObject* hero, int32_t* i_Started);
void fn_bStartPowerStrike(OBJ_tdst_GameObject* hero, int32_t* i_Started);
// Quarter 1-4 around the target.
void fn_StartWallingAttack(OBJ_tdst_GameObject* hero, int32_t i_Quarter);
void fn_bIsTargetInFront(OBJ_tdst_GameObject* hero, int32_t* i_Result);
void fn_QueueAttackInput(OBJ_tdst_GameObject* hero);
void fn_ResetComboState(OBJ_tdst_GameObject* hero);
// i_HurtAction -2: no hurt action; the high bit restarts the action.
void fn_ApplyWeaponDamage(OBJ_tdst_GameObject* hero, float f_Damage, int32_t i_HurtAction, int32_t i_DeathAction);
void fn_ProcessBeamHit(OBJ_tdst_GameObject* hero, float f_Angle, float f_Damage);
// Lets the hero go of the column or pillar he holds, with the action.
void fn_ReleaseFromColumn(OBJ_tdst_GameObject* hero, int32_t i_Action);
// Weapons, equipment and carriers.
void fn_SelectSecondaryWeapon(OBJ_tdst_GameObject* hero, OBJ_tdst_GameObject* weapon, int32_t index);
// Without a source, a kind to remove of -1 or the kind worn undresses the hero.
void fn_ApplyEquipmentSet(OBJ_tdst_GameObject* hero, OBJ_tdst_GameObject* source, int32_t kindToRemove);
void fn_EmitSwordPointParticles(OBJ_tdst_GameObject* hero);
void fn_bIsOnCarrier(OBJ_tdst_GameObject* hero, int32_t* out);
void fn_SheatheSword(OBJ_tdst_GameObject* hero, int32_t i_Action);
// A let-go hang object sways on; the camera's anchor while hanging (zero: none).
void fn_StartHangObjectSway(OBJ_tdst_GameObject* hero, OBJ_tdst_GameObject* object);
// A swing pole let go of swings on by itself; any other object is left be.
void fn_ReleaseHangObject(OBJ_tdst_GameObject* object);
void fn_SetCameraAnchor(OBJ_tdst_GameObject* hero, const MATH_tdst_Vector* anchor);
// 1 when the knocked-down hero with the sword in hand started the fight's
// finishing move from the ground.
void fn_bTryFinishFromGround(OBJ_tdst_GameObject* hero, int32_t* out);
