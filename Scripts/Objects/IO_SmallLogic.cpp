// Small logic models that the level data uses as glue: the grid-cost
// switch, the registered spot, the two-input gate, the curve gizmo, the
// game-state clear.
#include "AIcompiled.h"
#include "AIcontext.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_col.h"
#include "AIfunctions_grid.h"
#include "AIfunctions_math.h"
#include "AIfunctions_msg.h"
#include "AIfunctions_obj.h"
#include "AIlog.h"
#include "AItime.h"
#include "CompanionProcs.h"
#include "IOManager.h"
#include "IOManagerPrivate.h"
#include "IOModelsPrivate.h"
#include "ObjectsKeys.h"
#include "ObjectsProcs.h"
#include "RelayVars.h"
#include "SCRguard.h"
#include "SCRresolve.h"

#include <cstring>

namespace
{
constexpr IO_tdst_Model<sizeof GridSwitch_Vars / sizeof GridSwitch_Vars[0]> GridModel{GridSwitch_Vars};
constexpr IO_tdst_Model<sizeof Gate_Vars / sizeof Gate_Vars[0]> GateModel{Gate_Vars};
constexpr IO_tdst_Model<sizeof Curve_Vars / sizeof Curve_Vars[0]> CurveModel{Curve_Vars};
constexpr IO_tdst_Model<sizeof Spot_Vars / sizeof Spot_Vars[0]> SpotModel{Spot_Vars};
constexpr int32_t MsgOn = 110, MsgOff = 111, IdOn = 206, IdOff = 207, MsgSave = 7, SaveId = 1, RemoveId = 5;
constexpr int32_t KindSpot = 13, ExtFlagAsleep = 0x4000;
constexpr uint32_t GameStateWord = 4;

const SCR_tdst_Var& G(std::string_view name)
{
    return SCR_Var(GridSwitch_Vars, name);
}

const SCR_tdst_Var& T(std::string_view name)
{
    return SCR_Var(Gate_Vars, name);
}

// Whether the message is the pattern's: its type the low half, its id the
// high half when the pattern has one.
bool Matches(const AI_tdst_Message& m, int32_t pattern)
{
    return m.i_Type == (pattern & 0xFFFF) && (pattern < 0x10000 || m.i_Id == (pattern >> 16));
}

void SendSelf(OBJ_tdst_GameObject* self, int32_t type)
{
    IO_SendType(self, self, type);
}

// The switch's cost on the grid (on) or off again; nothing without grids.
bool SwitchCost(OBJ_tdst_GameObject* self, char* v, bool on)
{
    if (AI_GRIDGetGridCount(self) <= 0)
        return false;
    const int32_t cost = IO_I(v, G("mi_CostMode")) == 2 ? Grid_C_CostMode2 : Grid_C_CostMode1;
    AI_GRIDAddCostInRect(self, &IO_V(v, G("mv_CostMin")), &IO_V(v, G("mv_CostMax")), on ? cost : -cost);
    IO_I(v, G("mi_CostOn")) = on;
    IO_F(v, G("mf_LastSwitch")) = AI_TIMEGetTime();
    return true;
}

void SetInput(char* v, OBJ_tdst_GameObject* sender, int32_t state)
{
    OBJ_tdst_GameObject* who = AI_ActorCodeToObject(sender);
    for (uint32_t i = 0; i < 2; i++)
        if (who && AI_ActorCodeToObject(IO_O(v, T("mo_Inputs"), i).Get()) == who)
            IO_I(v, T("mi_InputStates"), i) = state;
}

// Every set input has the state (true with no input set).
bool AllInputs(char* v, int32_t state)
{
    for (uint32_t i = 0; i < 2; i++)
        if (IO_O(v, T("mo_Inputs"), i).Get() && IO_I(v, T("mi_InputStates"), i) != state)
            return false;
    return true;
}

void SendGateOutputs(OBJ_tdst_GameObject* self, char* v)
{
    const bool on = IO_I(v, T("mi_GateOn")) != 0;
    AI_tdst_Message m{};
    m.pst_Sender = self;
    for (uint32_t n = 0; n < 2; n++)
    {
        OBJ_tdst_GameObject* out = AI_ActorCodeToObject(IO_O(v, T("mo_Outputs"), n).Get());
        if (!out)
            continue;
        const int32_t kind = IO_I(v, on ? T("mi_OnKinds") : T("mi_OffKinds"), n);
        // Kinds 0 and 1 leave the id as the previous output set it.
        if (kind == 0 || kind == 1)
            m.i_Type = kind == 0 ? MsgOn : MsgOff;
        else
        {
            m.i_Type = 2;
            m.i_Id = kind == 2 ? IdOn : IdOff;
        }
        AI_MSGSend(out, &m);
    }
    if (IO_I(v, T("mi_OneShot")))
    {
        EmptyRoutine("Saving Memory Data");
        AI_AITrackStop(0);
    }
}
} // namespace

