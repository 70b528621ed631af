// The rotating lever and the box as the hero works them: the lever's grab
// and release, push factor, the hero kept at his grip, whether it turns
// toward a direction and whether it reached its stop; the box's push value.
#include "AIcompiled.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_math.h"
#include "AIfunctions_obj.h"
#include "AItime.h"
#include "IOModelsPrivate.h"
#include "BoxVars.h"
#include "LeverVars.h"
#include "ObjectsKeys.h"
#include "ObjectsProcs.h"
#include "SCRguard.h"

#include <cmath>

namespace
{
// These procedures answer the hero's code through an out parameter or by moving the actor. Each
// takes the lever through a guard and then reads or changes its variables, mi_LeverFlags above
// all. The grab sets the held bit and the release clears it, and both also work with the delay
// routine on track 3, which postpones the grab message. When the variables can't be had, the
// queries give a neutral answer: 0, or a factor of 1.
constexpr IO_tdst_Model<sizeof Lever_Vars / sizeof Lever_Vars[0]> LeverModel{Lever_Vars};
constexpr int32_t DelayTrack = 3;
constexpr float TypedLeverFactor = 1.2f;
// A lever of this type goes on to its next quarter stop once pushed.
constexpr int32_t QuarterTurnType = 1;

int32_t& LeverFlags(char* v)
{
    return IO_I(v, LeverVar("mi_LeverFlags"));
}
} // namespace

void fn_bGrabLever(OBJ_tdst_GameObject* lever, int32_t* out)
{
    *out = 0;
    SCR_tdst_ProcGuard guard(lever);
    OBJ_tdst_GameObject* self = guard.pst_Object;
    char* v = LeverModel.Vars(self);
    // A lever already held refuses a second grab, and out stays 0, so the caller must check it
    // before acting as the holder.
    if (!v || (LeverFlags(v) & Lever_C_Held))
        return;
    // The turning bit is dropped and the other bits are kept: flags 0x0A (turning, at the upper
    // stop) become 0x09 (held, at the upper stop).
    LeverFlags(v) = (LeverFlags(v) & ~Lever_C_Turning) | Lever_C_Held;
    if (IO_I(v, LeverVar("mi_NotifyOnGrab")))
    {
        // A delay of 0 sends the message at once; otherwise the time is noted and the delay
        // routine takes over. The time is stored before the routine is set, so that it is ready
        // when the routine first runs.
        if (IO_F(v, LeverVar("mf_GrabDelay")) == 0.0f)
            fn_SendLeverMessage(self, Lever_C_IdGrab);
        else
        {
            IO_F(v, LeverVar("mf_GrabTime")) = AI_TIMEGetTime();
            AI_AITrackSet(DelayTrack, AI_pst_FunctionOfKey(Objects_C_Key_IO_RotatingLever_GrabDelay));
        }
    }
    *out = 1;
}

void fn_ReleaseLever(OBJ_tdst_GameObject* lever, int32_t* out)
{
    *out = 0;
    SCR_tdst_ProcGuard guard(lever);
    OBJ_tdst_GameObject* self = guard.pst_Object;
    char* v = LeverModel.Vars(self);
    if (!v)
        return;
    // The turning bit must be tested before it is cleared below, since the click and the stop
    // event are meant for a lever let go in mid-turn.
    if (LeverFlags(v) & Lever_C_Turning)
    {
        IO_i_Play(self, IO_I(v, LeverVar("mi_SoundGroup")), IO_I(v, LeverVar("mk_SoundClick")));
        fn_NotifyLeverEvent(self, Lever_C_EventStopped);
    }
    LeverFlags(v) &= ~(Lever_C_Held | Lever_C_Turning);
    if (IO_I(v, LeverVar("mi_NotifyOnGrab")))
    {
        AI_tdst_Function* delayed = AI_pst_FunctionOfKey(Objects_C_Key_IO_RotatingLever_GrabDelay);
        // If the delay routine is still on its track, it is stopped and no release message is
        // sent; otherwise the release is reported at once.
        if (delayed && AI_AITrackIs(DelayTrack, delayed))
            AI_AITrackStop(DelayTrack);
        else
            fn_SendLeverMessage(self, Lever_C_IdRelease);
    }
    *out = 1;
}

void fn_fGetLeverPushFactor(OBJ_tdst_GameObject* lever, float* out)
{
    *out = 1.0f;
    SCR_tdst_ProcGuard guard(lever);
    char* v = LeverModel.Vars(guard.pst_Object);
    // The -1 for a missing lever falls outside the range 0 to 2, so the factor stays 1.
    const int32_t type = v ? IO_I(v, LeverVar("mi_LeverType")) : -1;
    if (type >= 0 && type <= 2)
        *out = TypedLeverFactor;
}

