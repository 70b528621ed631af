// Procedures of the CameraZone model: each takes the zone object first,
// runs in the zone's context and writes its result through an out-pointer
// (a zone without a script gives zeros).
#pragma once

#include "Math/MATHstruct.h"

#include <cstdint>

struct OBJ_tdst_GameObject;

// One variable of the zone each.
void fnf_GetAxisAcceleration(OBJ_tdst_GameObject* zone, float* out);
void fnf_GetMinStayTime(OBJ_tdst_GameObject* zone, float* out);
void fnf_GetZoneTrajOffset(OBJ_tdst_GameObject* zone, float* out);
void fnf_GetZoneFocal(OBJ_tdst_GameObject* zone, float* out);
void fnf_GetFocalSpeed(OBJ_tdst_GameObject* zone, float* out);
void fnf_GetEntryAxisAcceleration(OBJ_tdst_GameObject* zone, float* out);
void fnf_GetFollowStart(OBJ_tdst_GameObject* zone, float* out);
void fnf_GetFollowAccel(OBJ_tdst_GameObject* zone, float* out);
void fnf_GetTurnSpeed(OBJ_tdst_GameObject* zone, float* out);
void fnf_GetZoneTrajExponent(OBJ_tdst_GameObject* zone, float* out);
void fni_GetZoneType(OBJ_tdst_GameObject* zone, int32_t* out);
void fni_GetZonePriority(OBJ_tdst_GameObject* zone, int32_t* out);
void fni_GetZoneUsedAs(OBJ_tdst_GameObject* zone, int32_t* out);
void fno_GetZoneActor(OBJ_tdst_GameObject* zone, OBJ_tdst_GameObject** out);
void fno_GetReference(OBJ_tdst_GameObject* zone, OBJ_tdst_GameObject** out);
void fnv_GetZoneAimOffset(OBJ_tdst_GameObject* zone, MATH_tdst_Vector* out);
void fnv_GetEntryAxisSpeedMax(OBJ_tdst_GameObject* zone, MATH_tdst_Vector* out);
void fnv_GetPlacementOffset(OBJ_tdst_GameObject* zone, MATH_tdst_Vector* out);
void fnv_GetFreeAxisSpeedMax(OBJ_tdst_GameObject* zone, MATH_tdst_Vector* out);

// The fight focal when the zone is enabled and has one above 0, else the zone's focal.
void fnf_GetFightFocal(OBJ_tdst_GameObject* zone, float* out);
// The zone's value when not 0 (turn factor: above 0), else the default.
void fnf_GetBlendTime(OBJ_tdst_GameObject* zone, float* out, float fallback);
void fnf_GetAxisSpeed(OBJ_tdst_GameObject* zone, float* out, float fallback);
void fnf_GetTurnFactor(OBJ_tdst_GameObject* zone, float* out, float fallback);
// 1 when mb_TrackTarget is set.
void fnb_IsTrackingTarget(OBJ_tdst_GameObject* zone, int32_t* out);
// 1 when the object (actor codes resolved) is one of the zone's five
// excluded zones, its group.
void fnb_IsExcludedZone(OBJ_tdst_GameObject* zone, int32_t* out, OBJ_tdst_GameObject* object);
inline void fn_bZoneInGroup(OBJ_tdst_GameObject* zone, int32_t* out, OBJ_tdst_GameObject* object)
{
    fnb_IsExcludedZone(zone, out, object);
}

// Where the zone's camera starts (the reference's position for types 2-4).
void fnv_GetZoneStartPos(OBJ_tdst_GameObject* zone, MATH_tdst_Vector* out);
// The point the zone looks at by type; (1, 1, 1) when it has none.
void fnv_GetZoneLookPoint(OBJ_tdst_GameObject* zone, MATH_tdst_Vector* out);
// The position kept inside the zone's box widened by its margin (types 2-4
// with mb_ClampToBox), else unchanged.
void fnv_ClampToZone(OBJ_tdst_GameObject* zone, MATH_tdst_Vector* out, const MATH_tdst_Vector* position);
// mv_AxisSpeedMax, or (1, 1, 1) x mf_AxisSpeed when it is (0, 0, 0).
void fnv_GetAxisSpeedMax(OBJ_tdst_GameObject* zone, MATH_tdst_Vector* out);
// The look offset for the camera's trajectory position, between near and far.
void fnv_GetLookOffsetAtDistance(OBJ_tdst_GameObject* zone, MATH_tdst_Vector* out);
// Type-4 zones: the trajectory value at the distance (-1: measured from the
// camera's target point to the camera, or to its desired position).
void fnf_GetValueAtDistance(OBJ_tdst_GameObject* zone, float* out, float distance, int32_t fromCamera);
// The relation stored for the actor (or zone) among the zone's links, else
// the default relation.
void fni_GetRelationType(OBJ_tdst_GameObject* zone, int32_t* out, OBJ_tdst_GameObject* actor);
inline void fn_iGetZoneRelation(OBJ_tdst_GameObject* zone, int32_t* out, OBJ_tdst_GameObject* other)
{
    fni_GetRelationType(zone, out, other);
}
// The position with the components of the lock kind taken from the
// reference position, both measured in the reference's axes.
void fnv_ToReferenceAxes(OBJ_tdst_GameObject* zone, MATH_tdst_Vector* out, OBJ_tdst_GameObject* reference,
                         const MATH_tdst_Vector* position, const MATH_tdst_Vector* referencePosition, int32_t lockKind);
// fnv_ToReferenceAxes with the zone's own reference and lock (types 2-4).
void fnv_ApplyReferenceAxes(OBJ_tdst_GameObject* zone, MATH_tdst_Vector* out, const MATH_tdst_Vector* position);
// A cinematic trigger leaving or forcing the zone: the zone's letterbox
// flag from the trigger's settings, then the manager leaves or forces it.
void fnv_SetActorFlagAndLeave(OBJ_tdst_GameObject* zone, OBJ_tdst_GameObject* trigger, int32_t flag, int32_t value);
void fnv_SetActorFlagAndEnter(OBJ_tdst_GameObject* zone, OBJ_tdst_GameObject* trigger, int32_t value);
// The zone's relation lines and axes, to the script log only.
void fnv_DrawZoneRelations(OBJ_tdst_GameObject* zone);

// Whether the zone holds the actor by its volume kind: 0 bounding volumes,
// 1 collision zone 2 against collision zone 2, any other kind never.
bool CameraZone_b_Contains(OBJ_tdst_GameObject* zone, OBJ_tdst_GameObject* actor);

// The same zone queries under the names the cut blend's callers use.
inline void fn_GetZoneFocal(OBJ_tdst_GameObject* zone, float* out)
{
    fnf_GetZoneFocal(zone, out);
}
inline void fn_iGetZoneType(OBJ_tdst_GameObject* zone, int32_t* out)
{
    fni_GetZoneType(zone, out);
}
inline void fn_GetZoneLookOffset(OBJ_tdst_GameObject* zone, MATH_tdst_Vector* out)
{
    fnv_GetLookOffsetAtDistance(zone, out);
}
inline void fnf_GetZoneLookHeight(OBJ_tdst_GameObject* zone, float* out, float distance, int32_t fromHero)
{
    fnf_GetValueAtDistance(zone, out, distance, fromHero);
}
inline void fn_ClampToZone(OBJ_tdst_GameObject* zone, MATH_tdst_Vector* out, const MATH_tdst_Vector* position)
{
    fnv_ClampToZone(zone, out, position);
}
