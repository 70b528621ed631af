// The area event script S198 (bare events 0-31, runs 0-29), taken only while
// bit 7 of the Actor_Manager's flag word is set: it escorts the companion
// through a large area (area number 8) to spots and keyed objects, allows
// or forbids her fights and plays the area's lines, several of them timed
// follow-ups. Its bodies carry two names: fn_EvS198On<n> is also called
// fn_EventOn<n>, fn_EvS198On8/On9/On10/On21 (every switch-on)
// fn_EventOnEvery8/9/10/21 while fn_EvS198On8First/On9First/On10First/
// On21First are fn_EventOn8/9/10/21, fn_EvS198On13Again fn_EventOnAgain13,
// fn_EvS198On29Again fn_EventOnAgain29, fn_EvS198Off<n> fn_EventOff<n>,
// fn_EvS198AfterOn<n> and fn_EvS198WhileOn27 fn_EventUpdate<n>,
// fn_EvS198AfterRun<n> fn_EventRunUpdate<n>, fn_EvS198Run<n> fn_EventRun<n>,
// fn_EvS198Switch fn_SwitchEvent, fn_EvS198Run fn_RunEvent, fn_EvS198Save
// fn_SaveEventState and fn_EvS198Restore fn_LoadEventState. Event 4's
// switch-off (fn_EvS198Off4) only reads run bits 1 and 13: it has nothing
// to do. The engine sets the on, ever-on and run bits after each message
// (the words of fn_SetEventBit16, fn_SetEventBit52 and fn_SetEventBit8). Events 32-34, which one-word flag arrays
// cannot hold apart from events 0-2, are refused. The names the second description gives these bodies: fn_EventOff2
// fn_EvS198Off2, fn_EventOff10 fn_EvS198Off10, fn_EventOff15 fn_EvS198Off15, fn_EventOn9 fn_EvS198On9First,
// fn_EventOn10 fn_EvS198On10First, fn_EventOn13 fn_EvS198On13, fn_EventOn14 fn_EvS198On14, fn_EventOn17 fn_EvS198On17,
// fn_EventOn18 fn_EvS198On18, fn_EventOn19 fn_EvS198On19, fn_EventOn20 fn_EvS198On20, fn_EventOn21 fn_EvS198On21First,
// fn_EventOn23 fn_EvS198On23, fn_EventOn24 fn_EvS198On24, fn_EventOn25 fn_EvS198On25, fn_EventOn26 fn_EvS198On26,
// fn_EventOn27 fn_EvS198On27, fn_EventOn28 fn_EvS198On28, fn_EventOn29 fn_EvS198On29, fn_EventOn31 fn_EvS198On31,
// fn_EventOnEvery9 fn_EvS198On9, fn_EventOnEvery10 fn_EvS198On10, fn_EventOnEvery21 fn_EvS198On21, fn_EventRun5
// fn_EvS198Run5, fn_EventRun6 fn_EvS198Run6, fn_EventRun7 fn_EvS198Run7, fn_EventRun8 fn_EvS198Run8, fn_EventRun9
// fn_EvS198Run9, fn_EventRun10 fn_EvS198Run10, fn_EventRun11 fn_EvS198Run11, fn_EventRun12 fn_EvS198Run12,
// fn_EventRun13 fn_EvS198Run13, fn_EventRun15 fn_EvS198Run15, fn_EventRun16 fn_EvS198Run16, fn_EventRun17
// fn_EvS198Run17, fn_EventRun18 fn_EvS198Run18, fn_EventRun19 (runs 19, 21, 22, 24 and 25: nothing to do),
// fn_EventRun23 fn_EvS198Run23, fn_EventRunUpdate3 fn_EvS198AfterRun3, fn_EventRunUpdate5 fn_EvS198AfterRun5,
// fn_EventRunUpdate7 fn_EvS198AfterRun7, fn_EventRunUpdate9 fn_EvS198AfterRun9, fn_EventRunUpdate13
// fn_EvS198AfterRun13, fn_EventRunUpdate15 fn_EvS198AfterRun15, fn_EventUpdate9 fn_EvS198AfterOn9, fn_EventUpdate10
// fn_EvS198AfterOn10, fn_EventUpdate13 fn_EvS198AfterOn13, fn_EventUpdate21 fn_EvS198AfterOn21, fn_EventUpdate24
// fn_EvS198AfterOn24, fn_EventUpdate27 fn_EvS198WhileOn27.
#include "AIcontext.h"
#include "AIinterp.h"
#include "AIfunctions_snd.h"
#include "AreaErrands.h"
#include "AreaEventScripts.h"
#include "AreaEventVars.h"
#include "AreaProcs.h"
#include "CompanionProcs.h"
#include "CompanionSettings.h"
#include "EventScript.h"
#include "HeroProcs.h"
#include "HintVars.h"
#include "LevelKeys.h"
#include "SCRresolve.h"

