// The area event script 7200 (events 7200-7204, runs 7200-7203): it moves
// the companion between three spots, follows or leaves the hero by the way
// he is heading and grants or withdraws her leave to fight. Its messages
// pass only while the Actor_Manager's flag 18 is set; the first run 3 sets
// it (and clears flag 25, which re-arms the area 7300's first-time
// events), and the area 7300's event 0 clears it again. Its bodies carry
// two names: fn_Ev7200On0, On1 and On3 are also called fn_EventOn0,
// fn_EventOn1 and fn_EventOn3, fn_Ev7200Off2 and Off4 fn_EventOff2 and
// fn_EventOff4, fn_Ev7200Run0 to Run2 fn_EventRun0 to fn_EventRun2,
// fn_Ev7200Switch fn_SwitchEvent, fn_Ev7200Run fn_RunEvent, fn_Ev7200Save
// fn_SaveEventState and fn_Ev7200Restore fn_LoadEventState.
#include "AIcontext.h"
#include "AIfunctions_dyn.h"
#include "AIinterp.h"
#include "AreaEventScripts.h"
#include "AreaEventVars.h"
#include "AreaProcs.h"
#include "CompanionProcs.h"
#include "EventBits.h"
#include "EventScript.h"
#include "GameFlowManagers.h"
#include "LevelKeys.h"
#include "Math/MATHstruct.h"
#include "SCRresolve.h"

