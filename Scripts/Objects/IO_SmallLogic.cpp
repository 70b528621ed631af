// Small logic models that the level data uses as glue: the grid-cost
// switch (IO_GridCostSwitch), the chain break (IO_ChainBreak), the
// registered spot (IO_RegisteredSpot), the two-input gate, the curve gizmo
// and the game-state clear. The effect switch (IO_EffectSwitch) shares its
// key with the rewind manager's effect handler, which the game flow keeps.
#include "AIcompiled.h"
#include "AIcontext.h"
#include "AIfunctions_act.h"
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
// Several independent models share these helpers: a switch that adds and removes grid cost, a gate
// that follows two inputs, a break that spreads along links, a spot known to the manager, a curve
// sampler and a state clear. The switch and the gate have their variables prepared by an init, and
// their start puts the message handling on track 0. The gate reaches other objects by messages,
// the break by direct calls. Procedures that are given an object take it through a guard before
// they read its variables.
constexpr IO_tdst_Model<sizeof GridSwitch_Vars / sizeof GridSwitch_Vars[0]> GridModel{GridSwitch_Vars};
constexpr IO_tdst_Model<sizeof Gate_Vars / sizeof Gate_Vars[0]> GateModel{Gate_Vars};
constexpr IO_tdst_Model<sizeof Curve_Vars / sizeof Curve_Vars[0]> CurveModel{Curve_Vars};
constexpr IO_tdst_Model<sizeof Spot_Vars / sizeof Spot_Vars[0]> SpotModel{Spot_Vars};
constexpr IO_tdst_Model<sizeof Chain_Vars / sizeof Chain_Vars[0]> ChainModel{Chain_Vars};
constexpr int32_t MsgOn = 110, MsgOff = 111, IdOn = 206, IdOff = 207, MsgSave = 7, SaveId = 1, RemoveId = 5;
constexpr int32_t KindSpot = 13, ExtFlagAsleep = 0x4000;
constexpr uint32_t GameStateWord = 4;
constexpr int32_t MsgHit = 1, HitKind = 4, HitClass = 1, HitSide = 1;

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
    // A pattern of 110 matches type 110 with any id. 0xCE0002 has 2 in its low half and 0xCE in
    // its high half, so it matches type 2 with id 206.
    return m.i_Type == (pattern & 0xFFFF) && (pattern < 0x10000 || m.i_Id == (pattern >> 16));
}

void SendSelf(OBJ_tdst_GameObject* self, int32_t type)
{
    IO_SendType(self, self, type);
}

// The switch's cost on the grid (on) or off again; nothing without grids.
bool SwitchCost(OBJ_tdst_GameObject* self, char* v, bool on)
{
    // Without a grid the state and the switch time stay as they were, so a due automatic switch
    // tries again on the next run.
    if (AI_GRIDGetGridCount(self) <= 0)
        return false;
    const int32_t cost = IO_I(v, G("mi_CostMode")) == 2 ? Grid_C_CostMode2 : Grid_C_CostMode1;
    // Switching off adds the same cost with its sign turned, so on and off must alternate, and the
    // cost mode and the box must not change in between. IO_GridCostSwitch_Run keeps the
    // alternation by testing mi_CostOn.
    AI_GRIDAddCostInRect(self, &IO_V(v, G("mv_CostMin")), &IO_V(v, G("mv_CostMax")), on ? cost : -cost);
    IO_I(v, G("mi_CostOn")) = on;
    IO_F(v, G("mf_LastSwitch")) = AI_TIMEGetTime();
    return true;
}

// The gate's variables in a procedure's context; null without them.
char* GateVars(const SCR_tdst_ProcGuard& guard)
{
    return guard ? GateModel.Vars(guard.pst_Object) : nullptr;
}

// A sender found in neither slot changes nothing, and one that fills both slots sets both states.
void SetInput(OBJ_tdst_GameObject* gate, OBJ_tdst_GameObject* sender, int32_t state)
{
    SCR_tdst_ProcGuard guard(gate);
    char* v = GateVars(guard);
    OBJ_tdst_GameObject* who = AI_ActorCodeToObject(sender);
    for (uint32_t i = 0; v && i < 2; i++)
        if (who && AI_ActorCodeToObject(IO_O(v, T("mo_Inputs"), i).Get()) == who)
            IO_I(v, T("mi_InputStates"), i) = state;
}

