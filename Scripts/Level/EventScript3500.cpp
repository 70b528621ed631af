// The area event script 3500 (events 3500-3512, runs 3500-3507): it places
// the companion and sends her to her spots and to keyed objects 3501-3503,
// withdraws and gives back her permission to fight, stages a long exchange
// of lines between her and the hero, and runs the hero's random chatter
// until event 11. A reload after event 7's walk began and before run 1
// places her at keyed object 3502. Its bodies carry two names:
// fn_Ev3500On0 is also called fn_EventOn0, and likewise fn_Ev3500On1 to
// fn_Ev3500On12 fn_EventOn1 to fn_EventOn12, fn_Ev3500On3Again
// fn_EventOnAgain3, fn_Ev3500Off6 fn_EventOff6, fn_Ev3500AfterOn3
// fn_EventUpdate3, fn_Ev3500AfterOn4 fn_EventUpdate4, fn_Ev3500WhileOn7
// fn_EventUpdate7, fn_Ev3500AfterOn7 fn_EventWatch7, fn_Ev3500Run1 to
// fn_Ev3500Run6 fn_EventRun1 to fn_EventRun6, fn_Ev3500Chatter
// fn_UpdateCompanionChatter, fn_Ev3500PackResume fn_MarkPendingRun and
// fn_Ev3500Resume fn_ResumePendingRun. Events 13 and 14 (fn_EventOn13,
// fn_EventOn14) have bodies, but the message routine takes events 0-12
// only, so nothing reaches them; nor run 8.
#include "AIcontext.h"
#include "AIfunctions_math.h"
#include "AIinterp.h"
#include "AreaErrands.h"
#include "AreaEventScripts.h"
#include "AreaEventVars.h"
#include "AreaProcs.h"
#include "CompanionProcs.h"
#include "CompanionSettings.h"
#include "EventBits.h"
#include "EventScript.h"
#include "LevelKeys.h"
#include "ScriptHelpers.h"

