// The area event script 2400 (events 2400-2430, runs 2400-2429), taken only
// while bit 9 of the Actor_Manager's flag word is set (the area script
// EventScript2500 closes it to retire this one): it guides the
// companion through the area, comments on a three-part search (finds 13,
// 14 and 15 of its steps) and reacts to the hero's actions; its event 24
// closes bit 8, the gate of the area script 2200. An errand that a reload
// interrupts is finished on the first message pass after the load. Its
// bodies carry two names: fn_Ev2400On<n> is also called fn_EventOn<n>
// (fn_Ev2400On11/On23 on every switch-on fn_EventOnEvery11/23, their First
// bodies fn_EventOn11/23), fn_Ev2400On3Again fn_EventOnAgain3,
// fn_Ev2400Off<n> fn_EventOff<n>, fn_Ev2400AfterOn<n> and
// fn_Ev2400WhileOn<n> fn_EventUpdate<n>, fn_Ev2400AfterRun8
// fn_EventRunUpdate8, fn_Ev2400Run<n> fn_EventRun<n>, fn_Ev2400Switch
// fn_SwitchEvent, fn_Ev2400Run fn_RunEvent, fn_Ev2400Save
// fn_SaveEventState, fn_Ev2400Restore fn_LoadEventState, fn_Ev2400Resume
// fn_ResumePendingRun and fn_Ev2400PackResume fn_MarkPendingRun. The
// engine sets the on, ever-on and run bits after each message (the words
// of fn_SetEventBit8, fn_SetEventBit32 and fn_SetEventBit4).
// The names the second description gives these bodies: fn_EventOff17 fn_Ev2400Off17, fn_EventOff19 fn_Ev2400Off19,
// fn_EventOff21 fn_Ev2400Off21, fn_EventOff28 fn_Ev2400Off28, fn_EventOn9 fn_Ev2400On9, fn_EventOn13 fn_Ev2400On13,
// fn_EventOn18 fn_Ev2400On18, fn_EventOn19 fn_Ev2400On19, fn_EventOn22 fn_Ev2400On22, fn_EventOn26 fn_Ev2400On26,
// fn_EventOn27 fn_Ev2400On27, fn_EventUpdate13 fn_Ev2400AfterOn13, fn_EventUpdate26 fn_Ev2400WhileOn26.
#include "AIcontext.h"
#include "AIinterp.h"
#include "AIfunctions_act.h"
#include "AIfunctions_math.h"
#include "AIfunctions_snd.h"
#include "ActorManager.h"
#include "AreaErrands.h"
#include "AreaEventScripts.h"
#include "AreaEventVars.h"
#include "AreaProcs.h"
#include "CompanionProcs.h"
#include "EventScript.h"
#include "GameFlowManagers.h"
#include "LevelKeys.h"
#include "SCRguard.h"
#include "SCRresolve.h"

