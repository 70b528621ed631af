// The run events of the area event script 2500 and the run-update bodies
// that follow them over the next seconds. Each body carries a second name:
// fn_Ev2500RunN is also called fn_EventRunN (runs 0, 1, 3-10, 12-14, 17,
// 19 and 20: fn_EventRun0, fn_EventRun1, fn_EventRun3, fn_EventRun4,
// fn_EventRun5, fn_EventRun6, fn_EventRun7, fn_EventRun8, fn_EventRun9,
// fn_EventRun10, fn_EventRun12, fn_EventRun13, fn_EventRun14,
// fn_EventRun17, fn_EventRun19, fn_EventRun20) and fn_Ev2500AfterRunN
// fn_EventRunUpdateN (fn_EventRunUpdate1, fn_EventRunUpdate3,
// fn_EventRunUpdate4, fn_EventRunUpdate5, fn_EventRunUpdate6,
// fn_EventRunUpdate7, fn_EventRunUpdate8, fn_EventRunUpdate9,
// fn_EventRunUpdate10, fn_EventRunUpdate14, fn_EventRunUpdate19).
#include "AreaErrands.h"
#include "CompanionProcs.h"
#include "EventScript2500Private.h"

using namespace ev2500;

namespace
{
// Leaves no timer or wait bit behind, which is why its table entry has no update body; a repeat of
// the run simply plays the line again.
void fn_Ev2500Run0(OBJ_tdst_GameObject* self)
{
    LEV_Voice(CompanionOf(self), 250101, 0, 0.1f);
}

// Takes away her leave to fight while she walks to spot 2; fn_Ev2500AfterRun1 gives it back, so
// the wait bit raised here must not be dropped.
void fn_Ev2500Run1(OBJ_tdst_GameObject* self)
{
    // A repeat ends here, before it can stop her fighting again or restart the 5.5 seconds.
    if (Ran(self, 1))
        return;
    OBJ_tdst_GameObject* companion = CompanionOf(self);
    LEV_SendCompanion(companion, Spot(self, 2));
    LEV_Voice(companion, 250201, 1, 0.1f);
    LEV_Voice(HeroOf(self), 250201, 2, 0.1f);
    fn_SetCombatAllowed(companion, 0);
    // TimerA is shared by runs 1, 3, 4, 6, 7, 9 and 19: a stamp by one of them also restarts the
    // count of another that is still waiting.
    LEV_Stamp(self, TimerA);
    SetRunWait(self, 1, true);
}

// Her autonomy goes off here and does not come back with the end of the wait: fn_Ev2500AfterRun3
// only sends her on, and run 5 is what turns it on again.
void fn_Ev2500Run3(OBJ_tdst_GameObject* self)
{
    OBJ_tdst_GameObject* companion = CompanionOf(self);
    fn_SetAutonomyAllowed(companion, 0);
    LEV_Voice(companion, 250104, 1, 13.0f);
    LEV_Voice(HeroOf(self), 250104, 2, 1.0f);
    LEV_Stamp(self, TimerA);
    SetRunWait(self, 3, true);
}

void fn_Ev2500Run4(OBJ_tdst_GameObject* self)
{
    if (Ran(self, 4))
        return;
    SetRunWait(self, 4, true);
    LEV_Stamp(self, TimerA);
    fn_SetAutonomyAllowed(CompanionOf(self), 0);
}

// Gives back the autonomy that runs 3 and 4 take away, then leaves the line and the walk to
// fn_Ev2500AfterRun5.
void fn_Ev2500Run5(OBJ_tdst_GameObject* self)
{
    SetRunWait(self, 5, true);
    // TimerB serves runs 5, 8 and 10, so this count is untouched by the runs on TimerA but
    // restarts if run 8 or 10 comes during the wait.
    LEV_Stamp(self, TimerB);
    fn_SetAutonomyAllowed(CompanionOf(self), 1);
    SetStep(self, 16, false);
}

// Without keyed object 2506 nothing moves and no wait starts.
void fn_Ev2500Run6(OBJ_tdst_GameObject* self)
{
    OBJ_tdst_GameObject* it = LEV_pst_Keyed(2506);
    if (!it)
        return;
    LEV_SendCompanion(CompanionOf(self), it);
    SetRunWait(self, 6, true);
    LEV_Stamp(self, TimerA);
}

void fn_Ev2500Run7(OBJ_tdst_GameObject* self)
{
    OBJ_tdst_GameObject* it = LEV_pst_Keyed(2506);
    // Tested before she is moved: without object 2506 she stays where she stands and no wait
    // starts.
    if (!it)
        return;
    OBJ_tdst_GameObject* companion = CompanionOf(self);
    // Placed first, so that the walk to 2506 begins at spot 25.
    LEV_PlaceCompanion(companion, Spot(self, 25));
    fn_GoToObject(companion, it);
    SetRunWait(self, 7, true);
    LEV_Stamp(self, TimerA);
}

void fn_Ev2500Run8(OBJ_tdst_GameObject* self)
{
    OBJ_tdst_GameObject* it = LEV_pst_Keyed(2508);
    if (!it)
        return;
    LEV_SendCompanion(CompanionOf(self), it);
    LEV_Stamp(self, TimerB);
    SetRunWait(self, 8, true);
}

void fn_Ev2500Run9(OBJ_tdst_GameObject* self)
{
    LEV_Stamp(self, TimerA);
    SetRunWait(self, 9, true);
}

void fn_Ev2500Run10(OBJ_tdst_GameObject* self)
{
    LEV_Voice(CompanionOf(self), 250302, 12, 0.1f);
    LEV_Stamp(self, TimerB);
    SetRunWait(self, 10, true);
}

// The hero's line does not depend on object 2504; only her walk does.
void fn_Ev2500Run12(OBJ_tdst_GameObject* self)
{
    LEV_Voice(HeroOf(self), 250104, 4, 0.1f);
    if (OBJ_tdst_GameObject* it = LEV_pst_Keyed(2504))
        fn_GoToObject(CompanionOf(self), it);
}

void fn_Ev2500Run13(OBJ_tdst_GameObject* self)
{
    if (OBJ_tdst_GameObject* it = LEV_pst_Keyed(2511))
        LEV_SendCompanion(CompanionOf(self), it);
}

void fn_Ev2500Run14(OBJ_tdst_GameObject* self)
{
    OBJ_tdst_GameObject* companion = CompanionOf(self);
    LEV_Voice(companion, 250302, 5, 3.5f);
    LEV_Voice(companion, 250302, 6, 15.0f);
    // No other run here stamps TimerS2, so the five seconds of this wait cannot be restarted by
    // runs on TimerA or TimerB.
    LEV_Stamp(self, TimerS2);
    SetRunWait(self, 14, true);
}

void fn_Ev2500Run17(OBJ_tdst_GameObject* self)
{
    if (OBJ_tdst_GameObject* it = LEV_pst_Keyed(2508))
        LEV_SendCompanion(CompanionOf(self), it);
}

// Once event 21 is on and she was not sent to spot 11 since, nothing; else,
// after run 5, she is put at spot 12 and event 21 counts as having come on.
void fn_Ev2500Run20(OBJ_tdst_GameObject* self)
{
    // With event 21 done, step 23 decides: clear, the run ends; set, it goes on, provided run 5
    // has come.
    if ((Done(self, 21) && !Step(self, 23)) || !Ran(self, 5))
        return;
    LEV_PlaceCompanion(CompanionOf(self), Spot(self, 12));
    // Clearing step 23 and marking event 21 together make the next run 20 end at the test above
    // until step 23 is set again.
    SetStep(self, 23, false);
    fn_SetEventBit56_40(self, 21, 1);
}

void fn_Ev2500AfterRun1(OBJ_tdst_GameObject* self)
{
    if (!LEV_b_Elapsed(self, TimerA, 5.5f))
        return;
    OBJ_tdst_GameObject* companion = CompanionOf(self);
    // Event 35 silences only the line; her leave to fight returns either way.
    if (!Done(self, 35))
        LEV_Voice(companion, 250102, 1, 0.1f);
    fn_SetCombatAllowed(companion, 1);
    SetRunWait(self, 1, false);
}

void fn_Ev2500AfterRun3(OBJ_tdst_GameObject* self)
{
    if (!LEV_b_Elapsed(self, TimerA, 3.5f))
        return;
    LEV_SendCompanion(CompanionOf(self), Spot(self, 23));
    SetRunWait(self, 3, false);
}

// Waits for event 18 as long as it takes.
void fn_Ev2500AfterRun4(OBJ_tdst_GameObject* self)
{
    // Done remembers that event 18 came on, even if it is off by now. If it came at 2 s, the step
    // is set on the first poll past 5 s; if at 40 s, on the next poll after that.
    if (!LEV_b_Elapsed(self, TimerA, 5.0f) || !Done(self, 18) || Step(self, 1))
        return;
    SetStep(self, 1, true);
    SetRunWait(self, 4, false);
}

// Two thresholds on one stamp: the line and walk at 5 s, the end of the wait from 10 s.
void fn_Ev2500AfterRun5(OBJ_tdst_GameObject* self)
{
    // Step 2 keeps the polls that follow from repeating the line and the walk.
    if (LEV_b_Elapsed(self, TimerB, 5.0f) && !Step(self, 2))
    {
        LEV_Voice(LEV_pst_CameraManager(), 250105, 0, 0.1f);
        fn_GoToObject(CompanionOf(self), Spot(self, 4));
        SetStep(self, 2, true);
    }
    // Asks whether event 16 is on at this moment. If it is off at 10 s, polling continues until a
    // poll finds it on.
    if (LEV_b_Elapsed(self, TimerB, 10.0f) && IsOn(self, 16))
        SetRunWait(self, 5, false);
}

// An area without spot 16 leaves her walking to 2506: sending her to no
// spot would stop her wherever the five seconds found her.
void fn_Ev2500AfterRun6(OBJ_tdst_GameObject* self)
{
    if (!LEV_b_Elapsed(self, TimerA, 5.0f) || Step(self, 3))
        return;
    if (OBJ_tdst_GameObject* next = Spot(self, 16))
        LEV_SendCompanion(CompanionOf(self), next);
    // Set even when spot 16 is absent, so the wait ends after one try.
    SetStep(self, 3, true);
    SetRunWait(self, 6, false);
}

void fn_Ev2500AfterRun7(OBJ_tdst_GameObject* self)
{
    if (!LEV_b_Elapsed(self, TimerA, 6.0f))
        return;
    LEV_Voice(CompanionOf(self), 250302, 1, 0.1f);
    SetRunWait(self, 7, false);
}

void fn_Ev2500AfterRun8(OBJ_tdst_GameObject* self)
{
    if (!LEV_b_Elapsed(self, TimerB, 15.0f) || Done(self, 10))
        return;
    LEV_Voice(CompanionOf(self), 250302, 7, 0.1f);
    SetRunWait(self, 8, false);
}

void fn_Ev2500AfterRun9(OBJ_tdst_GameObject* self)
{
    if (LEV_b_Elapsed(self, TimerA, 10.0f) && !Done(self, 12))
        SetRunWait(self, 9, false);
}

void fn_Ev2500AfterRun10(OBJ_tdst_GameObject* self)
{
    if (!LEV_b_Elapsed(self, TimerB, 1.5f))
        return;
    LEV_SendCompanion(CompanionOf(self), Spot(self, 22));
    SetRunWait(self, 10, false);
}

void fn_Ev2500AfterRun14(OBJ_tdst_GameObject* self)
{
    if (!LEV_b_Elapsed(self, TimerS2, 5.0f))
        return;
    OBJ_tdst_GameObject* it = LEV_pst_Keyed(2508);
    // The wait bit stays up, so later polls look for object 2508 again, whereas run 8 gives up at
    // once without it.
    if (!it)
        return;
    LEV_LeadCompanion(CompanionOf(self), it);
    SetRunWait(self, 14, false);
}

void fn_Ev2500AfterRun19(OBJ_tdst_GameObject* self)
{
    // Step 19 limits the walk to spot 20 to one poll; the wait itself runs on to 10 s. A first
    // poll at 12 s would pass both tests and do both in one call.
    if (LEV_b_Elapsed(self, TimerA, 3.0f) && !Step(self, 19))
    {
        LEV_SendCompanion(CompanionOf(self), Spot(self, 20));
        SetStep(self, 19, true);
    }
    if (LEV_b_Elapsed(self, TimerA, 10.0f))
        SetRunWait(self, 19, false);
}
} // namespace