namespace
{
// Since this is consteval, each offset is fixed while compiling and no lookup by name is left for
// run time.
consteval uint32_t Off(std::string_view name)
{
    return LEV_ul_Off(EventScript3500_Vars, name);
}
// StepTime is shared by the waits of events 3 and 4 and by the chatter of run 6, so a stamp for
// one restarts the count of the others. Event 7's walk counts on StepTime2 and is not disturbed by
// them.
constexpr uint32_t RunBits = Off("mi_RunBits"), StepTime = Off("mf_StepTime"), StepTime2 = Off("mf_StepTime2"),
                   Draw = Off("mf_ChatterDraw"), Interval = Off("mf_ChatterInterval"), Spot0 = Off("mo_Spot");
constexpr int32_t Notice = 110;

// The entries with true are the two time stamps. The length is repeated by hand as ul_SavedCount
// in MakeLayout, so a word added here needs that 7 raised as well.
constexpr LEV_tdst_SavedWord Saved[] = {{Off("mi_DoneBits")}, {Off("mi_OnWaitBits")}, {Off("mi_PollBits")}, {RunBits},
                                        {Off("mi_StepBits")}, {StepTime, true},       {StepTime2, true}};
// Five offsets, so Spot(self, n) takes n from 0 to 4 in this script.
constexpr auto Spots = LEV_ListOffsets<5>(Spot0);

constexpr LEV_tdst_EventLayout MakeLayout()
{
    LEV_tdst_EventLayout l = LEV_st_AreaLayout(EventScript3500_Vars, "EventScript3500", 3500, 13, 8);
    // In this script fn_SetEventBit12 opens and closes an event's wait, fn_SetEventBit8 a run's
    // wait, and fn_SetEventBit16 sets the bits that Step reads. Script 5100 pairs these helpers
    // differently, so such calls cannot be copied from one to the other.
    l.st_RunWait = {Off("mi_PollBits")};
    l.b_SetsGlobalFlag = true;
    l.pst_Saved = Saved;
    l.ul_SavedCount = 7;
    l.pul_Spots = Spots.data();
    l.ul_SpotCount = Spots.size();
    return l;
}
constexpr LEV_tdst_EventLayout Layout = MakeLayout();
LEV_AREA_READERS(Layout)

void SetRan(OBJ_tdst_GameObject* self, int32_t n)
{
    // PlaceAt3502 uses this to count run 1 as come although its body was not called.
    LEV_SetVarBit(self, RunBits, n, 1);
}

void fn_Ev3500On0(OBJ_tdst_GameObject*)
{
    // The camera manager speaks both lines, so this exchange needs neither the hero nor the
    // companion.
    LEV_Voice(LEV_pst_CameraManager(), 350101, 0, 0.1f);
    LEV_Voice(LEV_pst_CameraManager(), 350101, 1, 0.1f);
}

void fn_Ev3500On1(OBJ_tdst_GameObject* self)
{
    OBJ_tdst_GameObject* companion = CompanionOf(self);
    // Without her the hero stays silent too, as his lines make no sense alone.
    if (!companion)
        return;
    OBJ_tdst_GameObject* hero = HeroOf(self);
    LEV_SendCompanion(companion, Spot(self, 1));
    LEV_Voice(hero, 350102, 1, 1.0f);
    LEV_Voice(companion, 350102, 2, 2.0f);
    LEV_Voice(companion, 350102, 3, 1.0f);
    LEV_Voice(hero, 350102, 4, 1.0f);
}

void fn_Ev3500On3(OBJ_tdst_GameObject* self)
{
    OBJ_tdst_GameObject* companion = CompanionOf(self);
    if (!companion)
        return;
    const float x = AI_MATHRandomFloat(0.0f, 1.0f);
    LEV_Voice(HeroOf(self), 350103, x < 0.5f ? 0 : 1, 0.5f);
    LEV_Voice(companion, 350103, 2, 1.0f);
    LEV_PlaceCompanion(companion, Spot(self, 2));
    // No wait is opened here, so she stays barred from fighting after this body. The timed return
    // of her permission starts in fn_Ev3500On3Again.
    fn_SetCombatAllowed(companion, 0);
}

// Once run 4 has come: back to spot 2, and combat allowed 7 s later.
void fn_Ev3500On3Again(OBJ_tdst_GameObject* self)
{
    OBJ_tdst_GameObject* companion = CompanionOf(self);
    // Step 1 lets this succeed once. A call that comes before run 4 changes nothing, so a later
    // one can still go through.
    if (!companion || Step(self, 1) || !Ran(self, 4))
        return;
    fn_CancelAllInteractions(companion, 0);
    fn_SetCombatAllowed(companion, 0);
    fn_GoToObject(companion, Spot(self, 2));
    fn_SetEventBit16(self, 1, 1);
    LEV_Voice(HeroOf(self), 350103, 3, 2.5f);
    // The wait bit gets fn_Ev3500AfterOn3 polled and the stamp is what it measures from, so both
    // must be set together.
    fn_SetEventBit12(self, 3, 1);
    LEV_Stamp(self, StepTime);
}

// The same hold as in event 3, but its wait opens at once and fn_Ev3500AfterOn4 ends it after 10
// s. There is no guard against a second call, which would place her again and restart the count.
void fn_Ev3500On4(OBJ_tdst_GameObject* self)
{
    OBJ_tdst_GameObject* companion = CompanionOf(self);
    if (!companion)
        return;
    LEV_PlaceCompanion(companion, Spot(self, 2));
    fn_SetCombatAllowed(companion, 0);
    LEV_Voice(HeroOf(self), 350104, 0, 4.0f);
    LEV_Voice(HeroOf(self), 350104, 2, 2.0f);
    fn_SetEventBit12(self, 4, 1);
    LEV_Stamp(self, StepTime);
}

// Puts her where run 1 would have sent her, when event 7's walk began and
// run 1 has not come; also the resume after a reload.
bool PlaceAt3502(OBJ_tdst_GameObject* self, OBJ_tdst_GameObject* companion)
{
    OBJ_tdst_GameObject* it = LEV_pst_Keyed(3502);
    // Nothing is marked when the object is missing, so the caller can tell from false that she was
    // not moved and keep its own marks.
    if (!it)
        return false;
    LEV_PlaceCompanion(companion, it);
    // With run 1 counted as come, event 5 does not place her a second time and the next save does
    // not mark the walk for a resume.
    SetRan(self, 1);
    fn_SetEventBit16(self, 3, 1);
    return true;
}

void fn_Ev3500On5(OBJ_tdst_GameObject* self)
{
    // The order of the tests matters: PlaceAt3502 moves her, so it stands last and is reached only
    // with the walk begun and run 1 still to come.
    if (!Step(self, 3) || Ran(self, 1) || !PlaceAt3502(self, CompanionOf(self)))
        return;
    fn_SetEventBit16(self, 4, 1);
    // Closes event 7's wait just as fn_Ev3500AfterOn7 would; left open, it could still lead her
    // away to 3501 after she was placed at 3502.
    fn_SetEventBit12(self, 7, 0);
}

void fn_Ev3500On6(OBJ_tdst_GameObject* self)
{
    OBJ_tdst_GameObject* companion = CompanionOf(self);
    if (!companion)
        return;
    // Starts at 0 so that the lines are skipped if the call writes no value. A count of 1 is also
    // silent, 2 is the first that plays them, and she follows the hero in each case.
    int32_t count = 0;
    fn_iGetCounterValue(companion, &count);
    if (count > 1)
    {
        LEV_Voice(companion, 350105, 0, 0.1f);
        LEV_Voice(HeroOf(self), 350105, 1, 0.1f);
        LEV_Voice(companion, 350105, 2, 0.1f);
    }
    LEV_CompanionFollows(companion);
}

void fn_Ev3500Off6(OBJ_tdst_GameObject* self)
{
    // Once event 7's walk has begun, this must not call her back or send her elsewhere.
    if (Step(self, 3))
        return;
    OBJ_tdst_GameObject* companion = CompanionOf(self);
    // Asks whether the hero is moving along -Y: if so she is sent to spot 3, otherwise she goes
    // back to following him.
    const bool along = LEV_b_HeroMovingAlong(HeroOf(self), 0.0f, -1.0f, 0.0f);
    fn_CancelAllInteractions(companion, 0);
    if (along)
        fn_GoToObject(companion, Spot(self, 3));
    else
        fn_FollowHero(companion);
}

void fn_Ev3500On7(OBJ_tdst_GameObject* self)
{
    // Opens the wait and no more. The runs that the exchange depends on may come later, so Update7
    // checks for them on each poll.
    fn_SetEventBit12(self, 7, 1);
}

void fn_Ev3500On8(OBJ_tdst_GameObject* self)
{
    OBJ_tdst_GameObject* companion = CompanionOf(self);
    if (!companion)
        return;
    LEV_PlaceCompanion(companion, Spot(self, 0));
    // No wait follows, so within this script her permission comes back when the wait of event 3 or
    // 4 ends.
    fn_SetCombatAllowed(companion, 0);
}

void fn_Ev3500On9(OBJ_tdst_GameObject* self)
{
    LEV_Voice(HeroOf(self), 350100, 0, 0.6f);
}

void fn_Ev3500On10(OBJ_tdst_GameObject* self)
{
    LEV_Voice(HeroOf(self), 350100, 1, 0.6f);
}

// Ends the chatter; the four lines only when event 3 never happened.
void fn_Ev3500On11(OBJ_tdst_GameObject* self)
{
    OBJ_tdst_GameObject* companion = CompanionOf(self);
    if (!companion)
        return;
    // Done before the test of event 3, so the chatter stops whether or not the four lines are
    // played.
    fn_SetEventBit8(self, 6, 0);
    if (Done(self, 3))
        return;
    OBJ_tdst_GameObject* hero = HeroOf(self);
    LEV_Voice(hero, 350106, 0, 0.1f);
    LEV_Voice(companion, 350106, 1, 2.0f);
    LEV_Voice(companion, 350106, 2, 0.1f);
    LEV_Voice(hero, 350106, 3, 0.4f);
}

void fn_Ev3500On12(OBJ_tdst_GameObject* self)
{
    OBJ_tdst_GameObject* companion = CompanionOf(self);
    if (!companion)
        return;
    OBJ_tdst_GameObject* it = LEV_pst_Keyed(3503);
    // The notice is sent only after she has been led off; with 3503 missing, neither happens.
    if (!it)
        return;
    LEV_LeadCompanion(companion, it);
    LEV_Notify(self, LEV_pst_VarObject(self, Off("mo_NotifyOn12")), Notice);
}

void fn_Ev3500On13(OBJ_tdst_GameObject* self)
{
    if (!Ran(self, 7))
        fn_SetCompanionCountdown(CompanionOf(self), 0);
}

void fn_Ev3500On14(OBJ_tdst_GameObject* self)
{
    if (!Ran(self, 7))
        fn_SetCompanionCountdown(CompanionOf(self), 1);
}

void fn_Ev3500AfterOn3(OBJ_tdst_GameObject* self)
{
    OBJ_tdst_GameObject* companion = CompanionOf(self);
    // Returning early leaves the wait open, so the test is made again on the next poll. Stamped at
    // 100 s, the wait ends at about 107 s.
    if (!companion || !LEV_b_Elapsed(self, StepTime, 7.0f))
        return;
    fn_SetCombatAllowed(companion, 1);
    fn_SetEventBit12(self, 3, 0);
}

// She is sent to spot 3 every frame of the wait.
void fn_Ev3500AfterOn4(OBJ_tdst_GameObject* self)
{
    OBJ_tdst_GameObject* companion = CompanionOf(self);
    fn_GoToObject(companion, Spot(self, 3));
    if (!LEV_b_Elapsed(self, StepTime, 10.0f))
        return;
    fn_SetCombatAllowed(companion, 1);
    fn_SetEventBit12(self, 4, 0);
}

void fn_Ev3500WhileOn7(OBJ_tdst_GameObject* self)
{
    // Runs 0 and 7 have no bodies; their bits serve as conditions. Step 3 keeps the exchange from
    // starting again on the next poll.
    if (!Ran(self, 0) || !Ran(self, 7) || Step(self, 3))
        return;
    OBJ_tdst_GameObject* companion = CompanionOf(self);
    OBJ_tdst_GameObject* hero = HeroOf(self);
    LEV_SendCompanion(companion, Spot(self, 4));
    LEV_Voice(hero, 350105, 3, 2.0f);
    LEV_Voice(companion, 350105, 6, 0.5f);
    LEV_Voice(hero, 350105, 4, 0.5f);
    LEV_Voice(companion, 350105, 7, 0.5f);
    LEV_Voice(hero, 350105, 5, 0.5f);
    LEV_Voice(companion, 350105, 8, 0.5f);
    // Must be stamped along with step 3: fn_Ev3500AfterOn7 is called straight after this in the
    // same poll and would otherwise measure its 16 s from an old time.
    LEV_Stamp(self, StepTime2);
    fn_SetEventBit16(self, 3, 1);
}

void fn_Ev3500AfterOn7(OBJ_tdst_GameObject* self)
{
    if (!Step(self, 3) || !LEV_b_Elapsed(self, StepTime2, 16.0f))
        return;
    OBJ_tdst_GameObject* it = LEV_pst_Keyed(3501);
    // With 3501 missing the wait stays open and the lookup is tried again on the next poll.
    if (!it)
        return;
    LEV_LeadCompanion(CompanionOf(self), it);
    fn_SetEventBit16(self, 4, 1);
    fn_SetEventBit12(self, 7, 0);
}

// The exchange while event 7 is on, then the walk on to 3501 whether on or
// not.
void Update7(OBJ_tdst_GameObject* self)
{
    if (IsOn(self, 7))
        fn_Ev3500WhileOn7(self);
    fn_Ev3500AfterOn7(self);
}

// The hero's line of a chatter draw x in 0-9.
int32_t ChatterLine(float x)
{
    constexpr int32_t lines[] = {1, 6, 5, 7, 5, 7, 8, 7};
    for (int32_t bound = 1; bound <= 8; bound++)
        if (x < static_cast<float>(bound))
            return lines[bound - 1];
    return 5;
}

void fn_Ev3500Chatter(OBJ_tdst_GameObject* self)
{
    float* interval = LEV_pf_Var(self, Interval);
    if (!interval)
        return;
    // The first call sets a fixed interval, so the first line is due 13 s after run 6 stamped the
    // time.
    if (!Step(self, 0))
    {
        *interval = 13.0f;
        fn_SetEventBit16(self, 0, 1);
    }
    if (!LEV_b_Elapsed(self, StepTime, *interval))
        return;
    // While event 2 is on, or once event 11 has happened, the turn passes in silence. The stamp
    // and the new interval below still follow, so a muted line is dropped and not held back.
    if (!IsOn(self, 2) && !Done(self, 11))
    {
        const float x = AI_MATHRandomFloat(0.0f, 9.0f);
        *LEV_pf_Var(self, Draw) = x;
        LEV_Voice(HeroOf(self), 350102, ChatterLine(x), 0.1f);
    }
    LEV_Stamp(self, StepTime);
    *interval = AI_MATHRandomFloat(5.0f, 15.0f);
}

void fn_Ev3500Run1(OBJ_tdst_GameObject* self)
{
    OBJ_tdst_GameObject* companion = CompanionOf(self);
    if (!companion)
        return;
    if (OBJ_tdst_GameObject* it = LEV_pst_Keyed(3502))
        LEV_SendCompanion(companion, it);
}

void fn_Ev3500Run2(OBJ_tdst_GameObject* self)
{
    OBJ_tdst_GameObject* companion = CompanionOf(self);
    // The body tests its own run's bit, so it counts on that bit being unset when it is first
    // called.
    if (!companion || Ran(self, 2))
        return;
    LEV_Voice(companion, 350105, 9, 1.0f);
    LEV_Voice(HeroOf(self), 350105, 11, 3.0f);
    LEV_Notify(self, LEV_pst_VarObject(self, Off("mo_NotifyRun2")), Notice);
}

void fn_Ev3500Run3(OBJ_tdst_GameObject* self)
{
    if (OBJ_tdst_GameObject* companion = CompanionOf(self))
        LEV_Voice(companion, 350105, 12, 5.0f);
}

// Besides moving her to spot 3, this run is the one fn_Ev3500On3Again needs before it does
// anything.
void fn_Ev3500Run4(OBJ_tdst_GameObject* self)
{
    if (OBJ_tdst_GameObject* companion = CompanionOf(self))
        LEV_PlaceCompanion(companion, Spot(self, 3));
}

void fn_Ev3500Run6(OBJ_tdst_GameObject* self)
{
    // The wait bit gets fn_Ev3500Chatter polled until event 11 clears it.
    fn_SetEventBit8(self, 6, 1);
    LEV_Stamp(self, StepTime);
}

void fn_Ev3500PackResume(OBJ_tdst_GameObject* self)
{
    // Step 2 is written as 1 or 0 each time, so an old mark cannot survive: walk begun and run 1
    // missing gives 1, and the same walk after run 1 gives 0.
    fn_SetEventBit16(self, 2, Step(self, 3) && !Ran(self, 1));
}

void fn_Ev3500Resume(OBJ_tdst_GameObject* self)
{
    OBJ_tdst_GameObject* companion = CompanionOf(self);
    // The mark is cleared only after she was placed, so it outlasts a failed lookup of 3502.
    if (companion && Step(self, 2) && PlaceAt3502(self, companion))
        fn_SetEventBit16(self, 2, 0);
}

// Events 13 and 14 lie beyond the count the messages reach.
constexpr LEV_tdst_OnOffBodies OnOff[15] = {
    {fn_Ev3500On0},
    {fn_Ev3500On1},
    {},
    {fn_Ev3500On3, fn_Ev3500On3Again, nullptr, nullptr, fn_Ev3500AfterOn3, LEV_C_UpdateReported},
    {fn_Ev3500On4, nullptr, nullptr, nullptr, fn_Ev3500AfterOn4, LEV_C_UpdateAlways},
    {nullptr, nullptr, fn_Ev3500On5},
    {fn_Ev3500On6, nullptr, nullptr, fn_Ev3500Off6},
    {fn_Ev3500On7, nullptr, nullptr, nullptr, Update7, LEV_C_UpdateAlways},
    {fn_Ev3500On8},
    {fn_Ev3500On9},
    {fn_Ev3500On10},
    {fn_Ev3500On11},
    {fn_Ev3500On12},
    {fn_Ev3500On13},
    {fn_Ev3500On14},
};
// The index is the run number, so the empty entries for runs 0, 5 and 7 must keep their places.
constexpr LEV_tdst_RunBodies Runs[8] = {
    {}, {fn_Ev3500Run1}, {fn_Ev3500Run2}, {fn_Ev3500Run3}, {fn_Ev3500Run4}, {}, {fn_Ev3500Run6, fn_Ev3500Chatter}, {},
};
constexpr LEV_tdst_EventScript Script = {&Layout, OnOff, Runs, fn_Ev3500PackResume, fn_Ev3500Resume};
} // namespace

LEV_EVENT_SCRIPT_ROUTINES(3500, EventScript3500, Script)

LEV_EVENT_SCRIPT_ENTER_AND_SAVE(EventScript3500, Script)
