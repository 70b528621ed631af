// Procedures of the Camera model that its routines and other models call,
// each on the camera object given first (actor codes accepted). Each
// switches to the camera's script context for its body; results come back
// through out-pointers.
#pragma once

#include "Math/MATHstruct.h"

#include <cstdint>

struct AI_tdst_Function;
struct OBJ_tdst_GameObject;

// Puts every ray-cache slot in the state in which it casts on the next
// request and forgets the last hit; the cached material flags stay.
void fn_ResetCameraRayCache(OBJ_tdst_GameObject* camera);
// Casts a camera ray from the origin along the vector (its length is the
// ray's) through the world's collision, filtered by the flag word; the hit
// (actor codes as cast) or none. The world keeps the last hit point.
void fn_CastCameraRay(OBJ_tdst_GameObject* camera, OBJ_tdst_GameObject** out, const MATH_tdst_Vector* origin,
                      const MATH_tdst_Vector* vector, int32_t a, int32_t b, int32_t c, int32_t flags);
// The ray cast with the last-hit bookkeeping: 1 on a hit. Slots 0-19 answer
// from their cache until their interval and minimum answers have passed;
// any other slot casts every time.
void fn_bTestCameraRay(OBJ_tdst_GameObject* camera, int32_t* out, int32_t slot, const MATH_tdst_Vector* origin,
                       const MATH_tdst_Vector* vector, int32_t a, int32_t b, int32_t c, int32_t flags);
// The ray test from one point to another (flag word 0x6f).
void fn_bTestCameraSegment(OBJ_tdst_GameObject* camera, int32_t* out, int32_t slot, const MATH_tdst_Vector* from,
                           const MATH_tdst_Vector* to);
// The same cast under the other names its callers use.
inline void fno_RayTestOcclusion(OBJ_tdst_GameObject* camera, OBJ_tdst_GameObject** out, const MATH_tdst_Vector* origin,
                                 const MATH_tdst_Vector* vector, int32_t a, int32_t b, int32_t c, int32_t flags)
{
    fn_CastCameraRay(camera, out, origin, vector, a, b, c, flags);
}
// Sets the four wall flags from rays along the world axes around the hero.
void fn_ProbeWallsAroundHero(OBJ_tdst_GameObject* camera);
// The fight framing's name for it: the blocked-direction flags.
inline void fn_ProbeBlockedDirections(OBJ_tdst_GameObject* camera)
{
    fn_ProbeWallsAroundHero(camera);
}
// The material flags of the slot's last hit; of the last cast for a slot
// outside the cache.
void fn_iGetRayCacheMaterialFlags(OBJ_tdst_GameObject* camera, int32_t* out, int32_t slot);
inline void fni_GetTrackValue(OBJ_tdst_GameObject* camera, int32_t* out, int32_t slot)
{
    fn_iGetRayCacheMaterialFlags(camera, out, slot);
}

// Placement on the circle around the target in one of eight compass
// directions relative to the hero's facing (0 behind, 1 in front, 2 and 3
// the sides, 4-7 the diagonals). Source 0 centres on the zone's offset,
// any other on the target's; write-back stores mv_WantedPos and may change
// mf_Distance. Out ok 0 when a wall stands too close to the centre.
void fn_bPlaceAtCompassPoint(OBJ_tdst_GameObject* camera, int32_t* ok, int32_t index, int32_t source,
                             int32_t writeBack);
// The same placement where a wall only shortens the distance.
void fn_PlaceAtCompassPointClamped(OBJ_tdst_GameObject* camera, int32_t* ok, int32_t index, int32_t source,
                                   int32_t writeBack);
// Places the camera at the free compass point nearest to where it stands.
void fn_iPlaceAtNearestCompassPoint(OBJ_tdst_GameObject* camera, int32_t* out);
// Places the camera at the first free compass point behind the hero (in
// front of him when asked and the camera faces him) and sets the goal.
void fn_PlaceBehindTarget(OBJ_tdst_GameObject* camera, int32_t keepFacing);
// The point the camera tracks on an object: the tracked hero point for the
// hero's model, else the object's position; zero for none.
void fn_GetTargetPoint(OBJ_tdst_GameObject* camera, MATH_tdst_Vector* out, OBJ_tdst_GameObject* object);
// The look-height value between the near and far values by the horizontal
// distance of the target to the point (to the camera for a zero point).
void fn_fGetDistanceHeightBlend(OBJ_tdst_GameObject* camera, float* out, const MATH_tdst_Vector* point);
// The camera's vertical shift for its distance; kind 1 the camera's own
// curve, 0 the zone's.
void fnf_ComputeZShift(OBJ_tdst_GameObject* camera, float* out, float height, int32_t kind);

