// The rotating lever (IO_RotatingLever): turns about world z when an actor
// pushes it or a drive message comes, clamps to its limits or turns by
// quarters, plays its sounds, tells its linked objects, drives others and
// keeps its angle and flags under its owner key.
#include "AIcompiled.h"
#include "AIcontext.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_math.h"
#include "AIfunctions_msg.h"
#include "AIfunctions_obj.h"
#include "AIlog.h"
#include "AItime.h"
#include "HeroProcs.h"
#include "IOManager.h"
#include "IOModelsPrivate.h"
#include "LeverVars.h"
#include "ObjectsKeys.h"
#include "ObjectsProcs.h"
#include "OwnerKeyState.h"
#include "SCRguard.h"

#include <cmath>

namespace
{
// The lever's state is an angle in radians, a quarter target and a flag word, kept in the object's
// script variables. fn_fGetLeverRotationStep turns a push into a step and fn_RotateLever applies
// one; drive messages go to fn_RotateLever directly. That procedure moves and clamps the angle,
// notifies the links, passes movement on and arms the stop check on track 2. The init has to come
// first, because it converts the limits, records the rest sight and loads the saved state.
constexpr float DegreesToRadians = 0.017453f;
constexpr float Quarter = 1.570796f;
constexpr uint32_t MostEntries = 10;
constexpr int32_t MsgUnlock = 110, MsgLock = 111, MsgSave = 7, SaveId = 1, RemoveId = 5;
constexpr IO_tdst_Model<sizeof Lever_Vars / sizeof Lever_Vars[0]> Model{Lever_Vars};

int32_t& Flags(char* v)
{
    return IO_I(v, LeverVar("mi_LeverFlags"));
}

bool HasLimits(char* v)
{
    // Both limits at 0 mean free turning. One limit away from 0 makes both count, so limits of 1.5
    // and 0 keep the lever between 0 and 1.5.
    return IO_F(v, LeverVar("mf_UpperLimit")) > 0.0f || IO_F(v, LeverVar("mf_LowerLimit")) < 0.0f;
}

void Play(OBJ_tdst_GameObject* self, char* v, const SCR_tdst_Var& sound)
{
    IO_i_Play(self, IO_I(v, LeverVar("mi_SoundGroup")), IO_I(v, sound));
}

// The leading entries of an object list that are set, from the count's
// initial value on, at most the list's length.
void CountLeading(char* v, const SCR_tdst_Var& list, const SCR_tdst_Var& count)
{
    int32_t& n = IO_I(v, count);
    for (uint32_t i = 0; i < MostEntries && IO_O(v, list, i).Get(); i++)
        n++;
}

// Bounds the count where it is used, since it grows from a stored value: -3 gives 0 and 14 gives
// 10.
int32_t Entries(char* v, const SCR_tdst_Var& count)
{
    const int32_t n = IO_I(v, count);
    return n < 0 ? 0 : (n > int32_t(MostEntries) ? int32_t(MostEntries) : n);
}

// Where the lever stands between its limits for an absolute drive: 0 at
// the upper, 1 at the lower. Without two different limits there is no
// range to divide by: 0.
float DrivePosition(char* v)
{
    const float up = IO_F(v, LeverVar("mf_UpperLimit")), low = IO_F(v, LeverVar("mf_LowerLimit"));
    if (up == low)
        return 0.0f;
    // With limits of 1 and -1, an angle of 0.5 gives (1 - 0.5) / 2 = 0.25.
    return (up - IO_F(v, LeverVar("mf_Angle"))) / (up - low);
}

// The position holds no place here: its x is the angle and its y the quarter target, and Apply
// must unpack them in the same order.
void Words(OBJ_tdst_GameObject*, char* v, IO_tdst_OwnerWords* out)
{
    out->i_Integer = Flags(v);
    out->b_Position = true;
    out->st_Position = {IO_F(v, LeverVar("mf_Angle")), IO_F(v, LeverVar("mf_QuarterTarget")), 0.0f};
}

bool Apply(OBJ_tdst_GameObject*, char* v, const IO_tdst_OwnerWords& w)
{
    Flags(v) = w.i_Integer;
    if (w.b_Position)
    {
        IO_F(v, LeverVar("mf_Angle")) = w.st_Position.x;
        IO_F(v, LeverVar("mf_QuarterTarget")) = w.st_Position.y;
    }
    return true;
}

void Turn(OBJ_tdst_GameObject* self, char* v)
{
    // Works from the rest sight and the whole angle, not from the present sight, so rounding
    // errors do not pile up.
    IO_TurnFromRest(self, IO_V(v, LeverVar("mv_RestSight")), IO_F(v, LeverVar("mf_Angle")));
}
} // namespace

