// Camera procedures of placement and aiming that the camera's states and
// other camera models use, each on the camera object given first.
#pragma once

#include "Math/MATHstruct.h"

#include <cstdint>

struct OBJ_tdst_GameObject;

// The point the camera aims at on the hero: his stored aim point while the
// camera asks for it, else his position.
void fn_GetHeroAimPoint(OBJ_tdst_GameObject* camera, MATH_tdst_Vector* out);

// The eased blend from the camera's position to mv_DesiredPos: started with
// a factor, stepped once a frame (arrived 1 once the camera stands there),
// ended at once.
void fn_StartPlacementBlend(OBJ_tdst_GameObject* camera, float start);
void fn_StepPlacementBlend(OBJ_tdst_GameObject* camera, int32_t* arrived);
// The same blend towards a given point; the position set.
void fn_StepBlendTo(OBJ_tdst_GameObject* camera, MATH_tdst_Vector* out, float unused, const MATH_tdst_Vector* target);
void fn_EndPlacementBlend(OBJ_tdst_GameObject* camera);
// Blends the sight from the blend's start towards the point.
void fn_BlendSight(OBJ_tdst_GameObject* camera, const MATH_tdst_Vector* point);

// The follow point of an object (the tracked hero point for the hero).
void fn_GetFollowPoint(OBJ_tdst_GameObject* camera, MATH_tdst_Vector* out, OBJ_tdst_GameObject* object);
// Where the companion stands on screen when he leaves its middle band;
// zero while he is inside it.
void fn_GetCompanionScreenPos(OBJ_tdst_GameObject* camera, MATH_tdst_Vector* out);
// Within 2 m of the target's head: looks at it (applied 1).
void fn_bLookAtTargetWhenClose(OBJ_tdst_GameObject* camera, int32_t* applied);
// Within 2 m of the point above the target: lifts the camera (applied 1).
void fn_bKeepAboveTarget(OBJ_tdst_GameObject* camera, int32_t* applied);
// Turns the camera about the follow point with the move stick.
void fn_RotateAboutFollowPoint(OBJ_tdst_GameObject* camera);
// Moves view 0's field of view towards the zone's at the zone's speed.
void fn_UpdateZoneFocal(OBJ_tdst_GameObject* camera);
// Aims at the zone's look point for the current distance.
void fn_AimZoneLookPoint(OBJ_tdst_GameObject* camera);
// The collision sphere's size: the smallest, or grown with the distance.
void fn_ResetCollisionSize(OBJ_tdst_GameObject* camera);
void fn_UpdateCollisionSize(OBJ_tdst_GameObject* camera, float* out, float distance);
// Input and state queries.
void fn_bPlayerInputActive(OBJ_tdst_GameObject* camera, int32_t* out);
void fn_bViewInputPressed(OBJ_tdst_GameObject* camera, int32_t* out);
void fn_bHeroSpecialAction(OBJ_tdst_GameObject* camera, int32_t* out);
// Bits of this frame's collision reports: 1 an object blocks, else 2 a
// wall; 4 and 8 for the other two report kinds.
void fni_GetCameraContacts(OBJ_tdst_GameObject* camera, int32_t* out);

inline void fn_iGetCameraContactFlags(OBJ_tdst_GameObject* camera, int32_t* out)
{
    fni_GetCameraContacts(camera, out);
}

// The same procedures under the names the follow state uses.
inline void fn_bIsPadActive(OBJ_tdst_GameObject* camera, int32_t* out)
{
    fn_bPlayerInputActive(camera, out);
}
inline void fn_UpdatePositionBlend(OBJ_tdst_GameObject* camera, int32_t* done)
{
    fn_StepPlacementBlend(camera, done);
}
inline void fn_UpdateFollowSight(OBJ_tdst_GameObject* camera)
{
    fn_AimZoneLookPoint(camera);
}
// The wall clearance and the collision sphere grow with the height shift.
inline void fn_AdjustCameraClearance(OBJ_tdst_GameObject* camera, float* out, float shift)
{
    fn_UpdateCollisionSize(camera, out, shift);
}