void fn_GetBezierPoint(OBJ_tdst_GameObject* object, MATH_tdst_Vector* out, float t, const MATH_tdst_Vector* p0,
                       const MATH_tdst_Vector* p1, const MATH_tdst_Vector* p2)
{
    SCR_tdst_ProcGuard guard(object);
    const auto at = [t](float a, float b, float c) { return a + 2.0f * t * (b - a) + t * t * (a - 2.0f * b + c); };
    *out = {at(p0->x, p1->x, p2->x), at(p0->y, p1->y, p2->y), at(p0->z, p1->z, p2->z)};
}

int32_t IO_GridCostSwitch_Init()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = GridModel.Vars(self);
    if (!v)
        return AI_C_Code_CompiledEnd;
    AI_MSGAddMessageBox(self);
    MATH_tdst_Vector p, bmin, bmax;
    AI_OBJGetPos(self, &p);
    AI_COLGetBVMin(self, &bmin);
    AI_COLGetBVMax(self, &bmax);
    IO_V(v, G("mv_CostMin")) = {p.x + bmin.x, p.y + bmin.y, p.z + bmin.z};
    IO_V(v, G("mv_CostMax")) = {p.x + bmax.x, p.y + bmax.y, p.z + bmax.z};
    IO_F(v, G("mf_LastSwitch")) = AI_TIMEGetTime();
    const struct
    {
        const char* Pattern;
        const char* Auto;
        int32_t Default;
    } patterns[] = {{"mi_OnSpec", "mi_AutoOn", MsgOn}, {"mi_OffSpec", "mi_AutoOff", MsgOff}};
    for (const auto& s : patterns)
    {
        int32_t& pattern = IO_I(v, G(s.Pattern));
        IO_I(v, G(s.Auto)) = pattern == Grid_C_DefaultPattern;
        if (pattern == Grid_C_DefaultPattern)
            pattern = s.Default;
    }
    return AI_C_Code_CompiledEnd;
}

int32_t IO_GridCostSwitch_Start()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = GridModel.Vars(self);
    if (!v)
        return AI_C_Code_CompiledEnd;
    AI_AITrackSet(0, AI_pst_FunctionOfKey(Objects_C_Key_IO_GridCostSwitch_Run));
    if (IO_I(v, G("mi_StartOn")))
        SendSelf(self, MsgOn);
    return AI_C_Code_CompiledEnd;
}

int32_t IO_GridCostSwitch_Run()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = GridModel.Vars(self);
    if (!v)
        return AI_C_Code_CompiledEnd;
    const bool on = IO_I(v, G("mi_CostOn")) != 0;
    const bool automatic = on ? IO_I(v, G("mi_AutoOff")) != 0 : IO_I(v, G("mi_AutoOn")) != 0;
    const float delay = IO_F(v, on ? G("mf_AutoOffDelay") : G("mf_AutoOnDelay"));
    if (automatic && delay > 0.0f && AI_TIMEIsElapsed(IO_F(v, G("mf_LastSwitch")), delay))
        SendSelf(self, on ? MsgOff : MsgOn);
    while (AI_MSGGetCount(self) > 0)
    {
        const AI_tdst_Message m = *AI_MSGPop(self);
        const bool isOn = IO_I(v, G("mi_CostOn")) != 0;
        if (!isOn && Matches(m, IO_I(v, G("mi_OnSpec"))))
            SwitchCost(self, v, true);
        else if (isOn && Matches(m, IO_I(v, G("mi_OffSpec"))))
            SwitchCost(self, v, false);
    }
    return AI_C_Code_CompiledEnd;
}

int32_t IO_RegisteredSpot_Enter()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = SpotModel.Vars(self);
    if (v)
        if (OBJ_tdst_GameObject* manager = IO_pst_PresentManager())
        {
            fn_RegisterObject(manager, KindSpot, self);
            fn_RegisterKeyedObject(manager, self, IO_I(v, SCR_Var(Spot_Vars, "mi_SpotKey")));
        }
    AI_AITrackCurStop();
    return AI_C_Code_CompiledEnd;
}

int32_t IO_RegisteredSpot_Leave()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    if (OBJ_tdst_GameObject* manager = IO_pst_PresentManager())
    {
        fn_UnregisterObject(manager, KindSpot, self);
        fn_UnregisterKeyedObject(manager, self);
    }
    if (OBJ_tdst_GameObject* companion = AI_AIGetMainActor(1))
        fn_ForgetObject(companion, self);
    return AI_C_Code_CompiledEnd;
}

