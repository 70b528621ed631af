// The area event script 6100 (events 6100-6114, runs 6100-6106): it lets
// the companion fight or keeps her out of it, sends her between eleven
// spots and to keyed object 6105, follows the hero by his heading, plays
// the area's dialogue and stops all voices at two moments. Its message
// routine leaves the companion as the enter routine stored her. A run 5
// still pending at a save is replayed after the reload. Its bodies carry
// two names: fn_Ev6100On0 is also called fn_EventOn0, and likewise
// fn_Ev6100On1 to fn_Ev6100On10 fn_EventOn1 to fn_EventOn10,
// fn_Ev6100On14 fn_EventOnEvery14, fn_Ev6100Off2 fn_EventOff2,
// fn_Ev6100Off11 fn_EventOff11, fn_Ev6100Off14 fn_EventOff14,
// fn_Ev6100AfterOn7 fn_EventUpdate7, fn_Ev6100AfterOn8 fn_EventUpdate8,
// fn_Ev6100AfterOn10 fn_EventUpdate10, fn_Ev6100Run1, 2 and 5
// fn_EventRun1, 2 and 5, fn_Ev6100AfterRun5 fn_EventRunUpdate5,
// fn_Ev6100PackResume fn_MarkPendingRun and fn_Ev6100Resume
// fn_ResumePendingRun. Its words are read and set by the flag-word
// procedures of their offsets (fn_SetEventBit8, fn_bGetEventBit8,
// fn_SetEventBit16, fn_bGetEventBit16, fn_SetEventBit20,
// fn_bGetEventBit20, fn_SetEventBit24, fn_bGetEventBit24,
// fn_SetEventBit32, fn_bGetEventBit32).
#include "AIcontext.h"
#include "AIfunctions_snd.h"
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
    return LEV_ul_Off(EventScript6100_Vars, name);
}
constexpr uint32_t StepTime = Off("mf_StepTime"), StepTime2 = Off("mf_StepTime2"), StopTime = Off("mf_StepTime5"),
                   Spot0 = Off("mo_Spot");

constexpr LEV_tdst_SavedWord Saved[] = {{Off("mi_DoneBits")}, {Off("mi_OnWaitBits")}, {Off("mi_RunWaitBits")},
                                        {Off("mi_RunBits")},  {Off("mi_StepBits")},   {StepTime, true},
                                        {StepTime2, true}};
constexpr auto Spots = LEV_ListOffsets<11>(Spot0);

constexpr LEV_tdst_EventLayout MakeLayout()
{
    LEV_tdst_EventLayout l = LEV_st_AreaLayout(EventScript6100_Vars, "EventScript6100", 6100, 15, 7);
    l.b_SetsGlobalFlag = true;
    l.b_RefreshCompanion = false;
    l.pst_Saved = Saved;
    l.ul_SavedCount = 7;
    l.pul_Spots = Spots.data();
    l.ul_SpotCount = Spots.size();
    return l;
}
constexpr LEV_tdst_EventLayout Layout = MakeLayout();
LEV_AREA_READERS(Layout)

void fn_Ev6100On0(OBJ_tdst_GameObject* self)
{
    LEV_Voice(CompanionOf(self), 610101, 1, 1.0f);
}

void fn_Ev6100On1(OBJ_tdst_GameObject* self)
{
    LEV_Voice(CompanionOf(self), 610101, 2, 5.0f);
    LEV_Voice(HeroOf(self), 610101, 3, 1.0f);
}

// Her last order is to follow the hero.
void fn_Ev6100On2(OBJ_tdst_GameObject* self)
{
    OBJ_tdst_GameObject* companion = CompanionOf(self);
    fn_CancelAllInteractions(companion, 0);
    fn_SetCombatAllowed(companion, 1);
    fn_GoToObject(companion, Spot(self, 6));
    if (Done(self, 13))
    {
        LEV_Voice(companion, 610102, 0, 3.0f);
        LEV_Voice(HeroOf(self), 610102, 1, 1.0f);
    }
    fn_FollowHero(companion);
}

void fn_Ev6100Off2(OBJ_tdst_GameObject* self)
{
    OBJ_tdst_GameObject* companion = CompanionOf(self);
    if (Done(self, 6))
        return;
    fn_CancelAllInteractions(companion, 0);
    if (LEV_b_HeroMovingAlong(HeroOf(self), 1.0f, 0.0f, 0.0f))
    {
        fn_FollowHero(companion);
        fn_SetCombatAllowed(companion, 1);
    }
    else
    {
        fn_SetCombatAllowed(companion, 1);
        fn_GoToObject(companion, Spot(self, 6));
    }
}

