// The tilt platform (IO_TiltPlatform): levels itself when an actor arrives,
// then wobbles gently; turns by quarters or halves on messages; topples to
// a stored angle. It keeps nothing under an owner key.
#include "AIcompiled.h"
#include "AIcontext.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_math.h"
#include "AIfunctions_msg.h"
#include "AIfunctions_obj.h"
#include "AIlog.h"
#include "AItime.h"
#include "IOModelsPrivate.h"
#include "ObjectsKeys.h"
#include "ObjectsProcs.h"
#include "RotatorVars.h"
#include "SCRguard.h"

#include <cmath>

namespace
{
// Each routine gets the platform's variables through this table and leaves before touching
// anything when Vars(self) gives null.
constexpr IO_tdst_Model<sizeof Tilt_Vars / sizeof Tilt_Vars[0]> Model{Tilt_Vars};
constexpr float DegreesToRadians = 0.017453f;
constexpr float QuarterTurn = 1.5707964f, HalfTurn = 3.1415927f;
constexpr float LevelRate = 2.5f, SmallestStep = 0.003f;
constexpr MATH_tdst_Vector Up = {0.0f, 0.0f, 1.0f};

// Level, Turn and Topple share track 2, so starting one takes the place of whichever motion was
// under way there.
void SetTrack2(uint32_t key)
{
    AI_AITrackSet(2, AI_pst_FunctionOfKey(key));
}

// The current tilt: the angle between the platform's up axis and world z.
float Tilt(OBJ_tdst_GameObject* self)
{
    MATH_tdst_Vector up;
    AI_OBJGetUp(self, &up);
    return AI_MATHVecAngle(&up, &Up);
}

// The turn for one frame grows with the tilt, so levelling slows towards upright and toppling
// gathers speed. With a frame time of 0.02 and a tilt of 0.2 the step is 0.02 * 0.2 * 2.5 = 0.01.
// Small tilts use the floor of 0.003; without it a topple from dead level would never start.
float Step(OBJ_tdst_GameObject* self)
{
    return std::fmax(AI_TIMEGetObjectFrameTime() * Tilt(self) * LevelRate, SmallestStep);
}

MATH_tdst_Vector FlatSight(OBJ_tdst_GameObject* self)
{
    MATH_tdst_Vector s;
    AI_OBJGetSight(self, &s);
    s.z = 0.0f;
    // A vertical sight leaves no length to divide by, so world y stands in. Otherwise (0.6, 0,
    // 0.8) gives (1, 0, 0).
    const float n = std::sqrt(s.x * s.x + s.y * s.y);
    return n > 0.0f ? MATH_tdst_Vector{s.x / n, s.y / n, 0.0f} : MATH_tdst_Vector{0.0f, 1.0f, 0.0f};
}

// Up turned about the platform's first axis by the angle.
void TiltUpBy(OBJ_tdst_GameObject* self, float angle)
{
    MATH_tdst_Vector axis, up;
    AI_OBJGetHorizontal(self, &axis);
    // The turn begins at world up and not at the present up axis, so the angle is absolute:
    // calling this each frame with the same value does not add up.
    AI_MATHVecRotateAxis(&Up, &axis, angle, &up);
    AI_OBJSetUp(self, &up);
}

void TurnSightAboutUp(OBJ_tdst_GameObject* self, float angle)
{
    MATH_tdst_Vector sight, up, turned;
    AI_OBJGetSight(self, &sight);
    AI_OBJGetUp(self, &up);
    AI_MATHVecRotateAxis(&sight, &up, angle, &turned);
    AI_OBJSetSight(self, &turned);
}

void Arrive(OBJ_tdst_GameObject* self, char* v, OBJ_tdst_GameObject* sender)
{
    IO_I(v, TiltVar("mi_Reversed")) = 0;
    IO_I(v, TiltVar("mi_WobbleSign")) = 1;
    IO_I(v, TiltVar("mi_TiltState")) = Tilt_C_Levelling;
    OBJ_tdst_GameObject* actor = AI_ActorCodeToObject(sender);
    if (actor)
    {
        MATH_tdst_Vector mine, theirs;
        AI_OBJGetSight(self, &mine);
        AI_OBJGetSight(actor, &theirs);
        // A negative dot product means the two sights point more against than along each other:
        // (0, 1, 0) and (0, -1, 0) give -1, and the platform counts as reversed. Sights at right
        // angles give 0 and stay unreversed.
        if (mine.x * theirs.x + mine.y * theirs.y + mine.z * theirs.z < 0.0f)
        {
            IO_I(v, TiltVar("mi_Reversed")) = 1;
            IO_I(v, TiltVar("mi_WobbleSign")) = -1;
        }
    }
    fn_fGetActorAxisOffset(self, &IO_F(v, TiltVar("mf_ActorOffset")), sender);
    SetTrack2(Objects_C_Key_IO_TiltPlatform_Level);
}
} // namespace

