// The area event script 2600 (events and runs 2600-2605): it keeps one int
// a event rather than flag bits and saves nothing, so every load starts it
// afresh. It sends the companion between spots, leads her to keyed object
// 2601 once run 0 has come, sets her leave to fight and walks her in two
// timed steps after run 1. Its bodies carry two names: fn_Ev2600On0 to On5
// are also called fn_EventOn0 to fn_EventOn5, fn_Ev2600Run1 fn_EventRun1,
// fn_Ev2600AfterRun1 fn_EventUpdateRun1, fn_Ev2600Switch fn_SwitchEvent and
// fn_Ev2600Run fn_RunEvent.
#include "AIcontext.h"
#include "AIfunctions_msg.h"
#include "AIinterp.h"
#include "AIlog.h"
#include "AIstruct.h"
#include "AItime.h"
#include "AreaEventScripts.h"
#include "AreaEventVars.h"
#include "AreaProcs.h"
#include "CompanionProcs.h"
#include "EventScript.h"
#include "IOManager.h"
#include "LevelKeys.h"
#include "SCRguard.h"
#include "SCRresolve.h"

namespace
{
consteval uint32_t Off(std::string_view name)
{
    return LEV_ul_Off(EventScript2600_Vars, name);
}
constexpr uint32_t OnArray = Off("mi_On"), RunWaitArray = Off("mi_RunWait"), FirstTimeArray = Off("mf_FirstTime"),
                   RunArray = Off("mi_Run"), WaitArray = Off("mi_Wait"), DoneArray = Off("mi_Done"),
                   KeyedStepDone = Off("mi_KeyedStepDone"), StepTime = Off("mf_StepTime"),
                   WalkTurned = Off("mi_WalkTurned"), Hero = Off("mo_Hero"), Companion = Off("mo_Companion"),
                   Spot0 = Off("mo_Spot");
constexpr int32_t Base = 2600, Events = 6, Lines = 260101, KeyedObject = 2601;

constexpr uint32_t Spots[] = {Spot0, Spot0 + 4, Spot0 + 8, Spot0 + 12, Spot0 + 16, Spot0 + 20};

// Enter and leave only: no owner key, so nothing is saved or loaded.
constexpr LEV_tdst_EventLayout MakeLayout()
{
    LEV_tdst_EventLayout l{};
    l.sz_Model = "EventScript2600";
    l.i_Base = Base;
    l.ul_Hero = Hero;
    l.ul_Companion = Companion;
    l.b_SetsGlobalFlag = true;
    l.b_RefreshCompanion = false;
    l.pul_Spots = Spots;
    l.ul_SpotCount = 6;
    return l;
}
constexpr LEV_tdst_EventLayout Layout = MakeLayout();
constexpr LEV_tdst_EventScript Script = {&Layout, nullptr, nullptr};

// Entry n of an int array; null outside the buffer or the events.
int32_t* Entry(OBJ_tdst_GameObject* self, uint32_t array, int32_t n)
{
    return n >= 0 && n < Events ? LEV_pi_Var(self, array + 4u * static_cast<uint32_t>(n)) : nullptr;
}
bool IsSet(OBJ_tdst_GameObject* self, uint32_t array, int32_t n)
{
    const int32_t* p = Entry(self, array, n);
    return p && *p != 0;
}
void Put(OBJ_tdst_GameObject* self, uint32_t array, int32_t n, int32_t value)
{
    if (int32_t* p = Entry(self, array, n))
        *p = value;
}
// Her commands and lines wait for the companion (the area knows her from
// its enter routine only).
OBJ_tdst_GameObject* CompanionOf(OBJ_tdst_GameObject* self)
{
    return LEV_pst_VarObject(self, Companion);
}
OBJ_tdst_GameObject* HeroOf(OBJ_tdst_GameObject* self)
{
    return LEV_pst_VarObject(self, Hero);
}
OBJ_tdst_GameObject* Spot(OBJ_tdst_GameObject* self, uint32_t k)
{
    return LEV_pst_VarObject(self, Spot0 + 4 * k);
}
void SendTo(OBJ_tdst_GameObject* self, uint32_t k)
{
    if (OBJ_tdst_GameObject* companion = CompanionOf(self))
        LEV_SendCompanion(companion, Spot(self, k));
}

void fn_Ev2600On0(OBJ_tdst_GameObject* self)
{
    if (OBJ_tdst_GameObject* companion = CompanionOf(self))
    {
        LEV_SendCompanion(companion, Spot(self, 1));
        fn_SetCombatAllowed(companion, 0);
    }
    LEV_Voice(HeroOf(self), Lines, 0, 0.1f);
}

void fn_Ev2600On1(OBJ_tdst_GameObject* self)
{
    if (OBJ_tdst_GameObject* companion = CompanionOf(self))
        LEV_Voice(companion, Lines, 1, 0.1f);
}

// Once run 0 has come, she is led to the keyed object, once; a missing
// object leaves the step for the next switch-on.
void fn_Ev2600On2(OBJ_tdst_GameObject* self)
{
    OBJ_tdst_GameObject* companion = CompanionOf(self);
    int32_t* stepDone = LEV_pi_Var(self, KeyedStepDone);
    if (!companion || !stepDone || *stepDone != 0 || !IsSet(self, RunArray, 0))
        return;
    OBJ_tdst_GameObject* it = nullptr;
    if (OBJ_tdst_GameObject* manager = SCR_pst_ObjectOfKey(IO_C_ManagerKey))
        fn_FindKeyedObject(manager, &it, KeyedObject);
    if (!it)
        return;
    fn_GoToInteractionObject(companion, it);
    LEV_Voice(companion, Lines, 2, 0.1f);
    *stepDone = 1;
}

void fn_Ev2600On4(OBJ_tdst_GameObject* self)
{
    SendTo(self, 0);
}

void fn_Ev2600On5(OBJ_tdst_GameObject* self)
{
    if (OBJ_tdst_GameObject* companion = CompanionOf(self))
        fn_SetCombatAllowed(companion, 1);
}

void fn_Ev2600Run1(OBJ_tdst_GameObject* self)
{
    OBJ_tdst_GameObject* companion = CompanionOf(self);
    OBJ_tdst_GameObject* hero = HeroOf(self);
    SendTo(self, 2);
    LEV_Stamp(self, StepTime);
    if (companion)
    {
        LEV_Voice(companion, Lines, 3, 3.0f);
        LEV_Voice(hero, Lines, 4, 0.1f);
        LEV_Voice(companion, Lines, 5, 0.1f);
        LEV_Voice(hero, Lines, 6, 5.0f);
        LEV_Voice(companion, Lines, 7, 0.1f);
    }
    Put(self, RunWaitArray, 1, 1);
}

// Run 1's walk: on to spot 3 after 3 s (once in the area's life), back to
// spot 1 after 15 s. Without the companion the walk waits for her.
void fn_Ev2600AfterRun1(OBJ_tdst_GameObject* self)
{
    int32_t* turned = LEV_pi_Var(self, WalkTurned);
    if (!CompanionOf(self) || !turned)
        return;
    if (LEV_b_Elapsed(self, StepTime, 3.0f) && *turned == 0)
    {
        SendTo(self, 3);
        *turned = 1;
    }
    if (LEV_b_Elapsed(self, StepTime, 15.0f))
    {
        SendTo(self, 1);
        Put(self, RunWaitArray, 1, 0);
    }
}

void Switch(OBJ_tdst_GameObject* self, int32_t n, bool on)
{
    int32_t ever = 1;
    fn_GetEverOn(self, &ever, n);
    if (!ever)
        if (float* first = LEV_pf_Var(self, FirstTimeArray + 4u * static_cast<uint32_t>(n)))
            *first = AI_TIMEGetTime();
    if (!on)
    {
        EmptyRoutine("EventScript2600 : event %d has nothing to do when switched off", n);
        return;
    }
    switch (n)
    {
    case 0:
        if (!ever)
            fn_Ev2600On0(self);
        break;
    case 1:
        if (!ever)
            fn_Ev2600On1(self);
        break;
    case 2: fn_Ev2600On2(self); break;
    case 4:
        if (!ever)
            fn_Ev2600On4(self);
        break;
    case 5:
        if (!ever)
            fn_Ev2600On5(self);
        break;
    default: EmptyRoutine("EventScript2600 : event %d on", n); break;
    }
}
} // namespace

