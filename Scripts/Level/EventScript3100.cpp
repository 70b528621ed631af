// The area event script 3100 (events 3100-3105, runs 3100-3101): a short
// scene with the companion. Event 0 places her and sends her off, then
// brings her back in two timed steps; event 1 and event 2 start timed
// exchanges of list 310101, with reminders after 30 s and 20 s of waiting.
// Its bodies carry two names: fn_Ev3100On0 to On3 are also called
// fn_EventOn0 to fn_EventOn3, fn_Ev3100AfterOn0 to AfterOn3 fn_EventUpdate0
// to fn_EventUpdate3, fn_Ev3100Run0 fn_EventRun0, fn_Ev3100Switch
// fn_SwitchEvent, fn_Ev3100Run fn_RunEvent, fn_Ev3100Save fn_SaveEventState
// and fn_Ev3100Restore fn_LoadEventState. Its on, ever-on and run words are
// those of fn_SetEventBit8, fn_SetEventBit28 and fn_SetEventBit4.
#include "AIcontext.h"
#include "AIfunctions_msg.h"
#include "AIinterp.h"
#include "AIstruct.h"
#include "AreaEventScripts.h"
#include "AreaEventVars.h"
#include "AreaProcs.h"
#include "CompanionProcs.h"
#include "EventBits.h"
#include "EventScript.h"
#include "LevelKeys.h"

