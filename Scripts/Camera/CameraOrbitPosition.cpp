// Where one yaw step would put the camera around its aim point, the height
// it gains as it moves out along the trajectory, the value and clamp of its
// place on the trajectory, and the traces of the height curves.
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

#include <algorithm>
#include <cmath>

namespace
{
// Works out where the camera goes and how high along its trajectory. Every entry point that takes
// a camera opens a guard and then works on the camera's own variables. The height curves take
// their place on the trajectory from mf_TrajPos, so whoever wants another place sampled has to
// write that variable first and put it back. Fight curves take their shape from the camera's
// variables, zone curves from the current zone. Trajectory places are distances with 8 taken off,
// on the same scale as mf_Distance.
constexpr float OrbitReach = 8.0f;
// Spacing of the traced samples; the same amount is taken off a trajectory's length when a place
// on it is turned into a value.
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
    // Both the fight offset and the zone offset are added to this point, so the circle is centred
    // on the shifted aim point and not on the target itself.
    fn_GetTargetPoint(self, &aim, CAM_OBJ(v, "mg_Target").Get());
    if (fighting)
        offset = CAM_VEC(v, "mv_Combat_Offset");
    else
        fn_GetZoneOffset(self, &offset, &CAM_VEC(v, "mv_ZoneOffsetDefault"));
    aim = Cam_Add(aim, offset);
    MATH_tdst_Vector h = Cam_Sub(CAM_VEC(v, "mv_WantedPos"), aim);
    // Only the bearing of mv_WantedPos is used; its horizontal distance is replaced by 8 +
    // mf_Distance, so -5 gives a circle of radius 3. The height difference is carried over
    // unchanged.
    const MATH_tdst_Vector flat = Cam_Scaled({h.x, h.y, 0.0f}, std::fabs(OrbitReach + CAM_FLOAT(v, "mf_Distance")));
    h = {flat.x, flat.y, h.z};
    *out = Cam_Add(aim, Cam_TurnedAboutUp(h, -CAM_FLOAT(v, "mf_YawStep")));
    float shift = 0.0f;
    // Added after the turn, so the yaw step cannot affect the gain. The gain follows mf_TrajPos,
    // not the height passed here.
    fnf_ComputeZShift(self, &shift, out->z, fighting ? 1 : 0);
    out->z += shift;
}

namespace
{
// The height the camera gains at h on a trajectory from bottom to top: a
// straight 3 m rise over the whole length, plus the difference of two powers
// that bends it near the top.
float ZShiftCurve(float top, float bottom, float offset, float exponent, float h)
{
    // At or beyond either end there is no gain. Past this test bottom < h < top holds, so range is
    // positive and near is smaller than far.
    if (h <= bottom || h >= top)
        return 0.0f;
    // Can only reach zero or less with a negative offset, since h is below top here.
    const float near = top - h + offset;
    if (near <= 0.0f)
    {
        EmptyRoutine("ComputeZShift,fnf_ComputeZShift() Division by 0, first part of exponent");
        return 0.0f;
    }
    const float range = top - bottom, far = range + offset;
    if (far <= 0.0f)
    {
        EmptyRoutine("ComputeZShift,fnf_ComputeZShift() Division by 0, second part of exponent");
        return 0.0f;
    }
    if (range <= 0.0f)
    {
        EmptyRoutine("ComputeZShift,fnf_ComputeZShift() Division by 0, lineat part");
        return 0.0f;
    }
    // The two powers kept for the last inputs: a fight or a zone holds its
    // curve for many frames at a time, and the curve is asked every frame.
    struct Powers
    {
        float near = 0.0f, far = 0.0f, exponent = 0.0f, first = 0.0f, second = 0.0f;
    };
    static thread_local Powers s_Last;
    // A fresh record holds near = 0, which the tests above rule out, so the first call computes
    // the powers. There is one record per thread, and the comparison is exact: another h, curve or
    // exponent replaces it.
    if (near != s_Last.near || far != s_Last.far || exponent != s_Last.exponent)
        s_Last = {near, far, exponent, std::pow(1.0f / near, exponent), std::pow(1.0f / far, exponent)};
    // With top 2, bottom 0, offset 1, exponent 1 and h 1: 3 * 1 / 2 + 1/2 - 1/3, about 1.67. Just
    // above the bottom the two powers cancel, so the gain starts from 0 without a jump.
    return 3.0f * (h - bottom) / range + s_Last.first - s_Last.second;
}
} // namespace

// For callers that already hold the camera's variables; it opens no guard.
float Cam_f_FightZShift(char* v)
{
    return ZShiftCurve(CAM_FLOAT(v, "mf_CurrentTrajMax"), CAM_FLOAT(v, "mf_CurrentTrajMin"),
                       CAM_FLOAT(v, "mf_Combat_Offset"), CAM_FLOAT(v, "mf_Combat_Exponent"), CAM_FLOAT(v, "mf_TrajPos"));
}