void fn_GetEverOn(OBJ_tdst_GameObject* object, int32_t* out, int32_t n)
{
    const int32_t* ever = Entry(object, DoneArray, n);
    *out = ever ? *ever : 0;
}

void fn_Ev2600Switch(OBJ_tdst_GameObject* object, int32_t n, int32_t on)
{
    SCR_tdst_ProcGuard guard(object);
    if (guard.pst_Object && n >= 0 && n < Events)
        Switch(guard.pst_Object, n, on != 0);
}

void fn_Ev2600Run(OBJ_tdst_GameObject* object, int32_t n)
{
    SCR_tdst_ProcGuard guard(object);
    if (guard.pst_Object && n == 1)
        fn_Ev2600Run1(guard.pst_Object);
}

// Switch and run messages of type 2 only; a save message is dropped.
int32_t EventScript2600_Messages()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    if (!self || !LEV_pi_Var(self, WalkTurned))
        return AI_C_Code_CompiledEnd;
    while (AI_MSGGetCount(self) > 0)
    {
        const AI_tdst_Message m = *AI_MSGPop(self);
        if (m.i_Type != C_Msg_EventOn.i_Type)
            continue;
        const int32_t n = LEV_i_EventOf(Layout, m.i_Param, Events);
        if (n < 0)
            continue;
        if (m.i_Id == C_Msg_EventOn.i_Id)
        {
            EmptyRoutine("EventScript2600 : event %d on", n);
            fn_Ev2600Switch(self, n, 1);
            Put(self, OnArray, n, 1);
            Put(self, DoneArray, n, 1);
        }
        else if (m.i_Id == C_Msg_EventOff.i_Id)
        {
            fn_Ev2600Switch(self, n, 0);
            Put(self, OnArray, n, 0);
        }
        else if (m.i_Id == C_Msg_EventRun.i_Id)
        {
            fn_Ev2600Run(self, n);
            Put(self, RunArray, n, 1);
        }
    }
    return AI_C_Code_CompiledEnd;
}

int32_t EventScript2600_Update()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    if (!self || !LEV_pi_Var(self, WalkTurned))
        return AI_C_Code_CompiledEnd;
    for (int32_t n : {0, 1, 2, 3, 5})
        if (IsSet(self, WaitArray, n))
            EmptyRoutine("EventScript2600 : event %d polled%s", n, IsSet(self, OnArray, n) ? " while on" : "");
    if (IsSet(self, RunWaitArray, 1))
        fn_Ev2600AfterRun1(self);
    return AI_C_Code_CompiledEnd;
}

int32_t EventScript2600_Register()
{
    return LEV_i_EventEnter(Script);
}

int32_t EventScript2600_Remove()
{
    return LEV_i_EventLeave(Script);
}
