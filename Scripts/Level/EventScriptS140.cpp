// The area event script S140 (bare events 0-4, no runs): once-per-game
// lines on the camera manager, each behind a game-state bit, and event 4's
// switch-off telling the HintManager which way the hero is heading. Its
// bodies carry two names: fn_EvS140On0-On3 are also called fn_EventOn0-
// fn_EventOn3, fn_EvS140AfterOn3 fn_EventUpdate3, fn_EvS140Off4
// fn_EventOff4.
#include "AIcontext.h"
#include "AIfunctions_dyn.h"
#include "AIinterp.h"
#include "AreaEventScripts.h"
#include "AreaEventVars.h"
#include "AreaProcs.h"
#include "EventBits.h"
#include "EventScript.h"
#include "LevelKeys.h"
#include "Math/MATHstruct.h"
#include "ObjectVars.h"
#include "SCRresolve.h"

namespace
{
consteval uint32_t Off(std::string_view name)
{
    return LEV_ul_Off(EventScriptS140_Vars, name);
}
// The hint manager's heading answer (1: not moving towards -y).
constexpr uint32_t HintManagerKey = 0x0b004619;
constexpr uint32_t HintHeadingOffset = 496;

constexpr LEV_tdst_SavedWord Saved[] = {{Off("mi_DoneBits")}, {Off("mi_OnWaitBits")}};

constexpr LEV_tdst_EventLayout MakeLayout()
{
    LEV_tdst_EventLayout l{};
    l.sz_Model = "EventScript_S140";
    l.i_Base = 0;
    l.i_OnCount = 5;
    l.i_RunCount = 0;
    l.st_On = {Off("mi_OnBits")};
    l.st_Done = {Off("mi_DoneBits")};
    l.st_OnWait = {Off("mi_OnWaitBits")};
    l.ul_Owner = Off("mk_owner");
    l.ul_Hero = Off("mo_Hero");
    l.i_AreaNumber = 1;
    l.b_RefreshCompanion = false;
    l.pst_Saved = Saved;
    l.ul_SavedCount = 2;
    return l;
}
constexpr LEV_tdst_EventLayout Layout = MakeLayout();

// The camera manager's line behind a game-state bit: once per game.
void OncePerGame(int32_t bit, int32_t list, int32_t line, float delay)
{
    if (LEV_b_GameStateBit(bit))
        return;
    LEV_Voice(LEV_pst_CameraManager(), list, line, delay);
    LEV_SetGameStateBit(bit);
}

void fn_EvS140On0(OBJ_tdst_GameObject*)
{
    OncePerGame(0, 10202, 0, 8.0f);
}

void fn_EvS140On1(OBJ_tdst_GameObject*)
{
    OncePerGame(1, 10202, 1, 0.1f);
}

void fn_EvS140On2(OBJ_tdst_GameObject*)
{
    OncePerGame(2, 10301, 0, 0.1f);
}

void fn_EvS140On3(OBJ_tdst_GameObject* self)
{
    fn_SetEventBit4(self, 3, 1);
}

// Waits while event 3 is on for the hero to listen; once the game-state bit
// is set elsewhere it polls on without effect.
void fn_EvS140AfterOn3(OBJ_tdst_GameObject* self)
{
    if (LEV_b_GameStateBit(3) || !LEV_b_HeroAvailable(LEV_pst_VarObject(self, Off("mo_Hero"))))
        return;
    LEV_Voice(LEV_pst_CameraManager(), 10301, 1, 2.0f);
    LEV_SetGameStateBit(3);
    fn_SetEventBit4(self, 3, 0);
}

void fn_EvS140Off4(OBJ_tdst_GameObject* self)
{
    auto* heading = reinterpret_cast<int32_t*>(
        GameFlow_pc_ObjectVar(SCR_pst_ObjectOfKey(HintManagerKey), HintHeadingOffset, sizeof(int32_t)));
    if (!heading)
        return;
    MATH_tdst_Vector speed{};
    if (OBJ_tdst_GameObject* hero = LEV_pst_VarObject(self, Off("mo_Hero")))
        AI_DYNGetSpeed(hero, &speed);
    // The dot product with (0, -1, 0).
    *heading = -speed.y > 0.0f ? 0 : 1;
}

constexpr LEV_tdst_OnOffBodies OnOff[5] = {
    {fn_EvS140On0},
    {fn_EvS140On1},
    {fn_EvS140On2},
    {fn_EvS140On3, nullptr, nullptr, nullptr, fn_EvS140AfterOn3, LEV_C_UpdateWhileOn},
    {nullptr, nullptr, nullptr, fn_EvS140Off4},
};
constexpr LEV_tdst_EventScript Script = {&Layout, OnOff, nullptr};
} // namespace

void fn_EvS140Switch(OBJ_tdst_GameObject* object, int32_t n, int32_t on)
{
    LEV_SwitchEvent(object, Script, n, on);
}

void fn_EvS140Save(OBJ_tdst_GameObject* object)
{
    LEV_SaveEventState(object, Script);
}

void fn_EvS140Restore(OBJ_tdst_GameObject* object)
{
    LEV_LoadEventState(object, Script);
}

int32_t EventScript_S140_Messages()
{
    return LEV_i_EventMessages(Script);
}

int32_t EventScript_S140_Update()
{
    return LEV_i_EventUpdate(Script);
}

int32_t EventScript_S140_Register()
{
    return LEV_i_EventEnter(Script);
}

int32_t EventScript_S140_Remove()
{
    return LEV_i_EventLeave(Script);
}

int32_t EventScript_S140_SaveNow()
{
    return LEV_i_EventSaveNow(Script);
}
