// The area event script 5100 (events 5100-5129, runs 5100-5118): it escorts
// the companion through the area with guarded voice exchanges that play
// once, errands to its spots and to the keyed objects 5103, 5108, 5111,
// 5112, 5114 and 5115, and timed follow-ups polled each frame; a reload in
// the middle of the errand to 5103 or 5111 puts her where it would have
// brought her. Its bodies carry two names: fn_Ev5100On0 is also called
// fn_EventOn0, and likewise fn_Ev5100On2 fn_EventOn2, fn_Ev5100On3
// fn_EventOn3, fn_Ev5100On4 fn_EventOn4, fn_Ev5100On8 fn_EventOn8,
// fn_Ev5100On9 fn_EventOn9, fn_Ev5100On11 fn_EventOn11, fn_Ev5100On12
// fn_EventOn12, fn_Ev5100On17 fn_EventOn17, fn_Ev5100On19 fn_EventOn19,
// fn_Ev5100On20 fn_EventOn20, fn_Ev5100On21 fn_EventOn21, fn_Ev5100On22
// fn_EventOn22, fn_Ev5100Off18 fn_EventOff18 and fn_Ev5100Off26
// fn_EventOff26; fn_Ev5100PackResume is fn_MarkPendingRun and
// fn_Ev5100Resume fn_ResumePendingRun, fn_Ev5100Save fn_SaveEventState and
// fn_Ev5100Restore fn_LoadEventState.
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

#include <array>

