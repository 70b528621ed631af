// Private to the hero routines: catching and leaving columns, pillars and
// ropes, the free-side probes of a climb, and the clearance probes of the
// wall run.
#pragma once

#include "HeroProcs.h"
#include "Math/MATHstruct.h"

#include <cstdint>

struct OBJ_tdst_GameObject;

// Line-event flags of the climbable lines.
inline constexpr int32_t Climb_C_Pillar = 0x10;
inline constexpr int32_t Climb_C_Column = 0x20;
inline constexpr int32_t Climb_C_Rope = 0x40;
inline constexpr int32_t Climb_C_AnyLine = 0x70;

// The catches. A query slot of 0 or 1 is one the caller filled; -1 lets
// only the forced searches catch; -2 (the entry only) fills slot 0 first.
void fn_bTryCatchClimbable(OBJ_tdst_GameObject* hero, int32_t* caught, int32_t slot);
void fn_bTryCatchPillarInFront(OBJ_tdst_GameObject* hero, int32_t* caught);
void fn_bCatchPillar(OBJ_tdst_GameObject* hero, int32_t* caught, int32_t slot);
void fn_bCatchColumnOrRope(OBJ_tdst_GameObject* hero, int32_t* caught, int32_t slot);
// The direction, its reverse or the zero vector: the first way along which
// four parallel rays of 1.2 beside and above the point hit nothing.
MATH_tdst_Vector* fn_GetFreeWalkDirection(OBJ_tdst_GameObject* hero, MATH_tdst_Vector* out,
                                          const MATH_tdst_Vector* point, const MATH_tdst_Vector* direction,
                                          const MATH_tdst_Vector* up);
MATH_tdst_Vector* fn_FindFreeClimbSide(OBJ_tdst_GameObject* hero, MATH_tdst_Vector* out, const MATH_tdst_Vector* point,
                                       const MATH_tdst_Vector* direction, const MATH_tdst_Vector* up);
// The object's sight, horizontal axis or their opposites: the one nearest
// the direction about the object's up.
inline MATH_tdst_Vector* fn_ChooseObjectAxisFacing(OBJ_tdst_GameObject* hero, MATH_tdst_Vector* out,
                                                   OBJ_tdst_GameObject* object, const MATH_tdst_Vector* direction)
{
    fn_GetNearestAxisDirection(hero, out, object, direction);
    return out;
}
// The hero's height in the grabbed object's frame to the nearest 0.5.
void fn_SnapHeightToGrabbedObject(OBJ_tdst_GameObject* hero);
// Expression requests on the hero's face.
void fn_SetExpression(OBJ_tdst_GameObject* hero, int32_t row, int32_t playNow, float duration);
void fn_SetIdleExpression(OBJ_tdst_GameObject* hero, int32_t row, float duration);

// The camera manager's names for the hero's requests: a request flag, and
// whether the hero is anchored (the manager re-blends when that changes).
inline void fn_SetCameraRequest(OBJ_tdst_GameObject* manager, int32_t request)
{
    fn_SetCameraRequestFlag(manager, request);
}
inline void fn_SetCameraAnchorFlag(OBJ_tdst_GameObject* manager, int32_t flag)
{
    fn_SetCameraOffsetFlag(manager, flag);
}
inline void fn_SetWeaponTrails(OBJ_tdst_GameObject* hero, int32_t slot, int32_t on)
{
    fn_SetWeaponTrailActivation(hero, slot, on);
}
// The point carried along the plane's normal onto the plane.
inline MATH_tdst_Vector* fn_ProjectPointOnPlane(MATH_tdst_Vector* out, const MATH_tdst_Vector* point,
                                                const MATH_tdst_Vector* planePoint, const MATH_tdst_Vector* normal)
{
    const float d = (point->x - planePoint->x) * normal->x + (point->y - planePoint->y) * normal->y +
                    (point->z - planePoint->z) * normal->z;
    *out = {point->x - d * normal->x, point->y - d * normal->y, point->z - d * normal->z};
    return out;
}