namespace
{
consteval uint32_t Off(std::string_view name)
{
    return LEV_ul_Off(EventScript7200_Vars, name);
}
constexpr uint32_t Hero = Off("mo_Hero"), Companion = Off("mo_Companion"), Spot0 = Off("mo_Spot");
constexpr int32_t Lines = 720101;
constexpr int32_t GateBit = 18, OtherAreaArmBit = 25;

constexpr LEV_tdst_SavedWord Saved[] = {{Off("mi_DoneBits")}, {Off("mi_RunBits")}, {Off("mi_StepBits")}};
constexpr uint32_t Spots[] = {Spot0, Spot0 + 4, Spot0 + 8};

constexpr LEV_tdst_EventLayout MakeLayout()
{
    LEV_tdst_EventLayout l{};
    l.sz_Model = "EventScript7200";
    l.i_Base = 7200;
    l.i_OnCount = 5;
    l.i_RunCount = 4;
    l.st_On = {Off("mi_OnBits")};
    l.st_Done = {Off("mi_DoneBits")};
    l.st_Run = {Off("mi_RunBits")};
    l.ul_Owner = Off("mk_owner");
    l.ul_Hero = Hero;
    l.ul_Companion = Companion;
    l.i_GateBit = GateBit;
    l.i_GateOpenerRun = 3;
    l.i_GateOpenClears = OtherAreaArmBit;
    l.b_SetsGlobalFlag = true;
    l.pst_Saved = Saved;
    l.ul_SavedCount = 3;
    l.pul_Spots = Spots;
    l.ul_SpotCount = 3;
    return l;
}
constexpr LEV_tdst_EventLayout Layout = MakeLayout();

OBJ_tdst_GameObject* CompanionOf(OBJ_tdst_GameObject* self)
{
    return LEV_pst_VarObject(self, Companion);
}
OBJ_tdst_GameObject* Spot(OBJ_tdst_GameObject* self, uint32_t k)
{
    return LEV_pst_VarObject(self, Spot0 + 4 * k);
}
bool Ran(OBJ_tdst_GameObject* self, int32_t n)
{
    return LEV_b_Test(fn_bGetEventBit0, self, n);
}

// Whether the hero moves towards +x.
bool HeroHeadsPlusX(OBJ_tdst_GameObject* self)
{
    OBJ_tdst_GameObject* hero = LEV_pst_VarObject(self, Hero);
    if (!hero)
        return false;
    MATH_tdst_Vector speed{};
    AI_DYNGetSpeed(hero, &speed);
    return speed.x > 0.0f;
}

void fn_Ev7200On0(OBJ_tdst_GameObject* self)
{
    if (OBJ_tdst_GameObject* companion = CompanionOf(self))
        LEV_Voice(companion, Lines, 0, 0.1f);
}

void fn_Ev7200On1(OBJ_tdst_GameObject* self)
{
    if (CompanionOf(self) && Ran(self, 0) && !LEV_b_Test(fn_bGetEventBit8, self, 0))
        fn_SetEventBit8(self, 0, 1);
}

void fn_Ev7200Off2(OBJ_tdst_GameObject* self)
{
    OBJ_tdst_GameObject* companion = CompanionOf(self);
    if (!companion)
        return;
    fn_CancelAllInteractions(companion, 0);
    if (HeroHeadsPlusX(self))
        fn_GoToObject(companion, Spot(self, 1));
    else
        fn_FollowHero(companion);
}

void fn_Ev7200On3(OBJ_tdst_GameObject* self)
{
    OBJ_tdst_GameObject* companion = CompanionOf(self);
    if (!companion || LEV_b_Test(fn_bGetEventBit12, self, 0))
        return;
    LEV_PlaceCompanion(companion, Spot(self, 2));
    fn_SetCombatAllowed(companion, 1);
}

void fn_Ev7200Off4(OBJ_tdst_GameObject* self)
{
    OBJ_tdst_GameObject* companion = CompanionOf(self);
    if (!companion)
        return;
    fn_CancelAllInteractions(companion, 0);
    if (HeroHeadsPlusX(self))
        fn_SetCombatAllowed(companion, 1);
    else
    {
        fn_SetCombatAllowed(companion, 0);
        fn_FollowHero(companion);
    }
}

// Runs 0 and 3: to the first spot, or the second once run 2 has come.
void fn_Ev7200Run0(OBJ_tdst_GameObject* self)
{
    if (OBJ_tdst_GameObject* companion = CompanionOf(self))
        LEV_SendCompanion(companion, Spot(self, Ran(self, 2) ? 1 : 0));
}

void fn_Ev7200Run1(OBJ_tdst_GameObject* self)
{
    if (Ran(self, 3))
        fn_Ev7200Run0(self);
}

void fn_Ev7200Run2(OBJ_tdst_GameObject* self)
{
    OBJ_tdst_GameObject* companion = CompanionOf(self);
    if (!companion || Ran(self, 2))
        return;
    LEV_Voice(companion, Lines, 2, 1.5f);
    LEV_SendCompanion(companion, Spot(self, 1));
}

constexpr LEV_tdst_OnOffBodies OnOff[5] = {
    {fn_Ev7200On0},
    {nullptr, nullptr, fn_Ev7200On1},
    {nullptr, nullptr, nullptr, fn_Ev7200Off2},
    {fn_Ev7200On3},
    {nullptr, nullptr, nullptr, fn_Ev7200Off4},
};
constexpr LEV_tdst_RunBodies Runs[4] = {{fn_Ev7200Run0}, {fn_Ev7200Run1}, {fn_Ev7200Run2}, {fn_Ev7200Run0}};
constexpr LEV_tdst_EventScript Script = {&Layout, OnOff, Runs};
} // namespace

void fn_Ev7200Switch(OBJ_tdst_GameObject* object, int32_t n, int32_t on)
{
    LEV_SwitchEvent(object, Script, n, on);
}

void fn_Ev7200Run(OBJ_tdst_GameObject* object, int32_t n)
{
    LEV_RunEvent(object, Script, n);
}

void fn_Ev7200Save(OBJ_tdst_GameObject* object)
{
    LEV_SaveEventState(object, Script);
}

void fn_Ev7200Restore(OBJ_tdst_GameObject* object)
{
    LEV_LoadEventState(object, Script);
}

int32_t EventScript7200_Messages()
{
    return LEV_i_EventMessages(Script);
}

int32_t EventScript7200_Register()
{
    return LEV_i_EventEnter(Script);
}

int32_t EventScript7200_Remove()
{
    return LEV_i_EventLeave(Script);
}

int32_t EventScript7200_SaveNow()
{
    return LEV_i_EventSaveNow(Script);
}

int32_t EventScript7200_SetGlobalFlag()
{
    fn_SetGlobalFlags(SCR_pst_ObjectOfKey(GameFlow_C_GlobalKey), 1, 0);
    return AI_C_Code_CompiledEnd;
}