namespace
{
consteval uint32_t Off(std::string_view name)
{
    return LEV_ul_Off(EventScript3100_Vars, name);
}
constexpr uint32_t StepTime = Off("mf_StepTime"), StepTime2 = Off("mf_StepTime2"), StepTime3 = Off("mf_StepTime3"),
                   On3Armed = Off("mi_On3Armed"), Notify = Off("mo_NotifyOn0"), Hero = Off("mo_Hero"),
                   Companion = Off("mo_Companion"), Spot0 = Off("mo_Spot");
constexpr int32_t Lines = 310101, HeroLines = 310201;
constexpr int32_t MsgNotify = 110;

// The event-0 stamp and event 3's mark are not saved.
constexpr LEV_tdst_SavedWord Saved[] = {{Off("mi_DoneBits")},      {Off("mi_OnWaitBits")}, {Off("mi_RunBits")},
                                        {Off("mi_StepBits")},      {StepTime2, true},      {StepTime3, true}};
constexpr uint32_t Spots[] = {Spot0, Spot0 + 4, Spot0 + 8, Spot0 + 12, Spot0 + 16, Spot0 + 20};

constexpr LEV_tdst_EventLayout MakeLayout()
{
    LEV_tdst_EventLayout l{};
    l.sz_Model = "EventScript3100";
    l.i_Base = 3100;
    l.i_OnCount = 6;
    l.i_RunCount = 2;
    l.st_On = {Off("mi_OnBits")};
    l.st_Done = {Off("mi_DoneBits")};
    l.st_Run = {Off("mi_RunBits")};
    l.st_OnWait = {Off("mi_OnWaitBits")};
    l.ul_Owner = Off("mk_owner");
    l.ul_Hero = Hero;
    l.ul_Companion = Companion;
    l.b_SetsGlobalFlag = true;
    l.pst_Saved = Saved;
    l.ul_SavedCount = 6;
    l.pul_Spots = Spots;
    l.ul_SpotCount = 6;
    return l;
}
constexpr LEV_tdst_EventLayout Layout = MakeLayout();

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
bool Step(OBJ_tdst_GameObject* self, int32_t n)
{
    return LEV_b_Test(fn_bGetEventBit20, self, n);
}
bool Done(OBJ_tdst_GameObject* self, int32_t n)
{
    return LEV_b_Test(fn_bGetEventBit28, self, n);
}
int32_t* ArmedOf(OBJ_tdst_GameObject* self)
{
    return LEV_pi_Var(self, On3Armed);
}

// The receiver of event 0 hears a switch-on message from this object.
void NotifyOn0(OBJ_tdst_GameObject* self)
{
    OBJ_tdst_GameObject* to = LEV_pst_VarObject(self, Notify);
    if (!to)
        return;
    AI_tdst_Message m;
    AI_MSGClear(self, &m);
    m.pst_Sender = self;
    m.pst_Object = self;
    m.i_Type = MsgNotify;
    AI_MSGSend(to, &m);
}

// The event-2 step: its exchange after 5 s, her walk after 20 s.
void StartEvent2Step(OBJ_tdst_GameObject* self)
{
    fn_SetEventBit16(self, 2, 1);
    fn_SetEventBit20(self, 6, 1);
    LEV_Stamp(self, StepTime3);
}

void fn_Ev3100On0(OBJ_tdst_GameObject* self)
{
    OBJ_tdst_GameObject* companion = CompanionOf(self);
    if (!companion)
        return;
    LEV_PlaceCompanion(companion, Spot(self, 3));
    fn_GoToObject(companion, Spot(self, 0));
    fn_SetCombatAllowed(companion, 0);
    NotifyOn0(self);
    LEV_Stamp(self, StepTime);
    fn_SetEventBit16(self, 0, 1);
    fn_SetEventBit16(self, 3, 0);
    LEV_Voice(companion, Lines, 0, 2.0f);
    LEV_Voice(companion, Lines, 2, 2.5f);
    LEV_Voice(HeroOf(self), Lines, 3, 1.0f);
}

void fn_Ev3100AfterOn0(OBJ_tdst_GameObject* self)
{
    OBJ_tdst_GameObject* companion = CompanionOf(self);
    if (!companion)
        return;
    if (LEV_b_Elapsed(self, StepTime, 7.0f) && !Step(self, 0))
    {
        LEV_SendCompanion(companion, Spot(self, 3));
        fn_SetCombatAllowed(companion, 0);
        fn_SetEventBit20(self, 0, 1);
    }
    if (LEV_b_Elapsed(self, StepTime, 10.0f) && !Step(self, 1))
    {
        LEV_PlaceCompanion(companion, Spot(self, 2));
        fn_GoToObject(companion, Spot(self, 1));
        fn_SetEventBit20(self, 1, 1);
        fn_SetEventBit16(self, 0, 0);
    }
}

void fn_Ev3100On1(OBJ_tdst_GameObject* self)
{
    OBJ_tdst_GameObject* companion = CompanionOf(self);
    if (!companion)
        return;
    LEV_Stamp(self, StepTime2);
    fn_SetEventBit16(self, 1, 1);
    fn_SetEventBit16(self, 3, 1);
    LEV_Voice(companion, Lines, 4, 3.0f);
    LEV_Voice(HeroOf(self), Lines, 5, 1.0f);
}

// 30 s without event 2: the reminder, and the event-2 step starts by itself.
void fn_Ev3100AfterOn1(OBJ_tdst_GameObject* self)
{
    OBJ_tdst_GameObject* companion = CompanionOf(self);
    if (!companion || !LEV_b_Elapsed(self, StepTime2, 30.0f))
        return;
    LEV_Voice(companion, Lines, 10, 0.1f);
    LEV_Voice(HeroOf(self), Lines, 11, 1.0f);
    fn_SetEventBit16(self, 1, 0);
    if (!Step(self, 6))
        StartEvent2Step(self);
}

// Whichever comes first, event 2 or the end of event 1's wait, starts the
// step; event 2 also ends event 1's wait.
void fn_Ev3100On2(OBJ_tdst_GameObject* self)
{
    if (Step(self, 6))
        return;
    fn_SetEventBit16(self, 1, 0);
    StartEvent2Step(self);
}

void fn_Ev3100AfterOn2(OBJ_tdst_GameObject* self)
{
    OBJ_tdst_GameObject* companion = CompanionOf(self);
    if (!companion)
        return;
    OBJ_tdst_GameObject* hero = HeroOf(self);
    if (LEV_b_Elapsed(self, StepTime3, 5.0f) && !Step(self, 3))
    {
        LEV_Voice(companion, Lines, 12, 2.0f);
        LEV_Voice(hero, Lines, 13, 0.1f);
        LEV_Voice(companion, Lines, 14, 0.1f);
        fn_SetEventBit20(self, 3, 1);
    }
    if (LEV_b_Elapsed(self, StepTime3, 20.0f))
    {
        LEV_SendCompanion(companion, Spot(self, 2));
        LEV_Voice(hero, Lines, 15, 5.0f);
        LEV_Voice(hero, Lines, 16, 3.0f);
        fn_SetEventBit16(self, 2, 0);
    }
}

// Event 3 before event 2 (and before its exchange) arms its poll.
void fn_Ev3100On3(OBJ_tdst_GameObject* self)
{
    if (!Step(self, 5) && !Done(self, 2))
    {
        if (int32_t* armed = ArmedOf(self))
            *armed = 1;
        fn_SetEventBit16(self, 3, 1);
    }
    else
        fn_SetEventBit16(self, 3, 0);
}

// The exchange asks that events 2 and 3 never came on, yet this poll runs
// only after event 3 came on: the exchange never plays and the poll ends.
void fn_Ev3100AfterOn3(OBJ_tdst_GameObject* self)
{
    OBJ_tdst_GameObject* companion = CompanionOf(self);
    const int32_t* armed = ArmedOf(self);
    if (!companion || Step(self, 5) || !armed || *armed == 0)
        return;
    if (!Done(self, 2) && !Done(self, 3))
    {
        OBJ_tdst_GameObject* hero = HeroOf(self);
        LEV_Voice(companion, Lines, 6, 0.1f);
        LEV_Voice(hero, Lines, 8, 0.1f);
        LEV_Voice(companion, Lines, 9, 0.1f);
        fn_SetEventBit20(self, 5, 1);
    }
    fn_SetEventBit16(self, 3, 0);
}

void fn_Ev3100Run0(OBJ_tdst_GameObject* self)
{
    LEV_Voice(HeroOf(self), HeroLines, 0, 1.0f);
}

constexpr LEV_tdst_OnOffBodies OnOff[6] = {
    {fn_Ev3100On0, nullptr, nullptr, nullptr, fn_Ev3100AfterOn0, LEV_C_UpdateReported},
    {fn_Ev3100On1, nullptr, nullptr, nullptr, fn_Ev3100AfterOn1, LEV_C_UpdateReported},
    {fn_Ev3100On2, nullptr, nullptr, nullptr, fn_Ev3100AfterOn2, LEV_C_UpdateReported},
    {fn_Ev3100On3, nullptr, nullptr, nullptr, fn_Ev3100AfterOn3, LEV_C_UpdateReported},
};
constexpr LEV_tdst_RunBodies Runs[2] = {{fn_Ev3100Run0}};
constexpr LEV_tdst_EventScript Script = {&Layout, OnOff, Runs};
} // namespace

void fn_Ev3100Switch(OBJ_tdst_GameObject* object, int32_t n, int32_t on)
{
    LEV_SwitchEvent(object, Script, n, on);
}

void fn_Ev3100Run(OBJ_tdst_GameObject* object, int32_t n)
{
    LEV_RunEvent(object, Script, n);
}

void fn_Ev3100Save(OBJ_tdst_GameObject* object)
{
    LEV_SaveEventState(object, Script);
}

void fn_Ev3100Restore(OBJ_tdst_GameObject* object)
{
    LEV_LoadEventState(object, Script);
}

int32_t EventScript3100_Messages()
{
    return LEV_i_EventMessages(Script);
}

int32_t EventScript3100_Update()
{
    return LEV_i_EventUpdate(Script);
}

int32_t EventScript3100_Register()
{
    return LEV_i_EventEnter(Script);
}

int32_t EventScript3100_Remove()
{
    return LEV_i_EventLeave(Script);
}

int32_t EventScript3100_SaveNow()
{
    return LEV_i_EventSaveNow(Script);
}
