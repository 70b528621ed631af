// Where one yaw step would put the camera around its aim point, and the
// trace of the zone's height curve.
#include "AIcompiled.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_math.h"
#include "AIlog.h"
#include "CameraKeys.h"
#include "CameraPrivate.h"
#include "CameraProcs.h"
#include "CameraVector.h"
#include "CameraZoneChoice.h"
#include "CameraZoneVars.h"

#include <cmath>

namespace
{
constexpr float OrbitReach = 8.0f;
constexpr float CurveStep = 0.2f;
} // namespace

void fn_GetOrbitPosition(OBJ_tdst_GameObject* camera, MATH_tdst_Vector* out)
{
    *out = MATH_tdst_Vector{0.0f, 0.0f, 0.0f};
    SCR_tdst_ProcGuard g(camera);
    if (!g)
        return;
    char* v = g.Vars();
    OBJ_tdst_GameObject* self = g.pst_Object;
    AI_tdst_Function* fight = AI_pst_FunctionOfKey(Camera_C_Key_Camera_Combat);
    const bool fighting = fight && AI_AITrackIs(2, fight);
    MATH_tdst_Vector aim{}, offset{};
    fn_GetTargetPoint(self, &aim, CAM_OBJ(v, "mg_Target").Get());
    if (fighting)
        offset = CAM_VEC(v, "mv_Combat_Offset");
    else
        fn_GetZoneOffset(self, &offset, &CAM_VEC(v, "mv_ZoneOffsetDefault"));
    aim = Cam_Add(aim, offset);
    MATH_tdst_Vector h = Cam_Sub(CAM_VEC(v, "mv_WantedPos"), aim);
    const MATH_tdst_Vector flat = Cam_Scaled({h.x, h.y, 0.0f}, std::fabs(OrbitReach + CAM_FLOAT(v, "mf_Distance")));
    h = {flat.x, flat.y, h.z};
    MATH_tdst_Vector turned{}, axis{0.0f, 0.0f, 1.0f};
    AI_MATHVecRotateAxis(&h, &axis, -CAM_FLOAT(v, "mf_YawStep"), &turned);
    *out = Cam_Add(aim, turned);
    float shift = 0.0f;
    fnf_ComputeZShift(self, &shift, out->z, fighting ? 1 : 0);
    out->z += shift;
}

void fn_DebugDrawZoneCurve(OBJ_tdst_GameObject* camera)
{
    SCR_tdst_ProcGuard g(camera);
    if (!g)
        return;
    OBJ_tdst_GameObject* zone = AI_ActorCodeToObject(CAM_OBJ(g.Vars(), "mg_Zone").Get());
    constexpr uint32_t lowAt = CameraZone_Var("mf_ZoneMinDistance").ul_Offset;
    constexpr uint32_t highAt = CameraZone_Var("mf_ZoneMaxDistance").ul_Offset;
    const float low = Cam_f_VarAt(zone, lowAt);
    const float high = Cam_f_VarAt(zone, highAt) - CurveStep;
    for (float d = low; d < high; d += CurveStep)
        EmptyRoutine("Camera: zone curve at %.2f", static_cast<double>(d));
}