namespace
{
// Being consteval, this resolves each variable name to its offset while compiling, so no search by
// name is left at run time.
consteval uint32_t Off(std::string_view name)
{
    return LEV_ul_Off(EventScriptS198_Vars, name);
}
// Offsets of the script's words in the object's variables. StepBits numbers its marks separately
// from events and runs: bit 9 is set by event 8's body, and bit 5 by event 9's wait or by run 1.
// Check the existing uses before taking a bit for a new mark.
constexpr uint32_t RunBits = Off("mi_RunBits"), OnWait = Off("mi_OnWaitBits"), RunWait = Off("mi_RunWaitBits"),
                   StepBits = Off("mi_StepBits"), DoneBits = Off("mi_DoneBits"), Hero = Off("mo_Hero"),
                   Companion = Off("mo_Companion"), Spot0 = Off("mo_Spot");
constexpr uint32_t AreaCounterOffset = 236;
constexpr int32_t GateBit = 7, AreaNumber = 8, HeroLifeLine = 75;

// The entry count, seven, is repeated by hand as ul_SavedCount in MakeLayout, so a word added here
// needs the count raised too.
constexpr LEV_tdst_SavedWord Saved[] = {
    {DoneBits}, {OnWait}, {RunWait}, {RunBits}, {StepBits}, {Off("mf_StepTime"), true}, {Off("mf_StepTime2"), true}};

// Built at compile time from an empty layout, so a field not assigned here keeps its default. The
// spot list is one of these: Spot below works out its slots from Spot0 directly.
constexpr LEV_tdst_EventLayout MakeLayout()
{
    LEV_tdst_EventLayout l{};
    l.sz_Model = "EventScript_S198";
    l.i_Base = 0;
    // Events 0-31 fill all 32 bits of a one-word flag array, so there is no room for another event
    // without a second word. This count and the run count below must agree with the lengths of
    // OnOff and Runs.
    l.i_OnCount = 32;
    l.i_RunCount = 30;
    l.st_On = {Off("mi_OnBits")};
    l.st_Done = {DoneBits};
    l.st_Run = {RunBits};
    l.st_OnWait = {OnWait};
    // Needed because runs 3, 5, 7, 9, 13 and 15 leave a wait behind; each sets its own bit in this
    // word and its follow-up clears it.
    l.st_RunWait = {RunWait};
    l.ul_Owner = Off("mk_owner");
    l.ul_Hero = Hero;
    l.ul_Companion = Companion;
    l.i_GateBit = GateBit;
    l.i_AreaNumber = AreaNumber;
    l.b_SetsGlobalFlag = true;
    l.pst_Saved = Saved;
    l.ul_SavedCount = 7;
    return l;
}
constexpr LEV_tdst_EventLayout Layout = MakeLayout();

// The result can be null. Many bodies return on that before they touch a step bit, so a once-only
// line is not marked as spoken while she is missing.
OBJ_tdst_GameObject* CompanionOf(OBJ_tdst_GameObject* self)
{
    return LEV_pst_VarObject(self, Companion);
}
OBJ_tdst_GameObject* HeroOf(OBJ_tdst_GameObject* self)
{
    return LEV_pst_VarObject(self, Hero);
}
// The slots are four bytes apart, so k = 3 reads at Spot0 + 12. Nothing checks k; the highest one
// used in this script is 16, which needs an array of at least 17 slots.
OBJ_tdst_GameObject* Spot(OBJ_tdst_GameObject* self, uint32_t k)
{
    return LEV_pst_VarObject(self, Spot0 + 4 * k);
}
// The run bit is set only after the run's message, so inside run n's own body Ran(self, n) tells
// whether an earlier message already ran it. Runs 1, 12, 15, 16 and 17 use this to act once.
bool Ran(OBJ_tdst_GameObject* self, int32_t n)
{
    return LEV_b_VarBit(self, RunBits, n);
}
// Reads one of the script's own marks. The bodies set them by hand through LEV_SetBit, mostly to
// keep a line from being spoken twice.
bool Step(OBJ_tdst_GameObject* self, int32_t n)
{
    return LEV_b_VarBit(self, StepBits, n);
}
// Asks whether event n was ever switched on, not whether it is on now: Done(self, 10) stays true
// after event 10 has been switched off.
bool Done(OBJ_tdst_GameObject* self, int32_t n)
{
    return LEV_b_VarBit(self, DoneBits, n);
}
OBJ_tdst_GameObject* Camera()
{
    return LEV_pst_CameraManager();
}
// Whether the hint manager sees the hero in action 382 or 383.
bool HeroInAction382Or383()
{
    // Starting from 0 makes a missing hint manager read as "not in either action".
    int32_t out = 0;
    if (OBJ_tdst_GameObject* hints = SCR_pst_ObjectOfKey(Hint_C_ManagerKey))
        fn_bIsHeroInAction382Or383(hints, &out);
    return out != 0;
}
// Sends her to spot k with her interactions cancelled.
void SendTo(OBJ_tdst_GameObject* self, uint32_t k)
{
    if (OBJ_tdst_GameObject* companion = CompanionOf(self))
        LEV_SendCompanion(companion, Spot(self, k));
}
// She follows the hero, her interactions cancelled.
void Follow(OBJ_tdst_GameObject* companion)
{
    // The cancel goes first, so that following the hero is the last order she gets.
    fn_CancelAllInteractions(companion, 0);
    fn_FollowHero(companion);
}
// The camera's line, then her walk to the keyed object (none: nothing).
void CameraLineThenKeyed(OBJ_tdst_GameObject* self, int32_t line, int32_t key)
{
    OBJ_tdst_GameObject* companion = CompanionOf(self);
    if (!companion)
        return;
    // Spoken before the object is looked up, so a missing object costs only the walk, not the
    // line.
    LEV_Voice(Camera(), 210401, line, 2.0f);
    if (OBJ_tdst_GameObject* it = LEV_pst_Keyed(key))
        LEV_SendCompanion(companion, it);
}

void fn_EvS198On0(OBJ_tdst_GameObject* self)
{
    OBJ_tdst_GameObject* companion = CompanionOf(self);
    if (!companion)
        return;
    LEV_SendCompanion(companion, Spot(self, 0));
    // Her fights are allowed again in this script by events 2, 17 and 21 and by the end of run
    // 15's wait.
    fn_SetCombatAllowed(companion, 0);
}

void fn_EvS198On1(OBJ_tdst_GameObject* self)
{
    // The arguments after the speaker are the line list, the line within it and the delay.
    LEV_Voice(HeroOf(self), 210101, 5, 4.0f);
}

void fn_EvS198On2(OBJ_tdst_GameObject* self)
{
    OBJ_tdst_GameObject* companion = CompanionOf(self);
    if (!companion)
        return;
    fn_SetCombatAllowed(companion, 1);
    LEV_Voice(companion, 210101, 3, 0.1f);
    LEV_Voice(HeroOf(self), 210101, 4, 0.1f);
}

// Picks her place when event 2 goes off. Before run 13 she goes to spot 1 if run 15 has run,
// otherwise to spot 0. After run 13 the hero's speed along +x decides: at 2.5 she is sent ahead to
// spot 1, at 0 or -1 she follows him.
void fn_EvS198Off2(OBJ_tdst_GameObject* self)
{
    OBJ_tdst_GameObject* companion = CompanionOf(self);
    if (!companion)
        return;
    if (!Ran(self, 13))
        SendTo(self, Ran(self, 15) ? 1 : 0);
    else if (LEV_f_HeroSpeedAlong(HeroOf(self), 1.0f, 0.0f, 0.0f) > 0.0f)
        SendTo(self, 1);
    else
        Follow(companion);
}

// Runs at every switch-on, so its target can change between two of them: spot 16 with her fights
// forbidden before run 13, spot 3 with the fight setting left alone afterwards. The cancel is
// written out because fn_GoToObject is called directly here, not through LEV_SendCompanion.
void fn_EvS198On3(OBJ_tdst_GameObject* self)
{
    OBJ_tdst_GameObject* companion = CompanionOf(self);
    if (!companion)
        return;
    fn_CancelAllInteractions(companion, 0);
    if (Ran(self, 13))
    {
        fn_GoToObject(companion, Spot(self, 3));
        return;
    }
    fn_SetCombatAllowed(companion, 0);
    fn_GoToObject(companion, Spot(self, 16));
}

// Also called with the countdown: fn_SetCompanionIdleTimer is the
// countdown's other name.
void fn_EvS198On4(OBJ_tdst_GameObject* self)
{
    OBJ_tdst_GameObject* companion = CompanionOf(self);
    if (!companion)
        return;
    if (Ran(self, 13))
    {
        LEV_Voice(companion, 210102, 14, 1.0f);
        LEV_SendCompanion(companion, Spot(self, 4));
    }
    else
        fn_SetCompanionCountdown(companion, 1);
    LEV_Voice(HeroOf(self), 210102, 15, 0.1f);
}

// Needs run 13 as well as the companion. Without either, both the line and the camera manager's
// cue are left out.
void fn_EvS198On5(OBJ_tdst_GameObject* self)
{
    OBJ_tdst_GameObject* companion = CompanionOf(self);
    if (!companion || !Ran(self, 13))
        return;
    LEV_Voice(companion, 210201, 2, 0.1f);
    LEV_Notify(self, Camera(), LEV_C_MsgCameraCue);
}

void fn_EvS198On6(OBJ_tdst_GameObject* self)
{
    if (Ran(self, 13))
        LEV_Voice(HeroOf(self), 210201, 1, 1.5f);
}

void fn_EvS198On7(OBJ_tdst_GameObject* self)
{
    const int32_t* counter = LEV_pi_GameStateInt(AreaCounterOffset);
    // The pointer is tested first because the counter may not be available; in that case the hero
    // stays silent, as he does for a value other than 0.
    if (counter && *counter == 0)
        LEV_Voice(HeroOf(self), 450101, 0, 0.1f);
}

// She is placed at spot 2 here instead of being sent there on foot, so she is at hand for her
// line.
void fn_EvS198On8First(OBJ_tdst_GameObject* self)
{
    OBJ_tdst_GameObject* companion = CompanionOf(self);
    if (!companion)
        return;
    LEV_PlaceCompanion(companion, Spot(self, 2));
    LEV_Voice(companion, 210301, 0, 0.1f);
}

// After run 1, once: her errand to keyed object 2, and the notice to the
// object of event 8.
void fn_EvS198On8(OBJ_tdst_GameObject* self)
{
    // Step bit 9 makes this a single errand. Since the body is called at every switch-on, one that
    // comes before run 1 does nothing and a later one can still start it.
    if (!Ran(self, 1) || Step(self, 9))
        return;
    // Marked before keyed object 2 is looked up: if the object is missing, the line has been
    // spoken, the errand is not tried again and the notice is not sent. Bit 9 also keeps event
    // 10's switch-off from giving her new orders.
    LEV_SetBit(self, StepBits, 9);
    LEV_SetBit(self, StepBits, 10);
    LEV_SetBit(self, OnWait, 9, false);
    LEV_SetBit(self, OnWait, 10, false);
    OBJ_tdst_GameObject* companion = CompanionOf(self);
    LEV_Voice(companion, 210301, 8, 0.1f);
    OBJ_tdst_GameObject* it = LEV_pst_Keyed(2);
    if (!it)
        return;
    if (companion)
        LEV_LeadCompanion(companion, it);
    LEV_SetBit(self, OnWait, 12, false);
    LEV_Notify(self, LEV_pst_VarObject(self, Off("mo_NotifyOn8")), LEV_C_MsgNotice);
}

// Only arms the wait. fn_EvS198AfterOn9 still holds back until step bit 15 shows that fn_EvS198On9
// has taken a stamp.
void fn_EvS198On9First(OBJ_tdst_GameObject* self)
{
    LEV_SetBit(self, OnWait, 9);
}

// Works as a pair with fn_EvS198On10 through step bit 6: event 10 sets it, event 9 clears it, so
// it tells which of the two was switched on last. Each wait speaks only while its own event is the
// latest.
void fn_EvS198On9(OBJ_tdst_GameObject* self)
{
    OBJ_tdst_GameObject* companion = CompanionOf(self);
    if (!companion)
        return;
    if (Done(self, 10) && !Ran(self, 1))
    {
        if (!Step(self, 8))
        {
            LEV_Voice(companion, 210301, 3, 0.1f);
            LEV_SetBit(self, StepBits, 8);
        }
        LEV_Stamp(self, Off("mf_StepTime6"));
        LEV_SetBit(self, StepBits, 15);
    }
    LEV_SetBit(self, StepBits, 6, false);
}

void fn_EvS198On10First(OBJ_tdst_GameObject* self)
{
    OBJ_tdst_GameObject* companion = CompanionOf(self);
    if (!companion)
        return;
    LEV_Voice(companion, 210301, 1, 0.1f);
    LEV_SetBit(self, OnWait, 10);
}

void fn_EvS198On10(OBJ_tdst_GameObject* self)
{
    LEV_SetBit(self, StepBits, 6);
    LEV_Stamp(self, Off("mf_StepTime"));
}

// Acts only between run 1 and run 18, and only while event 8's errand has not begun and event 13
// was never on. If the hero is moving towards +x she goes to spot 15; otherwise she follows him
// and gets back the autonomy that run 1 took away.
void fn_EvS198Off10(OBJ_tdst_GameObject* self)
{
    OBJ_tdst_GameObject* companion = CompanionOf(self);
    if (!companion || Ran(self, 18) || !Ran(self, 1) || Step(self, 9) || Done(self, 13))
        return;
    if (LEV_f_HeroSpeedAlong(HeroOf(self), 1.0f, 0.0f, 0.0f) > 0.0f)
    {
        SendTo(self, 15);
        return;
    }
    Follow(companion);
    fn_SetAutonomyAllowed(companion, 1);
}

// Called at every switch-on, since runs 1 and 18 may still be to come. Step bit 7 is set only when
// the line is really spoken, so earlier calls do not use it up.
void fn_EvS198On11(OBJ_tdst_GameObject* self)
{
    OBJ_tdst_GameObject* companion = CompanionOf(self);
    if (!companion || Done(self, 13) || !Ran(self, 1) || !Ran(self, 18) || Step(self, 7))
        return;
    LEV_Voice(companion, 210301, 7, 1.0f);
    LEV_SetBit(self, StepBits, 7);
}

// Sends her to spot 6 in the stretch after runs 1 and 18 and before event 13 was ever on. SendTo
// checks for the companion itself.
void fn_EvS198On12(OBJ_tdst_GameObject* self)
{
    if (Ran(self, 18) && !Done(self, 13) && Ran(self, 1))
        SendTo(self, 6);
}

// The camera manager speaks both lines, yet without the companion neither is heard, because the
// test comes first.
void fn_EvS198On13(OBJ_tdst_GameObject* self)
{
    OBJ_tdst_GameObject* companion = CompanionOf(self);
    if (!companion)
        return;
    LEV_Voice(Camera(), 210401, 0, 2.0f);
    LEV_Voice(Camera(), 210401, 1, 0.1f);
    fn_SetAutonomyAllowed(companion, 0);
}

// For a repeated switch-on, once, after run 19. That run has no body, but its bit is set all the
// same and is what counts here. The exchange then starts a 15 second wait, which
// fn_EvS198AfterOn13 finishes.
void fn_EvS198On13Again(OBJ_tdst_GameObject* self)
{
    OBJ_tdst_GameObject* companion = CompanionOf(self);
    if (!companion || !Ran(self, 19) || Step(self, 11))
        return;
    LEV_Voice(companion, 210401, 6, 0.1f);
    LEV_Voice(HeroOf(self), 210401, 7, 0.1f);
    LEV_Stamp(self, Off("mf_StepTime7"));
    LEV_SetBit(self, OnWait, 13);
    LEV_SetBit(self, StepBits, 11);
}

// Sends her to spot 6, the same one event 12 uses, but with her fights forbidden.
void fn_EvS198On14(OBJ_tdst_GameObject* self)
{
    OBJ_tdst_GameObject* companion = CompanionOf(self);
    if (!companion)
        return;
    LEV_Voice(companion, 210401, 2, 1.0f);
    LEV_Voice(HeroOf(self), 210401, 3, 0.1f);
    LEV_SendCompanion(companion, Spot(self, 6));
    fn_SetCombatAllowed(companion, 0);
}

// The hero standing still (d = 0) is followed.
void fn_EvS198Off15(OBJ_tdst_GameObject* self)
{
    OBJ_tdst_GameObject* companion = CompanionOf(self);
    if (!companion)
        return;
    if (LEV_f_HeroSpeedAlong(HeroOf(self), 1.0f, 0.0f, 0.0f) > 0.0f)
        SendTo(self, 12);
    else
        Follow(companion);
}

void fn_EvS198On17(OBJ_tdst_GameObject* self)
{
    if (OBJ_tdst_GameObject* companion = CompanionOf(self))
        fn_SetCombatAllowed(companion, 1);
}

void fn_EvS198On18(OBJ_tdst_GameObject* self)
{
    OBJ_tdst_GameObject* companion = CompanionOf(self);
    if (!companion || Step(self, 1))
        return;
    LEV_Voice(companion, 210101, 0, 0.1f);
    LEV_SetBit(self, StepBits, 1);
}

void fn_EvS198On19(OBJ_tdst_GameObject* self)
{
    OBJ_tdst_GameObject* companion = CompanionOf(self);
    if (companion && !Ran(self, 13))
        LEV_Voice(companion, 210102, 2, 0.1f);
}

// Called at every switch-on, so those before run 13 pass without effect and the first one after it
// speaks. Step bit 2 then silences the rest.
void fn_EvS198On20(OBJ_tdst_GameObject* self)
{
    OBJ_tdst_GameObject* companion = CompanionOf(self);
    if (!companion || !Ran(self, 13) || Step(self, 2))
        return;
    LEV_Voice(companion, 210102, 8, 0.1f);
    LEV_SetBit(self, StepBits, 2);
}

void fn_EvS198On21First(OBJ_tdst_GameObject* self)
{
    OBJ_tdst_GameObject* companion = CompanionOf(self);
    if (!companion)
        return;
    // Run 14 only decides whether the two lines are spoken; the walk to spot 9 and the leave to
    // fight come either way.
    if (!Ran(self, 14))
    {
        LEV_Voice(companion, 210401, 28, 1.5f);
        LEV_Voice(HeroOf(self), 210401, 13, 1.0f);
    }
    LEV_SendCompanion(companion, Spot(self, 9));
    fn_SetCombatAllowed(companion, 1);
}

void fn_EvS198On21(OBJ_tdst_GameObject* self)
{
    OBJ_tdst_GameObject* companion = CompanionOf(self);
    if (!companion || Ran(self, 12) || !Ran(self, 14) || Step(self, 3))
        return;
    LEV_Voice(companion, 210401, 16, 0.1f);
    LEV_SetBit(self, StepBits, 3);
    LEV_SetBit(self, OnWait, 21);
    LEV_Stamp(self, Off("mf_StepTime2"));
}

// Runs 14, 21 and 22 must all have happened, in whatever order. None of them has a body; they
// matter here only through their run bits.
void fn_EvS198On23(OBJ_tdst_GameObject* self)
{
    OBJ_tdst_GameObject* companion = CompanionOf(self);
    if (!companion || !Ran(self, 21) || !Ran(self, 22) || !Ran(self, 14) || Step(self, 22))
        return;
    LEV_Voice(companion, 210401, 15, 0.6f);
    LEV_SetBit(self, StepBits, 22);
}

void fn_EvS198On24(OBJ_tdst_GameObject* self)
{
    OBJ_tdst_GameObject* companion = CompanionOf(self);
    if (!companion || !Ran(self, 13) || Step(self, 16))
        return;
    LEV_Voice(companion, 210102, 3, 0.1f);
    LEV_SetBit(self, StepBits, 16);
    if (Step(self, 17))
        return;
    LEV_SetBit(self, OnWait, 24);
    LEV_SetBit(self, StepBits, 17);
    LEV_Stamp(self, Off("mf_StepTime8"));
}

// Step bit 19 covers the order as well as the line, so later switch-ons do not call her back to
// following the hero.
void fn_EvS198On25(OBJ_tdst_GameObject* self)
{
    OBJ_tdst_GameObject* companion = CompanionOf(self);
    if (!companion || !Ran(self, 13) || Step(self, 19))
        return;
    Follow(companion);
    LEV_Voice(companion, 210102, 4, 0.1f);
    LEV_SetBit(self, StepBits, 19);
}

void fn_EvS198On26(OBJ_tdst_GameObject* self)
{
    LEV_Voice(CompanionOf(self), 210201, 0, 1.0f);
}

void fn_EvS198On27(OBJ_tdst_GameObject* self)
{
    if (AI_SNDIsVoiceQueueEmpty())
    {
        LEV_Voice(CompanionOf(self), 210001, 0, 0.1f);
        LEV_Voice(CompanionOf(self), 210001, 1, 0.1f);
    }
    LEV_SetBit(self, OnWait, 27);
}

void fn_EvS198On28(OBJ_tdst_GameObject* self)
{
    // Step bit 20 is shared with event 27's wait: whichever of the two first finds the hero in
    // action 382 or 383 ends the subject for both.
    if (Step(self, 20))
        return;
    OBJ_tdst_GameObject* companion = CompanionOf(self);
    LEV_Voice(companion, 210001, 0, 0.1f);
    LEV_Voice(companion, 210001, 1, 1.0f);
    if (!HeroInAction382Or383())
        return;
    LEV_Voice(companion, 210001, 2, 0.1f);
    LEV_Voice(HeroOf(self), 210001, 3, 0.1f);
    LEV_Voice(HeroOf(self), 210001, 4, 3.0f);
    LEV_SetBit(self, StepBits, 20);
}

void fn_EvS198On29(OBJ_tdst_GameObject* self)
{
    LEV_Voice(Camera(), 210401, 19, 0.1f);
    LEV_Stamp(self, Off("mf_StepTime3"));
}

void fn_EvS198On29Again(OBJ_tdst_GameObject* self)
{
    if (Done(self, 30) || Step(self, 23) || !LEV_b_Elapsed(self, Off("mf_StepTime3"), 25.0f))
        return;
    LEV_Voice(Camera(), 210401, 25, 0.1f);
    LEV_SetBit(self, StepBits, 23);
}

void fn_EvS198On31(OBJ_tdst_GameObject* self)
{
    OBJ_tdst_GameObject* companion = CompanionOf(self);
    if (companion && !Ran(self, 13))
        Follow(companion);
}

void fn_EvS198AfterOn9(OBJ_tdst_GameObject* self)
{
    OBJ_tdst_GameObject* companion = CompanionOf(self);
    if (!companion || Step(self, 6) || !Step(self, 15) || !LEV_b_Elapsed(self, Off("mf_StepTime6"), 20.0f) ||
        Step(self, 5))
        return;
    LEV_Voice(companion, 210301, 4, 0.1f);
    LEV_SetBit(self, OnWait, 9, false);
    LEV_SetBit(self, StepBits, 5);
}

// Needs step bit 6, so a switch-on of event 9 holds the line back until event 10 comes on again
// and takes a new stamp.
void fn_EvS198AfterOn10(OBJ_tdst_GameObject* self)
{
    OBJ_tdst_GameObject* companion = CompanionOf(self);
    if (!companion || !Step(self, 6) || !LEV_b_Elapsed(self, Off("mf_StepTime"), 20.0f))
        return;
    LEV_Voice(companion, 210301, 2, 0.1f);
    LEV_SetBit(self, OnWait, 10, false);
}

void fn_EvS198AfterOn13(OBJ_tdst_GameObject* self)
{
    if (!CompanionOf(self) || !LEV_b_Elapsed(self, Off("mf_StepTime7"), 15.0f))
        return;
    // Run 5 makes only the line needless; the wait itself ends either way.
    if (!Ran(self, 5))
        LEV_Voice(Camera(), 210401, 8, 0.1f);
    LEV_SetBit(self, OnWait, 13, false);
}

// With run 12 set the wait goes on.
void fn_EvS198AfterOn21(OBJ_tdst_GameObject* self)
{
    if (!LEV_b_Elapsed(self, Off("mf_StepTime2"), 30.0f) || Ran(self, 12))
        return;
    LEV_Voice(CompanionOf(self), 210401, 30, 0.1f);
    LEV_SetBit(self, OnWait, 21, false);
}

void fn_EvS198AfterOn24(OBJ_tdst_GameObject* self)
{
    if (!LEV_b_Elapsed(self, Off("mf_StepTime8"), 3.0f) || Step(self, 18) || Ran(self, 20))
        return;
    LEV_Voice(CompanionOf(self), 210102, 7, 0.1f);
    LEV_SetBit(self, StepBits, 18);
    LEV_SetBit(self, OnWait, 24, false);
}

void fn_EvS198WhileOn27(OBJ_tdst_GameObject* self)
{
    if (Step(self, 20) || !HeroInAction382Or383())
        return;
    if (AI_SNDIsVoiceQueueEmpty())
    {
        LEV_Voice(CompanionOf(self), 210001, 2, 0.1f);
        LEV_Voice(HeroOf(self), 210001, 3, 2.5f);
    }
    LEV_SetBit(self, StepBits, 20);
    LEV_SetBit(self, OnWait, 27, false);
}

void fn_EvS198Run1(OBJ_tdst_GameObject* self)
{
    OBJ_tdst_GameObject* companion = CompanionOf(self);
    if (!companion || Ran(self, 1))
        return;
    if (Step(self, 5))
        LEV_Voice(companion, 210301, 6, 0.1f);
    else
    {
        LEV_Voice(companion, 210301, 5, 0.1f);
        LEV_SetBit(self, StepBits, 5);
    }
    if (!Step(self, 21))
    {
        LEV_Voice(companion, 210301, 11, 2.0f);
        LEV_Voice(HeroOf(self), 210301, 10, 0.1f);
        LEV_SetBit(self, StepBits, 21);
    }
    LEV_SendCompanion(companion, Spot(self, 15));
    fn_SetAutonomyAllowed(companion, 0);
    LEV_SetBit(self, OnWait, 9, false);
    LEV_SetBit(self, OnWait, 10, false);
}

// There is no test for an earlier run, so each message leads her to keyed object 18 again. If she
// or the object is missing, the hero's line is left out too.
void fn_EvS198Run2(OBJ_tdst_GameObject* self)
{
    OBJ_tdst_GameObject* companion = CompanionOf(self);
    if (!companion)
        return;
    OBJ_tdst_GameObject* it = LEV_pst_Keyed(18);
    if (!it)
        return;
    LEV_LeadCompanion(companion, it);
    LEV_Voice(HeroOf(self), 210301, 9, 0.3f);
}

// Does not ask for the companion: the line and the wait start without her, and LeadAfter then
// holds the wait until she is there.
void fn_EvS198Run3(OBJ_tdst_GameObject* self)
{
    LEV_Voice(Camera(), 210401, 5, 5.0f);
    LEV_SetBit(self, RunWait, 3);
    LEV_Stamp(self, Off("mf_StepTime2"));
}

// Runs 4 and 18: her walk to the keyed object.
void KeyedWalk(OBJ_tdst_GameObject* self, int32_t key)
{
    OBJ_tdst_GameObject* companion = CompanionOf(self);
    if (!companion)
        return;
    if (OBJ_tdst_GameObject* it = LEV_pst_Keyed(key))
        LEV_SendCompanion(companion, it);
}

void fn_EvS198Run4(OBJ_tdst_GameObject* self)
{
    KeyedWalk(self, 4);
}

void fn_EvS198Run5(OBJ_tdst_GameObject* self)
{
    LEV_SetBit(self, RunWait, 5);
    LEV_SetBit(self, OnWait, 13, false);
    LEV_Stamp(self, Off("mf_StepTime2"));
    LEV_Voice(Camera(), 210401, 9, 5.0f);
}

void fn_EvS198Run6(OBJ_tdst_GameObject* self)
{
    // The first number is the line, the second the object's key.
    CameraLineThenKeyed(self, 10, 6);
}

// Runs 7 and 9 start their waits on the shared stamp: a later one restarts
// any wait still pending.
void fn_EvS198Run7(OBJ_tdst_GameObject* self)
{
    LEV_SetBit(self, RunWait, 7);
    LEV_Stamp(self, Off("mf_StepTime2"));
}

void fn_EvS198Run8(OBJ_tdst_GameObject* self)
{
    CameraLineThenKeyed(self, 27, 8);
}

void fn_EvS198Run9(OBJ_tdst_GameObject* self)
{
    LEV_SetBit(self, RunWait, 9);
    LEV_Stamp(self, Off("mf_StepTime2"));
}

void fn_EvS198Run10(OBJ_tdst_GameObject* self)
{
    CameraLineThenKeyed(self, 10, 10);
}

void fn_EvS198Run11(OBJ_tdst_GameObject* self)
{
    SendTo(self, 8);
}

void fn_EvS198Run12(OBJ_tdst_GameObject* self)
{
    OBJ_tdst_GameObject* companion = CompanionOf(self);
    if (!companion || Ran(self, 12))
        return;
    LEV_SendCompanion(companion, Spot(self, 12));
    fn_SetCombatAllowed(companion, 0);
    // Without this, event 21's wait would stay armed for good, as fn_EvS198AfterOn21 does not end
    // it once run 12 is set.
    LEV_SetBit(self, OnWait, 21, false);
}

// Run 13 divides the script in two: bodies of events 2-6, 19, 20, 24, 25 and 31 choose or hold
// back their action by its bit. A repeated message takes a new stamp and so restarts the 5 second
// wait.
void fn_EvS198Run13(OBJ_tdst_GameObject* self)
{
    OBJ_tdst_GameObject* companion = CompanionOf(self);
    if (!companion)
        return;
    Follow(companion);
    LEV_SetBit(self, RunWait, 13);
    LEV_Stamp(self, Off("mf_StepTime4"));
}

// Her fights are forbidden only for the walk: the wait armed at the end allows them again after 8
// seconds. The test for an earlier run keeps a repeated message from forbidding them anew.
void fn_EvS198Run15(OBJ_tdst_GameObject* self)
{
    OBJ_tdst_GameObject* companion = CompanionOf(self);
    if (!companion || Ran(self, 15))
        return;
    LEV_SendCompanion(companion, Spot(self, 1));
    fn_SetCombatAllowed(companion, 0);
    LEV_Voice(HeroOf(self), 210102, 0, 6.7f);
    LEV_Voice(companion, 210102, 1, 0.1f);
    LEV_Stamp(self, Off("mf_StepTime5"));
    LEV_SetBit(self, RunWait, 15);
}

// An exchange of five lines, spoken by hero and companion in turn. The order to follow is given in
// the same call, without waiting for the lines to end.
void fn_EvS198Run16(OBJ_tdst_GameObject* self)
{
    OBJ_tdst_GameObject* companion = CompanionOf(self);
    if (!companion || Ran(self, 16))
        return;
    OBJ_tdst_GameObject* hero = HeroOf(self);
    LEV_Voice(hero, 210102, 9, 0.1f);
    LEV_Voice(companion, 210102, 10, 0.6f);
    LEV_Voice(hero, 210102, 11, 1.0f);
    LEV_Voice(companion, 210102, 12, 0.6f);
    LEV_Voice(hero, 210102, 13, 0.6f);
    Follow(companion);
}

void fn_EvS198Run17(OBJ_tdst_GameObject* self)
{
    OBJ_tdst_GameObject* companion = CompanionOf(self);
    if (!companion)
        return;
    // Stopped before the test, so a repeated run still cuts off the voices, and before the new
    // lines, so that these are not cut off themselves.
    AI_SNDStopVoices();
    if (Ran(self, 17))
        return;
    LEV_Voice(HeroOf(self), 210401, 29, 2.0f);
    LEV_Voice(companion, 210401, 17, 1.0f);
}

void fn_EvS198Run18(OBJ_tdst_GameObject* self)
{
    KeyedWalk(self, 18);
}

void fn_EvS198Run23(OBJ_tdst_GameObject* self)
{
    const int32_t* counter = LEV_pi_GameStateInt(AreaCounterOffset);
    if (counter && (*counter == 0 || *counter == 1))
        LEV_Voice(HeroOf(self), 450101, *counter + 1, 0.1f);
}

// The waits of runs 3, 5, 7 and 9: her walk to the keyed object to use it;
// a missing object keeps the wait for the next frame.
bool LeadAfter(OBJ_tdst_GameObject* self, int32_t run, float seconds, int32_t key)
{
    OBJ_tdst_GameObject* companion = CompanionOf(self);
    if (!companion || !LEV_b_Elapsed(self, Off("mf_StepTime2"), seconds))
        return false;
    OBJ_tdst_GameObject* it = LEV_pst_Keyed(key);
    if (!it)
        return false;
    LEV_LeadCompanion(companion, it);
    // Cleared only once she is on her way, so true is returned a single time per wait, and the
    // callers can hang a line on it without marking it. For run 7 stamped at 50, that is the first
    // update from 54 on with both her and object 8 present.
    LEV_SetBit(self, RunWait, run, false);
    return true;
}

// Runs 3, 5, 7 and 9 lead her after a pause to keyed objects 4, 6, 8 and 10, the same ones to
// which runs 4, 6, 8 and 10 send her at once.
void fn_EvS198AfterRun3(OBJ_tdst_GameObject* self)
{
    LeadAfter(self, 3, 2.0f, 4);
}

void fn_EvS198AfterRun5(OBJ_tdst_GameObject* self)
{
    LeadAfter(self, 5, 3.5f, 6);
}

void fn_EvS198AfterRun7(OBJ_tdst_GameObject* self)
{
    if (LeadAfter(self, 7, 4.0f, 8))
        LEV_Voice(Camera(), 210401, 26, 4.5f);
}

void fn_EvS198AfterRun9(OBJ_tdst_GameObject* self)
{
    if (LeadAfter(self, 9, 2.0f, 10))
        LEV_Voice(Camera(), 210401, 5, 3.0f);
}

void fn_EvS198AfterRun13(OBJ_tdst_GameObject* self)
{
    OBJ_tdst_GameObject* companion = CompanionOf(self);
    if (!companion || !LEV_b_Elapsed(self, Off("mf_StepTime4"), 5.0f))
        return;
    // If other voices are still queued the remark is dropped, not put off: the wait ends below in
    // both cases.
    if (AI_SNDIsVoiceQueueEmpty())
    {
        int32_t life = 0;
        if (OBJ_tdst_GameObject* hero = HeroOf(self))
            fn_iGetLifePoints(hero, &life);
        LEV_Voice(companion, 210102, life < HeroLifeLine ? 5 : 6, 0.1f);
    }
    LEV_SetBit(self, RunWait, 13, false);
}

// If the companion is missing, the wait is kept, so that the leave to fight taken away by run 15
// is still given back when she returns.
void fn_EvS198AfterRun15(OBJ_tdst_GameObject* self)
{
    OBJ_tdst_GameObject* companion = CompanionOf(self);
    if (!companion || !LEV_b_Elapsed(self, Off("mf_StepTime5"), 8.0f))
        return;
    fn_SetCombatAllowed(companion, 1);
    LEV_SetBit(self, RunWait, 15, false);
}

constexpr LEV_tde_UpdateForm Reported = LEV_C_UpdateReported;
// The row number is the event number, so the empty rows 16, 22 and 30 must stay in place. The
// slots are, in order: first switch-on, repeated switch-on, every switch-on, switch-off, the
// wait's body and the form in which that body is called. Event 30 has no body, but its ever-on bit
// is read by fn_EvS198On29Again.
constexpr LEV_tdst_OnOffBodies OnOff[32] = {
    {fn_EvS198On0},
    {fn_EvS198On1},
    {fn_EvS198On2, nullptr, nullptr, fn_EvS198Off2},
    {nullptr, nullptr, fn_EvS198On3},
    {fn_EvS198On4},
    {fn_EvS198On5},
    {fn_EvS198On6},
    {fn_EvS198On7},
    {fn_EvS198On8First, nullptr, fn_EvS198On8},
    {fn_EvS198On9First, nullptr, fn_EvS198On9, nullptr, fn_EvS198AfterOn9, Reported},
    {fn_EvS198On10First, nullptr, fn_EvS198On10, fn_EvS198Off10, fn_EvS198AfterOn10, Reported},
    {nullptr, nullptr, fn_EvS198On11},
    {fn_EvS198On12},
    {fn_EvS198On13, fn_EvS198On13Again, nullptr, nullptr, fn_EvS198AfterOn13, Reported},
    {fn_EvS198On14},
    {nullptr, nullptr, nullptr, fn_EvS198Off15},
    {},
    {fn_EvS198On17},
    {fn_EvS198On18},
    {fn_EvS198On19},
    {nullptr, nullptr, fn_EvS198On20},
    {fn_EvS198On21First, nullptr, fn_EvS198On21, nullptr, fn_EvS198AfterOn21, Reported},
    {},
    {fn_EvS198On23},
    {nullptr, nullptr, fn_EvS198On24, nullptr, fn_EvS198AfterOn24, Reported},
    {nullptr, nullptr, fn_EvS198On25},
    {fn_EvS198On26},
    {fn_EvS198On27, nullptr, nullptr, nullptr, fn_EvS198WhileOn27, LEV_C_UpdateWhileOn},
    {nullptr, nullptr, fn_EvS198On28},
    {fn_EvS198On29, fn_EvS198On29Again},
    {},
    {nullptr, nullptr, fn_EvS198On31},
};
// The row number is the run number; each row holds the body and then its wait. Empty rows are not
// idle numbers: the bits of runs 14, 19, 20, 21 and 22 are tested by event bodies. Rows 24-29 are
// left out and so are empty too.
constexpr LEV_tdst_RunBodies Runs[30] = {
    {},
    {fn_EvS198Run1},
    {fn_EvS198Run2},
    {fn_EvS198Run3, fn_EvS198AfterRun3},
    {fn_EvS198Run4},
    {fn_EvS198Run5, fn_EvS198AfterRun5},
    {fn_EvS198Run6},
    {fn_EvS198Run7, fn_EvS198AfterRun7},
    {fn_EvS198Run8},
    {fn_EvS198Run9, fn_EvS198AfterRun9},
    {fn_EvS198Run10},
    {fn_EvS198Run11},
    {fn_EvS198Run12},
    {fn_EvS198Run13, fn_EvS198AfterRun13},
    {},
    {fn_EvS198Run15, fn_EvS198AfterRun15},
    {fn_EvS198Run16},
    {fn_EvS198Run17},
    {fn_EvS198Run18},
    {},
    {},
    {},
    {},
    {fn_EvS198Run23},
};
// Ties the layout to both tables. The routines below all pass this one object, so they work on the
// same bits and bodies.
constexpr LEV_tdst_EventScript Script = {&Layout, OnOff, Runs};
} // namespace

// This and the three routines after it are told which object to work on, while the
// EventScript_S198 routines further down take no argument.
void fn_EvS198Switch(OBJ_tdst_GameObject* object, int32_t n, int32_t on)
{
    LEV_SwitchEvent(object, Script, n, on);
}

void fn_EvS198Run(OBJ_tdst_GameObject* object, int32_t n)
{
    LEV_RunEvent(object, Script, n);
}

void fn_EvS198Save(OBJ_tdst_GameObject* object)
{
    LEV_SaveEventState(object, Script);
}

void fn_EvS198Restore(OBJ_tdst_GameObject* object)
{
    LEV_LoadEventState(object, Script);
}

int32_t EventScript_S198_Messages()
{
    return LEV_i_EventMessages(Script);
}

int32_t EventScript_S198_Update()
{
    return LEV_i_EventUpdate(Script);
}

int32_t EventScript_S198_Register()
{
    return LEV_i_EventEnter(Script);
}

int32_t EventScript_S198_Remove()
{
    return LEV_i_EventLeave(Script);
}

int32_t EventScript_S198_SaveNow()
{
    return LEV_i_EventSaveNow(Script);
}