// Writes 1 when a camera warning was reported once, else 0.
void fn_bIsWarningShown(OBJ_tdst_GameObject* camera, int32_t* out);
// Traces the four edges of view 0's volume from the camera through the
// script log; nothing is stored or drawn.
void fn_DrawViewVolume(OBJ_tdst_GameObject* camera);
// Traces the four corner directions of the camera's view through the
// script log (no visible effect).
void fn_DebugDrawAxes(OBJ_tdst_GameObject* camera);
// Writes 1 when the camera's one-time debug check was made, else 0.
void fn_bDebugCheckDone(OBJ_tdst_GameObject* camera, int32_t* out);
// Stores the insert frequency (0-3) in the game state and sets the two
// insert values of the camera from it.
void fn_SetInsertFrequency(OBJ_tdst_GameObject* camera, int32_t frequency);
// The camera's frame time on the real clock: the object's frame time
// divided by the global time factor (also called fnf_GetRealFrameTime).
void fn_fGetCameraFrameTime(OBJ_tdst_GameObject* camera, float* out);
// 1 when a scripted shot may start: none is pending and track 2 does not
// run the scripted-path state (also called fn_bCanRequestSequence).
void fn_bCanStartScriptedShot(OBJ_tdst_GameObject* camera, int32_t* out);
// 1 while the camera's own slow motion runs.
void fn_bIsCameraSlowMotionActive(OBJ_tdst_GameObject* camera, int32_t* out);

// Stick rules every camera state shares: an axis value is centred within
// 0.3 of 0; outside, the response grows from 0 at the dead zone to 1 at
// full deflection, with the value's sign.
bool Camera_b_StickCentred(float value);
float Camera_f_StickResponse(float value);
// The camera's horizontal distance from its target for a distance offset.
float Camera_f_HorizontalDistance(float distance);

// Procedures of the zone choice: candidates, history, current zone and
// behaviours.
void fn_QueueZone(OBJ_tdst_GameObject* camera, int32_t* added, OBJ_tdst_GameObject* zone);
void fn_SetCurrentZone(OBJ_tdst_GameObject* camera, OBJ_tdst_GameObject* zone);
void fn_ForgetZone(OBJ_tdst_GameObject* camera, OBJ_tdst_GameObject* zone, int32_t flag);
void fn_RemoveZoneFromHistory(OBJ_tdst_GameObject* camera, OBJ_tdst_GameObject* zone);
// The current zone while the camera is in behaviour 1, else none (also
// called fn_GetActiveZone).
void fno_GetCameraZone(OBJ_tdst_GameObject* camera, OBJ_tdst_GameObject** out);
void fn_SetCameraActor(OBJ_tdst_GameObject* camera, OBJ_tdst_GameObject* actor);
void fn_StartZoneTransition(OBJ_tdst_GameObject* camera, OBJ_tdst_GameObject* zone, OBJ_tdst_GameObject* from,
                            int32_t forced);
// Makes the requested behaviour the one in force and starts its state on
// the track (also called fn_ApplyCameraMode; fn_RequestBehaviour is the
// request written and applied at once).
void fn_ApplyBehaviourRequest(OBJ_tdst_GameObject* camera, int32_t track);
// The behaviour state that suits the current zone; none without an actor
// (also called fn_GetZoneState).
void fno_GetZoneBehaviourState(OBJ_tdst_GameObject* camera, AI_tdst_Function** out);

// Procedures of the camera's effects, shots and placement.
void fn_StartCameraShake(OBJ_tdst_GameObject* camera, float duration, float rollAmplitude, float posAmplitude,
                         int32_t force, float fadeIn, float fadeOut);