namespace
{
// Guides the companion through an area by turning event and run messages into voice lines, walking
// orders and placements. Messages go through the tables OnOff and Runs, and follow-up bodies then
// watch for elapsed time, a run or the hero's action while a wait bit is set. Progress is kept in
// run, done and step bits on the script object, which nearly all decisions read. Several bodies
// repair skipped steps by placing her where an earlier order was leading and setting the run bit
// themselves. Two such errands are also marked for the save, and Resume finishes them after a
// load.
consteval uint32_t Off(std::string_view name)
{
    return LEV_ul_Off(EventScript2400_Vars, name);
}
// StepTime is the single clock of event 3, event 13 and run 8. A stamp by one of them also moves
// the start of the others' waits.
constexpr uint32_t RunBits = Off("mi_RunBits"), OnWait = Off("mi_OnWaitBits"), RunWait = Off("mi_RunWaitBits"),
                   StepBits = Off("mi_StepBits"), DoneBits = Off("mi_DoneBits"), StepTime = Off("mf_StepTime"),
                   Hero = Off("mo_Hero"), Companion = Off("mo_Companion"), Spot0 = Off("mo_Spot");
constexpr uint32_t AreaCounterOffset = 236;
constexpr int32_t GateBit = 9, NextGateBit = 8;
// The hero's actions the follow-ups of events 2 and 26 count exits of.
constexpr int32_t WatchedAction2 = 88, WatchedAction26 = 593;
// The steps that record the three finds.
constexpr int32_t Finds[] = {13, 14, 15};

// The exit counters of events 2 and 26 are not among these words, whereas the step bits that mark
// the hero inside the action are.
constexpr LEV_tdst_SavedWord Saved[] = {
    {DoneBits}, {OnWait}, {RunWait}, {RunBits}, {StepBits}, {StepTime, true}, {Off("mf_StepTime2"), true}};
// Twenty object variables 4 bytes apart, the same offsets that Spot computes. The highest index is
// 19, at Spot0 + 76.
constexpr uint32_t Spots[] = {Spot0,      Spot0 + 4,  Spot0 + 8,  Spot0 + 12, Spot0 + 16, Spot0 + 20, Spot0 + 24,
                              Spot0 + 28, Spot0 + 32, Spot0 + 36, Spot0 + 40, Spot0 + 44, Spot0 + 48, Spot0 + 52,
                              Spot0 + 56, Spot0 + 60, Spot0 + 64, Spot0 + 68, Spot0 + 72, Spot0 + 76};

constexpr LEV_tdst_EventLayout MakeLayout()
{
    LEV_tdst_EventLayout l{};
    l.sz_Model = "EventScript2400";
    l.i_Base = 2400;
    // Events 0 to 30 and runs 0 to 29 from base 2400. OnOff and Runs are sized to match, and the
    // counts must change together with them.
    l.i_OnCount = 31;
    l.i_RunCount = 30;
    l.st_On = {Off("mi_OnBits")};
    l.st_Done = {DoneBits};
    l.st_Run = {RunBits};
    l.st_OnWait = {OnWait};
    l.st_RunWait = {RunWait};
    l.ul_Owner = Off("mk_owner");
    l.ul_Hero = Hero;
    l.ul_Companion = Companion;
    l.ul_ResumePending = Off("mi_ResumePending");
    l.i_GateBit = GateBit;
    l.b_SetsGlobalFlag = true;
    l.pst_Saved = Saved;
    l.ul_SavedCount = 7;
    l.pul_Spots = Spots;
    l.ul_SpotCount = 20;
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
    return LEV_b_VarBit(self, RunBits, n);
}
bool Step(OBJ_tdst_GameObject* self, int32_t n)
{
    return LEV_b_VarBit(self, StepBits, n);
}
bool Done(OBJ_tdst_GameObject* self, int32_t n)
{
    return LEV_b_VarBit(self, DoneBits, n);
}
// Takes the companion herself, not the script object, and does not test her. The caller has to.
void Follow(OBJ_tdst_GameObject* companion)
{
    fn_CancelAllInteractions(companion, 0);
    fn_FollowHero(companion);
}
void SendTo(OBJ_tdst_GameObject* self, uint32_t k)
{
    if (OBJ_tdst_GameObject* companion = CompanionOf(self))
        LEV_SendCompanion(companion, Spot(self, k));
}
// Counts the hero's exits from the action into the counter at the offset:
// the step marks him in it, and each time he is seen out of it after that
// the counter grows. The count after this frame.
int32_t CountExits(OBJ_tdst_GameObject* self, int32_t action, int32_t step, uint32_t counterOffset)
{
    int32_t* counter = LEV_pi_Var(self, counterOffset);
    if (!counter)
        return 0;
    // Two exits, traced: inside the action the step is set, on the first pass outside it is
    // cleared and the counter becomes 1, and going in and out again makes it 2. Any number of
    // passes spent inside counts once. A missing hero is treated as being outside.
    OBJ_tdst_GameObject* hero = HeroOf(self);
    if (hero && AI_ACTGetCurrentAction(hero) == action)
        LEV_SetBit(self, StepBits, step);
    else if (Step(self, step))
    {
        LEV_SetBit(self, StepBits, step, false);
        ++*counter;
    }
    return *counter;
}
int32_t AreaCounter()
{
    const int32_t* p = LEV_pi_GameStateInt(AreaCounterOffset);
    // The fallback -1 matches neither 0 nor 1, so event 25 and run 27 stay silent when the counter
    // cannot be read.
    return p ? *p : -1;
}

void fn_Ev2400On0(OBJ_tdst_GameObject* self)
{
    OBJ_tdst_GameObject* companion = CompanionOf(self);
    if (!companion)
        return;
    fn_SetCombatAllowed(companion, 1);
    Follow(companion);
}

void fn_Ev2400On1(OBJ_tdst_GameObject* self)
{
    // Needs runs 9, 10, 15 and 19 together. Until then step 2 stays clear and every later
    // switch-on tests again.
    if (!Ran(self, 9) || !Ran(self, 10) || Step(self, 2) || !Ran(self, 19) || !Ran(self, 15))
        return;
    LEV_Voice(CompanionOf(self), 240202, 12, 0.1f);
    LEV_SetBit(self, StepBits, 2);
}

void fn_Ev2400Off1(OBJ_tdst_GameObject* self)
{
    OBJ_tdst_GameObject* companion = CompanionOf(self);
    // After run 5 she is left alone until event 29 has set step 6, and before run 19 nothing
    // happens here at all.
    if (!companion || !Ran(self, 19) || (Ran(self, 5) && !Step(self, 6)))
        return;
    // Step 19 means runs 9 or 10 sent her to spot 3, and step 8 that she has been released from
    // there. Between the two, and after event 20, the cancel below would disturb her.
    if ((Step(self, 19) && !Step(self, 8)) || Done(self, 20))
        return;
    const float d = LEV_f_HeroSpeedAlong(HeroOf(self), 1.0f, 0.0f, 0.0f);
    fn_CancelAllInteractions(companion, 0);
    // A hero leaving along +x is followed. At 0 or less, standing still included, she goes to spot
    // 10.
    if (d > 0.0f)
        fn_FollowHero(companion);
    else
        fn_GoToObject(companion, Spot(self, 10));
}

void fn_Ev2400On2(OBJ_tdst_GameObject* self)
{
    LEV_SetBit(self, OnWait, 2);
}

// After run 18: the hero leaving action 88 twice plays the two lines; run 0
// ends the watch silently.
void fn_Ev2400WhileOn2(OBJ_tdst_GameObject* self)
{
    // Before run 18 nothing is counted, so earlier exits from the action do not add up.
    if (!Ran(self, 18))
        return;
    if (Ran(self, 0))
    {
        LEV_SetBit(self, OnWait, 2, false);
        return;
    }
    // CountExits stands first in the test because it also does the counting; behind the step test
    // it could be skipped. The first exit returns 1 and leaves, the second returns 2 and plays the
    // lines.
    if (CountExits(self, WatchedAction2, 1, Off("mi_Count2")) < 2 || Step(self, 21))
        return;
    LEV_Voice(CompanionOf(self), 240102, 0, 0.1f);
    LEV_Voice(HeroOf(self), 240102, 1, 0.1f);
    LEV_SetBit(self, OnWait, 2, false);
    LEV_SetBit(self, StepBits, 21);
}

void fn_Ev2400On3(OBJ_tdst_GameObject* self)
{
    OBJ_tdst_GameObject* companion = CompanionOf(self);
    // Step 27 says that event 24 has already led her on to keyed object 2417, so calling her back
    // to spot 0 would undo that.
    if (!companion || Step(self, 27))
        return;
    LEV_Voice(companion, 240102, 2, 2.0f);
    LEV_SendCompanion(companion, Spot(self, 0));
    LEV_Stamp(self, StepTime);
    LEV_SetBit(self, OnWait, 3);
}

// A repeated switch-on only sends her back to spot 0. The line and the 30 s wait belong to the
// first one.
void fn_Ev2400On3Again(OBJ_tdst_GameObject* self)
{
    if (!Step(self, 27))
        SendTo(self, 0);
}

// With run 0 set the wait goes on without effect.
void fn_Ev2400AfterOn3(OBJ_tdst_GameObject* self)
{
    if (!LEV_b_Elapsed(self, StepTime, 30.0f) || Ran(self, 0))
        return;
    LEV_Voice(HeroOf(self), 240102, 3, 0.1f);
    LEV_SetBit(self, OnWait, 3, false);
}

// A random one of two lines once run 0 or the first lines came; the first
// lines otherwise.
void fn_Ev2400On4(OBJ_tdst_GameObject* self)
{
    OBJ_tdst_GameObject* companion = CompanionOf(self);
    if (!companion)
        return;
    if (Ran(self, 0) || Step(self, 31))
    {
        // Step 24 is a mute that run 1 sets and run 22 lifts. It holds back the random line but
        // not the first pair.
        if (Step(self, 24) || Step(self, 30))
            return;
        const float x = AI_MATHRandomFloat(0.0f, 1.0f);
        LEV_Voice(HeroOf(self), 240201, x < 0.5f ? 3 : 4, 1.0f);
        LEV_SetBit(self, StepBits, 30);
        return;
    }
    LEV_Voice(companion, 240201, 0, 1.0f);
    LEV_Voice(HeroOf(self), 240201, 1, 0.1f);
    LEV_SetBit(self, StepBits, 31);
}

void fn_Ev2400On5(OBJ_tdst_GameObject* self)
{
    OBJ_tdst_GameObject* companion = CompanionOf(self);
    // Belongs to the time after run 19 and before event 27, and step 29 limits it to once.
    if (!companion || Done(self, 27) || !Ran(self, 19) || Step(self, 29))
        return;
    LEV_Voice(companion, 240202, 2, 0.5f);
    LEV_Voice(HeroOf(self), 240202, 3, 0.5f);
    LEV_SetBit(self, StepBits, 29);
}

void fn_Ev2400On6(OBJ_tdst_GameObject* self)
{
    OBJ_tdst_GameObject* companion = CompanionOf(self);
    // From event 27 until event 20 this switch-on takes her back to following. Step 8 records the
    // release, which the switch-offs of events 1 and 21 read.
    if (!companion || !Done(self, 27) || Done(self, 20))
        return;
    Follow(companion);
    LEV_SetBit(self, StepBits, 8);
}

void fn_Ev2400On7(OBJ_tdst_GameObject* self)
{
    OBJ_tdst_GameObject* companion = CompanionOf(self);
    // Asks for both runs 9 and 10, in whatever order they came.
    if (!companion || !Ran(self, 9) || !Ran(self, 10) || Step(self, 23))
        return;
    LEV_Voice(companion, 240202, 11, 0.1f);
    LEV_SetBit(self, StepBits, 23);
}

void fn_Ev2400On8(OBJ_tdst_GameObject* self)
{
    LEV_Voice(CompanionOf(self), 2, 5, 0.1f);
}

void fn_Ev2400On9(OBJ_tdst_GameObject* self)
{
    if (OBJ_tdst_GameObject* companion = CompanionOf(self))
        LEV_Voice(companion, 240202, Ran(self, 19) ? 14 : 15, 0.1f);
}

void fn_Ev2400On10(OBJ_tdst_GameObject* self)
{
    OBJ_tdst_GameObject* companion = CompanionOf(self);
    if (!companion)
        return;
    LEV_Voice(HeroOf(self), 240202, 16, 2.0f);
    LEV_Voice(companion, 240202, 17, 0.1f);
}

void fn_Ev2400On11First(OBJ_tdst_GameObject* self)
{
    OBJ_tdst_GameObject* companion = CompanionOf(self);
    if (!companion)
        return;
    LEV_Voice(companion, 240301, 0, 1.0f);
    LEV_Voice(HeroOf(self), 240301, 1, 0.1f);
}

void fn_Ev2400On11(OBJ_tdst_GameObject* self)
{
    // Run 11 sent her off, but run 12 has not come. She is put at spot 11, where run 12 would have
    // sent her, and the bit is set by hand so that this happens once.
    if (!Ran(self, 11) || Ran(self, 12))
        return;
    if (OBJ_tdst_GameObject* companion = CompanionOf(self))
        LEV_PlaceCompanion(companion, Spot(self, 11));
    LEV_SetBit(self, RunBits, 12);
}

void fn_Ev2400On12(OBJ_tdst_GameObject* self)
{
    if (OBJ_tdst_GameObject* companion = CompanionOf(self))
        LEV_Voice(companion, 240302, 0, 3.5f);
}

void fn_Ev2400On13(OBJ_tdst_GameObject* self)
{
    OBJ_tdst_GameObject* companion = CompanionOf(self);
    if (!companion)
        return;
    // The same catch-up as in event 11, here without asking for run 11. It must come before the
    // order to spot 6, or the placement would override the walk.
    if (!Ran(self, 12))
    {
        LEV_PlaceCompanion(companion, Spot(self, 11));
        LEV_SetBit(self, RunBits, 12);
    }
    LEV_SendCompanion(companion, Spot(self, 6));
    LEV_Voice(companion, 240302, 2, 1.5f);
    LEV_Voice(HeroOf(self), 240302, 4, 0.1f);
    LEV_SetBit(self, OnWait, 13);
    LEV_Stamp(self, StepTime);
}

void fn_Ev2400AfterOn13(OBJ_tdst_GameObject* self)
{
    if (!LEV_b_Elapsed(self, StepTime, 20.0f))
        return;
    LEV_Voice(CompanionOf(self), 240302, 3, 0.1f);
    LEV_SetBit(self, OnWait, 13, false);
}

void fn_Ev2400On14(OBJ_tdst_GameObject* self)
{
    LEV_SetBit(self, OnWait, 13, false);
}

void fn_Ev2400On15(OBJ_tdst_GameObject* self)
{
    // Without a companion the wait is not started either, so the follow-up has nothing to watch.
    if (!CompanionOf(self))
        return;
    SendTo(self, 8);
    LEV_SetBit(self, OnWait, 15);
}

// A missing keyed object keeps the watch for the next frame.
void fn_Ev2400WhileOn15(OBJ_tdst_GameObject* self)
{
    OBJ_tdst_GameObject* companion = CompanionOf(self);
    // Waits for runs 13 and 26, which have no bodies of their own and count only through their
    // bits.
    if (!Ran(self, 26) || !Ran(self, 13) || Step(self, 28) || !companion)
        return;
    // Looked up before the line plays, so passes without the object do not repeat the line.
    OBJ_tdst_GameObject* it = LEV_pst_Keyed(2414);
    if (!it)
        return;
    LEV_LeadCompanion(companion, it);
    LEV_Voice(companion, 240303, 0, 1.0f);
    LEV_SetBit(self, OnWait, 15, false);
    // PackResume reads step 28 together with run 14 to tell whether this errand was still open.
    LEV_SetBit(self, StepBits, 28);
}

void fn_Ev2400On16(OBJ_tdst_GameObject* self)
{
    OBJ_tdst_GameObject* companion = CompanionOf(self);
    if (!companion)
        return;
    LEV_Voice(companion, 240303, 3, 1.5f);
    // The control lock is skipped if the global object is missing, while her order and autonomy
    // are given regardless.
    if (OBJ_tdst_GameObject* global = SCR_pst_ObjectOfKey(GameFlow_C_GlobalKey))
        fn_LockPlayerControl(global, 5.0f);
    LEV_SendCompanion(companion, Spot(self, 12));
    fn_SetAutonomyAllowed(companion, 1);
}

// Events 17 and 19 off: with the hero heading along -x she goes to the
// spot or follows, by each one's own test of the heading.
void fn_Ev2400Off17(OBJ_tdst_GameObject* self)
{
    OBJ_tdst_GameObject* companion = CompanionOf(self);
    if (!companion || Done(self, 15))
        return;
    const float d = LEV_f_HeroSpeedAlong(HeroOf(self), -1.0f, 0.0f, 0.0f);
    fn_CancelAllInteractions(companion, 0);
    // The direction is -x, so a hero moving towards -x or standing still gives 0 or more and is
    // followed. Only movement towards +x sends her to spot 14.
    if (d >= 0.0f)
        fn_FollowHero(companion);
    else
        fn_GoToObject(companion, Spot(self, 14));
}

void fn_Ev2400On18(OBJ_tdst_GameObject* self)
{
    if (OBJ_tdst_GameObject* companion = CompanionOf(self))
        LEV_Voice(companion, 240202, 0, 3.5f);
}

void fn_Ev2400On19(OBJ_tdst_GameObject* self)
{
    OBJ_tdst_GameObject* companion = CompanionOf(self);
    if (!companion)
        return;
    LEV_Voice(companion, 240302, 5, 0.1f);
    fn_SetAutonomyAllowed(companion, 0);
}

void fn_Ev2400Off19(OBJ_tdst_GameObject* self)
{
    OBJ_tdst_GameObject* companion = CompanionOf(self);
    if (!companion || Done(self, 15))
        return;
    const float d = LEV_f_HeroSpeedAlong(HeroOf(self), -1.0f, 0.0f, 0.0f);
    fn_CancelAllInteractions(companion, 0);
    // The reverse of event 17's test: movement towards -x sends her to spot 6, and standing still
    // makes her follow.
    if (d > 0.0f)
        fn_GoToObject(companion, Spot(self, 6));
    else
        fn_FollowHero(companion);
}

// Its done bit matters beyond the walk: afterwards event 6 and the switch-offs of events 1 and 21
// no longer command her.
void fn_Ev2400On20(OBJ_tdst_GameObject* self)
{
    SendTo(self, 7);
}

void fn_Ev2400Off21(OBJ_tdst_GameObject* self)
{
    OBJ_tdst_GameObject* companion = CompanionOf(self);
    if (!companion || !Done(self, 27) || Done(self, 20))
        return;
    // A hero leaving along +y or standing still takes her along and sets step 8. The other way she
    // goes to spot 9, but only if she had been released before.
    if (LEV_f_HeroSpeedAlong(HeroOf(self), 0.0f, 1.0f, 0.0f) >= 0.0f)
    {
        Follow(companion);
        LEV_SetBit(self, StepBits, 20);
        LEV_SetBit(self, StepBits, 8);
    }
    else if (Step(self, 8))
        SendTo(self, 9);
}

void fn_Ev2400On22(OBJ_tdst_GameObject* self)
{
    // Fits between run 18 and the start of her errand to keyed object 2417. Step 16 keeps it to
    // one time.
    if (Step(self, 27) || !Ran(self, 18) || Step(self, 16))
        return;
    LEV_Voice(HeroOf(self), 240102, 6, 0.1f);
    LEV_Voice(CompanionOf(self), 240102, 7, 0.6f);
    LEV_SetBit(self, StepBits, 16);
}

void fn_Ev2400On23First(OBJ_tdst_GameObject*)
{
    LEV_Voice(LEV_pst_CameraManager(), 240101, 0, 2.5f);
}

// Declared ahead because event 23 plays run 17's body itself when the run was skipped.
void fn_Ev2400Run17(OBJ_tdst_GameObject* self);

void fn_Ev2400On23(OBJ_tdst_GameObject* self)
{
    // Step 27 with run 17 missing means her errand was cut short by the hero moving on. Run 17's
    // body puts her at spot 2, and the bit is then set by hand as no message sets it.
    if (!Step(self, 27) || Ran(self, 17))
        return;
    fn_Ev2400Run17(self);
    LEV_SetBit(self, RunBits, 17);
}

void fn_Ev2400On24(OBJ_tdst_GameObject* self)
{
    LEV_SetBit(self, OnWait, 24);
}

// After run 0: her lines, the gate of the area 2200 closed, and her errand
// to keyed object 2417; while that object is missing all but the errand
// repeat every frame.
void fn_Ev2400WhileOn24(OBJ_tdst_GameObject* self)
{
    OBJ_tdst_GameObject* companion = CompanionOf(self);
    // Applied on each pass, before run 0 is tested, so she has no autonomy for as long as this
    // follow-up runs.
    if (companion)
        fn_SetAutonomyAllowed(companion, 0);
    if (!Ran(self, 0) || Step(self, 27))
        return;
    LEV_Voice(companion, 240102, 4, 1.0f);
    LEV_Voice(companion, 240102, 5, 3.0f);
    fn_SetActorManagerFlag(SCR_pst_ObjectOfKey(Actor_C_ManagerKey), NextGateBit, 0);
    OBJ_tdst_GameObject* it = LEV_pst_Keyed(2417);
    if (!it)
        return;
    if (companion)
        LEV_LeadCompanion(companion, it);
    // Reached only with the object found. Ending the wait and setting step 27 together keeps the
    // lines and the gate from being handled again.
    LEV_SetBit(self, OnWait, 24, false);
    LEV_SetBit(self, StepBits, 27);
}

void fn_Ev2400On25(OBJ_tdst_GameObject* self)
{
    // Run 27 continues the same group of lines with 1 and 2, chosen by the same counter.
    if (AreaCounter() == 0)
        LEV_Voice(HeroOf(self), 450101, 0, 0.1f);
}

void fn_Ev2400On26(OBJ_tdst_GameObject* self)
{
    LEV_SetBit(self, OnWait, 26);
}

// The hero's second exit from action 593 plays his line once.
void fn_Ev2400WhileOn26(OBJ_tdst_GameObject* self)
{
    // Once event 27 is done the remark has no place any more, so the wait ends whatever the count
    // is.
    if (Done(self, 27))
    {
        LEV_SetBit(self, OnWait, 26, false);
        return;
    }
    if (CountExits(self, WatchedAction26, 25, Off("mi_Count26")) <= 1 || Step(self, 26))
        return;
    LEV_Voice(HeroOf(self), 240202, 22, 0.1f);
    LEV_SetBit(self, StepBits, 26);
    LEV_SetBit(self, OnWait, 26, false);
}

void fn_Ev2400On27(OBJ_tdst_GameObject* self)
{
    OBJ_tdst_GameObject* companion = CompanionOf(self);
    if (!companion)
        return;
    // If keyed object 2402 is missing she stays where she is, and nothing is marked.
    if (OBJ_tdst_GameObject* it = LEV_pst_Keyed(2402))
        LEV_PlaceCompanion(companion, it);
}

void fn_Ev2400Off28(OBJ_tdst_GameObject* self)
{
    OBJ_tdst_GameObject* companion = CompanionOf(self);
    if (!companion)
        return;
    // Movement along +x sends her to spot 12. Standing still or moving the other way makes her
    // follow.
    if (LEV_f_HeroSpeedAlong(HeroOf(self), 1.0f, 0.0f, 0.0f) > 0.0f)
        SendTo(self, 12);
    else
        Follow(companion);
}

void fn_Ev2400On29(OBJ_tdst_GameObject* self)
{
    OBJ_tdst_GameObject* companion = CompanionOf(self);
    // Waits for run 8. Step 6, set below, also lets the switch-off of event 1 command her again
    // after run 5.
    if (!companion || !Ran(self, 8) || Step(self, 6))
        return;
    Follow(companion);
    LEV_Voice(companion, 240202, 8, 1.0f);
    LEV_SetBit(self, StepBits, 6);
}

void fn_Ev2400Run1(OBJ_tdst_GameObject* self)
{
    LEV_SetBit(self, StepBits, 24);
}

void fn_Ev2400Run22(OBJ_tdst_GameObject* self)
{
    LEV_SetBit(self, StepBits, 24, false);
}

int32_t FindCount(OBJ_tdst_GameObject* self)
{
    int32_t n = 0;
    // Counts set bits, giving 0 to 3, so the same find reported twice still counts once.
    for (int32_t step : Finds)
        n += Step(self, step) ? 1 : 0;
    return n;
}

// Run n (2-4) records find k: the first find's line, then the lines of two
// and of three finds, each once.
void Find(OBJ_tdst_GameObject* self, int32_t run, int32_t find)
{
    OBJ_tdst_GameObject* companion = CompanionOf(self);
    if (!companion)
        return;
    // Recorded before counting so that the present find is included. Without a companion the body
    // has already returned and the find is not recorded.
    LEV_SetBit(self, StepBits, find);
    const int32_t count = FindCount(self);
    if (!Ran(self, run) && !Step(self, 9))
    {
        LEV_Voice(companion, 240202, 4, 4.0f);
        LEV_SetBit(self, StepBits, 9);
    }
    else if (count == 2 && !Step(self, 10))
    {
        LEV_Voice(companion, 240202, 5, 4.0f);
        LEV_SetBit(self, StepBits, 10);
    }
    else if (count == 3 && !Step(self, 12))
    {
        LEV_Voice(companion, 240202, 7, 4.0f);
        LEV_SetBit(self, StepBits, 12);
    }
}

// A find taken back: one left plays its line once.
bool Unfind(OBJ_tdst_GameObject* self, int32_t find)
{
    OBJ_tdst_GameObject* companion = CompanionOf(self);
    if (!companion)
        return false;
    // The result tells the caller that a companion exists and the find was removed. On false the
    // caller leaves out the remark as well.
    LEV_SetBit(self, StepBits, find, false);
    return true;
}
void OneLeftLine(OBJ_tdst_GameObject* self)
{
    if (FindCount(self) != 1 || Step(self, 11))
        return;
    LEV_Voice(CompanionOf(self), 240202, 6, 0.1f);
    LEV_SetBit(self, StepBits, 11);
}

void fn_Ev2400Run2(OBJ_tdst_GameObject* self)
{
    Find(self, 2, Finds[0]);
}

void fn_Ev2400Run3(OBJ_tdst_GameObject* self)
{
    Find(self, 3, Finds[1]);
}

void fn_Ev2400Run4(OBJ_tdst_GameObject* self)
{
    Find(self, 4, Finds[2]);
}

void fn_Ev2400Run5(OBJ_tdst_GameObject* self)
{
    // The find is taken back in any case, as Unfind is evaluated first. The remark and the walk to
    // keyed object 2402 follow only after run 19 and before run 8.
    if (!Unfind(self, Finds[0]) || Ran(self, 8) || !Ran(self, 19))
        return;
    OneLeftLine(self);
    if (OBJ_tdst_GameObject* it = LEV_pst_Keyed(2402))
        LEV_SendCompanion(CompanionOf(self), it);
}

void fn_Ev2400Run6(OBJ_tdst_GameObject* self)
{
    if (Unfind(self, Finds[1]))
        OneLeftLine(self);
}

void fn_Ev2400Run7(OBJ_tdst_GameObject* self)
{
    if (Unfind(self, Finds[2]))
        OneLeftLine(self);
}

void fn_Ev2400Run8(OBJ_tdst_GameObject* self)
{
    // A repeated run 8 must not stamp again, or the 60 s of the follow-up would start over.
    if (!CompanionOf(self) || Ran(self, 8))
        return;
    LEV_Stamp(self, StepTime);
    LEV_SetBit(self, RunWait, 8);
}

void fn_Ev2400AfterRun8(OBJ_tdst_GameObject* self)
{
    OBJ_tdst_GameObject* companion = CompanionOf(self);
    // The reminder is for a hero who has done neither run 9 nor run 10 within 60 s. If either
    // came, the wait goes on without effect.
    if (!companion || !LEV_b_Elapsed(self, StepTime, 60.0f) || Ran(self, 9) || Ran(self, 10))
        return;
    LEV_Voice(companion, 240202, 9, 0.1f);
    LEV_SetBit(self, RunWait, 8, false);
}

// Runs 9 and 10.
void fn_Ev2400Run9(OBJ_tdst_GameObject* self)
{
    OBJ_tdst_GameObject* companion = CompanionOf(self);
    if (!companion)
        return;
    if (Step(self, 19))
    {
        LEV_Voice(companion, 240202, 23, 0.6f);
        return;
    }
    LEV_Voice(companion, 240202, 10, 5.0f);
    LEV_SendCompanion(companion, Spot(self, 3));
    LEV_SetBit(self, StepBits, 19);
}

void fn_Ev2400Run11(OBJ_tdst_GameObject* self)
{
    OBJ_tdst_GameObject* companion = CompanionOf(self);
    if (!companion)
        return;
    LEV_Voice(companion, 240302, 1, 1.0f);
    // The line plays even if keyed object 2412 is missing; only leading her there depends on it.
    if (OBJ_tdst_GameObject* it = LEV_pst_Keyed(2412))
        LEV_LeadCompanion(companion, it);
}

void fn_Ev2400Run12(OBJ_tdst_GameObject* self)
{
    SendTo(self, 11);
}

void fn_Ev2400Run14(OBJ_tdst_GameObject* self)
{
    OBJ_tdst_GameObject* companion = CompanionOf(self);
    if (!companion)
        return;
    OBJ_tdst_GameObject* it = LEV_pst_Keyed(2425);
    // Returns without the line when the object is missing. Resume looks the object up itself
    // before calling this body, so that its mark is not lost.
    if (!it)
        return;
    LEV_SendCompanion(companion, it);
    LEV_Voice(companion, 240303, 6, 1.0f);
}

void fn_Ev2400Run15(OBJ_tdst_GameObject* self)
{
    LEV_Voice(HeroOf(self), 240202, 24, 5.0f);
}

void fn_Ev2400Run16(OBJ_tdst_GameObject* self)
{
    if (OBJ_tdst_GameObject* companion = CompanionOf(self))
        Follow(companion);
}

// Also called by event 23 and by Resume, which set run bit 17 themselves afterwards.
void fn_Ev2400Run17(OBJ_tdst_GameObject* self)
{
    OBJ_tdst_GameObject* companion = CompanionOf(self);
    if (!companion)
        return;
    LEV_PlaceCompanion(companion, Spot(self, 2));
    fn_SetCombatAllowed(companion, 1);
}

void fn_Ev2400Run19(OBJ_tdst_GameObject* self)
{
    OBJ_tdst_GameObject* companion = CompanionOf(self);
    if (!companion)
        return;
    Follow(companion);
    LEV_Voice(companion, 240202, 1, 10.0f);
}

void fn_Ev2400Run21(OBJ_tdst_GameObject* self)
{
    OBJ_tdst_GameObject* companion = CompanionOf(self);
    // Ignored once her errand to keyed object 2417 has begun, since following the hero would break
    // it off.
    if (!companion || Step(self, 27))
        return;
    AI_SNDStopVoices();
    // The camera lines belong to the first run 21. Repeats still stop the voices and make her
    // follow.
    if (!Ran(self, 21))
    {
        LEV_Voice(LEV_pst_CameraManager(), 240102, 8, 1.5f);
        LEV_Voice(LEV_pst_CameraManager(), 240102, 9, 0.1f);
    }
    Follow(companion);
}

void fn_Ev2400Run23(OBJ_tdst_GameObject* self)
{
    if (OBJ_tdst_GameObject* companion = CompanionOf(self))
        LEV_Voice(companion, 240202, 19, 0.1f);
}

void fn_Ev2400Run24(OBJ_tdst_GameObject* self)
{
    if (OBJ_tdst_GameObject* companion = CompanionOf(self))
        LEV_Voice(companion, 240202, 18, 1.0f);
}

void fn_Ev2400Run25(OBJ_tdst_GameObject* self)
{
    if (Ran(self, 25))
        return;
    LEV_Voice(CompanionOf(self), 240303, 1, 3.0f);
    LEV_Voice(HeroOf(self), 240303, 2, 1.0f);
}

void fn_Ev2400Run27(OBJ_tdst_GameObject* self)
{
    const int32_t c = AreaCounter();
    if (c == 0 || c == 1)
        LEV_Voice(HeroOf(self), 450101, c + 1, 0.1f);
}

void PackResume(OBJ_tdst_GameObject* self)
{
    // Each mark pairs the step that began an errand with the run that ends it: 27 with run 17, and
    // 28 with run 14. Both are rewritten on every call, so a finished errand clears its mark.
    LEV_SetBit(self, StepBits, 22, Step(self, 27) && !Ran(self, 17));
    LEV_SetBit(self, StepBits, 0, Step(self, 28) && !Ran(self, 14));
}

void Resume(OBJ_tdst_GameObject* self)
{
    // Needs no keyed object and is done in one pass. It stands before the second errand so that a
    // missing keyed object 2425 does not hold it back.
    if (Step(self, 22))
    {
        fn_Ev2400Run17(self);
        LEV_SetBit(self, RunBits, 17);
        LEV_SetBit(self, StepBits, 22, false);
    }
    if (!Step(self, 0))
        return;
    OBJ_tdst_GameObject* it = LEV_pst_Keyed(2425);
    // Step 0 stays set here, so the next pass tries again until the object exists.
    if (!it)
        return;
    if (OBJ_tdst_GameObject* companion = CompanionOf(self))
        LEV_PlaceCompanion(companion, it);
    // She has just been placed at the object, so this order mainly brings run 14's line. The run
    // bit is set by hand, and then the mark is dropped.
    fn_Ev2400Run14(self);
    LEV_SetBit(self, RunBits, 14);
    LEV_SetBit(self, StepBits, 0, false);
}

constexpr LEV_tde_UpdateForm WhileOn = LEV_C_UpdateWhileOn;
// The position in the table is the event number, so the empty last row stands for event 30. Rows
// with a follow-up but no form named take the default of the row type.
constexpr LEV_tdst_OnOffBodies OnOff[31] = {
    {fn_Ev2400On0},
    {nullptr, nullptr, fn_Ev2400On1, fn_Ev2400Off1},
    {fn_Ev2400On2, nullptr, nullptr, nullptr, fn_Ev2400WhileOn2, WhileOn},
    {fn_Ev2400On3, fn_Ev2400On3Again, nullptr, nullptr, fn_Ev2400AfterOn3},
    {nullptr, nullptr, fn_Ev2400On4},
    {nullptr, nullptr, fn_Ev2400On5},
    {nullptr, nullptr, fn_Ev2400On6},
    {nullptr, nullptr, fn_Ev2400On7},
    {fn_Ev2400On8},
    {fn_Ev2400On9},
    {fn_Ev2400On10},
    {fn_Ev2400On11First, nullptr, fn_Ev2400On11},
    {fn_Ev2400On12},
    {fn_Ev2400On13, nullptr, nullptr, nullptr, fn_Ev2400AfterOn13},
    {fn_Ev2400On14},
    {fn_Ev2400On15, nullptr, nullptr, nullptr, fn_Ev2400WhileOn15, WhileOn},
    {fn_Ev2400On16},
    {nullptr, nullptr, nullptr, fn_Ev2400Off17},
    {fn_Ev2400On18},
    {fn_Ev2400On19, nullptr, nullptr, fn_Ev2400Off19},
    {fn_Ev2400On20},
    {nullptr, nullptr, nullptr, fn_Ev2400Off21},
    {nullptr, nullptr, fn_Ev2400On22},
    {fn_Ev2400On23First, nullptr, fn_Ev2400On23},
    {fn_Ev2400On24, nullptr, nullptr, nullptr, fn_Ev2400WhileOn24, WhileOn},
    {fn_Ev2400On25},
    {fn_Ev2400On26, nullptr, nullptr, nullptr, fn_Ev2400WhileOn26, WhileOn},
    {fn_Ev2400On27},
    {nullptr, nullptr, nullptr, fn_Ev2400Off28},
    {nullptr, nullptr, fn_Ev2400On29},
    {},
};
// Runs 9 and 10 share a body. Runs 0, 13, 18 and 26 have empty rows but their bits are tested
// above, and runs 28 and 29 are empty because no row is written for them.
constexpr LEV_tdst_RunBodies Runs[30] = {
    {},
    {fn_Ev2400Run1},
    {fn_Ev2400Run2},
    {fn_Ev2400Run3},
    {fn_Ev2400Run4},
    {fn_Ev2400Run5},
    {fn_Ev2400Run6},
    {fn_Ev2400Run7},
    {fn_Ev2400Run8, fn_Ev2400AfterRun8},
    {fn_Ev2400Run9},
    {fn_Ev2400Run9},
    {fn_Ev2400Run11},
    {fn_Ev2400Run12},
    {},
    {fn_Ev2400Run14},
    {fn_Ev2400Run15},
    {fn_Ev2400Run16},
    {fn_Ev2400Run17},
    {},
    {fn_Ev2400Run19},
    {},
    {fn_Ev2400Run21},
    {fn_Ev2400Run22},
    {fn_Ev2400Run23},
    {fn_Ev2400Run24},
    {fn_Ev2400Run25},
    {},
    {fn_Ev2400Run27},
};
constexpr LEV_tdst_EventScript Script = {&Layout, OnOff, Runs, PackResume, Resume};
} // namespace