bool AllInputs(OBJ_tdst_GameObject* gate, int32_t state)
{
    int32_t all = 0;
    fn_bAllInputs(gate, &all, state);
    return all != 0;
}

// The links' element (j, i) by the array's own second dimension word, as
// the runtime reads it; null for an element outside the room before the
// actions (a damaged word).
Ptr32<OBJ_tdst_GameObject>* BreakLink(char* v, uint32_t j, uint32_t i)
{
    const SCR_tdst_Var& links = SCR_Var(Chain_Vars, "mo_BreakLinks");
    // The room ends at the actions and leaves out the two words in front of the elements: 32 bytes
    // between the offsets would give (32 - 8) / 4 = 6 elements.
    const uint32_t room = (SCR_Var(Chain_Vars, "mi_BreakActions").ul_Offset - links.ul_Offset - 8) / 4;
    uint32_t inner = 0;
    std::memcpy(&inner, v + links.ul_Offset + 4, sizeof inner);
    // With an inner size of 3, element (1, 2) is number 1 + 2 * 3 = 7. The 64-bit sum keeps a huge
    // size word from wrapping round to a small index that would pass the test.
    const uint64_t n = j + static_cast<uint64_t>(i) * inner;
    return n < room ? SCR_pVar<Ptr32<OBJ_tdst_GameObject>>(v, links, static_cast<uint32_t>(n)) : nullptr;
}
} // namespace

void fn_SetInputOn(OBJ_tdst_GameObject* gate, OBJ_tdst_GameObject* sender)
{
    SetInput(gate, sender, Gate_C_InputOn);
}

void fn_SetInputOff(OBJ_tdst_GameObject* gate, OBJ_tdst_GameObject* sender)
{
    SetInput(gate, sender, Gate_C_InputOff);
}

// An empty input slot is skipped, so a gate with one input follows that input alone, and with both
// slots empty the answer is 1 for any state. An object without gate variables gives 0.
void fn_bAllInputs(OBJ_tdst_GameObject* gate, int32_t* out, int32_t state)
{
    SCR_tdst_ProcGuard guard(gate);
    char* v = GateVars(guard);
    *out = v != nullptr;
    for (uint32_t i = 0; v && i < 2; i++)
        if (IO_O(v, T("mo_Inputs"), i).Get() && IO_I(v, T("mi_InputStates"), i) != state)
            *out = 0;
}

void fn_TraceMemoryData(OBJ_tdst_GameObject* gate)
{
    SCR_tdst_ProcGuard guard(gate);
    EmptyRoutine("Saving Memory Data");
}

void fn_SendGateOutputs(OBJ_tdst_GameObject* gate)
{
    SCR_tdst_ProcGuard guard(gate);
    char* v = GateVars(guard);
    if (!v)
        return;
    OBJ_tdst_GameObject* self = guard.pst_Object;
    const bool on = IO_I(v, T("mi_GateOn")) != 0;
    // One message serves both outputs, which is why an id can carry over: kinds 2 and then 0 send
    // type 2 with id 206, then type 110 still with id 206.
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
        fn_TraceMemoryData(self);
        // Track 0 holds the gate's message handler, so a one-shot gate stops answering on later
        // runs once it has sent.
        AI_AITrackStop(0);
    }
}

void fn_Break(OBJ_tdst_GameObject* object, int32_t kind, int32_t, int32_t)
{
    SCR_tdst_ProcGuard guard(object);
    char* v = guard ? ChainModel.Vars(guard.pst_Object) : nullptr;
    // Kind 0 is the only kind a chain break knows.
    if (!v || kind != 0)
        return;
    int32_t& stage = IO_I(v, SCR_Var(Chain_Vars, "mi_BreakStage"));
    if (stage == Chain_C_Broken)
        return;
    // A stage outside the action list (data) breaks without an action.
    if (const int32_t* action = SCR_pVarAt<int32_t>(v, SCR_Var(Chain_Vars, "mi_BreakActions"), stage))
        AI_ACTSetAction(guard.pst_Object, *action);
    // Must be set before the links are followed: if two objects link to each other, the second
    // call for this one finds it broken and returns, which ends the recursion.
    stage = Chain_C_Broken;
    fn_BreakLinked(guard.pst_Object, kind, 0);
}