// Tells the camera one enemy is left (a spawner's last actor).
void fn_SetLastEnemyCameraFlag(OBJ_tdst_GameObject* camera);
// One frame of a running shake (the camera's upkeep calls it): the shake's
// clock on real time, its end, the fades, and the sight and roll jitter.
void fn_PlayCameraShake(OBJ_tdst_GameObject* camera);
void fn_StartCameraSlowMotion(OBJ_tdst_GameObject* camera, float factor, int32_t flag);
void fn_StopCameraSlowMotion(OBJ_tdst_GameObject* camera);
// Asks for the close-up of the hero (sequence type 8): only when the hero's
// state allows it and no sequence is pending; the hero then loses his pad
// until the sequence ends (also called fn_StartHeroScriptedShot).
void fn_RequestHeroCloseUp(OBJ_tdst_GameObject* camera);
// Asks for the hold sequence: kind 10 only, when no sequence is pending. It
// holds the camera until something else ends it.
void fn_RequestHoldSequence(OBJ_tdst_GameObject* camera, int32_t kind);
// The arrival cinematic of a spawner: an actor into one of its slots (0-9),
// the slot's place, and the mark that it has played.
void fn_SetCinematicSlotActor(OBJ_tdst_GameObject* cinematic, int32_t slot, OBJ_tdst_GameObject* actor);
MATH_tdst_Vector fn_GetCinematicSlotPos(OBJ_tdst_GameObject* cinematic, int32_t slot);
void fn_SetCinematicPlayed(OBJ_tdst_GameObject* cinematic);
void fn_LeaveLookMode(OBJ_tdst_GameObject* camera);
void fn_SetHeroVisible(OBJ_tdst_GameObject* camera, int32_t visible);
inline void fn_ShowHero(OBJ_tdst_GameObject* camera, int32_t show)
{
    fn_SetHeroVisible(camera, show);
}
// Sets the camera's position with no collision movement, remembers it and
// resets the ray cache (also called fn_SetCameraPosition).
void fn_PlaceCamera(OBJ_tdst_GameObject* camera, const MATH_tdst_Vector* position);
inline void fn_SetCameraPosition(OBJ_tdst_GameObject* camera, const MATH_tdst_Vector* position)
{
    fn_PlaceCamera(camera, position);
}
void fn_ResetTrackingHistory(OBJ_tdst_GameObject* camera);
// 1 when the camera is blocked or was moved through a wall since its last
// placement.
void fn_bHasCameraCrossedWall(OBJ_tdst_GameObject* camera, int32_t* out);

// Sets the global time factor; slow motion records its actor with the
// Combat_Manager, and a return to 1.0 ends the hero's slow motion.
void fn_SetTimeFactor(OBJ_tdst_GameObject* camera, float factor, int32_t flag);
// Sets the letterbox height when it changes (0.13964 bands on, 0 off).
void fn_SetLetterbox(OBJ_tdst_GameObject* camera, float height);
// 1 when the camera's slow motion is idle or has run its duration.
void fn_bCameraSlowMotionOver(OBJ_tdst_GameObject* camera, int32_t* out);
// Turns the game state's and the hero's slow-motion requests into camera
// messages; handled 1 when the power request was dealt with.
void fn_CheckSlowMotionRequests(OBJ_tdst_GameObject* camera, int32_t* handled);
// 0 while the scripted shot on the hero runs, else 1.
void fn_bHeroShotOver(OBJ_tdst_GameObject* camera, int32_t* out);
// Ends the scripted shot by its kind; done is always 1.
void fn_EndScriptedShot(OBJ_tdst_GameObject* camera, int32_t* done);
// Starts the shot state on an object's or a zone's view, or on a fixed view.
void fn_StartObjectShot(OBJ_tdst_GameObject* camera, OBJ_tdst_GameObject* object, float duration, int32_t parameter,
                        int32_t option);
void fn_StartFixedShot(OBJ_tdst_GameObject* camera, float duration, int32_t parameter, int32_t mode, int32_t option);
// 1 with targets; in a fight also while track 2 runs the fight state.
void fn_bHasTargets(OBJ_tdst_GameObject* camera, int32_t* out);
void fn_bInFight(OBJ_tdst_GameObject* camera, int32_t* out);
void fn_ToggleAltSide(OBJ_tdst_GameObject* camera);
void fn_ClearShotCue(OBJ_tdst_GameObject* camera);
// The routine of the listener release state.
int32_t st_Camera_ReleaseListener();
inline void fnf_GetRealFrameTime(OBJ_tdst_GameObject* camera, float* out)
{
    fn_fGetCameraFrameTime(camera, out);
}

// The supervisor's questions: the uncached-or-cached ray test under its
// other name, whether the fight camera may start, whether a blocked camera
// must be re-placed by a cut (toggling the idle turn's side when it must),
// and the query of the Combat_Manager for the actor of its slow motion.
void fnb_CastCameraRay(OBJ_tdst_GameObject* camera, int32_t* out, int32_t slot, const MATH_tdst_Vector* origin,
                       const MATH_tdst_Vector* vector, int32_t a, int32_t b, int32_t c, int32_t flags);
