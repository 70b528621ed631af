// The camera's debug hook procedures: the view's corner directions and a
// zone's links traced through the script log, and whether the one-time debug
// check was made.
#include "AIfunctions_obj.h"
#include "AIlog.h"
#include "CameraPrivate.h"
#include "CameraProcs.h"
#include "CameraVector.h"
#include "CameraZoneVars.h"
#include "SCRguard.h"

namespace
{
MATH_tdst_Vector Cross(const MATH_tdst_Vector& a, const MATH_tdst_Vector& b)
{
    // The order of the arguments sets the sign: x cross y gives z, and y cross x gives minus z.
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
} // namespace

void fn_DebugDrawAxes(OBJ_tdst_GameObject* camera)
{
    SCR_tdst_ProcGuard g(camera);
    if (!g)
        return;
    const MATH_tdst_Vector position = Cam_Position(g.pst_Object);
    MATH_tdst_Vector sight{};
    AI_OBJGetSight(g.pst_Object, &sight);
    sight = Cam_Unit(sight);
    // Sight cross vertical points to the right: looking along y gives x. Swapping the arguments
    // would mirror the corners.
    const MATH_tdst_Vector right = Cam_Unit(Cross(sight, {0.0f, 0.0f, 1.0f}));
    // Right and sight are perpendicular unit vectors, so their product already has length 1 and
    // needs no normalising.
    const MATH_tdst_Vector up = Cross(right, sight);
    for (const float side : {1.0f, -1.0f})
        for (const float rise : {1.0f, -1.0f})
        {
            // Each corner leans one full unit sideways and one up or down from the sight before
            // normalising. The spread is thus fixed and does not follow the view's focal.
            const MATH_tdst_Vector corner = Cam_Unit(
                Cam_Add(sight, {side * right.x + rise * up.x, side * right.y + rise * up.y, side * right.z + rise * up.z}));
            EmptyRoutine("Camera: axis from (%f, %f, %f) along (%f, %f, %f)", position.x, position.y, position.z,
                         corner.x, corner.y, corner.z);
        }
}

void fn_bDebugCheckDone(OBJ_tdst_GameObject* camera, int32_t* out)
{
    // The output is written in either case; a camera that the guard refuses counts as not checked.
    SCR_tdst_ProcGuard g(camera);
    *out = g && CAM_INT(g.Vars(), "mi_DebugChecked") != 0 ? 1 : 0;
}

void fn_DebugDrawZone(OBJ_tdst_GameObject* zone)
{
    zone = AI_ActorCodeToObject(zone);
    if (!zone)
        return;
    static constexpr const SCR_tdst_Var& Links = CameraZone_Var("mg_ZoneLinks");
    const MATH_tdst_Vector from = Cam_Position(zone);
    for (uint32_t i = 0; i < Links.ul_Elements; i++)
    {
        // The array's elements come after one 4-byte word per dimension. With one dimension,
        // element 3 lies 4 + 12 = 16 bytes past the variable's offset.
        OBJ_tdst_GameObject* link =
            AI_ActorCodeToObject(Cam_pst_VarAt(zone, Links.ul_Offset + 4u * Links.uc_Dims + 4u * i));
        // An empty slot is skipped and does not end the list, so links after a gap are traced too.
        if (!link)
            continue;
        const MATH_tdst_Vector to = Cam_Position(link);
        EmptyRoutine("Camera zone: link from (%f, %f, %f) to (%f, %f, %f)", from.x, from.y, from.z, to.x, to.y, to.z);
    }
}