void fn_fGetActorAxisOffset(OBJ_tdst_GameObject* object, float* out, OBJ_tdst_GameObject* actor)
{
    *out = 0.0f;
    SCR_tdst_ProcGuard guard(object);
    OBJ_tdst_GameObject* a = AI_ActorCodeToObject(actor);
    if (!guard.pst_Object || !a)
        return;
    MATH_tdst_Vector p, q, local;
    AI_OBJGetPos(a, &p);
    AI_OBJGetPos(guard.pst_Object, &q);
    const MATH_tdst_Vector d = {p.x - q.x, p.y - q.y, p.z - q.z};
    AI_MATHVecWorldToLocal(guard.pst_Object, &d, &local);
    *out = local.z;
}

int32_t IO_TiltPlatform_Init()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = Model.Vars(self);
    if (!v)
        return AI_C_Code_CompiledEnd;
    AI_MSGAddMessageBox(self);
    AI_AISetExecOrder(self, 210);
    float& a2 = IO_F(v, TiltVar("mf_ToppleAngles"), 2);
    float& a3 = IO_F(v, TiltVar("mf_ToppleAngles"), 3);
    // After the swap, quarter 2 reads the angle stored in element 3 and quarter 3 the one in
    // element 2. It works in place, so running it twice on the same values restores the first
    // order.
    std::swap(a2, a3);
    IO_I(v, TiltVar("mi_TiltState")) = Tilt_C_Idle;
    EmptyRoutine("IO_TiltPlatform_Init : ready");
    AI_AITrackSet(0, AI_pst_FunctionOfKey(Objects_C_Key_IO_TiltPlatform_Messages));
    return AI_C_Code_CompiledEnd;
}

int32_t IO_TiltPlatform_Messages()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = Model.Vars(self);
    if (!v)
        return AI_C_Code_CompiledEnd;
    // Inside the switch, continue goes on to the next message, while break leaves the switch and
    // meets the break below it, which ends the loop. Arrivals and unknown types therefore do not
    // use up the frame.
    while (AI_MSGGetCount(self) > 0)
    {
        const AI_tdst_Message m = *AI_MSGPop(self);
        int32_t& quarter = IO_I(v, TiltVar("mi_Quarter"));
        switch (m.i_Type)
        {
        case Tilt_C_MsgArrive:
            Arrive(self, v, m.pst_Sender.Get());
            continue;
        case Tilt_C_MsgQuarterSmooth:
        {
            // Counts down, as the smooth turn goes by a negative quarter: 2 becomes 1, and 0 wraps
            // to 3.
            quarter = quarter - 1 < 0 ? 3 : quarter - 1;
            MATH_tdst_Vector& scratch = IO_V(v, TiltVar("mv_TurnScratch"));
            scratch = FlatSight(self);
            MATH_tdst_Vector z = Up;
            AI_MATHVecRotateAxis(&scratch, &z, -QuarterTurn, &IO_V(v, TiltVar("mv_TurnTarget")));
            IO_I(v, TiltVar("mi_TiltState")) = Tilt_C_Turned;
            SetTrack2(Objects_C_Key_IO_TiltPlatform_Turn);
            break;
        }
        case Tilt_C_MsgQuarter:
        case Tilt_C_MsgHalf:
        {
            const bool half = m.i_Type == Tilt_C_MsgHalf;
            // These turns happen at once and start no track. From quarter 3 a half turn gives (3 +
            // 2) % 4 = 1.
            quarter = (quarter + (half ? 2 : 1)) % 4;
            TurnSightAboutUp(self, half ? HalfTurn : QuarterTurn);
            IO_I(v, TiltVar("mi_TiltState")) = Tilt_C_Turned;
            break;
        }
        case Tilt_C_MsgTopple:
            IO_I(v, TiltVar("mi_TiltState")) = Tilt_C_Toppling;
            SetTrack2(Objects_C_Key_IO_TiltPlatform_Topple);
            break;
        default:
            continue;
        }
        // A turn or a topple ends the handler's frame; the rest waits.
        break;
    }
    return AI_C_Code_CompiledEnd;
}

int32_t IO_TiltPlatform_Level()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = Model.Vars(self);
    if (!v)
        return AI_C_Code_CompiledEnd;
    const float c = Tilt(self), step = Step(self);
    // Once the step would carry past upright, the axis is set exactly and Wobble takes over: a
    // tilt of 0.002 against the least step of 0.003 ends here.
    if (c - step < 0.0f)
    {
        AI_OBJSetUp(self, &Up);
        IO_F(v, TiltVar("mf_WobbleTarget")) = 0.0f;
        IO_I(v, TiltVar("mi_TiltState")) = Tilt_C_Wobbling;
        AI_AITrackCurChange(AI_pst_FunctionOfKey(Objects_C_Key_IO_TiltPlatform_Wobble));
        return AI_C_Code_CompiledEnd;
    }
    MATH_tdst_Vector sight;
    AI_OBJGetSight(self, &sight);
    AI_OBJRotateX(self, sight.z > 0.0f ? step : -step);
    return AI_C_Code_CompiledEnd;
}

