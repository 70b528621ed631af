// The area event script 7300 (events and runs 7300-7305): exchanges of
// lines between the hero and the companion, her errands to the area's
// spots, her leave to fight and her autonomy. It pairs with the area 7200
// through the Actor_Manager's flag word: its event 0 closes 7200's gate
// (flag 18), and whenever it finds flag 25 clear (7200's gate opener
// clears it) it re-arms its events 0 and 5 and sets the flag again. Its
// bodies carry two names: fn_Ev7300On0First is also called fn_EventOn0,
// fn_Ev7300On0 fn_EventOnEach0, fn_Ev7300On1 to On5 fn_EventOn1 to
// fn_EventOn5, fn_Ev7300AfterOn3 fn_EventUpdate3, fn_Ev7300Run1 to Run5
// fn_EventRun1 to fn_EventRun5, fn_Ev7300Switch fn_SwitchEvent,
// fn_Ev7300Run fn_RunEvent, fn_Ev7300Save fn_SaveEventState and
// fn_Ev7300Restore fn_LoadEventState.
#include "AIcontext.h"
#include "AIinterp.h"
#include "AIlog.h"
#include "ActorManager.h"
#include "AreaEventScripts.h"
#include "AreaEventVars.h"
#include "AreaProcs.h"
#include "CompanionProcs.h"
#include "EventBits.h"
#include "EventScript.h"
#include "LevelKeys.h"
#include "SCRresolve.h"

