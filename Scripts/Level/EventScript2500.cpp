// The area event script 2500 (events 2500-2544, runs 2500-2524), the
// largest area: every flag set takes a word pair, and the high words and
// two timers are saved in the record of a store object. Its events steer
// the companion through the area by the hero's heading and progress, allow
// and forbid her to fight or act on her own, and play the area's lines; a
// run 19 still pending at a save is replayed after the reload. Its bodies
// carry two names: fn_Ev2500OnN is also called fn_EventOnN (first switch-on
// bodies: fn_EventOn0, fn_EventOn1, fn_EventOn2, fn_EventOn3, fn_EventOn4,
// fn_EventOn6, fn_EventOn8, fn_EventOn9, fn_EventOn11, fn_EventOn12,
// fn_EventOn17, fn_EventOn19, fn_EventOn20, fn_EventOn21, fn_EventOn29,
// fn_EventOn30, fn_EventOn31, fn_EventOn33, fn_EventOn34, fn_EventOn35,
// fn_EventOn39) or fn_EventOnEveryN (fn_Ev2500On5 fn_EventOnEvery5,
// fn_Ev2500On14 fn_EventOnEvery14, fn_Ev2500On16 fn_EventOnEvery16,
// fn_Ev2500On17Again fn_EventOnEvery17, fn_Ev2500On18 fn_EventOnEvery18,
// fn_Ev2500On27 fn_EventOnEvery27, fn_Ev2500On32 fn_EventOnEvery32,
// fn_Ev2500On40 fn_EventOnEvery40), fn_Ev2500On5First fn_EventOn5,
// fn_Ev2500OffN fn_EventOffN (fn_EventOff6, fn_EventOff7, fn_EventOff22,
// fn_EventOff23, fn_EventOff36, fn_EventOff37, fn_EventOff38),
// fn_Ev2500AfterOnN fn_EventUpdateN (fn_EventUpdate9, fn_EventUpdate11,
// fn_EventUpdate16, fn_EventUpdate19, fn_EventUpdate20, fn_EventUpdate30),
// fn_Ev2500WhileOn20 fn_EventWatch20, fn_Ev2500PackResume
// fn_MarkPendingRun and fn_Ev2500Resume fn_ResumePendingRun.
// fn_SetCompanionCountdown is what event 36 calls fn_SetCompanionIdleTimer.
#include "AIcontext.h"
#include "AIfunctions_obj.h"
#include "AIinterp.h"
#include "AIlog.h"
#include "ActorManager.h"
#include "AreaErrands.h"
#include "AreaEventScripts.h"
#include "CompanionProcs.h"
#include "CompanionSettings.h"
#include "EventScript2500Private.h"
#include "LevelKeys.h"
#include "SCRresolve.h"

#include <cmath>

using namespace ev2500;