int32_t IO_TiltPlatform_Topple()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = Model.Vars(self);
    if (!v)
        return AI_C_Code_CompiledEnd;
    const bool reversed = IO_I(v, TiltVar("mi_Reversed")) != 0;
    // The remainder of a negative value is negative, so it is shifted and taken again: -1 gives 3.
    // A reversed platform then uses the opposite quarter's angle, so 1 becomes 3.
    const int32_t q = (IO_I(v, TiltVar("mi_Quarter")) % 4 + 4) % 4;
    const uint32_t element = static_cast<uint32_t>(reversed ? (q + 2) % 4 : q);
    const float target = IO_F(v, TiltVar("mf_ToppleAngles"), element) * DegreesToRadians;
    const float c = Tilt(self), step = Step(self);
    // Stops before overshooting: 30 degrees is 0.5236, and at a tilt of 0.51 with a step of 0.0255
    // the sum passes it, so the up axis is set to the target itself.
    if (step + c > target)
    {
        IO_I(v, TiltVar("mi_TiltState")) = Tilt_C_Idle;
        TiltUpBy(self, reversed ? -target : target);
        AI_AITrackStop(2);
        return AI_C_Code_CompiledEnd;
    }
    AI_OBJRotateX(self, reversed ? -step : step);
    return AI_C_Code_CompiledEnd;
}

int32_t IO_TiltPlatform_Turn()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = Model.Vars(self);
    if (!v)
        return AI_C_Code_CompiledEnd;
    const MATH_tdst_Vector flat = FlatSight(self);
    const MATH_tdst_Vector& target = IO_V(v, TiltVar("mv_TurnTarget"));
    MATH_tdst_Vector blend, up;
    // Each run covers a tenth of what is left, so the steps shrink and the target would be
    // approached without being met; the tolerance of 0.05 below ends the turn.
    AI_MATHVecSlerp(&flat, &target, 0.1f, &blend);
    AI_OBJGetUp(self, &up);
    if (AI_MATHVecEqual(&blend, &target, 0.05f))
    {
        IO_F(v, TiltVar("mf_WobbleTarget")) = 0.0f;
        AI_OBJSetSightAndUp(self, &target, &up);
        IO_I(v, TiltVar("mi_TiltState")) = Tilt_C_Wobbling;
        AI_AITrackCurChange(AI_pst_FunctionOfKey(Objects_C_Key_IO_TiltPlatform_Wobble));
        return AI_C_Code_CompiledEnd;
    }
    AI_OBJSetUpAndSight(self, &blend, &up);
    return AI_C_Code_CompiledEnd;
}

int32_t IO_TiltPlatform_Wobble()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = Model.Vars(self);
    if (!v)
        return AI_C_Code_CompiledEnd;
    // The actor's offset narrows the wobble: at 0 the range is about 0.061 to 0.227, at 5 it is
    // 0.031 to 0.127, and from 10 upwards 0 to 0.026. Negative offsets count as 0.
    const float k = std::fmin(std::fmax(IO_F(v, TiltVar("mf_ActorOffset")) / 10.0f, 0.0f), 1.0f);
    const float lo = (1.0f - k) * 0.0610855f;
    const float hi = (1.0f - k) * 0.226889f + k * 0.0261795f;
    const float t = std::fmin(std::fmax(AI_TIMEGetObjectFrameTime() * 3.0f, 0.0f), 1.0f);
    float& target = IO_F(v, TiltVar("mf_WobbleTarget"));
    // The blend works on the size of the tilt, and the sign is put on last. With tilt 0.1, target
    // 0.2 and t 0.06 it gives 0.106, or -0.106 for a reversed platform.
    const float tilt = static_cast<float>(IO_I(v, TiltVar("mi_WobbleSign"))) * ((1.0f - t) * Tilt(self) + t * target);
    float& start = IO_F(v, TiltVar("mf_WobbleStart"));
    float& interval = IO_F(v, TiltVar("mf_WobbleInterval"));
    if (AI_TIMEIsElapsed(start, interval))
    {
        start = AI_TIMEGetTime();
        interval = AI_MATHRandomFloat(0.2f, 0.6f);
        target = AI_MATHRandomFloat(lo, hi);
    }
    TiltUpBy(self, tilt);
    return AI_C_Code_CompiledEnd;
}