// Calls fn_Break for the filled links, which comes back here for that object's own links, so one
// hit runs through the whole chain within a single call.
void fn_BreakLinked(OBJ_tdst_GameObject* object, int32_t kind, int32_t)
{
    SCR_tdst_ProcGuard guard(object);
    char* v = guard ? ChainModel.Vars(guard.pst_Object) : nullptr;
    for (uint32_t i = 0; v && i < Chain_C_Rows; i++)
        for (uint32_t j = 0; j < Chain_C_Links; j++)
            if (const Ptr32<OBJ_tdst_GameObject>* link = BreakLink(v, j, i); link && link->Get())
                fn_Break(AI_ActorCodeToObject(link->Get()), kind, 0, 0);
}

int32_t IO_ChainBreak_Messages()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    if (!ChainModel.Vars(self))
        return AI_C_Code_CompiledEnd;
    while (AI_MSGGetCount(self) > 0)
    {
        const AI_tdst_Message m = *AI_MSGPop(self);
        // Three fields of the id must fit: 0x114 has 4 in its low four bits, 1 in the next four
        // and 1 in the three after that. Higher bits are ignored, and messages that do not fit are
        // dropped.
        if (m.i_Type == MsgHit && (m.i_Id & 0xF) == HitKind && ((m.i_Id >> 4) & 0xF) == HitClass &&
            ((m.i_Id >> 8) & 0x7) == HitSide)
            fn_Break(self, 0, 0, 0);
    }
    return AI_C_Code_CompiledEnd;
}

// The quadratic curve multiplied out: t = 0 gives p0 and t = 1 gives p2. For the values 0, 1, 0 at
// t = 0.5 it gives 0 + 1 - 0.5 = 0.5. t is not clamped, and the result is in the same space as the
// points, whatever the object's place.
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
    // The box is worked out once from the position at this moment, so it does not follow the
    // object if that moves later.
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
        // Must be noted before the pattern is replaced, because the automatic switch is meant for
        // a side left at the default. The message that IO_GridCostSwitch_Run sends itself then
        // fits the replaced pattern.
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
    // A delay of 0 or less turns the automatic switch off for that direction. The time runs from
    // the last switch that succeeded, or from the init.
    if (automatic && delay > 0.0f && AI_TIMEIsElapsed(IO_F(v, G("mf_LastSwitch")), delay))
        SendSelf(self, on ? MsgOff : MsgOn);
    while (AI_MSGGetCount(self) > 0)
    {
        const AI_tdst_Message m = *AI_MSGPop(self);
        // Read again for each message, since the one before may have switched; if both patterns
        // are the same, two such messages in one run switch on and off again.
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
    // Stops its own track so that the registration is made once; if no manager is present now, it
    // is not tried again from here.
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
            fn_SetInputOn(self, m.pst_Sender.Get());
        else if (m.i_Type == 2 && m.i_Id == IdOff)
            fn_SetInputOff(self, m.pst_Sender.Get());
        int32_t& on = IO_I(v, T("mi_GateOn"));
        // A change needs both inputs to agree, so one on and one off keeps the gate as it is. The
        // test follows each message, whatever its type, and the save and remove cases are reached
        // when the gate does not change.
        if (!on && AllInputs(self, Gate_C_InputOn))
        {
            // Set before the call, because fn_SendGateOutputs reads it to choose the kinds.
            on = 1;
            fn_SendGateOutputs(self);
        }
        else if (on && AllInputs(self, Gate_C_InputOff))
        {
            on = 0;
            fn_SendGateOutputs(self);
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
    fn_TraceMemoryData(AI_gpst_CurrentGameObject);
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
    // Takes twenty samples from t = 0 to 0.95; the end point p[2] is not among them.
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
    // Clears four bytes at offset 4 of the game-state object, and does nothing when the lookup
    // gives null.
    if (char* word = IO_pc_ObjectVar(SCR_pst_ObjectOfKey(IO_C_GameStateKey), GameStateWord, 4))
        std::memset(word, 0, 4);
    return AI_C_Code_CompiledEnd;
}
