// The area event script 1400 (events and runs 1400-1401): the hero's lines
// of the area, one of them once per game (game-state bit 9), two chosen by
// the game state's counter at 236. Its bodies carry two names:
// fn_Ev1400On0/On1 are also called fn_EventOn0/fn_EventOn1, fn_Ev1400Run0/
// Run1 fn_EventRun0/fn_EventRun1.
#include "AIcontext.h"
#include "AIinterp.h"
#include "AreaEventScripts.h"
#include "AreaEventVars.h"
#include "AreaProcs.h"
#include "EventScript.h"
#include "LevelKeys.h"

namespace
{
// Binds two switch-on bodies and two run bodies to a constant layout and passes the result, as
// Script, to the shared event routines, which each exported function below calls directly. The
// bodies write nothing to the script object: they fetch the hero from it and let the game state
// decide which lines play. The area counter is only read here, while a game-state bit is both
// tested and set.
consteval uint32_t Off(std::string_view name)
{
    return LEV_ul_Off(EventScript1400_Vars, name);
}
constexpr uint32_t AreaCounterOffset = 236;

// The on word is not in this list. ul_SavedCount in MakeLayout repeats its length by hand, so
// change both together.
constexpr LEV_tdst_SavedWord Saved[] = {{Off("mi_DoneBits")}, {Off("mi_RunBits")}};

constexpr LEV_tdst_EventLayout MakeLayout()
{
    LEV_tdst_EventLayout l{};
    l.sz_Model = "EventScript1400";
    l.i_Base = 1400;
    l.i_OnCount = 2;
    l.i_RunCount = 2;
    l.st_On = {Off("mi_OnBits")};
    l.st_Done = {Off("mi_DoneBits")};
    l.st_Run = {Off("mi_RunBits")};
    l.ul_Owner = Off("mk_owner");
    l.ul_Hero = Off("mo_Hero");
    l.i_AreaNumber = 6;
    l.b_SetsGlobalFlag = true;
    l.b_RefreshCompanion = false;
    l.pst_Saved = Saved;
    l.ul_SavedCount = 2;
    return l;
}
constexpr LEV_tdst_EventLayout Layout = MakeLayout();

OBJ_tdst_GameObject* HeroOf(OBJ_tdst_GameObject* self)
{
    return LEV_pst_VarObject(self, Off("mo_Hero"));
}
// Without a counter the result is -1, which matches neither 0 nor 1, so both callers stay silent.
int32_t AreaCounter()
{
    const int32_t* p = LEV_pi_GameStateInt(AreaCounterOffset);
    return p ? *p : -1;
}

void fn_Ev1400On0(OBJ_tdst_GameObject* self)
{
    LEV_Voice(HeroOf(self), 140102, 0, 0.1f);
    LEV_Voice(HeroOf(self), 140102, 1, 2.0f);
}

void fn_Ev1400On1(OBJ_tdst_GameObject* self)
{
    if (AreaCounter() == 0)
        LEV_Voice(HeroOf(self), 450101, 0, 0.1f);
}

void fn_Ev1400Run0(OBJ_tdst_GameObject*)
{
    if (LEV_b_GameStateBit(9))
        return;
    LEV_Voice(LEV_pst_CameraManager(), 140101, 0, 0.1f);
    // Set in the same call as the line, so a later run returns at the test above.
    LEV_SetGameStateBit(9);
}

void fn_Ev1400Run1(OBJ_tdst_GameObject* self)
{
    const int32_t c = AreaCounter();
    if (c == 0 || c == 1)
        LEV_Voice(HeroOf(self), 450101, c + 1, 0.1f);
}

// The array sizes must agree with i_OnCount and i_RunCount in the layout.
constexpr LEV_tdst_OnOffBodies OnOff[2] = {{fn_Ev1400On0}, {fn_Ev1400On1}};
constexpr LEV_tdst_RunBodies Runs[2] = {{fn_Ev1400Run0}, {fn_Ev1400Run1}};
constexpr LEV_tdst_EventScript Script = {&Layout, OnOff, Runs};
} // namespace

void fn_Ev1400Switch(OBJ_tdst_GameObject* object, int32_t n, int32_t on)
{
    LEV_SwitchEvent(object, Script, n, on);
}

void fn_Ev1400Run(OBJ_tdst_GameObject* object, int32_t n)
{
    LEV_RunEvent(object, Script, n);
}

void fn_Ev1400Save(OBJ_tdst_GameObject* object)
{
    LEV_SaveEventState(object, Script);
}

void fn_Ev1400Restore(OBJ_tdst_GameObject* object)
{
    LEV_LoadEventState(object, Script);
}

int32_t EventScript1400_Messages()
{
    return LEV_i_EventMessages(Script);
}

int32_t EventScript1400_Register()
{
    return LEV_i_EventEnter(Script);
}

int32_t EventScript1400_Remove()
{
    return LEV_i_EventLeave(Script);
}

int32_t EventScript1400_SaveNow()
{
    return LEV_i_EventSaveNow(Script);
}
