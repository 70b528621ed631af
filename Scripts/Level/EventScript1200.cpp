// The area event script 1200 (events and runs 1200-1201; area number 4): the
// hero's and the camera manager's lines of the area without the companion,
// two of them once per game (game-state bits 6 and 7). Event 0's line waits
// until the hero can listen. Its bodies carry two names: fn_Ev1200On0/On1
// are also called fn_EventOn0/fn_EventOn1, fn_Ev1200WhileOn0 and
// fn_Ev1200AfterOn1 fn_EventUpdate0/fn_EventUpdate1, fn_Ev1200Run0/Run1
// fn_EventRun0/fn_EventRun1, fn_Ev1200Switch fn_SwitchEvent, fn_Ev1200Run
// fn_RunEvent, fn_Ev1200Save fn_SaveEventState and fn_Ev1200Restore
// fn_LoadEventState.
#include "AIcontext.h"
#include "AIinterp.h"
#include "AreaErrands.h"
#include "AreaEventScripts.h"
#include "AreaEventVars.h"
#include "AreaProcs.h"
#include "EventScript.h"
#include "HeroVars.h"
#include "LevelKeys.h"

namespace
{
consteval uint32_t Off(std::string_view name)
{
    return LEV_ul_Off(EventScript1200_Vars, name);
}
constexpr uint32_t OnWait = Off("mi_OnWaitBits"), StepTime = Off("mf_StepTime"), Hero = Off("mo_Hero");
constexpr uint32_t HeroStateOffset = SCR_Var(Hero_Vars, "mi_State").ul_Offset;
constexpr uint32_t VisitedOffset = 140;
// The hero's state in which event 1's first line plays.
constexpr int32_t HeroStateForLine = 1700;

constexpr LEV_tdst_SavedWord Saved[] = {{Off("mi_DoneBits")}, {Off("mi_RunBits")}, {OnWait}};

constexpr LEV_tdst_EventLayout MakeLayout()
{
    LEV_tdst_EventLayout l{};
    l.sz_Model = "EventScript1200";
    l.i_Base = 1200;
    l.i_OnCount = 2;
    l.i_RunCount = 2;
    l.st_On = {Off("mi_OnBits")};
    l.st_Done = {Off("mi_DoneBits")};
    l.st_Run = {Off("mi_RunBits")};
    l.st_OnWait = {OnWait};
    l.ul_Owner = Off("mk_owner");
    l.ul_Hero = Hero;
    l.i_AreaNumber = 4;
    l.b_SetsGlobalFlag = true;
    l.b_RefreshCompanion = false;
    l.pst_Saved = Saved;
    l.ul_SavedCount = 3;
    return l;
}
constexpr LEV_tdst_EventLayout Layout = MakeLayout();

OBJ_tdst_GameObject* HeroOf(OBJ_tdst_GameObject* self)
{
    return LEV_pst_VarObject(self, Hero);
}

void fn_Ev1200On0(OBJ_tdst_GameObject* self)
{
    LEV_SetBit(self, OnWait, 0);
}

void fn_Ev1200On1(OBJ_tdst_GameObject* self)
{
    LEV_SetBit(self, OnWait, 1);
    LEV_Stamp(self, StepTime);
}

// Polled only while event 0 is on: switched off and on again, it resumes.
void fn_Ev1200WhileOn0(OBJ_tdst_GameObject* self)
{
    OBJ_tdst_GameObject* hero = HeroOf(self);
    if (!LEV_b_HeroAvailable(hero))
        return;
    LEV_Voice(hero, 120101, 0, 1.0f);
    LEV_SetBit(self, OnWait, 0, false);
}

void fn_Ev1200AfterOn1(OBJ_tdst_GameObject* self)
{
    if (!LEV_b_Elapsed(self, StepTime, 8.5f))
        return;
    OBJ_tdst_GameObject* hero = HeroOf(self);
    const int32_t* state = hero ? LEV_pi_Var(hero, HeroStateOffset) : nullptr;
    if (state && *state == HeroStateForLine)
        LEV_Voice(LEV_pst_CameraManager(), 120102, 0, 0.1f);
    if (!LEV_b_GameStateBit(7) && LEV_b_HeroAvailable(hero))
    {
        LEV_Voice(LEV_pst_CameraManager(), 120102, 1, 5.0f);
        LEV_SetGameStateBit(7);
    }
    LEV_SetBit(self, OnWait, 1, false);
}

void fn_Ev1200Run0(OBJ_tdst_GameObject* self)
{
    if (LEV_b_VarBit(self, Off("mi_RunBits"), 1) || LEV_b_GameStateBit(6))
        return;
    LEV_Voice(LEV_pst_CameraManager(), 120101, 1, 0.6f);
    LEV_SetGameStateBit(6);
}

void fn_Ev1200Run1(OBJ_tdst_GameObject*)
{
    if (int32_t* visited = LEV_pi_GameStateInt(VisitedOffset))
        *visited = 1;
}

constexpr LEV_tdst_OnOffBodies OnOff[2] = {
    {fn_Ev1200On0, nullptr, nullptr, nullptr, fn_Ev1200WhileOn0, LEV_C_UpdateWhileOn},
    {fn_Ev1200On1, nullptr, nullptr, nullptr, fn_Ev1200AfterOn1, LEV_C_UpdateReported},
};
constexpr LEV_tdst_RunBodies Runs[2] = {{fn_Ev1200Run0}, {fn_Ev1200Run1}};
constexpr LEV_tdst_EventScript Script = {&Layout, OnOff, Runs};
} // namespace

void fn_Ev1200Switch(OBJ_tdst_GameObject* object, int32_t n, int32_t on)
{
    LEV_SwitchEvent(object, Script, n, on);
}

void fn_Ev1200Run(OBJ_tdst_GameObject* object, int32_t n)
{
    LEV_RunEvent(object, Script, n);
}

void fn_Ev1200Save(OBJ_tdst_GameObject* object)
{
    LEV_SaveEventState(object, Script);
}

void fn_Ev1200Restore(OBJ_tdst_GameObject* object)
{
    LEV_LoadEventState(object, Script);
}

int32_t EventScript1200_Messages()
{
    return LEV_i_EventMessages(Script);
}

int32_t EventScript1200_Update()
{
    return LEV_i_EventUpdate(Script);
}

int32_t EventScript1200_Register()
{
    return LEV_i_EventEnter(Script);
}

int32_t EventScript1200_Remove()
{
    return LEV_i_EventLeave(Script);
}

int32_t EventScript1200_SaveNow()
{
    return LEV_i_EventSaveNow(Script);
}
