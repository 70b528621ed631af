// The camera's tracking state for type-3 zones: it moves towards a goal
// beside the zone's reference object with per-axis speeds and looks at the
// target.
#include "CameraTrack.h"

#include "AIcompiled.h"
#include "AIcontext.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_math.h"
#include "AIinterp.h"
#include "AIfunctions_obj.h"
#include "AIlog.h"
#include "AItime.h"
#include "CameraKeys.h"
#include "CameraPlacement.h"
#include "CameraPrivate.h"
#include "CameraProcs.h"
#include "CameraVector.h"
#include "CameraZoneChoice.h"
#include "CameraZoneProcs.h"
#include "CameraZoneVars.h"

#include <algorithm>
#include <cmath>

namespace
{
// These limits are horizontal distances from the reference object, not from the target.
constexpr float NearestGoal = 5.0f;
constexpr float FarthestGoal = 15.0f;
constexpr float EntryPhase = 5.0f;
// The tolerance is tested on each axis alone, so a camera 0.001 off on all three axes still counts
// as having arrived.
constexpr float StillWithin = 0.001f;
constexpr float LookWithin = 0.01f;

// An index other than 0 or 1 gives z, so callers keep k within 0 to 2.
float Axis(const MATH_tdst_Vector& v, int32_t k)
{
    return k == 0 ? v.x : k == 1 ? v.y : v.z;
}
// The writable form lets the per-axis loop store into a vector's component in place.
float& Axis(MATH_tdst_Vector& v, int32_t k)
{
    return k == 0 ? v.x : k == 1 ? v.y : v.z;
}

// A zone without variables yields a zero value: false for flags, 0 for rates and speeds, null for
// references. T must be the type the variable's row describes, since the bytes are read as T.
template <class T> T ZoneVar(OBJ_tdst_GameObject* zone, const SCR_tdst_Var& var)
{
    char* z = SCR_pc_Vars(AI_ActorCodeToInstance(zone));
    return z ? *SCR_pVar<T>(z, var) : T{};
}

// The comparison is exact, so even a tiny change of the offset counts as a new one.
bool Equal(const MATH_tdst_Vector& a, const MATH_tdst_Vector& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}
} // namespace

// With the reference at (0, 0) and the target at (10, 0, 2) the goal is (10.5, 0, 2). A target 2
// units away gives 2.5, raised to 5, so the goal lies past it; a target 30 units away is cut to
// 15, so the goal lies short of it.
MATH_tdst_Vector Cam_st_TrackGoal(const MATH_tdst_Vector& reference, const MATH_tdst_Vector& target)
{
    MATH_tdst_Vector dir{target.x - reference.x, target.y - reference.y, 0.0f};
    dir = Cam_Unit(dir);
    const MATH_tdst_Vector mid = Cam_Add(target, Cam_Scaled(dir, 0.5f));
    const float dist = std::clamp(std::hypot(mid.x - reference.x, mid.y - reference.y), NearestGoal, FarthestGoal);
    return {reference.x + dir.x * dist, reference.y + dir.y * dist, target.z};
}

// Speeds here are distances per frame and carry no sign; the caller adds the direction. With a =
// 0.1 and v = 1, e = 10 speeds up to 1.1, e = 0.3 brakes to 0.95, and e = 2 falls between and
// damps to 0.8 on x or 0.5 on y and z. Neither e nor frameTop may be negative, as std::clamp needs
// its upper bound at or above the lower.
float Cam_f_TrackAxisSpeed(int32_t axis, float e, float v, float a, float frameTop)
{
    const float s = 5.0f * a;
    // The cap of 0.2 * e limits a speeding axis to a fifth of its remaining way per frame, which
    // slows the approach as the gap closes.
    if (2.0f * (s + v) < e)
        v = std::clamp(v + a, 0.0f, 0.2f * e);
    else if (e < v - s)
    {
        if (s < v - e)
            v -= 0.5f * a;
    }
    else if (v != 0.0f)
    {
        const float snap = axis == 1 ? 0.01f : 0.001f;
        v = std::fabs(v) < snap ? 0.0f : v * (axis == 0 ? 0.8f : 0.5f);
    }
    return std::clamp(v, 0.0f, frameTop);
}

void fn_GetZoneLookPoint(OBJ_tdst_GameObject* zone, MATH_tdst_Vector* out)
{
    fnv_GetZoneLookPoint(zone, out);
}

// A zone without variables gives zero speed, and that zero becomes the top speed of the axes, so
// the camera stays where it is.
void fn_GetZoneNormalSpeed(OBJ_tdst_GameObject* zone, MATH_tdst_Vector* out)
{
    *out = ZoneVar<MATH_tdst_Vector>(zone, CamZoneVar("mv_ZoneSpeed"));
}

