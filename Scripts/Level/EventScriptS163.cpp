// The area event script S163 (bare events 0-9, runs 0-4): it places the
// companion, hides the objects on her bones 2, 7 and 9 and shows the one on
// bone 10, leads her to the area's keyed object and plays the area's lines,
// two of them timed from one stamp. Its bodies carry two names:
// fn_EvS163On0 to fn_EvS163On5 are also called fn_EventOn0, fn_EventOn1,
// fn_EventOn2, fn_EventOn3, fn_EventOn4 and fn_EventOn5 (fn_EventOn4 is
// run 1's body too), fn_EvS163AfterOn2 fn_EventUpdate2 and
// fn_EvS163AfterOn3 fn_EventUpdate3.
#include "AIcontext.h"
#include "AIinterp.h"
#include "AreaErrands.h"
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
    return LEV_ul_Off(EventScriptS163_Vars, name);
}
constexpr uint32_t StepTime = Off("mf_StepTime"), Spot0 = Off("mo_Spot"), Hero = Off("mo_Hero"),
                   Companion = Off("mo_Companion");
constexpr int32_t KeyedObject = 0;

// The stamp is kept as time left like the other areas' timers; records
// that hold the stamp itself still load.
constexpr LEV_tdst_SavedWord Saved[] = {
    {Off("mi_OnBits")}, {Off("mi_DoneBits")}, {Off("mi_OnWaitBits")}, {StepTime, true, true}, {Off("mi_RunBits")}};
constexpr uint32_t Spots[] = {Spot0, Spot0 + 4, Spot0 + 8, Spot0 + 12, Spot0 + 16};

constexpr LEV_tdst_EventLayout MakeLayout()
{
    LEV_tdst_EventLayout l{};
    l.sz_Model = "EventScript_S163";
    l.i_Base = 0;
    l.i_OnCount = 10;
    l.i_RunCount = 5;
    l.st_On = {Off("mi_OnBits")};
    l.st_Done = {Off("mi_DoneBits")};
    l.st_Run = {Off("mi_RunBits")};
    l.st_OnWait = {Off("mi_OnWaitBits")};
    l.ul_Owner = Off("mk_owner");
    l.ul_Hero = Hero;
    l.ul_Companion = Companion;
    l.b_SetsGlobalFlag = true;
    l.pst_Saved = Saved;
    l.ul_SavedCount = 5;
    l.pul_Spots = Spots;
    l.ul_SpotCount = 5;
    return l;
}
constexpr LEV_tdst_EventLayout Layout = MakeLayout();
LEV_AREA_READERS(Layout)

void fn_EvS163On0(OBJ_tdst_GameObject* self)
{
    OBJ_tdst_GameObject* companion = CompanionOf(self);
    if (!companion)
        return;
    LEV_PlaceCompanion(companion, Spot(self, 0));
    fn_SetCombatAllowed(companion, 0);
}

void fn_EvS163On1(OBJ_tdst_GameObject* self)
{
    OBJ_tdst_GameObject* companion = CompanionOf(self);
    if (!companion)
        return;
    fn_SetBoneObjectsShown_2_7_9(companion, 0);
    fn_SetBoneObjectShown_10(companion, 1);
    OBJ_tdst_GameObject* it = LEV_pst_Keyed(KeyedObject);
    if (!it)
        return;
    fn_CancelAllInteractions(companion, 0);
    fn_GoToInteractionObject(companion, it);
    OBJ_tdst_GameObject* hero = LEV_pst_VarObject(self, Hero);
    LEV_Voice(hero, 810201, 0, 0.1f);
    LEV_Voice(hero, 810201, 1, 3.0f);
    LEV_Voice(hero, 810201, 2, 1.0f);
}

void fn_EvS163On2(OBJ_tdst_GameObject* self)
{
    OBJ_tdst_GameObject* companion = CompanionOf(self);
    if (!companion)
        return;
    LEV_PlaceCompanion(companion, Spot(self, 1));
    fn_SetBoneObjectsShown_2_7_9(companion, 0);
    fn_SetBoneObjectShown_10(companion, 1);
    fn_SetEventBit8(self, 2, 1);
    LEV_Stamp(self, StepTime);
}

void fn_EvS163On3(OBJ_tdst_GameObject* self)
{
    fn_SetEventBit8(self, 3, 1);
    LEV_Stamp(self, StepTime);
}

void fn_EvS163On4(OBJ_tdst_GameObject* self)
{
    if (OBJ_tdst_GameObject* companion = CompanionOf(self))
        LEV_PlaceCompanion(companion, Spot(self, 0));
}

void fn_EvS163On5(OBJ_tdst_GameObject* self)
{
    if (OBJ_tdst_GameObject* companion = CompanionOf(self))
        LEV_Voice(companion, 810202, 0, 0.1f);
}

// Without the companion the wait goes on.
void fn_EvS163AfterOn2(OBJ_tdst_GameObject* self)
{
    OBJ_tdst_GameObject* companion = CompanionOf(self);
    if (!companion || !LEV_b_Elapsed(self, StepTime, 3.5f))
        return;
    if (!LEV_b_Test(fn_bGetEventBit0, self, 0))
    {
        LEV_Voice(LEV_pst_CameraManager(), 810102, 0, 2.3f);
        LEV_SendCompanion(companion, Spot(self, 2));
    }
    fn_SetEventBit8(self, 2, 0);
}

void fn_EvS163AfterOn3(OBJ_tdst_GameObject* self)
{
    if (!LEV_b_Elapsed(self, StepTime, 5.5f))
        return;
    LEV_Voice(LEV_pst_CameraManager(), 810101, 0, 0.1f);
    fn_SetEventBit8(self, 3, 0);
}

constexpr LEV_tdst_OnOffBodies OnOff[10] = {
    {fn_EvS163On0},
    {fn_EvS163On1},
    {fn_EvS163On2, nullptr, nullptr, nullptr, fn_EvS163AfterOn2, LEV_C_UpdateAlways},
    {fn_EvS163On3, nullptr, nullptr, nullptr, fn_EvS163AfterOn3, LEV_C_UpdateReported},
    {fn_EvS163On4},
    {fn_EvS163On5},
};
constexpr LEV_tdst_RunBodies Runs[5] = {{}, {fn_EvS163On4}};
constexpr LEV_tdst_EventScript Script = {&Layout, OnOff, Runs};
} // namespace

LEV_EVENT_SCRIPT_ROUTINES(S163, EventScript_S163, Script)

int32_t EventScript_S163_Register()
{
    return LEV_i_EventEnter(Script);
}