void fn_Ev2400Switch(OBJ_tdst_GameObject* object, int32_t n, int32_t on)
{
    LEV_SwitchEvent(object, Script, n, on);
}

void fn_Ev2400Run(OBJ_tdst_GameObject* object, int32_t n)
{
    LEV_RunEvent(object, Script, n);
}

void fn_Ev2400Save(OBJ_tdst_GameObject* object)
{
    LEV_SaveEventState(object, Script);
}

void fn_Ev2400Restore(OBJ_tdst_GameObject* object)
{
    LEV_LoadEventState(object, Script);
}

void fn_Ev2400PackResume(OBJ_tdst_GameObject* object)
{
    // The mark is packed only if the guard holds, and on the object the guard gives.
    SCR_tdst_ProcGuard guard(object);
    if (guard)
        PackResume(guard.pst_Object);
}

void fn_Ev2400Resume(OBJ_tdst_GameObject* object)
{
    SCR_tdst_ProcGuard guard(object);
    if (guard)
        Resume(guard.pst_Object);
}

void fn_iEv2400FindCount(OBJ_tdst_GameObject* object, int32_t* out)
{
    // A null output pointer is ignored, and a null object gives a count of 0.
    if (out)
        *out = object ? FindCount(object) : 0;
}

int32_t EventScript2400_Messages()
{
    return LEV_i_EventMessages(Script);
}

int32_t EventScript2400_Update()
{
    return LEV_i_EventUpdate(Script);
}

int32_t EventScript2400_Register()
{
    return LEV_i_EventEnter(Script);
}

int32_t EventScript2400_Remove()
{
    return LEV_i_EventLeave(Script);
}

int32_t EventScript2400_SaveNow()
{
    return LEV_i_EventSaveNow(Script);
}
