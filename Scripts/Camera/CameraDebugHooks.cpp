// The camera's debug hook procedures: the view's corner directions traced
// through the script log, and whether the one-time debug check was made.
#include "AIfunctions_obj.h"
#include "AIlog.h"
#include "CameraPrivate.h"
#include "CameraProcs.h"
#include "CameraVector.h"
#include "SCRguard.h"

namespace
{
MATH_tdst_Vector Cross(const MATH_tdst_Vector& a, const MATH_tdst_Vector& b)
{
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
    const MATH_tdst_Vector right = Cam_Unit(Cross(sight, {0.0f, 0.0f, 1.0f}));
    const MATH_tdst_Vector up = Cross(right, sight);
    for (const float side : {1.0f, -1.0f})
        for (const float rise : {1.0f, -1.0f})
        {
            const MATH_tdst_Vector corner = Cam_Unit(
                Cam_Add(sight, {side * right.x + rise * up.x, side * right.y + rise * up.y, side * right.z + rise * up.z}));
            EmptyRoutine("Camera: axis from (%f, %f, %f) along (%f, %f, %f)", position.x, position.y, position.z,
                         corner.x, corner.y, corner.z);
        }
}

void fn_bDebugCheckDone(OBJ_tdst_GameObject* camera, int32_t* out)
{
    SCR_tdst_ProcGuard g(camera);
    *out = g && CAM_INT(g.Vars(), "mi_DebugChecked") != 0 ? 1 : 0;
}