const IO_tdst_OwnerModel Lever_Owner = {LeverVar("mk_owner").ul_Offset, IO_sz_OwnerKeyNotSet, Words, Apply, true};

int32_t IO_RotatingLever_Init()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = Model.Vars(self);
    if (!v)
        return AI_C_Code_CompiledEnd;
    AI_MSGAddMessageBox(self);
    float& up = IO_F(v, LeverVar("mf_UpperLimit"));
    float& low = IO_F(v, LeverVar("mf_LowerLimit"));
    if (up < 0.0f)
        EmptyRoutine("IO_RotatingLever_Init : the upper limit must not be negative");
    if (low > 0.0f)
        EmptyRoutine("IO_RotatingLever_Init : the lower limit must not be positive");
    EmptyRoutine(IO_I(v, LeverVar("mk_owner")) == -1 ? "IO_RotatingLever_Init : owner key not set"
                                                     : "IO_RotatingLever_Init : owner key set");
    if (!IO_I(v, LeverVar("mi_DriveRelative")) && up == 0.0f && low == 0.0f)
        EmptyRoutine("IO_RotatingLever_Init : an absolute drive needs limits");
    // Converted in place: the values are degrees until here and radians afterwards, so 90 becomes
    // about 1.5708. A second init on the same variables would scale them again.
    up *= DegreesToRadians;
    low *= DegreesToRadians;
    AI_OBJGetSight(self, &IO_V(v, LeverVar("mv_RestSight")));
    CountLeading(v, LeverVar("mo_Driven"), LeverVar("mi_DrivenCount"));
    CountLeading(v, LeverVar("mo_Linked"), LeverVar("mi_LinkCount"));
    // Comes after the conversion and before the comparison with the limits, which needs the loaded
    // angle.
    fn_LoadOwnerState(self, Lever_Owner);
    if (HasLimits(v))
    {
        const float a = IO_F(v, LeverVar("mf_Angle"));
        // An exact comparison works because the clamp in fn_RotateLever stores the limit itself.
        // With the flag set now, a first push against the limit is not announced as an arrival: a
        // lower limit of 0 and an angle of 0 start out as reached.
        if (a == up)
            Flags(v) |= Lever_C_AtUpper;
        if (a == low)
            Flags(v) |= Lever_C_AtLower;
    }
    Turn(self, v);
    IO_ListenRemoval(self, AI_pst_FunctionOfKey(Objects_C_Key_IO_RotatingLever_Remove));
    return AI_C_Code_CompiledEnd;
}

int32_t IO_RotatingLever_Register()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = Model.Vars(self);
    if (!v)
        return AI_C_Code_CompiledEnd;
    if (IO_I(v, LeverVar("mi_RegisterInManager")))
        if (OBJ_tdst_GameObject* manager = IO_pst_PresentManager())
        {
            fn_RegisterObject(manager, IO_C_KindLever, self);
            fn_RegisterKeyedObject(manager, self, IO_I(v, LeverVar("mi_LimitEvent")));
        }
    // The init registered the listener already: it stays there once, so
    // the removal runs once.
    IO_ListenRemoval(self, AI_pst_FunctionOfKey(Objects_C_Key_IO_RotatingLever_Remove));
    return AI_C_Code_CompiledEnd;
}

int32_t IO_RotatingLever_Remove()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = Model.Vars(self);
    if (!v)
        return AI_C_Code_CompiledEnd;
    if (OBJ_tdst_GameObject* manager = IO_pst_PresentManager())
    {
        if (IO_I(v, LeverVar("mi_RegisterInManager")))
            fn_UnregisterObject(manager, IO_C_KindLever, self);
        // Runs whether or not mi_RegisterInManager is set, unlike the removal by kind.
        fn_UnregisterKeyedObject(manager, self);
    }
    fn_SaveOwnerState(self, Lever_Owner);
    return AI_C_Code_CompiledEnd;
}

