// The area event script 7400 (events 7400-7405, run 7400): the companion
// follows the hero or walks to the area's one place with a line repeated
// at most twice in the whole game while the hero lingers, and comments on
// the hero's current action. Its bodies carry two names: fn_Ev7400On0 to
// On5 are also called fn_EventOn0 to fn_EventOn5, fn_Ev7400AfterOn2
// fn_EventUpdate2, fn_Ev7400Run0 fn_EventRun0, fn_Ev7400Switch
// fn_SwitchEvent, fn_Ev7400Run fn_RunEvent, fn_Ev7400Save fn_SaveEventState
// and fn_Ev7400Restore fn_LoadEventState.
#include "AIcontext.h"
#include "AIfunctions_act.h"
#include "AIinterp.h"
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
    return LEV_ul_Off(EventScript7400_Vars, name);
}
constexpr uint32_t Reminders = Off("mf_ReminderCount"), StepTime = Off("mf_StepTime"), Hero = Off("mo_Hero"),
                   Companion = Off("mo_Companion"), Spot0 = Off("mo_Spot");
constexpr int32_t Lines = 740101;
constexpr float MostReminders = 2.0f;

// The reminder count is kept as it stands (a plain float in its word).
constexpr LEV_tdst_SavedWord Saved[] = {{Off("mi_DoneBits")}, {Off("mi_OnWaitBits")}, {Off("mi_RunWaitBits")},
                                        {Off("mi_RunBits")},  {Off("mi_StepBits")},   {StepTime, true},
                                        {Reminders}};
constexpr uint32_t Spots[] = {Spot0};

constexpr LEV_tdst_EventLayout MakeLayout()
{
    LEV_tdst_EventLayout l{};
    l.sz_Model = "EventScript7400";
    l.i_Base = 7400;
    l.i_OnCount = 6;
    l.i_RunCount = 1;
    l.st_On = {Off("mi_OnBits")};
    l.st_Done = {Off("mi_DoneBits")};
    l.st_Run = {Off("mi_RunBits")};
    l.st_OnWait = {Off("mi_OnWaitBits")};
    l.st_RunWait = {Off("mi_RunWaitBits")};
    l.ul_Owner = Off("mk_owner");
    l.ul_Hero = Hero;
    l.ul_Companion = Companion;
    l.b_RefreshCompanion = false;
    l.pst_Saved = Saved;
    l.ul_SavedCount = 7;
    l.pul_Spots = Spots;
    l.ul_SpotCount = 1;
    return l;
}
constexpr LEV_tdst_EventLayout Layout = MakeLayout();

// Her commands and lines are skipped while there is no companion (the
// area knows her from its enter routine only).
OBJ_tdst_GameObject* CompanionOf(OBJ_tdst_GameObject* self)
{
    return LEV_pst_VarObject(self, Companion);
}
OBJ_tdst_GameObject* HeroOf(OBJ_tdst_GameObject* self)
{
    return LEV_pst_VarObject(self, Hero);
}

void FollowHero(OBJ_tdst_GameObject* self)
{
    if (OBJ_tdst_GameObject* companion = CompanionOf(self))
    {
        fn_CancelAllInteractions(companion, 0);
        fn_FollowHero(companion);
    }
}

// Her comment when the hero's current action is one of the list.
void CommentOnAction(OBJ_tdst_GameObject* self, std::initializer_list<int32_t> actions)
{
    OBJ_tdst_GameObject* companion = CompanionOf(self);
    OBJ_tdst_GameObject* hero = HeroOf(self);
    if (!companion || !hero)
        return;
    const int32_t action = AI_ACTGetCurrentAction(hero);
    for (int32_t a : actions)
        if (a == action)
        {
            LEV_Voice(companion, Lines, 4, 0.5f);
            return;
        }
}

void fn_Ev7400On0(OBJ_tdst_GameObject* self)
{
    FollowHero(self);
}

void fn_Ev7400On1(OBJ_tdst_GameObject* self)
{
    FollowHero(self);
    LEV_Voice(HeroOf(self), Lines, 1, 0.1f);
}

void fn_Ev7400On2(OBJ_tdst_GameObject* self)
{
    if (OBJ_tdst_GameObject* companion = CompanionOf(self))
    {
        LEV_SendCompanion(companion, LEV_pst_VarObject(self, Spot0));
        LEV_Voice(companion, Lines, 2, 3.0f);
    }
    fn_SetEventBit16(self, 2, 1);
    LEV_Stamp(self, StepTime);
}

// A reminder every 30 s, two in the whole game; the poll then idles until
// event 5 ends it. Without the companion the wait goes on.
void fn_Ev7400AfterOn2(OBJ_tdst_GameObject* self)
{
    OBJ_tdst_GameObject* companion = CompanionOf(self);
    float* count = LEV_pf_Var(self, Reminders);
    if (!companion || !count)
        return;
    if (LEV_b_Elapsed(self, StepTime, 30.0f) && *count < MostReminders)
    {
        *count += 1.0f;
        LEV_Voice(companion, Lines, 3, 0.1f);
        LEV_Stamp(self, StepTime);
    }
    if (LEV_b_Test(fn_bGetEventBit20, self, 1))
        fn_SetEventBit16(self, 2, 0);
}

void fn_Ev7400On3(OBJ_tdst_GameObject* self)
{
    CommentOnAction(self, {59});
}

void fn_Ev7400On4(OBJ_tdst_GameObject* self)
{
    CommentOnAction(self, {59, 162, 159});
}

void fn_Ev7400On5(OBJ_tdst_GameObject* self)
{
    fn_SetEventBit16(self, 2, 0);
}

void fn_Ev7400Run0(OBJ_tdst_GameObject* self)
{
    if (OBJ_tdst_GameObject* companion = CompanionOf(self))
        LEV_Voice(companion, Lines, 0, 0.1f);
}

constexpr LEV_tdst_OnOffBodies OnOff[6] = {
    {fn_Ev7400On0},
    {fn_Ev7400On1},
    {fn_Ev7400On2, nullptr, nullptr, nullptr, fn_Ev7400AfterOn2, LEV_C_UpdateAlways},
    {nullptr, nullptr, fn_Ev7400On3},
    {nullptr, nullptr, fn_Ev7400On4},
    {fn_Ev7400On5},
};
constexpr LEV_tdst_RunBodies Runs[1] = {{fn_Ev7400Run0}};
constexpr LEV_tdst_EventScript Script = {&Layout, OnOff, Runs};
} // namespace

void fn_Ev7400Switch(OBJ_tdst_GameObject* object, int32_t n, int32_t on)
{
    LEV_SwitchEvent(object, Script, n, on);
}

void fn_Ev7400Run(OBJ_tdst_GameObject* object, int32_t n)
{
    LEV_RunEvent(object, Script, n);
}

void fn_Ev7400Save(OBJ_tdst_GameObject* object)
{
    LEV_SaveEventState(object, Script);
}

void fn_Ev7400Restore(OBJ_tdst_GameObject* object)
{
    LEV_LoadEventState(object, Script);
}

int32_t EventScript7400_Messages()
{
    return LEV_i_EventMessages(Script);
}

int32_t EventScript7400_Update()
{
    return LEV_i_EventUpdate(Script);
}

int32_t EventScript7400_Register()
{
    return LEV_i_EventEnter(Script);
}

int32_t EventScript7400_Remove()
{
    return LEV_i_EventLeave(Script);
}

int32_t EventScript7400_SaveNow()
{
    return LEV_i_EventSaveNow(Script);
}