// Has no test for an earlier run, so a replay sends her to spot 19 again, repeats the exchange and
// counts the 3 and 10 seconds from the new stamp.
void ev2500::fn_Ev2500Run19(OBJ_tdst_GameObject* self)
{
    OBJ_tdst_GameObject* companion = CompanionOf(self);
    OBJ_tdst_GameObject* hero = HeroOf(self);
    LEV_SendCompanion(companion, Spot(self, 19));
    LEV_Stamp(self, TimerA);
    LEV_Voice(companion, 260101, 3, 3.0f);
    LEV_Voice(hero, 260101, 4, 0.1f);
    LEV_Voice(companion, 260101, 5, 0.1f);
    LEV_Voice(hero, 260101, 6, 5.0f);
    LEV_Voice(companion, 260101, 7, 0.1f);
    SetRunWait(self, 19, true);
}

// Run 13's update bit has no body.
const LEV_tdst_RunBodies ev2500::Runs[25] = {
    {fn_Ev2500Run0},
    {fn_Ev2500Run1, fn_Ev2500AfterRun1},
    {},
    {fn_Ev2500Run3, fn_Ev2500AfterRun3},
    {fn_Ev2500Run4, fn_Ev2500AfterRun4},
    {fn_Ev2500Run5, fn_Ev2500AfterRun5},
    {fn_Ev2500Run6, fn_Ev2500AfterRun6},
    {fn_Ev2500Run7, fn_Ev2500AfterRun7},
    {fn_Ev2500Run8, fn_Ev2500AfterRun8},
    {fn_Ev2500Run9, fn_Ev2500AfterRun9},
    {fn_Ev2500Run10, fn_Ev2500AfterRun10},
    {},
    {fn_Ev2500Run12},
    {fn_Ev2500Run13},
    {fn_Ev2500Run14, fn_Ev2500AfterRun14},
    {},
    {},
    {fn_Ev2500Run17},
    {},
    {fn_Ev2500Run19, fn_Ev2500AfterRun19},
    {fn_Ev2500Run20},
};
