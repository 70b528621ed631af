// The area event script 200 (run 200 only): its one run queues a line on
// the camera manager once in the whole game, behind game-state bit 4. It
// writes area number 2 and links with the IO_Manager only; it joins no
// sector and sets no Global flag. Its bodies carry two names:
// fn_Ev200Run0 is also called fn_EventRun0, fn_Ev200Run fn_RunEvent,
// fn_Ev200Save fn_SaveEventState and fn_Ev200Restore fn_LoadEventState.
#include "AIcontext.h"
#include "AIinterp.h"
#include "AreaEventScripts.h"
#include "AreaEventVars.h"
#include "AreaProcs.h"
#include "EventScript.h"
#include "LevelKeys.h"

namespace
{
consteval uint32_t Off(std::string_view name)
{
    return LEV_ul_Off(EventScript200_Vars, name);
}
constexpr int32_t LineBit = 4;

constexpr LEV_tdst_SavedWord Saved[] = {{Off("mi_RunBits")}};

constexpr LEV_tdst_EventLayout MakeLayout()
{
    LEV_tdst_EventLayout l{};
    l.sz_Model = "EventScript200";
    l.i_Base = 200;
    l.i_OnCount = 0;
    l.i_RunCount = 1;
    l.st_Run = {Off("mi_RunBits")};
    l.ul_Owner = Off("mk_owner");
    l.ul_Hero = Off("mo_Hero");
    l.i_AreaNumber = 2;
    l.b_JoinsSectors = false;
    l.b_RefreshCompanion = false;
    l.pst_Saved = Saved;
    l.ul_SavedCount = 1;
    return l;
}
constexpr LEV_tdst_EventLayout Layout = MakeLayout();

// The run bit is not consulted: every run tries, the game-state bit lets
// the line play once.
void fn_Ev200Run0(OBJ_tdst_GameObject*)
{
    if (LEV_b_GameStateBit(LineBit))
        return;
    LEV_Voice(LEV_pst_CameraManager(), 20101, 2, 1.5f);
    LEV_SetGameStateBit(LineBit);
}

constexpr LEV_tdst_RunBodies Runs[1] = {{fn_Ev200Run0}};
constexpr LEV_tdst_EventScript Script = {&Layout, nullptr, Runs};
} // namespace

void fn_Ev200Run(OBJ_tdst_GameObject* object, int32_t n)
{
    LEV_RunEvent(object, Script, n);
}

void fn_Ev200Save(OBJ_tdst_GameObject* object)
{
    LEV_SaveEventState(object, Script);
}

void fn_Ev200Restore(OBJ_tdst_GameObject* object)
{
    LEV_LoadEventState(object, Script);
}

int32_t EventScript200_Messages()
{
    return LEV_i_EventMessages(Script);
}

int32_t EventScript200_Register()
{
    return LEV_i_EventEnter(Script);
}

int32_t EventScript200_Remove()
{
    return LEV_i_EventLeave(Script);
}

int32_t EventScript200_SaveNow()
{
    return LEV_i_EventSaveNow(Script);
}