int32_t IO_RotatingLever_Messages()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = Model.Vars(self);
    if (!v)
        return AI_C_Code_CompiledEnd;
    while (AI_MSGGetCount(self) > 0)
    {
        const AI_tdst_Message m = *AI_MSGPop(self);
        float applied = 0.0f;
        if (m.i_Type == Lever_C_MsgDrive)
        {
            float step = 0.0f;
            if (m.i_Id == Lever_C_DriveRelative)
                step = IO_f_Value(m);
            else if (m.i_Id == Lever_C_DriveAbsolute)
            {
                const float low = IO_F(v, LeverVar("mf_LowerLimit"));
                step = low + (IO_F(v, LeverVar("mf_UpperLimit")) - low) * IO_f_Value(m);
            }
            else
                EmptyRoutine("IO_RotatingLever : unknown drive id %d", m.i_Id);
            // The last argument is 0, so a driven lever does not drive its own list in turn; two
            // levers that drive each other cannot pass messages back and forth without end.
            fn_RotateLever(self, &applied, step, 0);
        }
        else if (m.i_Type == MsgUnlock)
            Flags(v) &= ~Lever_C_Locked;
        else if (m.i_Type == MsgLock)
            Flags(v) |= Lever_C_Locked;
        else if (m.i_Type == MsgSave && m.i_Id == SaveId)
            fn_SaveOwnerState(self, Lever_Owner);
        else if (m.i_Type == MsgSave && m.i_Id == RemoveId)
        {
            if (const int32_t code = IO_i_RemoveNow(self, Objects_C_Key_IO_RotatingLever_Remove,
                                                    "IO_RotatingLever : removed by message"))
                return code;
        }
    }
    return AI_C_Code_CompiledEnd;
}

// Runs on track 2 once fn_RotateLever has begun a turn. It sets mf_LastStep to 0 on each run and a
// rotation writes it again, so a 0 found on the next run means that the lever has not moved in
// between. A reached quarter ends the turn without that wait.
int32_t IO_RotatingLever_StopCheck()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = Model.Vars(self);
    if (!v)
        return AI_C_Code_CompiledEnd;
    float& last = IO_F(v, LeverVar("mf_LastStep"));
    if (last == 0.0f || (Flags(v) & Lever_C_QuarterReached))
    {
        if (Flags(v) & Lever_C_Turning)
            Play(self, v, LeverVar("mk_SoundClick"));
        fn_NotifyLeverEvent(self, Lever_C_EventStopped);
        Flags(v) &= ~Lever_C_Turning;
        AI_AITrackStop(2);
    }
    last = 0.0f;
    return AI_C_Code_CompiledEnd;
}

int32_t IO_RotatingLever_GrabDelay()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = Model.Vars(self);
    if (!v)
        return AI_C_Code_CompiledEnd;
    if (AI_TIMEIsElapsed(IO_F(v, LeverVar("mf_GrabTime")), IO_F(v, LeverVar("mf_GrabDelay"))))
    {
        fn_SendLeverMessage(self, Lever_C_IdGrab);
        AI_AITrackStop(3);
    }
    return AI_C_Code_CompiledEnd;
}

void fn_fGetLeverRotationStep(OBJ_tdst_GameObject* lever, float* out, OBJ_tdst_GameObject* actor, float, int32_t side)
{
    *out = 0.0f;
    SCR_tdst_ProcGuard guard(lever);
    char* v = Model.Vars(guard.pst_Object);
    if (!v)
        return;
    OBJ_tdst_GameObject* a = AI_ActorCodeToObject(actor);
    if (!a)
        EmptyRoutine("IO_RotatingLever : Invalid Actor");
    // The lock is tested here and not in fn_RotateLever, so it holds back pushes but not drive
    // messages.
    if (Flags(v) & Lever_C_Locked)
        return;
    float angle = 0.0f;
    if (a)
    {
        MATH_tdst_Vector mine, theirs, z = {0.0f, 0.0f, 1.0f};
        AI_OBJGetSight(guard.pst_Object, &mine);
        AI_OBJGetSight(a, &theirs);
        angle = AI_MATHVecAngleSigned(&mine, &theirs, &z);
    }
    float step = AI_TIMEGetObjectFrameTime() * (IO_I(v, LeverVar("mi_LeverType")) == 1 ? 0.5f : 0.75f);
    // Side and angle choose the direction together: a positive angle gives a negative step with
    // side 1 and a positive one otherwise; an angle of 0 or less, as without an actor, gives the
    // reverse.
    if ((angle > 0.0f && side == 1) || (angle <= 0.0f && side != 1))
        step = -step;
    *out = step;
}