void fn_bCanStartCombatCamera(OBJ_tdst_GameObject* camera, int32_t* out);
void fn_bIsCameraBlocked(OBJ_tdst_GameObject* camera, int32_t* out);
void fn_ResetBlockedTime(OBJ_tdst_GameObject* camera);
void fn_GetSlowMotionActor(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject** out);
inline void fnb_ShouldEnterFightCamera(OBJ_tdst_GameObject* camera, int32_t* out)
{
    fn_bCanStartCombatCamera(camera, out);
}
inline void fnb_CheckOcclusionCut(OBJ_tdst_GameObject* camera, int32_t* out)
{
    fn_bIsCameraBlocked(camera, out);
}
// The upkeep's name for it: the free camera goes back to its placement.
inline void fnb_CheckFreeView(OBJ_tdst_GameObject* camera, int32_t* out)
{
    fn_bHasCameraCrossedWall(camera, out);
}

// The fight framing. Rebuilds the targets (the enemies within 6 m of the
// hero, at most 8) and copies the current zone's combat settings.
void fnv_UpdateTargetList(OBJ_tdst_GameObject* camera);
// 1 when the object is one of the targets.
void fn_bIsTarget(OBJ_tdst_GameObject* camera, int32_t* out, OBJ_tdst_GameObject* object);
// 1 when an attacking target stands within 3 m of the hero.
void fn_bAttackerClose(OBJ_tdst_GameObject* camera, int32_t* out);
// 0 when every target is in the left half of view 0, 1 in the right half
// (or off it), -1 when they are split or there is none.
void fni_GetTargetsScreenSide(OBJ_tdst_GameObject* camera, int32_t* out);
// 1 when every target projects inside 0.1-0.9 on both screen axes.
void fn_bTargetsInFrame(OBJ_tdst_GameObject* camera, int32_t* out);
// 1 when every target is on screen; the side each other one left by goes
// into mi_TargetOffscreen.
void fn_bTargetsOnScreen(OBJ_tdst_GameObject* camera, int32_t* out);
// 0 when the wall flags forbid looking from the wanted position at the hero.
void fn_bDirectionAllowed(OBJ_tdst_GameObject* camera, int32_t* out);
// -1, 0 or +1: which way to turn out of a forbidden direction.
void fni_GetEscapeTurn(OBJ_tdst_GameObject* camera, int32_t* out);
// The narrowest field of view keeping the hero's head in the picture,
// found once (while mf_FocalLimit is -1).
void fn_ComputeFocalLimit(OBJ_tdst_GameObject* camera);
// 1 while the camera frames targets.
void fn_bIsFramingTargets(OBJ_tdst_GameObject* camera, int32_t* out);
// Orbit candidate i of 8 (the compass points): whether it may be used,
// written back as the orbit position with the flag.
void fnb_TestOrbitCandidate(OBJ_tdst_GameObject* camera, int32_t* out, int32_t index, int32_t mode, int32_t flag);
// The first usable candidate becomes the wanted position (the camera is
// placed there at once with the flag).
void fn_ChooseOrbitPosition(OBJ_tdst_GameObject* camera, int32_t placeNow);
// Once per fight frame: tries an insert (a short dramatic shot of the
// hero's move) when one may come, keeps it while the move goes on, and when
// the move ends puts the camera back behind him and asks for the cut back;
// ended is 1 in that frame, and the fight frame stops there.
void fn_bUpdateCameraInsert(OBJ_tdst_GameObject* camera, int32_t* ended);
inline void fn_bHoldFightFrame(OBJ_tdst_GameObject* camera, int32_t* out)
{
    fn_bUpdateCameraInsert(camera, out);
}
// The insert shot for the kind of move: up to four candidates, those whose
// view is blocked dropped, the one nearest the camera kept (mv_InsertPos,
// mv_InsertSight).
void fn_bFindInsertView(OBJ_tdst_GameObject* camera, int32_t* found, int32_t kind);
// One yaw step of the orbit, refused when the new place is hidden or
// squeezed; with the flag also against the wall flags, blending to it.
void fn_ApplyOrbitStep(OBJ_tdst_GameObject* camera, int32_t checkWalls);
// The fight orbit's frame: turns and pulls out so that walls do not hide
// the hero and the targets stay on screen.
void fn_AdjustOrbit(OBJ_tdst_GameObject* camera);
inline void fn_UpdateFightOrbit(OBJ_tdst_GameObject* camera)
{
    fn_AdjustOrbit(camera);
}
inline void fn_bIsTargetNearHero(OBJ_tdst_GameObject* camera, int32_t* out)
{
    fn_bAttackerClose(camera, out);
}
inline void fn_iGetTargetsScreenSide(OBJ_tdst_GameObject* camera, int32_t* out)
{
    fni_GetTargetsScreenSide(camera, out);
}
inline void fn_bAreTargetsCentred(OBJ_tdst_GameObject* camera, int32_t* out)
{
    fn_bTargetsInFrame(camera, out);
}
inline void fn_bFlagOffscreenTargets(OBJ_tdst_GameObject* camera, int32_t* out)
{
    fn_bTargetsOnScreen(camera, out);
}
inline void fn_bIsGoalClearOfWalls(OBJ_tdst_GameObject* camera, int32_t* out)
{
    fn_bDirectionAllowed(camera, out);
}
inline void fn_iGetWallTurn(OBJ_tdst_GameObject* camera, int32_t* out)
{
    fni_GetEscapeTurn(camera, out);
}
// 1 when the hero may enter the look mode.
void fn_bHeroAllowsLook(OBJ_tdst_GameObject* hero, int32_t* out);
// The Global's count of scripted paths being played; never below 0.
void fn_RaisePathCount(OBJ_tdst_GameObject* global);
void fn_LowerPathCount(OBJ_tdst_GameObject* global);
inline void fn_IncScriptedPathCount(OBJ_tdst_GameObject* global)
{
    fn_RaisePathCount(global);
}
inline void fn_DecScriptedPathCount(OBJ_tdst_GameObject* global)
{
    fn_LowerPathCount(global);
}

