// The shaft lift (IO_ShaftLift): the lift, with the hero on it, turns half
// a turn while rising to a first height; then three wall segments scroll
// down past it without end, each re-stacked on top with a random turn, until
// a stop message; two recyclings later the lift rises to its final height,
// the replacement is shown and the scrolling set hidden. Every move uses the
// frame time of the first frame, so the speed does not follow the frame rate.
// The speed, both rises and the segments' gap are the level's when it gives
// them; the half turn then keeps its pace to the first top.
#include "AIcompiled.h"
#include "AIcontext.h"
#include "AIinterp.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_col.h"
#include "AIfunctions_math.h"
#include "AIfunctions_msg.h"
#include "AIfunctions_obj.h"
#include "AItime.h"
#include "HeroVars.h"
#include "IOModelsPrivate.h"
#include "ObjectsKeys.h"
#include "SCRguard.h"
#include "SCRresolve.h"
#include "ScriptedMoverVars.h"

#include <cstring>
#include <string_view>

namespace
{
constexpr IO_tdst_Model<sizeof Lift_Vars / sizeof Lift_Vars[0]> Model{Lift_Vars};
constexpr IO_tdst_Model<sizeof Lift_RiseVars / sizeof Lift_RiseVars[0]> RiseModel{Lift_RiseVars};
constexpr uint32_t HeroKey = 0xcc000431;
constexpr int32_t MsgStart = 110, MsgStop104 = 104, MsgStop111 = 111, IdStart = 206, IdStop = 207;
constexpr int32_t SoundGroup = 2, AllCobs = -1, RunTrack = 4, StopsBeforeAscent = 2;
constexpr float Pi = 3.1415929f, HalfTurnSeconds = 17.0f, Speed = 4.0f, FirstRise = 70.0f, FinalRise = 154.0f,
                StackGap = 30.0f;
constexpr float SegmentAngles[] = {0.0f, 1.5707964f, 3.1415927f, 2.3561945f};

const SCR_tdst_Var& LV(std::string_view name)
{
    return SCR_Var(Lift_Vars, name);
}

int32_t& I(char* v, std::string_view name)
{
    return IO_I(v, LV(name));
}

float& F(char* v, std::string_view name, uint32_t i = 0)
{
    return IO_F(v, LV(name), i);
}

OBJ_tdst_GameObject* Obj(char* v, std::string_view name, uint32_t i = 0)
{
    return AI_ActorCodeToObject(IO_O(v, LV(name), i).Get());
}

// The level's value when it gives a positive number, else the usual one.
float Given(float* given, float usual)
{
    if (!given || !(*given > 0.0f && *given < 1e30f))
        return usual;
    return *given;
}

float* Rise(char* rise, std::string_view name)
{
    return rise ? &IO_F(rise, SCR_Var(Lift_RiseVars, name)) : nullptr;
}

float Z(OBJ_tdst_GameObject* o)
{
    MATH_tdst_Vector p = {0.0f, 0.0f, 0.0f};
    if (o)
        AI_OBJGetPos(o, &p);
    return p.z;
}

// The hero's stay-attached flag: while set his falls do not take him off
// the lift he is a child of.
void StayAttached(int32_t on)
{
    if (char* p = IO_pc_ObjectVar(SCR_pst_ObjectOfKey(HeroKey), Hero_Var("mb_StayAttached").ul_Offset, 4))
        std::memcpy(p, &on, sizeof on);
}

void Show(OBJ_tdst_GameObject* o, bool shown)
{
    if (!o)
        return;
    AI_OBJSetHidden(o, shown ? 0 : 1);
    AI_COLChangeActiveCobs(o, shown ? AllCobs : 0, shown ? 0 : AllCobs);
}

void PlaceLift(char* v, OBJ_tdst_GameObject* lift, float z)
{
    const MATH_tdst_Vector at = {F(v, "mf_LiftX"), F(v, "mf_LiftY"), z};
    AI_OBJSetPos(lift, &at);
}

void FirstAscent(char* v, OBJ_tdst_GameObject* lift)
{
    const float step = F(v, "mf_StepTime") * Pi / F(v, "mf_HalfTurnTime");
    float& angle = F(v, "mf_LiftAngle");
    angle += step;
    if (angle > Pi)
    {
        angle = Pi;
        const MATH_tdst_Vector rest = IO_V(v, LV("mv_LiftSight"));
        const MATH_tdst_Vector back = {-rest.x, -rest.y, -rest.z};
        AI_OBJSetSight(lift, &back);
    }
    else
        AI_OBJRotateZ(lift, step);
    const float z = Z(lift) + F(v, "mf_RiseSpeed") * F(v, "mf_StepTime");
    PlaceLift(v, lift, z);
    if (z >= F(v, "mf_FirstTop"))
    {
        I(v, "mi_LiftState") = Lift_C_Shaft;
        StayAttached(0);
    }
}

// The shaft: the segment due is recycled, or the stop honoured at the
// second recycling after it was asked; then the segments scroll down.
void Scroll(OBJ_tdst_GameObject* self, char* v)
{
    int32_t& k = I(v, "mi_SegmentIndex");
    if (k < 0 || k >= static_cast<int32_t>(Lift_C_Segments))
        k = 0;
    OBJ_tdst_GameObject* segment = Obj(v, "mo_Segments", static_cast<uint32_t>(k));
    if (segment && Z(segment) <= F(v, "mf_WrapHeight"))
    {
        if (I(v, "mi_StopRequested") && ++I(v, "mi_StopCount") >= StopsBeforeAscent)
        {
            IO_i_Play(self, SoundGroup, I(v, "mk_SoundStart2"));
            I(v, "mi_LiftState") = Lift_C_FinalAscent;
            StayAttached(1);
            return;
        }
        AI_OBJRotateLocalZ(segment, F(v, "mf_SegmentAngles", static_cast<uint32_t>(AI_MATHRandomInt(0, 4))));
        const uint32_t below = static_cast<uint32_t>((k + Lift_C_Segments - 1) % Lift_C_Segments);
        const MATH_tdst_Vector at = {F(v, "mf_LiftX"), F(v, "mf_LiftY"), Z(Obj(v, "mo_Segments", below)) +
                                     Given(Rise(RiseModel.Vars(self), "mf_StackGap"), StackGap)};
        AI_OBJSetPos(segment, &at);
        k = (k + 1) % static_cast<int32_t>(Lift_C_Segments);
    }
    const MATH_tdst_Vector down = {0.0f, 0.0f, -F(v, "mf_RiseSpeed") * F(v, "mf_StepTime")};
    for (uint32_t i = 0; i < Lift_C_Segments; i++)
        if (OBJ_tdst_GameObject* s = Obj(v, "mo_Segments", i))
            AI_OBJMoveLocal(s, &down);
}

void FinalAscent(OBJ_tdst_GameObject* self, char* v, OBJ_tdst_GameObject* lift)
{
    const float top = F(v, "mf_FinalTop");
    float z = Z(lift) + F(v, "mf_RiseSpeed") * F(v, "mf_StepTime");
    z = z > top ? top : z;
    PlaceLift(v, lift, z);
    if (z < top)
        return;
    Show(Obj(v, "mo_Replacement"), true);
    if (OBJ_tdst_GameObject* set = Obj(v, "mo_ShaftSet"))
    {
        AI_OBJSetHidden(set, 1);
        AI_OBJSetInactive(set, 1);
    }
    IO_i_Play(self, SoundGroup, I(v, "mk_SoundEnd"));
    StayAttached(0);
    AI_AITrackStop(RunTrack);
}
} // namespace