// The unnamed height argument is ignored. Kind 1 is the fight curve and kind 0 the zone curve; any
// other kind, or kind 0 without a zone, leaves the answer at 0.
void fnf_ComputeZShift(OBJ_tdst_GameObject* camera, float* out, float, int32_t kind)
{
    *out = 0.0f;
    SCR_tdst_ProcGuard g(camera);
    if (!g)
        return;
    char* v = g.Vars();
    if (kind == 1)
        *out = Cam_f_FightZShift(v);
    else if (kind == 0)
    {
        OBJ_tdst_GameObject* zone = AI_ActorCodeToObject(CAM_OBJ(v, "mo_CurrentZone").Get());
        if (!zone)
        {
            EmptyRoutine("Cam Warning:fnf_ComputeZShift() No active zones, can't evaluate ZShift");
            return;
        }
        // As constants the four rows are resolved while compiling, so a call only reads at fixed
        // offsets.
        constexpr uint32_t topAt = CameraZone_Var("mf_ZoneTrajTop").ul_Offset;
        constexpr uint32_t bottomAt = CameraZone_Var("mf_ZoneTrajBottom").ul_Offset;
        constexpr uint32_t offsetAt = CameraZone_Var("mf_ZoneTrajOffset").ul_Offset;
        constexpr uint32_t exponentAt = CameraZone_Var("mf_ZoneTrajExponent").ul_Offset;
        *out = ZShiftCurve(Cam_f_VarAt(zone, topAt), Cam_f_VarAt(zone, bottomAt), Cam_f_VarAt(zone, offsetAt),
                           Cam_f_VarAt(zone, exponentAt), CAM_FLOAT(v, "mf_TrajPos"));
    }
    else
        EmptyRoutine("Cam Error:fnf_ComputeZShift() Unknown ZShift type, trying to recuperate");
}

float Cam_f_TrajectoryValue(OBJ_tdst_GameObject* camera, char* v, const MATH_tdst_Vector& point)
{
    OBJ_tdst_GameObject* actor = AI_ActorCodeToObject(CAM_OBJ(v, "mo_CameraActor").Get());
    if (!actor)
        return 0.0f;
    // A point of exactly zero stands for the camera's own position.
    const bool none = point.x == 0.0f && point.y == 0.0f && point.z == 0.0f;
    const MATH_tdst_Vector to = Cam_Sub(none ? Cam_Position(camera) : point, Cam_Position(actor));
    const float distance = std::sqrt(to.x * to.x + to.y * to.y);
    const float low = CAM_FLOAT(v, "mf_CurrentTrajMin"), span = CAM_FLOAT(v, "mf_CurrentTrajMax") - low - CurveStep;
    const float nearValue = CAM_FLOAT(v, "mf_Combat_NearValue"), farValue = CAM_FLOAT(v, "mf_Combat_FarValue");
    // A trajectory with no length (its ends 0.2 apart or less, to the
    // rounding of their difference) has no place along it: the near value.
    if (span <= 1e-5f)
        return nearValue;
    // With ends -5 and 1.2 the span is 6; a camera 6 away horizontally is at -2, so t is 0.5 and
    // the answer lies midway between the near and far values. t is not clamped, so places beyond
    // the ends extrapolate.
    const float t = ((distance - OrbitReach) - low) / span;
    return farValue + (nearValue - farValue) * (1.0f - t);
}

void fnf_GetTrajectoryValue(OBJ_tdst_GameObject* camera, float* out, const MATH_tdst_Vector* point)
{
    *out = 0.0f;
    SCR_tdst_ProcGuard g(camera);
    if (g)
        *out = Cam_f_TrajectoryValue(g.pst_Object, g.Vars(), *point);
}

// The upper limit holds in every case, the lower one only while snapping or clamping is switched
// on. The flag reports that the lower limit was in force, not that the position changed.
void fn_ClampTrajPos(OBJ_tdst_GameObject* camera, int32_t* clamped, float low, float high)
{
    *clamped = 0;
    SCR_tdst_ProcGuard g(camera);
    if (!g)
        return;
    char* v = g.Vars();
    float& position = CAM_FLOAT(v, "mf_TrajPos");
    position = std::min(position, high);
    if (CAM_INT(v, "mb_SnapPlacement") || CAM_INT(v, "mb_ClampTrajectory"))
    {
        // Applied after the upper limit, so the lower one wins if the two cross.
        position = std::max(position, low);
        *clamped = 1;
    }
}

void fn_DebugDrawZoneCurve(OBJ_tdst_GameObject* camera)
{
    SCR_tdst_ProcGuard g(camera);
    if (!g)
        return;
    OBJ_tdst_GameObject* zone = AI_ActorCodeToObject(CAM_OBJ(g.Vars(), "mg_Zone").Get());
    constexpr uint32_t lowAt = CameraZone_Var("mf_ZoneMinDistance").ul_Offset;
    constexpr uint32_t highAt = CameraZone_Var("mf_ZoneMaxDistance").ul_Offset;
    // Without a zone both distances read 0, high becomes -0.2 and nothing is traced.
    const float low = Cam_f_VarAt(zone, lowAt);
    const float high = Cam_f_VarAt(zone, highAt) - CurveStep;
    for (float d = low; d < high; d += CurveStep)
        EmptyRoutine("Camera: zone curve at %.2f", static_cast<double>(d));
}

void fn_DrawTrajectory(OBJ_tdst_GameObject* camera)
{
    SCR_tdst_ProcGuard g(camera);
    if (!g)
        return;
    char* v = g.Vars();
    float& position = CAM_FLOAT(v, "mf_TrajPos");
    // The curve reads its place from mf_TrajPos, so the loop borrows that variable; it must be
    // restored below or the camera would carry on from the last sample.
    const float kept = position;
    const float low = CAM_FLOAT(v, "mf_CurrentTrajMin");
    const float high = CAM_FLOAT(v, "mf_CurrentTrajMax") - CurveStep;
    for (float d = low; d < high; d += CurveStep)
    {
        float shift = 0.0f;
        position = d;
        fnf_ComputeZShift(g.pst_Object, &shift, 0.0f, 1);
        EmptyRoutine("Camera: fight curve at %.2f rises %.2f", static_cast<double>(d), static_cast<double>(shift));
    }
    position = kept;
}