namespace
{
// The companion's own int that event 35 sets: her autonomy.
constexpr uint32_t CompanionAutonomyOffset = 1604;
// The hero's state, and the range of states event 20 watches.
constexpr uint32_t HeroStateOffset = 1204;
constexpr int32_t WatchedLow = 1070, WatchedHigh = 1074;

bool Along(OBJ_tdst_GameObject* self, float x, float y)
{
    return LEV_b_HeroMovingAlong(HeroOf(self), x, y, 0.0f);
}

// Where a choice by the hero's heading sends her: a spot, or after him.
constexpr int32_t AfterHero = -1;

// Her interactions cancelled, then to the spot (or after the hero) that
// the hero's heading along (x, y) picks; whether he heads that way.
bool SteerByHeading(OBJ_tdst_GameObject* self, float x, float y, int32_t along, int32_t otherwise)
{
    OBJ_tdst_GameObject* companion = CompanionOf(self);
    fn_CancelAllInteractions(companion, 0);
    const bool heading = Along(self, x, y);
    const int32_t to = heading ? along : otherwise;
    if (to == AfterHero)
        fn_FollowHero(companion);
    else
        fn_GoToObject(companion, Spot(self, static_cast<uint32_t>(to)));
    return heading;
}
void Notify(OBJ_tdst_GameObject* self, uint32_t target)
{
    LEV_Notify(self, LEV_pst_VarObject(self, target), Notice);
}

// Her walk to the keyed object, her interactions not cancelled first;
// false when the IO manager does not hold it.
bool WalkToKeyed(OBJ_tdst_GameObject* self, int32_t key)
{
    OBJ_tdst_GameObject* it = LEV_pst_Keyed(key);
    if (it)
        fn_GoToInteractionObject(CompanionOf(self), it);
    return it != nullptr;
}

void fn_Ev2500On0(OBJ_tdst_GameObject* self)
{
    LEV_SendCompanion(CompanionOf(self), Spot(self, 2));
}

// Clears the Actor_Manager's bit 9, without which the area 2400's script
// takes no event.
void fn_Ev2500On1(OBJ_tdst_GameObject* self)
{
    fn_SetActorManagerFlag(SCR_pst_ObjectOfKey(Actor_C_ManagerKey), 9, 0);
    LEV_Voice(HeroOf(self), 250102, 0, 0.1f);
    OBJ_tdst_GameObject* companion = CompanionOf(self);
    LEV_SendCompanion(companion, Spot(self, 1));
    fn_SetAutonomyAllowed(companion, 0);
}

void fn_Ev2500On2(OBJ_tdst_GameObject* self)
{
    LEV_Voice(HeroOf(self), 250105, 2, 0.1f);
}

void fn_Ev2500On3(OBJ_tdst_GameObject* self)
{
    LEV_SendCompanion(CompanionOf(self), Spot(self, 15));
}

void fn_Ev2500On4(OBJ_tdst_GameObject* self)
{
    if (Ran(self, 16))
        LEV_Voice(CompanionOf(self), 250103, 1, 0.1f);
}

// Reads run 16 and does nothing with it.
void fn_Ev2500On5First(OBJ_tdst_GameObject* self)
{
    EmptyRoutine("EventScript2500 : event 5 first on, run 16 %s", Ran(self, 16) ? "done" : "not done");
}

void fn_Ev2500On5(OBJ_tdst_GameObject* self)
{
    if (Ran(self, 20) || Step(self, 5) || !Done(self, 4))
        return;
    LEV_Voice(CompanionOf(self), 250103, 2, 1.0f);
    LEV_Voice(HeroOf(self), 250103, 3, 0.1f);
    SetStep(self, 5, true);
}

void fn_Ev2500On6(OBJ_tdst_GameObject* self)
{
    LEV_Voice(CompanionOf(self), 250104, 0, 0.1f);
}

// Spot 4 or the hero, picked by run 5 and whether he heads along -Y.
void fn_Ev2500Off6(OBJ_tdst_GameObject* self)
{
    if (!Ran(self, 3) || Step(self, 16) || Done(self, 21) || (Ran(self, 4) && !Ran(self, 5)))
        return;
    const bool run5 = Ran(self, 5);
    SteerByHeading(self, 0.0f, -1.0f, run5 ? 4 : AfterHero, run5 ? AfterHero : 4);
}

void fn_Ev2500Off7(OBJ_tdst_GameObject* self)
{
    if (!Done(self, 1))
        SteerByHeading(self, 1.0f, 0.0f, 26, AfterHero);
}

void fn_Ev2500On8(OBJ_tdst_GameObject* self)
{
    OBJ_tdst_GameObject* companion = CompanionOf(self);
    LEV_Voice(companion, 250302, 0, 3.0f);
    LEV_SendCompanion(companion, Spot(self, 25));
}

void fn_Ev2500On9(OBJ_tdst_GameObject* self)
{
    LEV_Voice(CompanionOf(self), 250302, 3, 0.1f);
    LEV_Stamp(self, TimerA);
    SetOnWait(self, 9, true);
}

void fn_Ev2500On11(OBJ_tdst_GameObject* self)
{
    LEV_Voice(CompanionOf(self), 250302, 8, 0.1f);
    LEV_Stamp(self, TimerA);
    SetOnWait(self, 11, true);
}

void fn_Ev2500On12(OBJ_tdst_GameObject* self)
{
    if (!Ran(self, 9))
        return;
    OBJ_tdst_GameObject* companion = CompanionOf(self);
    LEV_Voice(companion, 250302, 10, 0.5f);
    OBJ_tdst_GameObject* it = LEV_pst_Keyed(2508);
    if (!it)
        return;
    LEV_LeadCompanion(companion, it);
    Notify(self, Off("mo_NotifyOn12"));
}

void fn_Ev2500On14(OBJ_tdst_GameObject* self)
{
    if (!Ran(self, 10) || Step(self, 9))
        return;
    LEV_Voice(HeroOf(self), 250302, 13, 0.1f);
    LEV_Voice(HeroOf(self), 250302, 14, 3.5f);
    if (!WalkToKeyed(self, 2513))
        return;
    SetOnWait(self, 14, false);
    SetStep(self, 9, true);
}

// Whether the companion stands by the hero: less than 1 apart in height
// and 5 in all.
bool CompanionCloseToHero(OBJ_tdst_GameObject* self)
{
    OBJ_tdst_GameObject* companion = CompanionOf(self);
    OBJ_tdst_GameObject* hero = HeroOf(self);
    if (!companion || !hero)
        return false;
    MATH_tdst_Vector a{}, b{};
    AI_OBJGetPos(companion, &a);
    AI_OBJGetPos(hero, &b);
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::fabs(dz) < 1.0f && std::sqrt(dx * dx + dy * dy + dz * dz) < 5.0f;
}

void fn_Ev2500On16(OBJ_tdst_GameObject* self)
{
    if (!Ran(self, 3) || Ran(self, 5) || Step(self, 16) || !CompanionCloseToHero(self))
        return;
    LEV_Stamp(self, TimerS1);
    SetOnWait(self, 16, true);
    SetStep(self, 16, true);
}

void fn_Ev2500On17(OBJ_tdst_GameObject* self)
{
    LEV_PlaceCompanion(CompanionOf(self), Spot(self, 3));
}

void fn_Ev2500On17Again(OBJ_tdst_GameObject* self)
{
    if (!Ran(self, 3) || Ran(self, 5) || Step(self, 22))
        return;
    LEV_Voice(HeroOf(self), 250105, 2, 1.5f);
    SetStep(self, 22, true);
}

void fn_Ev2500On18(OBJ_tdst_GameObject* self)
{
    SetStep(self, 14, true);
}

void fn_Ev2500On19(OBJ_tdst_GameObject* self)
{
    SetOnWait(self, 19, true);
    LEV_Stamp(self, TimerA);
}

void fn_Ev2500On20(OBJ_tdst_GameObject* self)
{
    SetOnWait(self, 20, true);
    if (float* s2 = LEV_pf_Var(self, TimerS2))
        *s2 = 0.0f;
}

void fn_Ev2500On21(OBJ_tdst_GameObject* self)
{
    fn_SetAutonomyAllowed(CompanionOf(self), 1);
}

void fn_Ev2500Off22(OBJ_tdst_GameObject* self)
{
    if (Ran(self, 5) && !Done(self, 21))
        SteerByHeading(self, 0.0f, -1.0f, 13, AfterHero);
}

void fn_Ev2500Off23(OBJ_tdst_GameObject* self)
{
    if (Ran(self, 5) && !Done(self, 39))
        SetStep(self, 23, SteerByHeading(self, 1.0f, 0.0f, 11, AfterHero));
}

// Events 27 and 40.
void fn_Ev2500On27(OBJ_tdst_GameObject* self)
{
    if (Done(self, 39) || !Done(self, 21))
        return;
    LEV_CompanionFollows(CompanionOf(self));
    SetStep(self, 23, false);
}

void fn_Ev2500On29(OBJ_tdst_GameObject* self)
{
    LEV_CompanionFollows(CompanionOf(self));
}

void fn_Ev2500On30(OBJ_tdst_GameObject* self)
{
    LEV_Stamp(self, TimerB);
    SetOnWait(self, 30, true);
    fn_SetCombatAllowed(CompanionOf(self), 0);
    LEV_Voice(HeroOf(self), 260101, 0, 2.5f);
}

void fn_Ev2500On31(OBJ_tdst_GameObject* self)
{
    OBJ_tdst_GameObject* companion = CompanionOf(self);
    LEV_Voice(companion, 260101, 1, 0.1f);
    fn_SetCombatAllowed(companion, 0);
}

// Marks the errand to 2519 that a save in the middle of run 19 resumes.
void fn_Ev2500On32(OBJ_tdst_GameObject* self)
{
    OBJ_tdst_GameObject* companion = CompanionOf(self);
    fn_SetCombatAllowed(companion, 0);
    if (Step(self, 18))
        return;
    if (WalkToKeyed(self, 2519))
        SetStep(self, 18, true);
}

void fn_Ev2500On33(OBJ_tdst_GameObject* self)
{
    LEV_SendCompanion(CompanionOf(self), Spot(self, 18));
}

void fn_Ev2500On34(OBJ_tdst_GameObject* self)
{
    fn_SetCombatAllowed(CompanionOf(self), 1);
}

// The camera's line once per game; her autonomy on each first switch-on
// of a fresh area state.
void fn_Ev2500On35(OBJ_tdst_GameObject* self)
{
    if (!LEV_b_GameStateBit(15))
    {
        LEV_Voice(LEV_pst_CameraManager(), 250103, 0, 2.0f);
        LEV_SetGameStateBit(15);
    }
    if (int32_t* autonomy = LEV_pi_Var(CompanionOf(self), CompanionAutonomyOffset))
        *autonomy = 1;
}

// Her countdown starts while the hero heads along -X, else it stops.
void fn_Ev2500Off36(OBJ_tdst_GameObject* self)
{
    if (!Ran(self, 16))
        fn_SetCompanionCountdown(CompanionOf(self), Along(self, -1.0f, 0.0f) ? 1 : 0);
}

void fn_Ev2500Off37(OBJ_tdst_GameObject* self)
{
    if (Ran(self, 3) && !Ran(self, 4) && !Ran(self, 5) && !Step(self, 16) && !Done(self, 21))
        SteerByHeading(self, 0.0f, 1.0f, AfterHero, 23);
}

void fn_Ev2500Off38(OBJ_tdst_GameObject* self)
{
    if (!Done(self, 8))
        SteerByHeading(self, 0.0f, 1.0f, AfterHero, 24);
}

void fn_Ev2500On39(OBJ_tdst_GameObject* self)
{
    OBJ_tdst_GameObject* companion = CompanionOf(self);
    LEV_SendCompanion(companion, Spot(self, 24));
    fn_SetCombatAllowed(companion, 0);
    fn_SetAutonomyAllowed(companion, 0);
}

void fn_Ev2500AfterOn9(OBJ_tdst_GameObject* self)
{
    if (!LEV_b_Elapsed(self, TimerA, 10.0f) || Ran(self, 7))
        return;
    LEV_Voice(CompanionOf(self), 250104, 4, 0.1f);
    SetOnWait(self, 9, false);
}

void fn_Ev2500AfterOn11(OBJ_tdst_GameObject* self)
{
    if (!LEV_b_Elapsed(self, TimerA, 10.0f) || Ran(self, 9))
        return;
    LEV_Voice(CompanionOf(self), 250302, 9, 0.1f);
    SetOnWait(self, 11, false);
}

// The hero's line, then her walk to 2512 once it is found.
void fn_Ev2500AfterOn16(OBJ_tdst_GameObject* self)
{
    if (!LEV_b_Elapsed(self, TimerS1, 0.0f))
        return;
    if (!Step(self, 10))
    {
        LEV_Voice(HeroOf(self), 250104, 3, 0.1f);
        SetStep(self, 10, true);
    }
    if (Step(self, 11))
        return;
    if (!WalkToKeyed(self, 2512))
        return;
    SetStep(self, 11, true);
    SetOnWait(self, 16, false);
}

void fn_Ev2500AfterOn19(OBJ_tdst_GameObject* self)
{
    if (!LEV_b_Elapsed(self, TimerA, 2.0f) || !IsOn(self, 14))
        return;
    LEV_Voice(CompanionOf(self), 250104, 0, 0.1f);
    SetOnWait(self, 19, false);
}

bool Watched(int32_t state)
{
    return state >= WatchedLow && state <= WatchedHigh;
}

// The hero's state leaves the watched range, comes into its middle and
// leaves it again: then timer S2 starts and the first target hears of it.
void fn_Ev2500WhileOn20(OBJ_tdst_GameObject* self)
{
    if (!Ran(self, 7) || Ran(self, 14))
        return;
    const int32_t* state = LEV_pi_Var(HeroOf(self), HeroStateOffset);
    if (!state)
        return;
    if (!Step(self, 17) && !Watched(*state))
        SetStep(self, 17, true);
    if (Step(self, 17) && !Step(self, 20) && *state > WatchedLow && *state < WatchedHigh)
        SetStep(self, 20, true);
    float* s2 = LEV_pf_Var(self, TimerS2);
    if (Step(self, 17) && Step(self, 20) && !Watched(*state) && s2 && *s2 == 0.0f)
    {
        LEV_Stamp(self, TimerS2);
        Notify(self, Off("mo_NotifyOn20"));
    }
}

void fn_Ev2500AfterOn20(OBJ_tdst_GameObject* self)
{
    const float* s2 = LEV_pf_Var(self, TimerS2);
    if (!s2 || *s2 == 0.0f)
        return;
    if (LEV_b_Elapsed(self, TimerS2, 2.5f) && !Step(self, 15))
    {
        LEV_Voice(HeroOf(self), 250302, 2, 0.1f);
        SetStep(self, 15, true);
    }
    if (!LEV_b_Elapsed(self, TimerS2, 6.0f))
        return;
    if (WalkToKeyed(self, 2506))
        SetOnWait(self, 20, false);
}

// The watch only while event 20 is on, the errand whether or not.
void Update20(OBJ_tdst_GameObject* self)
{
    if (IsOn(self, 20))
        fn_Ev2500WhileOn20(self);
    fn_Ev2500AfterOn20(self);
}

void fn_Ev2500AfterOn30(OBJ_tdst_GameObject* self)
{
    if (!LEV_b_Elapsed(self, TimerB, 0.5f))
        return;
    LEV_SendCompanion(CompanionOf(self), Spot(self, 18));
    SetOnWait(self, 30, false);
}

void fn_Ev2500PackResume(OBJ_tdst_GameObject* self)
{
    SetStep(self, 21, Step(self, 18) && !Ran(self, 19));
}

void fn_Ev2500Resume(OBJ_tdst_GameObject* self)
{
    if (!Step(self, 21))
        return;
    LEV_PlaceCompanion(CompanionOf(self), Spot(self, 19));
    fn_Ev2500Run19(self);
    fn_SetEventBit20_16(self, 19, 1);
    SetStep(self, 21, false);
}

constexpr LEV_tdst_OnOffBodies Reported(LEV_tdpfn_Body first, LEV_tdpfn_Body update)
{
    return {first, nullptr, nullptr, nullptr, update, LEV_C_UpdateReported};
}
constexpr LEV_tdst_OnOffBodies Every(LEV_tdpfn_Body every)
{
    return {nullptr, nullptr, every};
}
constexpr LEV_tdst_OnOffBodies OffOnly(LEV_tdpfn_Body off)
{
    return {nullptr, nullptr, nullptr, off};
}

// Events 10, 13, 15, 24-26, 28 and 41-44 have no body.
constexpr LEV_tdst_OnOffBodies OnOff[45] = {
    {fn_Ev2500On0},
    {fn_Ev2500On1},
    {fn_Ev2500On2},
    {fn_Ev2500On3},
    {fn_Ev2500On4},
    {fn_Ev2500On5First, nullptr, fn_Ev2500On5},
    {fn_Ev2500On6, nullptr, nullptr, fn_Ev2500Off6},
    OffOnly(fn_Ev2500Off7),
    {fn_Ev2500On8},
    Reported(fn_Ev2500On9, fn_Ev2500AfterOn9),
    {},
    Reported(fn_Ev2500On11, fn_Ev2500AfterOn11),
    {fn_Ev2500On12},
    {},
    Every(fn_Ev2500On14),
    {},
    {nullptr, nullptr, fn_Ev2500On16, nullptr, fn_Ev2500AfterOn16, LEV_C_UpdateReported},
    {fn_Ev2500On17, nullptr, fn_Ev2500On17Again},
    Every(fn_Ev2500On18),
    Reported(fn_Ev2500On19, fn_Ev2500AfterOn19),
    {fn_Ev2500On20, nullptr, nullptr, nullptr, Update20, LEV_C_UpdateAlways},
    {fn_Ev2500On21},
    OffOnly(fn_Ev2500Off22),
    OffOnly(fn_Ev2500Off23),
    {},
    {},
    {},
    Every(fn_Ev2500On27),
    {},
    {fn_Ev2500On29},
    Reported(fn_Ev2500On30, fn_Ev2500AfterOn30),
    {fn_Ev2500On31},
    Every(fn_Ev2500On32),
    {fn_Ev2500On33},
    {fn_Ev2500On34},
    {fn_Ev2500On35},
    OffOnly(fn_Ev2500Off36),
    OffOnly(fn_Ev2500Off37),
    OffOnly(fn_Ev2500Off38),
    {fn_Ev2500On39},
    Every(fn_Ev2500On27),
};
constexpr LEV_tdst_EventScript Script = {&Layout, OnOff, Runs, fn_Ev2500PackResume, fn_Ev2500Resume};
} // namespace

LEV_EVENT_SCRIPT_ROUTINES(2500, EventScript2500, Script)

LEV_EVENT_SCRIPT_ENTER_AND_SAVE(EventScript2500, Script)