// Moves the angle, settles the quarter and the limits, then handles start, drive and sight, which
// need the corrected angle and last step. The output is the part of the step really made, which
// can be less than what was asked.
void fn_RotateLever(OBJ_tdst_GameObject* lever, float* out, float step, int32_t drive)
{
    *out = 0.0f;
    SCR_tdst_ProcGuard guard(lever);
    OBJ_tdst_GameObject* self = guard.pst_Object;
    char* v = Model.Vars(self);
    if (!v)
        return;
    int32_t& flags = Flags(v);
    float& angle = IO_F(v, LeverVar("mf_Angle"));
    float& last = IO_F(v, LeverVar("mf_LastStep"));
    last = step;
    if (IO_I(v, LeverVar("mi_LeverType")) != 1)
        angle += step;
    else
    {
        const float s = step < 0.0f ? -1.0f : 1.0f;
        float& target = IO_F(v, LeverVar("mf_QuarterTarget"));
        // The target is fixed when a turn begins and kept until the stop check clears the turning
        // flag. The old reached flag must go here, or the test further down would not start the
        // new turn.
        if (!(flags & Lever_C_Turning))
        {
            flags &= ~Lever_C_QuarterReached;
            target = angle + s * Quarter;
        }
        const float before = angle;
        angle += step;
        // An overshoot is cut back to the target: from 1.56 with a step of 0.02 and a target of
        // 1.570796, the last step becomes 0.010796. Landing exactly on the target does not count
        // as reached yet.
        if ((s > 0.0f && angle > target) || (s < 0.0f && angle < target))
        {
            Play(self, v, LeverVar("mk_SoundClick"));
            flags |= Lever_C_QuarterReached;
            last = target - before;
            angle = target;
        }
    }
    if (HasLimits(v))
    {
        const float up = IO_F(v, LeverVar("mf_UpperLimit")), low = IO_F(v, LeverVar("mf_LowerLimit"));
        const int32_t lock = IO_I(v, LeverVar("mi_LockOnReach"));
        if (up >= 0.0f && angle >= up)
        {
            if (!(flags & Lever_C_AtUpper))
            {
                Play(self, v, LeverVar("mk_SoundReachUpper"));
                fn_NotifyLeverEvent(self, Lever_C_EventUpper);
            }
            // Keeps the part of the step that fits: from 0.98 with a step of 0.05 and a limit of
            // 1, 0.02 remains. At the limit itself 0 remains, which lets the stop check end the
            // turn.
            last = step - (angle - up);
            flags |= Lever_C_AtUpper | (lock == 1 ? Lever_C_Locked : 0);
        }
        else
        {
            if (flags & Lever_C_AtUpper)
                Play(self, v, LeverVar("mk_SoundLeaveUpper"));
            flags &= ~Lever_C_AtUpper;
        }
        if (low <= 0.0f && angle <= low)
        {
            if (!(flags & Lever_C_AtLower))
            {
                Play(self, v, LeverVar("mk_SoundReachLower"));
                fn_NotifyLeverEvent(self, Lever_C_EventLower);
            }
            last = step + (low - angle);
            flags |= Lever_C_AtLower | (lock == 2 ? Lever_C_Locked : 0);
        }
        else
        {
            if (flags & Lever_C_AtLower)
                Play(self, v, LeverVar("mk_SoundLeaveLower"));
            flags &= ~Lever_C_AtLower;
        }
        // Has to follow both branches, which work out the overshoot from the angle before it is
        // clamped.
        angle = std::fmin(std::fmax(angle, low), up);
    }
    // A step that ends at a limit or a quarter starts no turn. Otherwise the first step arms the
    // stop check, and later ones find the flag set.
    if (!(flags & (Lever_C_QuarterReached | Lever_C_AtUpper | Lever_C_AtLower)))
    {
        if (!(flags & Lever_C_Turning))
        {
            Play(self, v, step >= 0.0f ? LeverVar("mk_SoundStartPlus") : LeverVar("mk_SoundStartMinus"));
            fn_SendLeverStartMessage(self, step >= 0.0f ? Lever_C_IdStartPlus : Lever_C_IdStartMinus);
            AI_AITrackSet(2, AI_pst_FunctionOfKey(Objects_C_Key_IO_RotatingLever_StopCheck));
        }
        flags |= Lever_C_Turning;
    }
    if (drive)
    {
        const bool relative = IO_I(v, LeverVar("mi_DriveRelative")) != 0;
        // A relative drive passes on the movement really made, so a limit holds back the driven
        // objects too: a scale of 2 and a last step of 0.02 send 0.04. An absolute drive sends the
        // position instead.
        const float value = relative ? IO_F(v, LeverVar("mf_DriveScale")) * last : DrivePosition(v);
        const int32_t n = Entries(v, LeverVar("mi_DrivenCount"));
        for (int32_t i = 0; i < n; i++)
            IO_SendType(IO_O(v, LeverVar("mo_Driven"), i).Get(), self, Lever_C_MsgDrive,
                        relative ? Lever_C_DriveRelative : Lever_C_DriveAbsolute, value);
    }
    Turn(self, v);
    *out = last;
}