// The cut state's helpers: the offset of goals built from a zone's
// reference object, the point of a path for a goal, the tightest field of
// view that keeps the hero's head in the picture (stored once).
void fn_GetReferenceOffset(OBJ_tdst_GameObject* camera, MATH_tdst_Vector* out);
void fn_GetPathPoint(OBJ_tdst_GameObject* path, MATH_tdst_Vector* out, const MATH_tdst_Vector* goal);
inline void fn_FitFocalOnHero(OBJ_tdst_GameObject* camera)
{
    fn_ComputeFocalLimit(camera);
}
inline void fn_EndCameraSlowMotion(OBJ_tdst_GameObject* camera)
{
    fn_StopCameraSlowMotion(camera);
}
inline void fn_SetTimeScale(OBJ_tdst_GameObject* camera, float factor, int32_t flag)
{
    fn_SetTimeFactor(camera, factor, flag);
}
inline void fn_ApplyCameraMode(OBJ_tdst_GameObject* camera, int32_t track)
{
    fn_ApplyBehaviourRequest(camera, track);
}

// The follow state's names for the camera's own slow motion and the turn
// side switch.
inline void fn_bIsSlowMotion(OBJ_tdst_GameObject* camera, int32_t* out)
{
    fn_bIsCameraSlowMotionActive(camera, out);
}
inline void fn_ToggleTurnSide(OBJ_tdst_GameObject* camera)
{
    fn_ToggleAltSide(camera);
}
// The camera position one yaw step (mf_YawStep) would give: the wanted
// position about the aim point at 8 + mf_Distance, with the height shift.
void fn_GetOrbitPosition(OBJ_tdst_GameObject* camera, MATH_tdst_Vector* out);
// The fight's value for a distance along the trajectory, from the near
// value at its near end to the far value (not clamped); the point (0, 0, 0)
// stands for the camera itself.
void fnf_GetTrajectoryValue(OBJ_tdst_GameObject* camera, float* out, const MATH_tdst_Vector* point);
// Keeps mf_TrajPos at most high, and at least low (clamped 1) when the next
// placement snaps or the trajectory is to be clamped.
void fn_ClampTrajPos(OBJ_tdst_GameObject* camera, int32_t* clamped, float low, float high);
// Traces the current zone's distance curve through the script log.
void fn_DebugDrawZoneCurve(OBJ_tdst_GameObject* camera);
// Traces the fight's height curve along the trajectory through the script
// log; nothing changes.
void fn_DrawTrajectory(OBJ_tdst_GameObject* camera);

// Procedures of a camera zone: where the camera starts and looks in it and
// its field of view.
void fnv_GetZoneStartPos(OBJ_tdst_GameObject* zone, MATH_tdst_Vector* out);
void fnv_GetZoneLookPoint(OBJ_tdst_GameObject* zone, MATH_tdst_Vector* out);
void fnf_GetZoneFocal(OBJ_tdst_GameObject* zone, float* out);
// Traces the zone's links through the script log (no visible effect).
void fn_DebugDrawZone(OBJ_tdst_GameObject* zone);