void fn_Ev6100On3(OBJ_tdst_GameObject* self)
{
    fn_SetCombatAllowed(CompanionOf(self), 1);
    LEV_Voice(HeroOf(self), 610103, 0, 1.0f);
}

void fn_Ev6100On4(OBJ_tdst_GameObject* self)
{
    LEV_Voice(HeroOf(self), 610103, 1, 0.1f);
}

void fn_Ev6100On5(OBJ_tdst_GameObject*)
{
    LEV_Voice(LEV_pst_CameraManager(), 610201, 0, 5.0f);
}

// Without keyed object 6105 she only loses her interactions and her
// permission to fight.
void fn_Ev6100On6(OBJ_tdst_GameObject* self)
{
    OBJ_tdst_GameObject* companion = CompanionOf(self);
    fn_CancelAllInteractions(companion, 0);
    fn_SetCombatAllowed(companion, 0);
    OBJ_tdst_GameObject* it = LEV_pst_Keyed(6105);
    if (!it)
        return;
    LEV_LeadCompanion(companion, it);
    if (Ran(self, 6))
        LEV_Voice(companion, 610202, 0, 6.0f);
}

void fn_Ev6100On7(OBJ_tdst_GameObject* self)
{
    AI_SNDStopVoices();
    fn_SetEventBit20(self, 7, 1);
    LEV_Stamp(self, StepTime);
}

void fn_Ev6100On8(OBJ_tdst_GameObject* self)
{
    fn_SetEventBit20(self, 8, 1);
    LEV_Stamp(self, StepTime);
}

// A teleport without her interactions cancelled first.
void fn_Ev6100On9(OBJ_tdst_GameObject* self)
{
    fn_TeleportToObject(CompanionOf(self), Spot(self, 8));
}

void fn_Ev6100On10(OBJ_tdst_GameObject* self)
{
    fn_SetEventBit20(self, 10, 1);
    LEV_Stamp(self, StopTime);
}

void fn_Ev6100Off11(OBJ_tdst_GameObject* self)
{
    if (Done(self, 6) || !(Done(self, 2) || Ran(self, 1)))
        return;
    OBJ_tdst_GameObject* companion = CompanionOf(self);
    fn_CancelAllInteractions(companion, 0);
    fn_SetCombatAllowed(companion, 1);
    if (LEV_b_HeroMovingAlong(HeroOf(self), 0.0f, -1.0f, 0.0f))
        fn_FollowHero(companion);
    else
        fn_GoToObject(companion, Spot(self, 8));
}

void fn_Ev6100On14(OBJ_tdst_GameObject* self)
{
    if (!Done(self, 6))
        LEV_SendCompanion(CompanionOf(self), Spot(self, 10));
}

void fn_Ev6100Off14(OBJ_tdst_GameObject* self)
{
    if (!Done(self, 6))
        LEV_CompanionFollows(CompanionOf(self));
}

// Lines 3 and 4 of 610202, each once whichever of event 7 and run 5 plays
// it; line 4 only while event 12 has never been on when run 5 plays it.
void PlayArrivalLines(OBJ_tdst_GameObject* self, float companionDelay, bool heroLineIfEvent12)
{
    if (!Step(self, 2))
    {
        LEV_Voice(CompanionOf(self), 610202, 3, companionDelay);
        fn_SetEventBit24(self, 2, 1);
    }
    if (!Step(self, 3) && (heroLineIfEvent12 || !Done(self, 12)))
    {
        LEV_Voice(HeroOf(self), 610202, 4, 0.1f);
        fn_SetEventBit24(self, 3, 1);
    }
}

// Waits for run 5 (the wait restarts every frame until it comes), then 2 s.
void fn_Ev6100AfterOn7(OBJ_tdst_GameObject* self)
{
    if (!Ran(self, 5))
    {
        LEV_Stamp(self, StepTime);
        return;
    }
    if (!LEV_b_Elapsed(self, StepTime, 2.0f))
        return;
    PlayArrivalLines(self, 0.1f, true);
    fn_GoToObject(CompanionOf(self), Spot(self, 9));
    fn_SetEventBit20(self, 7, 0);
}