// Both arguments are distances in radians from the present angle. A negative one puts the limit at
// the angle itself and marks that end as reached; 0 stores a limit of 0. At an angle of 0.5, up 1
// and down -1 give limits of 1.5 and 0.5.
void fn_SetRotationLimits(OBJ_tdst_GameObject* lever, float up, float down)
{
    SCR_tdst_ProcGuard guard(lever);
    char* v = Model.Vars(guard.pst_Object);
    if (!v)
        return;
    const float angle = IO_F(v, LeverVar("mf_Angle"));
    int32_t& flags = Flags(v);
    IO_F(v, LeverVar("mf_UpperLimit")) = up < 0.0f ? angle : (up == 0.0f ? 0.0f : angle + up);
    flags = up < 0.0f ? (flags | Lever_C_AtUpper) : (flags & ~Lever_C_AtUpper);
    IO_F(v, LeverVar("mf_LowerLimit")) = down < 0.0f ? angle : (down == 0.0f ? 0.0f : angle - down);
    flags = down < 0.0f ? (flags | Lever_C_AtLower) : (flags & ~Lever_C_AtLower);
}

void fn_LockLever(OBJ_tdst_GameObject* lever, int32_t on)
{
    SCR_tdst_ProcGuard guard(lever);
    if (char* v = Model.Vars(guard.pst_Object))
        Flags(v) = on ? (Flags(v) | Lever_C_Locked) : (Flags(v) & ~Lever_C_Locked);
}

void fn_NotifyLeverEvent(OBJ_tdst_GameObject* lever, int32_t kind)
{
    SCR_tdst_ProcGuard guard(lever);
    OBJ_tdst_GameObject* self = guard.pst_Object;
    char* v = Model.Vars(self);
    if (!v || kind < Lever_C_EventUpper || kind > Lever_C_EventStopped)
        return;
    const SCR_tdst_Var* kinds[] = {&LeverVar("mi_UpperMessageKind"), &LeverVar("mi_LowerMessageKind"),
                                   &LeverVar("mi_StopMessageKind")};
    const int32_t n = Entries(v, LeverVar("mi_LinkCount"));
    int32_t id = 2;
    for (int32_t i = 0; i < n; i++)
    {
        OBJ_tdst_GameObject* linked = IO_O(v, LeverVar("mo_Linked"), i).Get();
        if (!IO_I(v, LeverVar("mi_SendMessages")))
        {
            fn_RefreshLinkedObject(linked);
            continue;
        }
        const int32_t k = IO_I(v, *kinds[kind], i);
        // A kind other than 1 or 2 reuses the id of the link before it, or 2 at the start: kinds
        // 1, 0, 2 send on, on, off.
        id = k == 1 ? Lever_C_IdOn : (k == 2 ? Lever_C_IdOff : id);
        IO_SendId(linked, self, id, IO_F(v, LeverVar("mf_LinkDelays"), i), nullptr, IO_F(v, LeverVar("mf_Angle")));
    }
    IO_RelayEvent(self, IO_I(v, kind == Lever_C_EventStopped ? LeverVar("mi_StopEvent") : LeverVar("mi_LimitEvent")));
}

void fn_SendLeverMessage(OBJ_tdst_GameObject* lever, int32_t id)
{
    SCR_tdst_ProcGuard guard(lever);
    OBJ_tdst_GameObject* self = guard.pst_Object;
    char* v = Model.Vars(self);
    if (!v)
        return;
    const int32_t n = Entries(v, LeverVar("mi_LinkCount"));
    for (int32_t i = 0; i < n; i++)
        IO_SendId(IO_O(v, LeverVar("mo_Linked"), i).Get(), self, id, IO_F(v, LeverVar("mf_LinkDelays"), i), nullptr,
                  IO_F(v, LeverVar("mf_Angle")));
}

void fn_SendLeverStartMessage(OBJ_tdst_GameObject* lever, int32_t id)
{
    SCR_tdst_ProcGuard guard(lever);
    char* v = Model.Vars(guard.pst_Object);
    if (v && IO_I(v, LeverVar("mi_SendStartMessages")))
        fn_SendLeverMessage(guard.pst_Object, id);
}