int32_t IO_ShaftLift_Init()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = Model.Vars(self);
    if (!v)
        return AI_C_Code_CompiledEnd;
    F(v, "mf_LiftAngle") = 0.0f;
    I(v, "mi_LiftState") = Lift_C_Start;
    I(v, "mi_SegmentIndex") = 0;
    I(v, "mi_StopCount") = 0;
    char* rise = RiseModel.Vars(self);
    const float speed = F(v, "mf_RiseSpeed") = Given(&F(v, "mf_RiseSpeed"), Speed);
    const float first = Given(Rise(rise, "mf_FirstRise"), FirstRise);
    const float last = Given(Rise(rise, "mf_FinalRise"), FinalRise);
    F(v, "mf_HalfTurnTime") = HalfTurnSeconds * (first / FirstRise) * (Speed / speed);
    for (uint32_t i = 0; i < 4; i++)
        F(v, "mf_SegmentAngles", i) = SegmentAngles[i];
    F(v, "mf_WrapHeight") = Z(Obj(v, "mo_Segments", 0));
    MATH_tdst_Vector at = {0.0f, 0.0f, 0.0f}, sight = {0.0f, -1.0f, 0.0f};
    if (OBJ_tdst_GameObject* lift = Obj(v, "mo_Lift"))
    {
        AI_OBJGetPos(lift, &at);
        AI_OBJGetSight(lift, &sight);
    }
    F(v, "mf_LiftX") = at.x;
    F(v, "mf_LiftY") = at.y;
    F(v, "mf_FirstTop") = at.z + first;
    F(v, "mf_FinalTop") = at.z + last;
    Show(Obj(v, "mo_Replacement"), false);
    IO_V(v, LV("mv_LiftSight")) = sight;
    AI_MSGAddMessageBox(self);
    return AI_C_Code_CompiledEnd;
}

int32_t IO_ShaftLift_Messages()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = Model.Vars(self);
    if (!v)
        return AI_C_Code_CompiledEnd;
    while (AI_MSGGetCount(self) > 0)
    {
        const AI_tdst_Message m = *AI_MSGPop(self);
        if (m.i_Type == MsgStart || (m.i_Type == 2 && m.i_Id == IdStart))
            AI_AITrackSet(RunTrack, AI_pst_FunctionOfKey(Objects_C_Key_IO_ShaftLift_Run));
        else if ((m.i_Type == 2 && m.i_Id == IdStop) || m.i_Type == MsgStop104 || m.i_Type == MsgStop111)
            I(v, "mi_StopRequested") = 1;
    }
    return AI_C_Code_CompiledEnd;
}

int32_t IO_ShaftLift_Run()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = Model.Vars(self);
    OBJ_tdst_GameObject* lift = v ? Obj(v, "mo_Lift") : nullptr;
    if (!lift)
        return AI_C_Code_CompiledEnd;
    switch (I(v, "mi_LiftState"))
    {
    case Lift_C_Start:
        F(v, "mf_StepTime") = AI_TIMEGetObjectFrameTime();
        I(v, "mi_LiftState") = Lift_C_FirstAscent;
        IO_i_Play(self, SoundGroup, I(v, "mk_SoundStart1"));
        IO_i_Play(self, SoundGroup, I(v, "mk_SoundStart2"));
        StayAttached(1);
        break;
    case Lift_C_FirstAscent:
        FirstAscent(v, lift);
        break;
    case Lift_C_Shaft:
        Scroll(self, v);
        break;
    case Lift_C_FinalAscent:
        FinalAscent(self, v, lift);
        break;
    default:
        break;
    }
    return AI_C_Code_CompiledEnd;
}

int32_t IO_ShaftLift_Stop()
{
    char* v = Model.Vars(AI_gpst_CurrentGameObject);
    if (v)
        I(v, "mi_StopRequested") = 1;
    return AI_AITrackCurStop();
}