namespace
{
consteval uint32_t Off(std::string_view name)
{
    return LEV_ul_Off(EventScript5100_Vars, name);
}
// The waits of event 24 and of runs 11, 14 and 16 all count from this one stamp, so opening one of
// them restarts the count of another still open.
constexpr uint32_t StepTime = Off("mf_StepTime"), Spot0 = Off("mo_Spot");
constexpr int32_t Notice = 110;
// The companion's own int that event 0 clears.
constexpr uint32_t CompanionMarkOffset = 120;

// The entry with true is the time stamp. ul_SavedCount in MakeLayout repeats the length by hand
// and must change with it.
constexpr LEV_tdst_SavedWord Saved[] = {{Off("mi_DoneBits")}, {Off("mi_OnWaitBits")}, {Off("mi_RunWaitBits")},
                                        {Off("mi_RunBits")},  {Off("mi_StepBits")},   {StepTime, true}};
// Room for 30 spots, indexes 0 to 29; the bodies below use 0 to 12.
constexpr auto Spots = LEV_ListOffsets<30>(Spot0);

constexpr LEV_tdst_EventLayout MakeLayout()
{
    // Thirty events and 19 runs, the same sizes as the OnOff and Runs tables below. In this script
    // fn_SetEventBit20 sets the bits that Step reads, fn_SetEventBit16 an event's wait,
    // fn_SetEventBit12 a run's wait and fn_SetEventBit4 the bits that Ran reads.
    LEV_tdst_EventLayout l = LEV_st_AreaLayout(EventScript5100_Vars, "EventScript5100", 5100, 30, 19);
    l.b_SetsGlobalFlag = true;
    l.pst_Saved = Saved;
    l.ul_SavedCount = 6;
    l.pul_Spots = Spots.data();
    l.ul_SpotCount = Spots.size();
    return l;
}
constexpr LEV_tdst_EventLayout Layout = MakeLayout();
LEV_AREA_READERS(Layout)

void Notify(OBJ_tdst_GameObject* self, uint32_t target)
{
    // The target is the offset of a variable that holds the object, not the object itself.
    LEV_Notify(self, LEV_pst_VarObject(self, target), Notice);
}

void fn_Ev5100On0(OBJ_tdst_GameObject* self)
{
    OBJ_tdst_GameObject* companion = CompanionOf(self);
    if (!companion)
        return;
    LEV_CompanionFollows(companion);
    // The int belongs to the companion and not to this script, so it is cleared only if the lookup
    // finds it.
    if (int32_t* mark = LEV_pi_Var(companion, CompanionMarkOffset))
        *mark = 0;
    LEV_Voice(companion, 510201, 0, 0.1f);
    LEV_Voice(HeroOf(self), 510201, 1, 0.1f);
}

void fn_Ev5100On1(OBJ_tdst_GameObject* self)
{
    OBJ_tdst_GameObject* companion = CompanionOf(self);
    // The camera manager speaks the lines, yet without a companion they are not played.
    if (!companion)
        return;
    OBJ_tdst_GameObject* camera = LEV_pst_CameraManager();
    LEV_Voice(camera, 510202, 0, 0.1f);
    LEV_Voice(camera, 510202, 1, 5.0f);
    LEV_Voice(camera, 510202, 2, 0.1f);
    fn_SetCombatAllowed(companion, 1);
}

void fn_Ev5100On2(OBJ_tdst_GameObject* self)
{
    OBJ_tdst_GameObject* companion = CompanionOf(self);
    // Open from run 0 until run 2, and once only through step 0. A call outside that span sets no
    // step, so a later one can still play the lines. Run 0 has no body and counts here by its bit
    // alone.
    if (!companion || !Ran(self, 0) || Ran(self, 2) || Step(self, 0))
        return;
    LEV_Voice(companion, 510202, 3, 0.1f);
    LEV_Voice(HeroOf(self), 510202, 4, 0.1f);
    fn_SetEventBit20(self, 0, 1);
}

void fn_Ev5100On3(OBJ_tdst_GameObject* self)
{
    OBJ_tdst_GameObject* companion = CompanionOf(self);
    // The same span as event 2, but run 17 closes it too. Step numbers do not follow event
    // numbers: event 3 guards itself with step 2, event 4 with step 3 and event 7 with step 4.
    if (!companion || !Ran(self, 0) || Ran(self, 2) || Ran(self, 17) || Step(self, 2))
        return;
    LEV_Voice(companion, 510202, 5, 0.1f);
    fn_SetEventBit20(self, 2, 1);
}

void fn_Ev5100On4(OBJ_tdst_GameObject* self)
{
    OBJ_tdst_GameObject* companion = CompanionOf(self);
    if (!companion || !Ran(self, 0) || Ran(self, 2) || Ran(self, 4) || Step(self, 3))
        return;
    LEV_Voice(companion, 510202, 7, 0.1f);
    fn_SetEventBit20(self, 3, 1);
}

void fn_Ev5100On6(OBJ_tdst_GameObject* self)
{
    OBJ_tdst_GameObject* companion = CompanionOf(self);
    // No step guards this one, so a further call between run 0 and run 2 would play the lines and
    // send her to spot 1 again.
    if (!companion || Ran(self, 2) || !Ran(self, 0))
        return;
    LEV_Voice(companion, 510202, 11, 3.0f);
    LEV_Voice(HeroOf(self), 510202, 12, 0.1f);
    LEV_SendCompanion(companion, Spot(self, 1));
}

void fn_Ev5100On7(OBJ_tdst_GameObject* self)
{
    OBJ_tdst_GameObject* companion = CompanionOf(self);
    if (!companion || !Ran(self, 3) || Step(self, 4))
        return;
    OBJ_tdst_GameObject* it = LEV_pst_Keyed(5108);
    // Looked up before the line is spoken: with 5108 missing nothing is said and step 4 stays
    // unset, so a later call can try again.
    if (!it)
        return;
    LEV_Voice(companion, 510202, 15, 0.1f);
    LEV_LeadCompanion(companion, it);
    Notify(self, Off("mo_NotifyOn7"));
    fn_SetEventBit20(self, 4, 1);
}

// The errand to keyed object 5103, started by event 8 or run 2.
void LeadTo5103(OBJ_tdst_GameObject* self, OBJ_tdst_GameObject* companion)
{
    OBJ_tdst_GameObject* it = LEV_pst_Keyed(5103);
    // Leaving here plays no line and keeps step 14 unset, so the other starter of this errand can
    // still try.
    if (!it)
        return;
    LEV_Voice(companion, 510202, 6, 0.1f);
    LEV_Voice(HeroOf(self), 510202, 13, 6.5f);
    LEV_LeadCompanion(companion, it);
    // Step 14 has two uses: it keeps event 8 and run 2 from starting the errand twice, and it
    // tells fn_Ev5100PackResume that the errand has begun.
    fn_SetEventBit20(self, 14, 1);
}

// Event 8 does not look for the companion first.
void fn_Ev5100On8(OBJ_tdst_GameObject* self)
{
    // Picks up the errand where run 2 could not start it. If run 2 came before run 0, its body did
    // nothing, and event 8 starts the errand once both have come.
    if (!Step(self, 14) && Ran(self, 2) && Ran(self, 0))
        LeadTo5103(self, CompanionOf(self));
}

void fn_Ev5100On9(OBJ_tdst_GameObject* self)
{
    OBJ_tdst_GameObject* companion = CompanionOf(self);
    if (!companion)
        return;
    OBJ_tdst_GameObject* hero = HeroOf(self);
    LEV_Voice(companion, 510301, 2, 1.0f);
    LEV_Voice(hero, 510301, 3, 0.5f);
    LEV_Voice(companion, 510301, 4, 0.5f);
    LEV_Voice(hero, 510301, 5, 0.5f);
    LEV_Voice(companion, 510301, 6, 0.5f);
    LEV_Voice(hero, 510301, 7, 1.0f);
}

void fn_Ev5100On10(OBJ_tdst_GameObject* self)
{
    // She says nothing here, but the hero's line is still held back when she is absent.
    if (CompanionOf(self))
        LEV_Voice(HeroOf(self), 510301, 1, 2.0f);
}

void fn_Ev5100On11(OBJ_tdst_GameObject* self)
{
    OBJ_tdst_GameObject* companion = CompanionOf(self);
    if (!companion)
        return;
    LEV_Voice(companion, 510202, 27, 1.5f);
    LEV_Voice(companion, 510202, 32, 2.0f);
    LEV_Voice(HeroOf(self), 510202, 33, 0.1f);
}

void fn_Ev5100On12(OBJ_tdst_GameObject* self)
{
    OBJ_tdst_GameObject* companion = CompanionOf(self);
    // Her remark follows on from event 11, so it waits until that has happened, and step 16 keeps
    // it from being repeated.
    if (!companion || Step(self, 16) || !Done(self, 11))
        return;
    LEV_Voice(companion, 510202, 31, 0.1f);
    fn_SetEventBit20(self, 16, 1);
}

void fn_Ev5100Off14(OBJ_tdst_GameObject* self)
{
    OBJ_tdst_GameObject* companion = CompanionOf(self);
    if (!companion)
        return;
    // The test is for movement along -X. Then she is sent to spot 3; in any other case she follows
    // the hero.
    if (LEV_b_HeroMovingAlong(HeroOf(self), -1.0f, 0.0f, 0.0f))
        LEV_SendCompanion(companion, Spot(self, 3));
    else
        LEV_CompanionFollows(companion);
}

// The errand to keyed object 5111, started by event 15 or run 1, whichever
// comes first; the hero's line waits the given delay.
void LeadTo5111(OBJ_tdst_GameObject* self, OBJ_tdst_GameObject* companion, float heroDelay)
{
    // Both lines are given out before 5111 is looked up, unlike in LeadTo5103, where the lookup
    // comes first.
    LEV_Voice(HeroOf(self), 510401, 2, heroDelay);
    LEV_Voice(companion, 510401, 3, 0.1f);
    OBJ_tdst_GameObject* it = LEV_pst_Keyed(5111);
    if (!it)
        return;
    LEV_LeadCompanion(companion, it);
    // Set only once she has been led off. It stops event 15 and run 1 from starting the errand
    // again and is what fn_Ev5100PackResume reads.
    fn_SetEventBit20(self, 15, 1);
}

void fn_Ev5100On15(OBJ_tdst_GameObject* self)
{
    OBJ_tdst_GameObject* companion = CompanionOf(self);
    // Event 15 and run 1 each test for the other, so the errand starts at the second of the two.
    // If event 15 comes first this does nothing, and fn_Ev5100Run1 starts it through Done(self,
    // 15).
    if (companion && Ran(self, 1) && !Step(self, 15))
        LeadTo5111(self, companion, 0.1f);
}

void fn_Ev5100On17(OBJ_tdst_GameObject* self)
{
    if (CompanionOf(self))
        LEV_Voice(HeroOf(self), 510401, 12, 0.1f);
}

void fn_Ev5100Off18(OBJ_tdst_GameObject* self)
{
    OBJ_tdst_GameObject* companion = CompanionOf(self);
    // Run 13 divides the lines here: this one needs it to have come, while event 19's line and her
    // answer in event 20 play only before it.
    if (!companion || Step(self, 8) || !Ran(self, 13))
        return;
    LEV_Voice(companion, 510401, 13, 1.5f);
    fn_SetEventBit20(self, 8, 1);
}

void fn_Ev5100On19(OBJ_tdst_GameObject* self)
{
    if (CompanionOf(self) && !Ran(self, 13))
        LEV_Voice(HeroOf(self), 510401, 14, 0.1f);
}

void fn_Ev5100On20(OBJ_tdst_GameObject* self)
{
    OBJ_tdst_GameObject* companion = CompanionOf(self);
    if (!companion)
        return;
    LEV_Voice(HeroOf(self), 510401, 10, 0.1f);
    if (!Ran(self, 13))
        LEV_Voice(companion, 510401, 11, 0.1f);
}

void fn_Ev5100On21(OBJ_tdst_GameObject* self)
{
    OBJ_tdst_GameObject* companion = CompanionOf(self);
    if (!companion)
        return;
    LEV_Voice(companion, 510501, 0, 0.1f);
    LEV_Voice(HeroOf(self), 510501, 1, 0.1f);
    // Event 21 withdraws her autonomy, as runs 6 and 10 do; event 22 is the one place in this
    // script that gives it back.
    fn_SetAutonomyAllowed(companion, 0);
}

void fn_Ev5100On22(OBJ_tdst_GameObject* self)
{
    OBJ_tdst_GameObject* companion = CompanionOf(self);
    if (!companion)
        return;
    // Stands before the lookup of 5114 so that she has her autonomy back even when that object is
    // missing and the rest is skipped.
    fn_SetAutonomyAllowed(companion, 1);
    OBJ_tdst_GameObject* it = LEV_pst_Keyed(5114);
    if (!it)
        return;
    LEV_Voice(HeroOf(self), 510501, 2, 1.0f);
    LEV_Voice(companion, 510501, 3, 2.0f);
    LEV_LeadCompanion(companion, it);
    Notify(self, Off("mo_NotifyOn22"));
}

void fn_Ev5100On24(OBJ_tdst_GameObject* self)
{
    OBJ_tdst_GameObject* companion = CompanionOf(self);
    if (!companion)
        return;
    LEV_PlaceCompanion(companion, Spot(self, 9));
    LEV_Voice(companion, 510502, 0, 0.1f);
    LEV_Voice(HeroOf(self), 510502, 1, 0.1f);
    Notify(self, Off("mo_NotifyOn24"));
    // The stamp and the wait bit go together: the bit gets fn_Ev5100AfterOn24 polled, and the
    // stamp starts its 4 s.
    LEV_Stamp(self, StepTime);
    fn_SetEventBit16(self, 24, 1);
}

// With the hero moving along +Y she goes to spot 12 without her
// interactions cancelled.
void fn_Ev5100Off26(OBJ_tdst_GameObject* self)
{
    OBJ_tdst_GameObject* companion = CompanionOf(self);
    // Applies from run 13 until event 22 has happened; after that event she has been given another
    // errand, which this must not undo.
    if (!companion || !Ran(self, 13) || Done(self, 22))
        return;
    if (LEV_b_HeroMovingAlong(HeroOf(self), 0.0f, 1.0f, 0.0f))
        fn_GoToObject(companion, Spot(self, 12));
    else
        LEV_CompanionFollows(companion);
}

void fn_Ev5100Run1(OBJ_tdst_GameObject* self)
{
    OBJ_tdst_GameObject* companion = CompanionOf(self);
    // The other half of the pair with event 15: it starts the errand when event 15 came first, and
    // the hero's line then waits 3.5 s instead of 0.1 s.
    if (companion && !Step(self, 15) && Done(self, 15))
        LeadTo5111(self, companion, 3.5f);
}

void fn_Ev5100Run2(OBJ_tdst_GameObject* self)
{
    OBJ_tdst_GameObject* companion = CompanionOf(self);
    // If run 0 has not come yet, nothing is marked and event 8 can start the errand later.
    if (companion && Ran(self, 0) && !Step(self, 14))
        LeadTo5103(self, companion);
}

// Ends the errand to 5103 by sending her on to spot 0, the same spot where fn_Ev5100Resume places
// her. The bit of this run also opens event 7.
void fn_Ev5100Run3(OBJ_tdst_GameObject* self)
{
    OBJ_tdst_GameObject* companion = CompanionOf(self);
    if (!companion)
        return;
    LEV_Voice(companion, 510202, 14, 0.1f);
    LEV_SendCompanion(companion, Spot(self, 0));
}

void fn_Ev5100Run4(OBJ_tdst_GameObject* self)
{
    OBJ_tdst_GameObject* companion = CompanionOf(self);
    if (companion && !Ran(self, 4))
        LEV_Voice(companion, 510202, 10, 5.0f);
}

// The only body that does not look for the companion.
void fn_Ev5100Run5(OBJ_tdst_GameObject* self)
{
    // Its own bit limits the line to the first time. That bit also silences runs 9 and 18 from
    // then on.
    if (!Ran(self, 5))
        LEV_Voice(HeroOf(self), 510202, 22, 2.5f);
}

void fn_Ev5100Run6(OBJ_tdst_GameObject* self)
{
    OBJ_tdst_GameObject* companion = CompanionOf(self);
    if (!companion)
        return;
    // The placing and the line belong to the first time only, while her autonomy is withdrawn on a
    // repeat as well, because event 22 may have given it back in between.
    if (!Ran(self, 6))
    {
        LEV_PlaceCompanion(companion, Spot(self, 2));
        LEV_Voice(companion, 510301, 8, 12.0f);
    }
    fn_SetAutonomyAllowed(companion, 0);
}

void fn_Ev5100Run8(OBJ_tdst_GameObject* self)
{
    OBJ_tdst_GameObject* companion = CompanionOf(self);
    if (!companion)
        return;
    LEV_Voice(companion, 510202, 16, 2.5f);
    LEV_Voice(HeroOf(self), 510202, 22, 0.1f);
    LEV_SendCompanion(companion, Spot(self, 0));
}

void fn_Ev5100Run9(OBJ_tdst_GameObject* self)
{
    OBJ_tdst_GameObject* companion = CompanionOf(self);
    // The exchange is out of date once run 5 or 7 has come, and its own bit bars a repeat. Run 7
    // has no body, just its bit.
    if (!companion || Ran(self, 5) || Ran(self, 7) || Ran(self, 9))
        return;
    LEV_Voice(companion, 510202, 18, 1.0f);
    LEV_Voice(HeroOf(self), 510202, 19, 0.1f);
}

void fn_Ev5100Run10(OBJ_tdst_GameObject* self)
{
    OBJ_tdst_GameObject* companion = CompanionOf(self);
    // Here a repeat skips everything, the autonomy included, unlike in run 6.
    if (!companion || Ran(self, 10))
        return;
    LEV_Voice(companion, 510203, 0, 5.0f);
    LEV_SendCompanion(companion, Spot(self, 3));
    fn_SetAutonomyAllowed(companion, 0);
}

void fn_Ev5100Run11(OBJ_tdst_GameObject* self)
{
    OBJ_tdst_GameObject* companion = CompanionOf(self);
    if (!companion)
        return;
    LEV_Voice(companion, 510401, 4, 1.0f);
    OBJ_tdst_GameObject* it = LEV_pst_Keyed(5112);
    // Her line has been given out by now, but the wait opens only if 5112 is found and she is on
    // her way there.
    if (!it)
        return;
    LEV_SendCompanion(companion, it);
    // Starts the clock of fn_Ev5100AfterRun11. Called from fn_Ev5100Resume as well, so after a
    // reload the 15 s count from the beginning again.
    LEV_Stamp(self, StepTime);
    fn_SetEventBit12(self, 11, 1);
}

void fn_Ev5100Run12(OBJ_tdst_GameObject* self)
{
    if (OBJ_tdst_GameObject* companion = CompanionOf(self))
        LEV_SendCompanion(companion, Spot(self, 4));
}

// Later bodies look back at this run: it opens events 18 and 26 on their going off, and closes
// event 19's line and her part of event 20.
void fn_Ev5100Run13(OBJ_tdst_GameObject* self)
{
    OBJ_tdst_GameObject* companion = CompanionOf(self);
    if (!companion)
        return;
    LEV_Voice(companion, 510401, 9, 7.5f);
    LEV_SendCompanion(companion, Spot(self, 5));
}

void fn_Ev5100Run14(OBJ_tdst_GameObject* self)
{
    OBJ_tdst_GameObject* companion = CompanionOf(self);
    if (!companion)
        return;
    // Placed first, so that her way to 5115 starts from spot 6 wherever she was before. She stays
    // at that spot if 5115 is missing, and no wait is opened.
    LEV_PlaceCompanion(companion, Spot(self, 6));
    OBJ_tdst_GameObject* it = LEV_pst_Keyed(5115);
    if (!it)
        return;
    LEV_SendCompanion(companion, it);
    LEV_Voice(companion, 510501, 4, 3.0f);
    LEV_Stamp(self, StepTime);
    fn_SetEventBit12(self, 14, 1);
}

void fn_Ev5100Run15(OBJ_tdst_GameObject* self)
{
    if (OBJ_tdst_GameObject* companion = CompanionOf(self))
        LEV_SendCompanion(companion, Spot(self, 7));
}

void fn_Ev5100Run16(OBJ_tdst_GameObject* self)
{
    OBJ_tdst_GameObject* companion = CompanionOf(self);
    // A repeat must stop here, or she would be set back to spot 10 and the 3 s would start again.
    if (!companion || Ran(self, 16))
        return;
    OBJ_tdst_GameObject* hero = HeroOf(self);
    LEV_PlaceCompanion(companion, Spot(self, 10));
    LEV_Voice(hero, 510502, 3, 2.0f);
    LEV_Voice(companion, 510502, 4, 0.1f);
    LEV_Voice(hero, 510502, 5, 0.1f);
    LEV_Stamp(self, StepTime);
    fn_SetEventBit12(self, 16, 1);
    Notify(self, Off("mo_NotifyRun16"));
}

void fn_Ev5100Run18(OBJ_tdst_GameObject* self)
{
    OBJ_tdst_GameObject* companion = CompanionOf(self);
    // The run's own bit bars a repeat, and run 5 makes the two lines pointless.
    if (!companion || Ran(self, 18) || Ran(self, 5))
        return;
    LEV_Voice(companion, 510202, 20, 1.5f);
    LEV_Voice(HeroOf(self), 510202, 21, 0.1f);
}

void fn_Ev5100AfterOn24(OBJ_tdst_GameObject* self)
{
    OBJ_tdst_GameObject* companion = CompanionOf(self);
    // Stamped at 20 s, this lets her go at about 24 s. Until then it returns with the wait still
    // open and is polled again.
    if (!companion || !LEV_b_Elapsed(self, StepTime, 4.0f))
        return;
    LEV_SendCompanion(companion, Spot(self, 8));
    LEV_Voice(HeroOf(self), 510502, 2, 1.5f);
    fn_SetEventBit16(self, 24, 0);
}

// She waits at keyed object 5112 until event 16 comes on; the hero's line
// plays at once and both of hers after 15 s.
void fn_Ev5100AfterRun11(OBJ_tdst_GameObject* self)
{
    OBJ_tdst_GameObject* companion = CompanionOf(self);
    if (!companion)
        return;
    // Tested first and left by return, so the waiting lines below cannot play in the poll that
    // leads her off. If event 16 is already on at the first poll, they are never heard.
    if (IsOn(self, 16))
    {
        OBJ_tdst_GameObject* it = LEV_pst_Keyed(5112);
        // The wait stays open here, so the lookup is repeated on the next poll for as long as
        // event 16 is on.
        if (!it)
            return;
        LEV_LeadCompanion(companion, it);
        fn_SetEventBit12(self, 11, 0);
        LEV_Voice(HeroOf(self), 510401, 5, 0.1f);
        Notify(self, Off("mo_NotifyWait11"));
        return;
    }
    // With a limit of 0 s the time test is no real delay; step 6 is what keeps the line from
    // playing on each poll.
    if (LEV_b_Elapsed(self, StepTime, 0.0f) && !Step(self, 6))
    {
        LEV_Voice(HeroOf(self), 510401, 6, 0.1f);
        fn_SetEventBit20(self, 6, 1);
    }
    if (LEV_b_Elapsed(self, StepTime, 15.0f) && !Step(self, 7))
    {
        LEV_Voice(companion, 510401, 7, 0.1f);
        LEV_Voice(companion, 510401, 6, 0.1f);
        fn_SetEventBit20(self, 7, 1);
    }
}

void fn_Ev5100AfterRun14(OBJ_tdst_GameObject* self)
{
    OBJ_tdst_GameObject* companion = CompanionOf(self);
    if (!companion)
        return;
    // Two limits on one stamp: the hero speaks at 4.5 s and she is led off at 6.5 s. Step 9 stops
    // his line from repeating on the polls in between, and one late poll at 7 s would do both.
    if (LEV_b_Elapsed(self, StepTime, 4.5f) && !Step(self, 9))
    {
        LEV_Voice(HeroOf(self), 510501, 5, 0.1f);
        fn_SetEventBit20(self, 9, 1);
    }
    if (!LEV_b_Elapsed(self, StepTime, 6.5f))
        return;
    OBJ_tdst_GameObject* it = LEV_pst_Keyed(5115);
    if (!it)
        return;
    LEV_LeadCompanion(companion, it);
    // Reached only after 5115 was found; otherwise the wait remains and the next poll tries again.
    fn_SetEventBit12(self, 14, 0);
}

void fn_Ev5100AfterRun16(OBJ_tdst_GameObject* self)
{
    OBJ_tdst_GameObject* companion = CompanionOf(self);
    if (!companion || !LEV_b_Elapsed(self, StepTime, 3.0f))
        return;
    LEV_SendCompanion(companion, Spot(self, 11));
    // Closing the wait is what makes this happen once; left open, she would be sent to spot 11 on
    // each further poll.
    fn_SetEventBit12(self, 16, 0);
}

// Before a save: an errand to 5103 that run 3 has not ended, or to 5111
// that run 11 has not ended, is marked for the resume.
void fn_Ev5100PackResume(OBJ_tdst_GameObject* self)
{
    // Both marks are written as 1 or 0 each time, which wipes stale ones. Errand to 5103 begun and
    // run 3 missing gives step 12 = 1; once run 3 has come it gives 0.
    fn_SetEventBit20(self, 12, Step(self, 14) && !Ran(self, 3));
    fn_SetEventBit20(self, 13, Step(self, 15) && !Ran(self, 11));
}

void fn_Ev5100Resume(OBJ_tdst_GameObject* self)
{
    OBJ_tdst_GameObject* companion = CompanionOf(self);
    // She can be put in one place only, so a single errand is resumed per call and the one to 5103
    // has precedence.
    if (Step(self, 12))
    {
        LEV_PlaceCompanion(companion, Spot(self, 0));
        // Counts run 3 as come, since she now stands where it would have sent her. Without this,
        // event 7 would stay shut and the next save would mark the same errand again.
        fn_SetEventBit4(self, 3, 1);
        fn_SetEventBit20(self, 12, 0);
    }
    else if (Step(self, 13))
    {
        LEV_PlaceCompanion(companion, Spot(self, 4));
        // Placing her is not enough here: this run's body also sends her to 5112 and opens the
        // wait in which event 16 leads her on.
        fn_Ev5100Run11(self);
        fn_SetEventBit4(self, 11, 1);
        fn_SetEventBit20(self, 13, 0);
    }
}

// The index is the event number, so empty entries must keep their places. The list stops at event
// 26, and the language leaves 27 to 29 empty. Bodies in the third slot, such as event 2's, carry
// their own guards against repeats.
constexpr LEV_tdst_OnOffBodies OnOff[30] = {
    {fn_Ev5100On0},
    {fn_Ev5100On1},
    {nullptr, nullptr, fn_Ev5100On2},
    {nullptr, nullptr, fn_Ev5100On3},
    {nullptr, nullptr, fn_Ev5100On4},
    {},
    {fn_Ev5100On6},
    {nullptr, nullptr, fn_Ev5100On7},
    {nullptr, nullptr, fn_Ev5100On8},
    {fn_Ev5100On9},
    {fn_Ev5100On10},
    {fn_Ev5100On11},
    {nullptr, nullptr, fn_Ev5100On12},
    {},
    {nullptr, nullptr, nullptr, fn_Ev5100Off14},
    {fn_Ev5100On15},
    {},
    {fn_Ev5100On17},
    {nullptr, nullptr, nullptr, fn_Ev5100Off18},
    {fn_Ev5100On19},
    {fn_Ev5100On20},
    {fn_Ev5100On21},
    {fn_Ev5100On22},
    {},
    {fn_Ev5100On24, nullptr, nullptr, nullptr, fn_Ev5100AfterOn24},
    {},
    {nullptr, nullptr, nullptr, fn_Ev5100Off26},
};
// Runs 0, 7 and 17 have no bodies, but other bodies test their bits, so their places in the table
// matter.
constexpr LEV_tdst_RunBodies Runs[19] = {
    {},
    {fn_Ev5100Run1},
    {fn_Ev5100Run2},
    {fn_Ev5100Run3},
    {fn_Ev5100Run4},
    {fn_Ev5100Run5},
    {fn_Ev5100Run6},
    {},
    {fn_Ev5100Run8},
    {fn_Ev5100Run9},
    {fn_Ev5100Run10},
    {fn_Ev5100Run11, fn_Ev5100AfterRun11},
    {fn_Ev5100Run12},
    {fn_Ev5100Run13},
    {fn_Ev5100Run14, fn_Ev5100AfterRun14},
    {fn_Ev5100Run15},
    {fn_Ev5100Run16, fn_Ev5100AfterRun16},
    {},
    {fn_Ev5100Run18},
};
constexpr LEV_tdst_EventScript Script = {&Layout, OnOff, Runs, fn_Ev5100PackResume, fn_Ev5100Resume};
} // namespace

LEV_EVENT_SCRIPT_ROUTINES(5100, EventScript5100, Script)

LEV_EVENT_SCRIPT_ENTER_AND_SAVE(EventScript5100, Script)