void fn_Ev6100AfterOn8(OBJ_tdst_GameObject* self)
{
    if (!LEV_b_Elapsed(self, StepTime, 7.0f))
        return;
    OBJ_tdst_GameObject* companion = CompanionOf(self);
    fn_CancelAllInteractions(companion, 0);
    LEV_Voice(LEV_pst_CameraManager(), 610101, 0, 2.0f);
    fn_TeleportToObject(companion, Spot(self, 0));
    fn_GoToObject(companion, Spot(self, 2));
    fn_SetEventBit20(self, 8, 0);
}

void fn_Ev6100AfterOn10(OBJ_tdst_GameObject* self)
{
    if (!LEV_b_Elapsed(self, StopTime, 1.0f))
        return;
    AI_SNDStopVoices();
    fn_SetEventBit20(self, 10, 0);
}

void fn_Ev6100Run1(OBJ_tdst_GameObject* self)
{
    OBJ_tdst_GameObject* companion = CompanionOf(self);
    LEV_SendCompanion(companion, Spot(self, 6));
    LEV_Voice(companion, 610101, 4, 1.0f);
    fn_SetCombatAllowed(companion, 0);
}

void fn_Ev6100Run2(OBJ_tdst_GameObject* self)
{
    fn_SetCombatAllowed(CompanionOf(self), 1);
    LEV_Voice(HeroOf(self), 610101, 5, 5.0f);
}

void fn_Ev6100Run5(OBJ_tdst_GameObject* self)
{
    OBJ_tdst_GameObject* companion = CompanionOf(self);
    if (Done(self, 7))
    {
        fn_GoToObject(companion, Spot(self, 9));
        PlayArrivalLines(self, 0.7f, false);
        return;
    }
    LEV_SendCompanion(companion, Spot(self, 5));
    fn_SetEventBit16(self, 5, 1);
    LEV_Stamp(self, StepTime2);
}

// While event 7 has come on the wait goes on: its own update plays then.
void fn_Ev6100AfterRun5(OBJ_tdst_GameObject* self)
{
    if (!LEV_b_Elapsed(self, StepTime2, 6.5f) || Done(self, 7))
        return;
    LEV_Voice(CompanionOf(self), 610202, 1, 0.1f);
    if (!Done(self, 12))
        LEV_Voice(HeroOf(self), 610202, 2, 0.1f);
    fn_SetEventBit16(self, 5, 0);
}

void fn_Ev6100PackResume(OBJ_tdst_GameObject* self)
{
    fn_SetEventBit24(self, 1, Done(self, 6) && !Ran(self, 5));
}

void fn_Ev6100Resume(OBJ_tdst_GameObject* self)
{
    if (!Step(self, 1))
        return;
    LEV_PlaceCompanion(CompanionOf(self), Spot(self, 7));
    fn_Ev6100Run5(self);
    fn_SetEventBit8(self, 5, 1);
    fn_SetEventBit24(self, 1, 0);
}

constexpr LEV_tdst_OnOffBodies OnOff[15] = {
    {fn_Ev6100On0},
    {fn_Ev6100On1},
    {fn_Ev6100On2, nullptr, nullptr, fn_Ev6100Off2},
    {fn_Ev6100On3},
    {fn_Ev6100On4},
    {fn_Ev6100On5},
    {fn_Ev6100On6},
    {fn_Ev6100On7, nullptr, nullptr, nullptr, fn_Ev6100AfterOn7, LEV_C_UpdateReported},
    {fn_Ev6100On8, nullptr, nullptr, nullptr, fn_Ev6100AfterOn8, LEV_C_UpdateReported},
    {fn_Ev6100On9},
    {fn_Ev6100On10, nullptr, nullptr, nullptr, fn_Ev6100AfterOn10, LEV_C_UpdateReported},
    {nullptr, nullptr, nullptr, fn_Ev6100Off11},
    {},
    {},
    {nullptr, nullptr, fn_Ev6100On14, fn_Ev6100Off14},
};
constexpr LEV_tdst_RunBodies Runs[7] = {
    {}, {fn_Ev6100Run1}, {fn_Ev6100Run2}, {}, {}, {fn_Ev6100Run5, fn_Ev6100AfterRun5}, {},
};
constexpr LEV_tdst_EventScript Script = {&Layout, OnOff, Runs, fn_Ev6100PackResume, fn_Ev6100Resume};
} // namespace

LEV_EVENT_SCRIPT_ROUTINES(6100, EventScript6100, Script)

LEV_EVENT_SCRIPT_ENTER_AND_SAVE(EventScript6100, Script)