int32_t IO_TwoInputGate_Init()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = GateModel.Vars(self);
    if (!v)
        return AI_C_Code_CompiledEnd;
    AI_MSGAddMessageBox(self);
    EmptyRoutine(IO_I(v, T("mk_owner")) == -1 ? "IO_TwoInputGate_Init : owner key not set"
                                              : "IO_TwoInputGate_Init : owner key set");
    IO_I(v, T("mi_InputStates"), 0) = IO_I(v, T("mi_InputStates"), 1) = Gate_C_InputOff;
    IO_I(v, T("mi_GateOn")) = 0;
    return AI_C_Code_CompiledEnd;
}

int32_t IO_TwoInputGate_Start()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    if (!GateModel.Vars(self))
        return AI_C_Code_CompiledEnd;
    AI_AITrackSet(0, AI_pst_FunctionOfKey(Objects_C_Key_IO_TwoInputGate_Messages));
    IO_ListenRemoval(self, AI_pst_FunctionOfKey(Objects_C_Key_IO_TwoInputGate_Remove));
    AI_OBJSetExtFlagsA(self, ExtFlagAsleep, 0);
    return AI_C_Code_CompiledEnd;
}

int32_t IO_TwoInputGate_Messages()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = GateModel.Vars(self);
    if (!v)
        return AI_C_Code_CompiledEnd;
    while (AI_MSGGetCount(self) > 0)
    {
        const AI_tdst_Message m = *AI_MSGPop(self);
        if (m.i_Type == MsgOn || (m.i_Type == 2 && m.i_Id == IdOn))
            SetInput(v, m.pst_Sender.Get(), Gate_C_InputOn);
        else if (m.i_Type == 2 && m.i_Id == IdOff)
            SetInput(v, m.pst_Sender.Get(), Gate_C_InputOff);
        int32_t& on = IO_I(v, T("mi_GateOn"));
        if (!on && AllInputs(v, Gate_C_InputOn))
        {
            on = 1;
            SendGateOutputs(self, v);
        }
        else if (on && AllInputs(v, Gate_C_InputOff))
        {
            on = 0;
            SendGateOutputs(self, v);
        }
        else if (m.i_Type == MsgSave && m.i_Id == SaveId && IO_I(v, T("mk_owner")) == -1)
            EmptyRoutine("IO_TwoInputGate : owner key not set, nothing saved");
        else if (m.i_Type == MsgSave && m.i_Id == RemoveId)
        {
            if (const int32_t code =
                    IO_i_RemoveNow(self, Objects_C_Key_IO_TwoInputGate_Remove, "IO_TwoInputGate : removed by message"))
                return code;
        }
    }
    return AI_C_Code_CompiledEnd;
}

int32_t IO_TwoInputGate_Remove()
{
    EmptyRoutine("Saving Memory Data");
    return AI_C_Code_CompiledEnd;
}

int32_t IO_CurveGizmo_Start()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = CurveModel.Vars(self);
    AI_AISetExecOrder(self, 255);
    if (v && IO_I(v, SCR_Var(Curve_Vars, "mi_ShowCurve")))
        AI_AITrackSet(4, AI_pst_FunctionOfKey(Objects_C_Key_IO_CurveGizmo_Draw));
    else
        AI_AITrackCurStop();
    return AI_C_Code_CompiledEnd;
}

int32_t IO_CurveGizmo_Draw()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = CurveModel.Vars(self);
    if (!v)
        return AI_C_Code_CompiledEnd;
    const SCR_tdst_Var& points = SCR_Var(Curve_Vars, "mv_CurvePoints");
    const MATH_tdst_Vector* p = SCR_pVar<MATH_tdst_Vector>(v, points);
    MATH_tdst_Vector origin;
    AI_OBJGetPos(self, &origin);
    const auto world = [&](const MATH_tdst_Vector& local)
    {
        MATH_tdst_Vector w;
        AI_MATHVecLocalToWorld(self, &local, &w);
        return MATH_tdst_Vector{origin.x + w.x, origin.y + w.y, origin.z + w.z};
    };
    for (int32_t k = 0; k < 20; k++)
    {
        MATH_tdst_Vector point;
        fn_GetBezierPoint(self, &point, 0.05f * static_cast<float>(k), &p[0], &p[1], &p[2]);
        const MATH_tdst_Vector w = world(point);
        EmptyRoutine("IO_CurveGizmo : (%f, %f, %f)", w.x, w.y, w.z);
    }
    return AI_C_Code_CompiledEnd;
}

int32_t IO_GameStateClear()
{
    if (char* word = IO_pc_ObjectVar(SCR_pst_ObjectOfKey(IO_C_GameStateKey), GameStateWord, 4))
        std::memset(word, 0, 4);
    return AI_C_Code_CompiledEnd;
}