int32_t Camera_Track()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = SCR_pc_Vars(AI_gpst_CurrentInstance);
    if (!self || !v)
        return AI_C_Code_CompiledEnd;
    if (CAM_INT(v, "mb_Trace"))
        EmptyRoutine("Camera_Track");
    fn_ApplyCameraMode(self, 2);
    int32_t pending = 0;
    // Zone selection is started on track 3 beside this state; the frame goes on below with
    // whatever zone mg_Zone holds.
    fn_bHasPendingZones(self, &pending);
    if (pending)
        AI_AITrackSet(3, AI_pst_FunctionOfKey(Camera_C_Key_SelectZone));
    OBJ_tdst_GameObject* zone = AI_ActorCodeToObject(CAM_OBJ(v, "mg_Zone").Get());
    OBJ_tdst_GameObject* target = AI_ActorCodeToObject(CAM_OBJ(v, "mg_Target").Get());
    // Leaving here does not touch mb_FirstZoneFrame, so the jump to the goal still happens on the
    // first frame that has both a zone and a target.
    if (!zone || !target)
        return AI_C_Code_CompiledEnd;
    fn_UpdateZoneFocal(self);
    float dt = 0.0f;
    fn_fGetCameraFrameTime(self, &dt);
    const float now = AI_TIMEGetTime();

    MATH_tdst_Vector off{};
    fn_GetZoneOffset(self, &off, &CAM_VEC(v, "mv_ZoneOffsetDefault"));
    // With a previous zone the old offset is kept as the start of a blend. Without one the new
    // offset is taken over at once, so there is nothing to blend from.
    if (!Equal(off, CAM_VEC(v, "mv_LastTargetOffset")))
    {
        if (!AI_ActorCodeToObject(CAM_OBJ(v, "mg_PrevZone").Get()))
            CAM_VEC(v, "mv_LastTargetOffset") = off;
        // Zero means that no change is being timed. The start time is set once, so later frames of
        // the same blend do not restart it.
        if (CAM_FLOAT(v, "mf_OffsetChangeTime") == 0.0f)
            CAM_FLOAT(v, "mf_OffsetChangeTime") = now;
    }

    OBJ_tdst_GameObject* reference =
        AI_ActorCodeToObject(ZoneVar<Ptr32<OBJ_tdst_GameObject>>(zone, CamZoneVar("mg_ZoneTrackObject")).Get());
    MATH_tdst_Vector aimAt{};
    fn_GetTargetPoint(self, &aimAt, target);
    MATH_tdst_Vector goal = Cam_st_TrackGoal(reference ? Cam_Position(reference) : aimAt, aimAt);
    MATH_tdst_Vector refOffset{};
    fn_GetReferenceOffset(self, &refOffset);
    goal = Cam_Add(goal, refOffset);
    MATH_tdst_Vector clamped{};
    // The clamp comes after the reference offset is added, so the offset cannot push the goal past
    // what fn_ClampToZone allows.
    fn_ClampToZone(zone, &clamped, &goal);
    goal = clamped;

    const MATH_tdst_Vector c = Cam_Position(self);
    MATH_tdst_Vector position = goal;
    const bool first = CAM_INT(v, "mb_FirstZoneFrame") != 0;
    // The first frame in a zone lands on the goal directly and clears the speeds, so later
    // movement starts from rest.
    if (first)
    {
        CAM_VEC(v, "mv_TrackLastPos") = goal;
        CAM_VEC(v, "mv_TrackSpeed") = MATH_tdst_Vector{};
    }
    else if (!Equal(goal, c))
    {
        const MATH_tdst_Vector gap = Cam_Sub(goal, c);
        const bool still =
            std::fabs(gap.x) <= StillWithin && std::fabs(gap.y) <= StillWithin && std::fabs(gap.z) <= StillWithin;
        const bool entry = now - CAM_FLOAT(v, "mf_ZoneEnterTime") < EntryPhase;
        float a = 0.0f;
        if (!still && entry)
        {
            CAM_VEC(v, "mv_ZoneSpeed") = ZoneVar<MATH_tdst_Vector>(zone, CamZoneVar("mv_ZoneEntrySpeed"));
            a = ZoneVar<float>(zone, CamZoneVar("mf_ZoneEntryAccel"));
        }
        else
        {
            // Arriving early ends the entry phase by ageing its start: entered at 100 and there at
            // 102, the time becomes 95, and 102 - 95 = 7 is no longer under 5.
            if (still && entry)
                CAM_FLOAT(v, "mf_ZoneEnterTime") -= EntryPhase;
            fn_GetZoneNormalSpeed(zone, &CAM_VEC(v, "mv_ZoneSpeed"));
            a = ZoneVar<float>(zone, CamZoneVar("mf_ZoneAccel"));
        }
        a *= dt;
        MATH_tdst_Vector move{};
        MATH_tdst_Vector& speed = CAM_VEC(v, "mv_TrackSpeed");
        for (int32_t k = 0; k < 3; k++)
        {
            const float e = std::fabs(Axis(c, k) - Axis(goal, k));
            // An axis already on the goal is skipped: its move stays 0 and its stored speed is
            // left unchanged.
            if (e <= 0.0f)
                continue;
            Axis(speed, k) = Cam_f_TrackAxisSpeed(k, e, Axis(speed, k), a, dt * Axis(CAM_VEC(v, "mv_ZoneSpeed"), k));
            // The sign comes from the side the camera is on: at 3 with the goal at 5 the
            // difference is -2, so the move is positive.
            Axis(move, k) = (Axis(c, k) - Axis(goal, k) > 0.0f ? -1.0f : 1.0f) * Axis(speed, k);
        }
        // The axis farthest from the goal sets how far along the way the
        // camera gets this frame.
        int32_t lead = 0;
        for (int32_t k = 1; k < 3; k++)
            if (std::fabs(Axis(gap, k)) > std::fabs(Axis(gap, lead)))
                lead = k;
        // One fraction serves all three axes, which keeps the path straight. With a gap of (4, 1,
        // 0) and a lead move of 1, n is 0.25 and y moves 0.25 whatever its own speed says.
        float n = 1.0f;
        if (Axis(gap, lead) != 0.0f)
            n = std::fabs(Axis(move, lead) / Axis(gap, lead));
        position = Cam_Lerp(c, goal, n);
        // Dividing by the frame time turns distance per frame into distance per second: 0.1 at dt
        // 0.05 is stored as 2. A zero dt stores zeros instead of dividing.
        CAM_VEC(v, "mv_TrackMove") =
            dt > 0.0f ? MATH_tdst_Vector{speed.x / dt, speed.y / dt, speed.z / dt} : MATH_tdst_Vector{};
        CAM_VEC(v, "mv_TrackLastPos") = c;
    }
    AI_OBJSetPos(self, &position);

    MATH_tdst_Vector o{};
    fn_GetZoneLookOffset(zone, &o);
    // The offset must be turned from the target's axes into world axes before it is added to a
    // world point below.
    if (ZoneVar<int32_t>(zone, CamZoneVar("mb_ZoneLookLocal")))
    {
        MATH_tdst_Vector world{};
        AI_MATHVecLocalToWorld(target, &o, &world);
        o = world;
    }
    MATH_tdst_Vector look{};
    if (!ZoneVar<int32_t>(zone, CamZoneVar("mb_ZoneOffsetBlend")))
    {
        fn_GetZoneLookPoint(zone, &look);
        look = Cam_Add(look, o);
    }
    else
    {
        float blend = ZoneVar<float>(zone, CamZoneVar("mf_ZoneOffsetBlendTime"));
        // A zero in the zone means that the camera's own default time applies.
        if (blend == 0.0f)
            blend = CAM_FLOAT(v, "mf_TrackBlendTime");
        // With a blend time of 2 and a change at 10, t is 0.25 at 10.5. The first frame and a
        // blend time of 0 or less take the new offset in full.
        const float t =
            first || blend <= 0.0f ? 1.0f : std::clamp((now - CAM_FLOAT(v, "mf_OffsetChangeTime")) / blend, 0.0f, 1.0f);
        const MATH_tdst_Vector b = Cam_Lerp(CAM_VEC(v, "mv_LastTargetOffset"), off, t);
        // Once the blend is complete the new offset becomes the base, and the cleared time lets
        // the next change start its own blend.
        if (!Equal(off, CAM_VEC(v, "mv_LastTargetOffset")) && t == 1.0f)
        {
            CAM_VEC(v, "mv_LastTargetOffset") = off;
            CAM_FLOAT(v, "mf_OffsetChangeTime") = 0.0f;
        }
        const MATH_tdst_Vector aim = Cam_Add(Cam_Add(aimAt, b), o);
        float rate = ZoneVar<float>(zone, CamZoneVar("mf_ZoneLookRate"));
        if (rate == 0.0f)
            rate = CAM_FLOAT(v, "mf_TrackLookSpeed");
        // Too near the aim, or no rate: the sight stays as it was.
        look = Cam_Length(Cam_Sub(aim, position)) > LookWithin && rate > 0.0f
                   ? Cam_Lerp(position, aim, rate)
                   : Cam_Add(position, CAM_VEC(v, "mv_Sight"));
    }
    const MATH_tdst_Vector sight = Cam_Sub(look, position);
    // A zero-length sight has no direction, so the camera keeps its former one.
    if (Cam_Length(sight) > 0.0f)
    {
        CAM_VEC(v, "mv_Sight") = Cam_Unit(sight);
        const MATH_tdst_Vector up{0.0f, 0.0f, 2.0f};
        AI_OBJSetSightAndUp(self, &CAM_VEC(v, "mv_Sight"), &up);
    }
    fn_ApplyCameraMode(self, 2);
    // The flag is cleared this late because a frame that leaves early must not use it up; the
    // steps above work from the copy taken in first.
    if (first)
        CAM_INT(v, "mb_FirstZoneFrame") = 0;
    CAM_VEC(v, "mv_LastCameraPos") = position;
    if (CAM_INT(v, "mb_Trace"))
        EmptyRoutine("Camera_Track end");
    return AI_C_Code_CompiledEnd;
}