// The actor is put at a set distance along the lever's sight and a set offset to the side he
// already stands on. For a lever at the origin with sight (1, 0, 0), an actor at (3, 2, 1),
// distance 1.5 and offset 0.5, the point on the axis is (3, 0, 0), the side is (0, 1, 0) and he
// ends at (1.5, 0.5, 1), facing (0, -1, 0).
void fn_PlaceActorAtLever(OBJ_tdst_GameObject* lever, OBJ_tdst_GameObject* actor, float distance, float offset)
{
    SCR_tdst_ProcGuard guard(lever);
    OBJ_tdst_GameObject* self = guard.pst_Object;
    OBJ_tdst_GameObject* a = AI_ActorCodeToObject(actor);
    if (!self || !a)
        return;
    MATH_tdst_Vector at, sight, where;
    AI_OBJGetPos(self, &at);
    AI_OBJGetSight(self, &sight);
    AI_OBJGetPos(a, &where);
    // A second point on the axis, since the projection takes a line by two points.
    const MATH_tdst_Vector far = {at.x + sight.x, at.y + sight.y, at.z + sight.z};
    MATH_tdst_Vector onAxis;
    AI_MATHProjectOnLine(&where, &at, &far, &onAxis);
    MATH_tdst_Vector side = {where.x - onAxis.x, where.y - onAxis.y, 0.0f};
    const float l = std::sqrt(side.x * side.x + side.y * side.y);
    // An actor exactly on the axis has no side; the zero vector avoids a division by 0 and drops
    // the offset.
    side = l > 0.0f ? MATH_tdst_Vector{side.x / l, side.y / l, 0.0f} : MATH_tdst_Vector{0.0f, 0.0f, 0.0f};
    // The height is the actor's own, so he is moved in the horizontal plane and doesn't leave his
    // ground level.
    const MATH_tdst_Vector grip = {at.x + distance * sight.x + offset * side.x,
                                   at.y + distance * sight.y + offset * side.y, where.z};
    AI_OBJSetPos(a, &grip);
    // Without a side there is no direction to face, so the actor keeps the one he has.
    if (l > 0.0f)
    {
        const MATH_tdst_Vector facing = {-side.x, -side.y, 0.0f}, up = {0.0f, 0.0f, 1.0f};
        AI_OBJSetSightAndUp(a, &facing, &up);
    }
}

void fn_bCanLeverTurn(OBJ_tdst_GameObject* lever, int32_t* out, const MATH_tdst_Vector* direction)
{
    *out = 0;
    SCR_tdst_ProcGuard guard(lever);
    char* v = LeverModel.Vars(guard.pst_Object);
    if (!v || (LeverFlags(v) & Lever_C_Locked))
        return;
    MATH_tdst_Vector sight, d = *direction, z = {0.0f, 0.0f, 1.0f};
    AI_OBJGetSight(guard.pst_Object, &sight);
    const float angle = AI_MATHVecAngleSigned(&d, &sight, &z);
    // The sign of the angle tells the direction: positive is barred at the upper stop, negative at
    // the lower. An angle of 0 is barred by neither.
    if ((angle > 0.0f && (LeverFlags(v) & Lever_C_AtUpper)) || (angle < 0.0f && (LeverFlags(v) & Lever_C_AtLower)))
        return;
    *out = 1;
}

void fn_bIsLeverAtStop(OBJ_tdst_GameObject* lever, int32_t* out)
{
    SCR_tdst_ProcGuard guard(lever);
    // A missing lever answers 0, the same as one whose quarter bit is not set.
    char* v = LeverModel.Vars(guard.pst_Object);
    *out = v && (LeverFlags(v) & Lever_C_QuarterReached) ? 1 : 0;
}

void fn_bIsQuarterTurnLever(OBJ_tdst_GameObject* lever, int32_t* out)
{
    SCR_tdst_ProcGuard guard(lever);
    char* v = LeverModel.Vars(guard.pst_Object);
    *out = v && IO_I(v, LeverVar("mi_LeverType")) == QuarterTurnType ? 1 : 0;
}

// The length a push of the box covers.
void fn_fGetBoxPushValue(OBJ_tdst_GameObject* box, float* out)
{
    SCR_tdst_ProcGuard guard(box);
    // The block is asked for up to the end of the last box variable, not just the one that is
    // read; a null result gives a length of 0.
    char* v = IO_pc_ObjectVar(guard.pst_Object, 0, SCR_ul_VarsEnd(Box_Vars));
    *out = v ? IO_F(v, BoxVar("mf_PushLength")) : 0.0f;
}
