// The area event script 6200 (switch-on of events 6200-6204, runs
// 6200-6201): three lines of the area, each once, on the hero or the camera
// manager. It takes no switch-off: an on bit, once set, stays set. Event
// messages of a type other than 2 are dropped like every area's (a message
// of another kind that happens to carry id 350 is not a switch-on). Its run flags are not
// saved, so after a reload each run plays its line once more. Its bodies
// carry two names: fn_Ev6200On1 is also called fn_EventOn1, fn_Ev6200Run0/
// Run1 fn_EventRun0/fn_EventRun1, fn_Ev6200Switch fn_SwitchEvent,
// fn_Ev6200Run fn_RunEvent, fn_Ev6200Save fn_SaveEventState and
// fn_Ev6200Restore fn_LoadEventState.
#include "AIcontext.h"
#include "AIinterp.h"
#include "AIlog.h"
#include "AreaErrands.h"
#include "AreaEventScripts.h"
#include "AreaEventVars.h"
#include "AreaProcs.h"
#include "EventScript.h"
#include "LevelKeys.h"

namespace
{
consteval uint32_t Off(std::string_view name)
{
    return LEV_ul_Off(EventScript6200_Vars, name);
}
constexpr uint32_t RunBits = Off("mi_RunBits"), Flag = Off("mi_Flag");

constexpr LEV_tdst_SavedWord Saved[] = {{Off("mi_DoneBits")}, {Flag}, {Off("mf_StepTime"), true}};

constexpr LEV_tdst_EventLayout MakeLayout()
{
    LEV_tdst_EventLayout l{};
    l.sz_Model = "EventScript6200";
    l.i_Base = 6200;
    l.i_OnCount = 5;
    l.i_RunCount = 2;
    l.st_On = {Off("mi_OnBits")};
    l.st_Done = {Off("mi_DoneBits")};
    l.st_Run = {RunBits};
    l.ul_Owner = Off("mk_owner");
    l.ul_Hero = Off("mo_Hero");
    l.b_SetsGlobalFlag = true;
    l.b_RefreshCompanion = false;
    l.b_TakesOff = false;
    l.pst_Saved = Saved;
    l.ul_SavedCount = 3;
    return l;
}
constexpr LEV_tdst_EventLayout Layout = MakeLayout();

void fn_Ev6200On1(OBJ_tdst_GameObject*)
{
    LEV_Voice(LEV_pst_CameraManager(), 620201, 0, 3.0f);
}

void fn_Ev6200Run0(OBJ_tdst_GameObject* self)
{
    if (!LEV_b_VarBit(self, RunBits, 0))
        LEV_Voice(LEV_pst_VarObject(self, Off("mo_Hero")), 620102, 0, 1.0f);
}

void fn_Ev6200Run1(OBJ_tdst_GameObject* self)
{
    if (!LEV_b_VarBit(self, RunBits, 1))
        LEV_Voice(LEV_pst_CameraManager(), 620101, 0, 0.0f);
}

constexpr LEV_tdst_OnOffBodies OnOff[5] = {{}, {fn_Ev6200On1}};
constexpr LEV_tdst_RunBodies Runs[2] = {{fn_Ev6200Run0}, {fn_Ev6200Run1}};
constexpr LEV_tdst_EventScript Script = {&Layout, OnOff, Runs};
} // namespace

void fn_Ev6200Switch(OBJ_tdst_GameObject* object, int32_t n, int32_t on)
{
    LEV_SwitchEvent(object, Script, n, on);
}

void fn_Ev6200Run(OBJ_tdst_GameObject* object, int32_t n)
{
    LEV_RunEvent(object, Script, n);
}

void fn_Ev6200Save(OBJ_tdst_GameObject* object)
{
    LEV_SaveEventState(object, Script);
}

void fn_Ev6200Restore(OBJ_tdst_GameObject* object)
{
    LEV_LoadEventState(object, Script);
}

int32_t EventScript6200_Messages()
{
    return LEV_i_EventMessages(Script);
}

// The update routine: the flag word only reports.
int32_t EventScript6200_Check()
{
    const int32_t* flag = LEV_pi_Var(AI_gpst_CurrentGameObject, Flag);
    if (flag && *flag != 0)
        EmptyRoutine("EventScript6200 : flag word %d", *flag);
    return AI_C_Code_CompiledEnd;
}

int32_t EventScript6200_Register()
{
    return LEV_i_EventEnter(Script);
}

int32_t EventScript6200_Remove()
{
    return LEV_i_EventLeave(Script);
}

int32_t EventScript6200_SaveNow()
{
    return LEV_i_EventSaveNow(Script);
}