namespace
{
consteval uint32_t Off(std::string_view name)
{
    return LEV_ul_Off(EventScript7300_Vars, name);
}
constexpr uint32_t StepTime = Off("mf_StepTime"), Done = Off("mi_DoneBits"), Hero = Off("mo_Hero"),
                   Companion = Off("mo_Companion"), Spot0 = Off("mo_Spot");
constexpr int32_t Lines1 = 730101, Lines2 = 730102, Lines3 = 730103;
constexpr int32_t OtherGateBit = 18, ArmBit = 25;
// The companion's own int that event 2 sets (her model gives it meaning).
constexpr uint32_t CompanionMarkOffset = 120;

constexpr LEV_tdst_SavedWord Saved[] = {
    {Done}, {Off("mi_OnWaitBits")}, {Off("mi_RunBits")}, {Off("mi_StepBits")}, {StepTime, true}};
constexpr uint32_t Spots[] = {Spot0, Spot0 + 4, Spot0 + 8, Spot0 + 12, Spot0 + 16};

constexpr LEV_tdst_EventLayout MakeLayout()
{
    LEV_tdst_EventLayout l{};
    l.sz_Model = "EventScript7300";
    l.i_Base = 7300;
    l.i_OnCount = 6;
    l.i_RunCount = 6;
    l.st_On = {Off("mi_OnBits")};
    l.st_Done = {Done};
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
bool Ran(OBJ_tdst_GameObject* self, int32_t n)
{
    return LEV_b_Test(fn_bGetEventBit0, self, n);
}
bool Step(OBJ_tdst_GameObject* self, int32_t n)
{
    return LEV_b_Test(fn_bGetEventBit16, self, n);
}
OBJ_tdst_GameObject* ActorManager()
{
    return SCR_pst_ObjectOfKey(Actor_C_ManagerKey);
}

void fn_Ev7300On0(OBJ_tdst_GameObject*)
{
    fn_SetActorManagerFlag(ActorManager(), OtherGateBit, 0);
}

void fn_Ev7300On0First(OBJ_tdst_GameObject* self)
{
    OBJ_tdst_GameObject* companion = CompanionOf(self);
    if (!companion)
        return;
    fn_SetActorManagerFlag(ActorManager(), OtherGateBit, 0);
    if (LEV_b_Test(fn_bGetEventBit24, self, 5))
        return;
    LEV_SendCompanion(companion, Spot(self, 2));
    fn_SetCombatAllowed(companion, 1);
}

void fn_Ev7300On1(OBJ_tdst_GameObject* self)
{
    OBJ_tdst_GameObject* companion = CompanionOf(self);
    if (!companion)
        return;
    fn_SetCombatAllowed(companion, 1);
    LEV_Voice(companion, Lines2, 2, 5.0f);
    LEV_Voice(HeroOf(self), Lines2, 3, 0.1f);
}

void fn_Ev7300On2(OBJ_tdst_GameObject* self)
{
    OBJ_tdst_GameObject* companion = CompanionOf(self);
    if (!companion)
        return;
    if (int32_t* mark = LEV_pi_Var(companion, CompanionMarkOffset))
        *mark = 1;
    OBJ_tdst_GameObject* hero = HeroOf(self);
    LEV_Voice(hero, Lines3, 3, 0.1f);
    LEV_Voice(companion, Lines3, 4, 0.5f);
    LEV_Voice(hero, Lines3, 5, 0.5f);
}

void fn_Ev7300On3(OBJ_tdst_GameObject* self)
{
    OBJ_tdst_GameObject* companion = CompanionOf(self);
    if (!companion)
        return;
    fn_CancelAllInteractions(companion, 0);
    fn_FollowHero(companion);
    LEV_Voice(companion, Lines2, 7, 5.5f);
    fn_SetEventBit12(self, 3, 1);
    LEV_Stamp(self, StepTime);
}

void fn_Ev7300On4(OBJ_tdst_GameObject* self)
{
    OBJ_tdst_GameObject* companion = CompanionOf(self);
    if (!companion)
        return;
    fn_SetCombatAllowed(companion, 1);
    if (Step(self, 1))
        return;
    LEV_Voice(HeroOf(self), Lines2, 5, 4.5f);
    LEV_Voice(companion, Lines2, 4, 0.1f);
    fn_SetEventBit16(self, 1, 1);
}

void fn_Ev7300On5(OBJ_tdst_GameObject* self)
{
    OBJ_tdst_GameObject* companion = CompanionOf(self);
    if (!companion)
        return;
    LEV_SendCompanion(companion, Spot(self, 0));
    fn_SetAutonomyAllowed(companion, 0);
    if (Step(self, 0))
        return;
    LEV_Voice(HeroOf(self), Lines2, 1, 1.0f);
    LEV_Voice(companion, Lines2, 0, 0.5f);
    fn_SetEventBit16(self, 0, 1);
}

// 20 s after event 3 her line, unless run 2 came: then the poll goes on
// without effect.
void fn_Ev7300AfterOn3(OBJ_tdst_GameObject* self)
{
    OBJ_tdst_GameObject* companion = CompanionOf(self);
    if (!companion || !LEV_b_Elapsed(self, StepTime, 20.0f) || Ran(self, 2))
        return;
    LEV_Voice(companion, Lines2, 8, 0.1f);
    fn_SetEventBit12(self, 3, 0);
}

void fn_Ev7300Run1(OBJ_tdst_GameObject* self)
{
    OBJ_tdst_GameObject* companion = CompanionOf(self);
    if (!companion)
        return;
    LEV_Voice(companion, Lines1, 0, 0.1f);
    LEV_Voice(HeroOf(self), Lines1, 1, 1.0f);
    LEV_Voice(companion, Lines1, 2, 0.1f);
}

void fn_Ev7300Run2(OBJ_tdst_GameObject* self)
{
    OBJ_tdst_GameObject* companion = CompanionOf(self);
    if (!companion)
        return;
    LEV_SendCompanion(companion, Spot(self, 1));
    LEV_Voice(companion, Lines3, 2, 4.5f);
}

void fn_Ev7300Run3(OBJ_tdst_GameObject* self)
{
    OBJ_tdst_GameObject* companion = CompanionOf(self);
    if (companion && !Ran(self, 3))
        LEV_Voice(companion, Lines2, 6, 0.1f);
}

void fn_Ev7300Run4(OBJ_tdst_GameObject*)
{
    EmptyRoutine("EventScript7300 : run 4 has nothing to do");
}

// Her leave to fight each time; the exchange the first time only.
void fn_Ev7300Run5(OBJ_tdst_GameObject* self)
{
    OBJ_tdst_GameObject* companion = CompanionOf(self);
    fn_SetCombatAllowed(companion, 1);
    if (Ran(self, 5))
        return;
    OBJ_tdst_GameObject* hero = HeroOf(self);
    LEV_Voice(hero, Lines1, 3, 2.0f);
    LEV_Voice(companion, Lines1, 4, 1.0f);
    LEV_Voice(hero, Lines1, 5, 0.1f);
}

constexpr LEV_tdst_OnOffBodies OnOff[6] = {
    {fn_Ev7300On0First, nullptr, fn_Ev7300On0},
    {fn_Ev7300On1},
    {fn_Ev7300On2},
    {fn_Ev7300On3, nullptr, nullptr, nullptr, fn_Ev7300AfterOn3, LEV_C_UpdateReported},
    {fn_Ev7300On4},
    {fn_Ev7300On5},
};
constexpr LEV_tdst_RunBodies Runs[6] = {{}, {fn_Ev7300Run1}, {fn_Ev7300Run2},
                                        {fn_Ev7300Run3}, {fn_Ev7300Run4}, {fn_Ev7300Run5}};
constexpr LEV_tdst_EventScript Script = {&Layout, OnOff, Runs};
} // namespace

void fn_Ev7300Switch(OBJ_tdst_GameObject* object, int32_t n, int32_t on)
{
    LEV_SwitchEvent(object, Script, n, on);
}

void fn_Ev7300Run(OBJ_tdst_GameObject* object, int32_t n)
{
    LEV_RunEvent(object, Script, n);
}

void fn_Ev7300Save(OBJ_tdst_GameObject* object)
{
    LEV_SaveEventState(object, Script);
}

void fn_Ev7300Restore(OBJ_tdst_GameObject* object)
{
    LEV_LoadEventState(object, Script);
}

// With flag 25 found clear (the area 7200 opened its gate since), the
// first-time bodies of events 0 and 5 may play again.
int32_t EventScript7300_Messages()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    int32_t armed = 1;
    fn_bTestActorManagerFlag(ActorManager(), &armed, ArmBit);
    if (self && !armed && LEV_pi_Var(self, Done))
    {
        fn_SetEventBit24(self, 0, 0);
        fn_SetEventBit24(self, 5, 0);
        fn_SetActorManagerFlag(ActorManager(), ArmBit, 1);
    }
    return LEV_i_EventMessages(Script);
}

int32_t EventScript7300_Update()
{
    return LEV_i_EventUpdate(Script);
}

int32_t EventScript7300_Register()
{
    return LEV_i_EventEnter(Script);
}

int32_t EventScript7300_Remove()
{
    return LEV_i_EventLeave(Script);
}

int32_t EventScript7300_SaveNow()
{
    return LEV_i_EventSaveNow(Script);
}
