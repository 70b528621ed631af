// The area event script 2200 (events 2200-2230, runs 2200-2224; area number
// 9), taken only while bit 8 of the Actor_Manager's flag word is set (the
// area 2400 closes it). Its event 9 closes bit 7, the gate of the area S198.
// It leads the companion to spots and keyed objects, keeps the values a run
// message carries and watches the distance between hero and companion; an
// errand to keyed object 2201 that a reload interrupts is finished on the
// first message pass after the load. Its bodies carry two names:
// fn_Ev2200On<n> is also called fn_EventOn<n> (fn_Ev2200On8/On20/On27 on
// every switch-on fn_EventOnEvery8/20/27, their First bodies
// fn_EventOn8/20/27), fn_Ev2200Off<n> fn_EventOff<n>, fn_Ev2200AfterOn8
// and fn_Ev2200WhileOn<n> fn_EventUpdate<n>, fn_Ev2200AfterRun16
// fn_EventRunUpdate16, fn_Ev2200Run<n> fn_EventRun<n>, fn_Ev2200Switch
// fn_SwitchEvent, fn_Ev2200Run fn_RunEvent, fn_Ev2200Save
// fn_SaveEventState, fn_Ev2200Restore fn_LoadEventState, fn_Ev2200Resume
// fn_ResumePendingRun and fn_Ev2200PackResume fn_MarkPendingRun. The
// engine sets the on, ever-on and run bits after each message (the words
// of fn_SetEventBit20, fn_SetEventBit44 and fn_SetEventBit12). The
// companion is tested before every command to her.
// The names the second description gives these bodies: fn_EventOff3 fn_Ev2200Off3, fn_EventOff20 fn_Ev2200Off20,
// fn_EventOff23 fn_Ev2200Off23, fn_EventOn9 fn_Ev2200On9, fn_EventOn10 fn_Ev2200On10, fn_EventOn14 fn_Ev2200On14,
// fn_EventOn15 fn_Ev2200On15, fn_EventOn17 fn_Ev2200On17, fn_EventOn18 fn_Ev2200On18, fn_EventOn19 fn_Ev2200On19,
// fn_EventOn20 fn_Ev2200On20First, fn_EventOn21 fn_Ev2200On21, fn_EventOn22 fn_Ev2200On22, fn_EventOn23
// fn_Ev2200On23, fn_EventOn24 fn_Ev2200On24, fn_EventOn25 fn_Ev2200On25, fn_EventOn26 fn_Ev2200On26, fn_EventOn27
// fn_Ev2200On27First, fn_EventOn28 fn_Ev2200On28, fn_EventOn29 fn_Ev2200On29, fn_EventOn30 fn_Ev2200On30,
// fn_EventOnEvery20 fn_Ev2200On20, fn_EventOnEvery27 fn_Ev2200On27, fn_EventRun16 fn_Ev2200Run16, fn_EventUpdate8
// fn_Ev2200AfterOn8, fn_EventUpdate19 fn_Ev2200WhileOn19, fn_EventUpdate25 fn_Ev2200WhileOn25.
#include "AIcontext.h"
#include "AIinterp.h"
#include "AIfunctions_obj.h"
#include "AIfunctions_snd.h"
#include "ActorManager.h"
#include "AreaErrands.h"
#include "AreaEventScripts.h"
#include "AreaEventVars.h"
#include "AreaProcs.h"
#include "CompanionProcs.h"
#include "EventScript.h"
#include "LevelKeys.h"
#include "SCRguard.h"
#include "SCRresolve.h"

#include <cmath>

namespace
{
// Answers an area's switch-on, switch-off and run messages by voicing lines, commanding the
// companion and setting bits in the script object's variables. A message reaches a small body
// through the tables OnOff and Runs, which Script bundles with the layout and the entry points at
// the end hand to the engine. Bodies pass state on through the run, done and step bits, so the
// order in which messages arrive decides what plays. Timed follow-ups rely on a wait bit and a
// time stamp set by an earlier body. A step bit packed into the saved words lets an interrupted
// errand restart after a load.
consteval uint32_t Off(std::string_view name)
{
    return LEV_ul_Off(EventScript2200_Vars, name);
}
// The offsets are fixed at compile time. StepTime is one clock shared by event 8, event 19 and run
// 16, so a later stamp by one of them restarts the time for a wait of another that is still going.
constexpr uint32_t RunBits = Off("mi_RunBits"), OnWait = Off("mi_OnWaitBits"), RunWait = Off("mi_RunWaitBits"),
                   StepBits = Off("mi_StepBits"), DoneBits = Off("mi_DoneBits"), StepTime = Off("mf_StepTime"),
                   RunValue = Off("mf_RunValue"), Hero = Off("mo_Hero"), Companion = Off("mo_Companion"),
                   Spot0 = Off("mo_Spot");
constexpr int32_t GateBit = 8, RetiredGateBit = 7, AreaNumber = 9;
// Hero and companion count as together within this distance.
constexpr float NearDistance = 25.0f;

// The words that go into the save. The entries marked true are the time stamps. The line counters
// of events 2 and 25 and mf_StepTime3 are not in this list.
constexpr LEV_tdst_SavedWord Saved[] = {
    {DoneBits}, {OnWait}, {RunWait}, {RunBits}, {StepBits}, {StepTime, true}, {Off("mf_StepTime2"), true}};
// Fifteen object variables 4 bytes apart, indexed 0 to 14. Spot computes the same offsets, so spot
// 13 is Spot0 + 52.
constexpr uint32_t Spots[] = {Spot0,      Spot0 + 4,  Spot0 + 8,  Spot0 + 12, Spot0 + 16,
                              Spot0 + 20, Spot0 + 24, Spot0 + 28, Spot0 + 32, Spot0 + 36,
                              Spot0 + 40, Spot0 + 44, Spot0 + 48, Spot0 + 52, Spot0 + 56};

constexpr LEV_tdst_EventLayout MakeLayout()
{
    LEV_tdst_EventLayout l{};
    l.sz_Model = "EventScript2200";
    l.i_Base = 2200;
    // Events 0 to 30 and runs 0 to 24, added to the base, give 2200-2230 and 2200-2224. Both
    // counts have to agree with the sizes of OnOff and Runs.
    l.i_OnCount = 31;
    l.i_RunCount = 25;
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
    l.i_AreaNumber = AreaNumber;
    l.b_SetsGlobalFlag = true;
    l.b_RefreshCompanion = false;
    l.ul_RunValue = RunValue;
    l.ul_RunValue2 = Off("mi_RunValue2");
    l.pst_Saved = Saved;
    // Has to equal the number of entries in Saved, as ul_SpotCount has to equal that of Spots,
    // because the layout carries bare pointers to both arrays.
    l.ul_SavedCount = 7;
    l.pul_Spots = Spots;
    l.ul_SpotCount = 15;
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
// An unreachable variable reads as 0, which fails the tests of run 6 and of event 23 off but
// counts as fallen for event 25's follow-up.
float RunValueOf(OBJ_tdst_GameObject* self)
{
    const float* p = LEV_pf_Var(self, RunValue);
    return p ? *p : 0.0f;
}
// Her walk to the object without her interactions cancelled first.
void WalkTo(OBJ_tdst_GameObject* self, OBJ_tdst_GameObject* target)
{
    if (OBJ_tdst_GameObject* companion = CompanionOf(self))
        fn_GoToObject(companion, target);
}
// Makes her use the object instead of just walking to it. Callers look the keyed object up first
// and return when it is missing, so a target is always at hand here.
void UseObject(OBJ_tdst_GameObject* self, OBJ_tdst_GameObject* target)
{
    if (OBJ_tdst_GameObject* companion = CompanionOf(self))
        fn_GoToInteractionObject(companion, target);
}
void SendTo(OBJ_tdst_GameObject* self, uint32_t k)
{
    if (OBJ_tdst_GameObject* companion = CompanionOf(self))
        LEV_SendCompanion(companion, Spot(self, k));
}
void PlaceAt(OBJ_tdst_GameObject* self, uint32_t k)
{
    if (OBJ_tdst_GameObject* companion = CompanionOf(self))
        LEV_PlaceCompanion(companion, Spot(self, k));
}
// Drops her current interactions before the follow order, so that an errand under way does not
// compete with it.
void Follow(OBJ_tdst_GameObject* self)
{
    if (OBJ_tdst_GameObject* companion = CompanionOf(self))
    {
        fn_CancelAllInteractions(companion, 0);
        fn_FollowHero(companion);
    }
}
void CombatAllowed(OBJ_tdst_GameObject* self, int32_t allowed)
{
    if (OBJ_tdst_GameObject* companion = CompanionOf(self))
        fn_SetCombatAllowed(companion, allowed);
}
// The companion's position minus the hero's; false without either.
bool Apart(OBJ_tdst_GameObject* self, MATH_tdst_Vector* d)
{
    // On a false return the output vector is left as the caller set it, so callers must test the
    // result before they read it.
    OBJ_tdst_GameObject *companion = CompanionOf(self), *hero = HeroOf(self);
    if (!companion || !hero)
        return false;
    MATH_tdst_Vector a{}, b{};
    AI_OBJGetPos(companion, &a);
    AI_OBJGetPos(hero, &b);
    *d = {a.x - b.x, a.y - b.y, a.z - b.z};
    return true;
}
float Length(const MATH_tdst_Vector& d)
{
    return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}
// A missing hero or companion counts as not near, and so does a distance of exactly 25. Run 16's
// follow-up then picks the lines for being apart.
bool Near(OBJ_tdst_GameObject* self)
{
    MATH_tdst_Vector d{};
    return Apart(self, &d) && Length(d) < NearDistance;
}

void fn_Ev2200On0(OBJ_tdst_GameObject* self)
{
    LEV_Voice(CompanionOf(self), 220101, 0, 1.0f);
    LEV_Voice(HeroOf(self), 220101, 1, 0.1f);
    CombatAllowed(self, 1);
    Follow(self);
}

// Declared ahead because StartKeyedErrand plays run 14's body itself, without a run message.
void fn_Ev2200Run14(OBJ_tdst_GameObject* self);

// The errand to keyed object 2201: she is put at spot 6, run 14 counts as
// received, and the object is told to start.
void StartKeyedErrand(OBJ_tdst_GameObject* self)
{
    PlaceAt(self, 6);
    // The engine sets a run bit only after a message, and no message comes here, so the bit is set
    // by hand. Event 1 and PackResume read it as a sign that the errand needs no further start.
    LEV_SetBit(self, RunBits, 14);
    OBJ_tdst_GameObject* it = LEV_pst_Keyed(2201);
    if (!it)
        return;
    LEV_Notify(self, it, LEV_C_MsgKeyedStart);
    fn_Ev2200Run14(self);
}

// Catches up on a skipped step: step 16 says she was sent to keyed object 2212, and a missing run
// 14 says that errand has not ended when this event comes on.
void fn_Ev2200On1(OBJ_tdst_GameObject* self)
{
    if (Step(self, 16) && !Ran(self, 14))
        StartKeyedErrand(self);
}

void fn_Ev2200Off1(OBJ_tdst_GameObject* self)
{
    if (Done(self, 9))
        return;
    // The sign of the speed along -x tells which way the hero left. A positive value sends her to
    // spot 1, while 0 or less, standing still included, makes her follow. After event 9 neither
    // happens.
    if (LEV_f_HeroSpeedAlong(HeroOf(self), -1.0f, 0.0f, 0.0f) > 0.0f)
        SendTo(self, 1);
    else
        Follow(self);
}

void fn_Ev2200On2(OBJ_tdst_GameObject* self)
{
    if (!Ran(self, 17))
        return;
    if (Step(self, 4) && !Ran(self, 0))
        LEV_Voice(CompanionOf(self), 220101, 7, 0.1f);
    int32_t* count = LEV_pi_Var(self, Off("mi_On2Count"));
    if (count && !Done(self, 7) && *count < 2)
    {
        if (*count == 0)
        {
            LEV_Voice(CompanionOf(self), 220101, 3, 0.1f);
            LEV_Voice(HeroOf(self), 220101, 4, 0.1f);
        }
        else if (*count == 1)
            LEV_Voice(HeroOf(self), 220101, 5, 0.1f);
        ++*count;
    }
    LEV_SetBit(self, StepBits, 4, false);
}

void fn_Ev2200On3(OBJ_tdst_GameObject* self)
{
    CombatAllowed(self, 1);
}

// The hero standing still (d = 0) sends her to spot 13.
void fn_Ev2200Off3(OBJ_tdst_GameObject* self)
{
    OBJ_tdst_GameObject* companion = CompanionOf(self);
    if (!companion)
        return;
    const float d = LEV_f_HeroSpeedAlong(HeroOf(self), 1.0f, 0.0f, 0.0f);
    // Her interactions are cancelled before either order, since she may still be busy with an
    // earlier one whichever way the hero went.
    fn_CancelAllInteractions(companion, 0);
    if (d > 0.0f)
        fn_FollowHero(companion);
    else
        fn_GoToObject(companion, Spot(self, 13));
}

void fn_Ev2200On4(OBJ_tdst_GameObject* self)
{
    LEV_Voice(CompanionOf(self), 220301, 11, 0.1f);
    CombatAllowed(self, 0);
}

// Arms the extra line that the next switch-on of event 2 may play.
void fn_Ev2200On7(OBJ_tdst_GameObject* self)
{
    LEV_SetBit(self, StepBits, 4);
}

void fn_Ev2200On8First(OBJ_tdst_GameObject* self)
{
    if (Ran(self, 17))
        LEV_Voice(CompanionOf(self), 220101, 11, 1.0f);
}

void fn_Ev2200On8(OBJ_tdst_GameObject* self)
{
    // Step 28 lets the timed wait start once. A switch-on before run 17 leaves the step clear, so
    // a later switch-on can still start it.
    if (Step(self, 28) || !Ran(self, 17))
        return;
    LEV_Stamp(self, StepTime);
    LEV_SetBit(self, OnWait, 8);
    LEV_SetBit(self, StepBits, 28);
}

void fn_Ev2200AfterOn8(OBJ_tdst_GameObject* self)
{
    if (Done(self, 9))
        LEV_SetBit(self, OnWait, 8, false);
    if (LEV_b_Elapsed(self, StepTime, 15.0f) && !Step(self, 5))
    {
        LEV_Voice(CompanionOf(self), 220101, 8, 0.1f);
        LEV_SetBit(self, StepBits, 5);
    }
    else if (LEV_b_Elapsed(self, StepTime, 30.0f) && !Step(self, 6))
    {
        LEV_Voice(CompanionOf(self), 220101, 9, 0.1f);
        LEV_SetBit(self, StepBits, 6);
        LEV_SetBit(self, StepBits, 22);
        LEV_SetBit(self, OnWait, 8, false);
    }
}

// Closes the gate of the area S198: its event messages are dropped from now.
void fn_Ev2200On9(OBJ_tdst_GameObject* self)
{
    // Only the flag of the other area is cleared. This script's own gate, bit 8, stays as it is.
    fn_SetActorManagerFlag(SCR_pst_ObjectOfKey(Actor_C_ManagerKey), RetiredGateBit, 0);
    CombatAllowed(self, 1);
    LEV_Voice(CompanionOf(self), 220101, 17, 0.1f);
    LEV_Voice(HeroOf(self), 220101, 18, 0.1f);
    LEV_Voice(CompanionOf(self), 220101, 19, 0.1f);
}

void fn_Ev2200On10(OBJ_tdst_GameObject* self)
{
    // The hint fits only between run 23 and the start of her errand, so run 1 or step 16 ends its
    // chance. Step 23 is the mark that it was played and is a different bit from run 23.
    if (Step(self, 23) || Ran(self, 1) || Step(self, 16) || !Ran(self, 23))
        return;
    LEV_Voice(CompanionOf(self), 220101, 22, 0.1f);
    LEV_SetBit(self, StepBits, 23);
}

// Her errand to keyed object 2212, once (step 16).
void UseKeyed2212(OBJ_tdst_GameObject* self)
{
    OBJ_tdst_GameObject* it = LEV_pst_Keyed(2212);
    // Returns before step 16 is set when the object is missing, so event 11 or run 10 can try
    // again later.
    if (!it || Step(self, 16))
        return;
    LEV_Voice(CompanionOf(self), 220101, 21, 0.1f);
    UseObject(self, it);
    LEV_SetBit(self, StepBits, 16);
}

void fn_Ev2200On11(OBJ_tdst_GameObject* self)
{
    if (!Ran(self, 23) || !Done(self, 9) || Step(self, 16))
        return;
    // Event 11 and run 10 may come in either order. If the run came first, the errand starts here;
    // otherwise she walks to spot 5, and run 10 starts it when it arrives.
    if (Ran(self, 10))
        UseKeyed2212(self);
    else
        WalkTo(self, Spot(self, 5));
}

void fn_Ev2200On14(OBJ_tdst_GameObject*)
{
    // The once-mark lives in the game state and not in this object's step bits, so the script's
    // own saved words have no part in it.
    if (LEV_b_GameStateBit(12))
        return;
    LEV_Voice(LEV_pst_CameraManager(), 220101, 6, 2.0f);
    LEV_SetGameStateBit(12);
}

void fn_Ev2200On15(OBJ_tdst_GameObject* self)
{
    // Run 3 makes the line pointless, and step 8 keeps it from repeating on later switch-ons.
    if (Step(self, 8) || Ran(self, 3))
        return;
    LEV_Voice(HeroOf(self), 220101, 16, 0.1f);
    LEV_SetBit(self, StepBits, 8);
}

void fn_Ev2200On17(OBJ_tdst_GameObject* self)
{
    SendTo(self, 7);
}

void fn_Ev2200On18(OBJ_tdst_GameObject* self)
{
    // Event 12 has no body in the table, yet its done bit is needed here: without it the line
    // stays back and a later switch-on tries again.
    if (Step(self, 24) || !Done(self, 12))
        return;
    LEV_Voice(CompanionOf(self), 220101, 30, 0.1f);
    LEV_SetBit(self, StepBits, 24);
}

void fn_Ev2200On19(OBJ_tdst_GameObject* self)
{
    // Starts the 20 s that fn_Ev2200WhileOn19 measures. The stamp and the wait bit belong
    // together, as the follow-up would otherwise measure from an older stamp.
    LEV_Stamp(self, StepTime);
    LEV_SetBit(self, OnWait, 19);
}

void fn_Ev2200WhileOn19(OBJ_tdst_GameObject* self)
{
    // The line is a nudge for a hero who has not reached run 3 within 20 s. Run 3 itself clears
    // the wait.
    if (Ran(self, 3) || !LEV_b_Elapsed(self, StepTime, 20.0f))
        return;
    LEV_Voice(CompanionOf(self), 220101, 29, 0.1f);
    LEV_SetBit(self, OnWait, 19, false);
}

void fn_Ev2200On20First(OBJ_tdst_GameObject* self)
{
    if (!Ran(self, 3))
        LEV_SetBit(self, StepBits, 11);
}

void fn_Ev2200Run16(OBJ_tdst_GameObject* self);

void fn_Ev2200On20(OBJ_tdst_GameObject* self)
{
    // Two marks guard the camera line: game-state bit 13 decides whether it plays at all, and step
    // 9 keeps this object from asking again.
    if (Ran(self, 3) && !Step(self, 9))
    {
        if (!LEV_b_GameStateBit(13))
        {
            LEV_Voice(LEV_pst_CameraManager(), 220102, 2, 0.1f);
            LEV_SetGameStateBit(13);
        }
        LEV_SetBit(self, StepBits, 9);
    }
    // Her errand to keyed object 2216 has begun but run 16 has not come, so she is put at its end,
    // spot 9, and run 16's body is played by hand. Bit 16 is then set here because no run message
    // does it, and a second switch-on skips all this.
    if (!Step(self, 19) || Ran(self, 16))
        return;
    PlaceAt(self, 9);
    fn_Ev2200Run16(self);
    LEV_SetBit(self, RunBits, 16);
}

void fn_Ev2200Off20(OBJ_tdst_GameObject* self)
{
    OBJ_tdst_GameObject* companion = CompanionOf(self);
    // Once step 19 is set she is on her errand to keyed object 2216, and the cancel below would
    // break it off.
    if (!companion || !Ran(self, 3) || Step(self, 19))
        return;
    const float d = LEV_f_HeroSpeedAlong(HeroOf(self), 0.0f, -1.0f, 0.0f);
    fn_CancelAllInteractions(companion, 0);
    if (d > 0.0f)
        fn_GoToObject(companion, Spot(self, 3));
    else
        fn_FollowHero(companion);
}

void fn_Ev2200On21(OBJ_tdst_GameObject* self)
{
    if (!Ran(self, 3))
        LEV_Voice(CompanionOf(self), 220102, 1, 0.1f);
}

// Her line and her errand to keyed object 2216, once (step 19); the line
// tells whether event 20 came before run 3.
void UseKeyed2216(OBJ_tdst_GameObject* self, OBJ_tdst_GameObject* it)
{
    // Callers pass an existing object and have tested step 19 already. This body sets the step
    // without testing it.
    LEV_Voice(CompanionOf(self), 220201, Step(self, 11) ? 1 : 2, 0.1f);
    UseObject(self, it);
    LEV_SetBit(self, StepBits, 19);
}

// Her errand to keyed object 2216 starts only with her beside the hero:
// heights less than 0.5 apart, less than 5 units in all.
void fn_Ev2200On22(OBJ_tdst_GameObject* self)
{
    if (Ran(self, 3) && Ran(self, 11) && Ran(self, 19))
    {
        OBJ_tdst_GameObject* it = LEV_pst_Keyed(2216);
        MATH_tdst_Vector d{};
        // An offset of 3, 3 and 0.4 has a length of about 4.26 and passes. One of 3, 4 and 0.4 is
        // about 5.02 and fails, and then a later switch-on tries again.
        if (it && !Step(self, 19) && Apart(self, &d) && std::fabs(d.z) < 0.5f && Length(d) < 5.0f)
            UseKeyed2216(self, it);
    }
    else if (Ran(self, 3) && Ran(self, 19) && !Ran(self, 4))
    {
        if (Step(self, 10))
            return;
        // Run 19 can play the same line, and step 10 is shared with it, so the line is heard from
        // whichever comes first.
        LEV_Voice(CompanionOf(self), 220201, 0, 7.0f);
        LEV_SetBit(self, StepBits, 10);
    }
    else if (Ran(self, 3) && Ran(self, 19) && Ran(self, 4) && !Ran(self, 11))
        SendTo(self, 8);
}

void fn_Ev2200On23(OBJ_tdst_GameObject* self)
{
    LEV_Voice(CompanionOf(self), 220301, 2, 1.0f);
}

void fn_Ev2200Off23(OBJ_tdst_GameObject* self)
{
    const float value = RunValueOf(self);
    // Wants the hero leaving along +y after run 6 with the run value strictly between 0.05 and
    // 0.95: 0.5 plays the line, while 0.95 does not. Step 30 makes it play once.
    if (LEV_f_HeroSpeedAlong(HeroOf(self), 0.0f, 1.0f, 0.0f) <= 0.0f || !Ran(self, 6) || Step(self, 30) ||
        !(value > 0.05f && value < 0.95f))
        return;
    LEV_Voice(CompanionOf(self), 220301, 5, 1.0f);
    LEV_SetBit(self, StepBits, 30);
}

void fn_Ev2200On24(OBJ_tdst_GameObject* self)
{
    LEV_Voice(CompanionOf(self), 220202, 0, 0.1f);
    LEV_Voice(HeroOf(self), 220202, 1, 0.1f);
    PlaceAt(self, 9);
    // Opens the two lines of event 25, which stay silent when event 24 was not passed.
    LEV_SetBit(self, StepBits, 12);
    LEV_Notify(self, LEV_pst_VarObject(self, Off("mo_NotifyOn24")), LEV_C_MsgNotice);
}

void fn_Ev2200On25(OBJ_tdst_GameObject* self)
{
    if (!Ran(self, 6) && Step(self, 12))
    {
        LEV_Voice(HeroOf(self), 220301, 4, 0.1f);
        LEV_Voice(CompanionOf(self), 220301, 3, 0.1f);
        LEV_SetBit(self, StepBits, 13);
    }
    // Set whether or not the lines played, because the follow-up on the run value does not depend
    // on them.
    LEV_SetBit(self, OnWait, 25);
}

// A line is due while the stamp set by run 6 is not 0 and the run value
// has fallen to 0.1 or below.
void fn_Ev2200WhileOn25(OBJ_tdst_GameObject* self)
{
    // Run 6 arms this by stamping mf_StepTime3 near full value. After a line the stamp goes back
    // to 0, so holding a low value does not repeat it; the value has to rise and fall again.
    float* due = LEV_pf_Var(self, Off("mf_StepTime3"));
    int32_t* count = LEV_pi_Var(self, Off("mi_On25Count"));
    if (!due || !count || RunValueOf(self) > 0.1f || *due == 0.0f)
        return;
    if (*count == 0)
    {
        LEV_Voice(CompanionOf(self), 220301, 7, 0.1f);
        LEV_Voice(HeroOf(self), 220301, 8, 0.1f);
    }
    else if (*count == 1)
        LEV_Voice(HeroOf(self), 220301, 9, 0.1f);
    else if (*count >= 2)
        LEV_Voice(HeroOf(self), 220301, 10, 0.1f);
    *due = 0.0f;
    ++*count;
}

void fn_Ev2200On26(OBJ_tdst_GameObject* self)
{
    WalkTo(self, Spot(self, 11));
}

void fn_Ev2200On27First(OBJ_tdst_GameObject* self)
{
    LEV_SetBit(self, OnWait, 27);
}

void fn_Ev2200On27(OBJ_tdst_GameObject* self)
{
    if (OBJ_tdst_GameObject* companion = CompanionOf(self))
        fn_TeleportToObject(companion, Spot(self, 10));
}

void fn_Ev2200On28(OBJ_tdst_GameObject* self)
{
    if (!Ran(self, 17) || Step(self, 29))
        return;
    LEV_Voice(CompanionOf(self), 220101, 10, 0.1f);
    LEV_SetBit(self, StepBits, 29);
}

void fn_Ev2200On29(OBJ_tdst_GameObject* self)
{
    LEV_Voice(CompanionOf(self), 220303, 0, 1.0f);
}

void fn_Ev2200On30(OBJ_tdst_GameObject* self)
{
    LEV_Voice(CompanionOf(self), 220302, 3, 0.1f);
}

void fn_Ev2200Run0(OBJ_tdst_GameObject* self)
{
    // She walks to spot 4 only between run 17 and event 9.
    if (Ran(self, 17) && !Done(self, 9))
        WalkTo(self, Spot(self, 4));
}

void fn_Ev2200Run1(OBJ_tdst_GameObject* self)
{
    OBJ_tdst_GameObject* it = LEV_pst_Keyed(2214);
    if (!it)
        return;
    UseObject(self, it);
    LEV_Voice(CompanionOf(self), 220101, 26, 1.0f);
}

void fn_Ev2200Run2(OBJ_tdst_GameObject* self)
{
    LEV_Voice(CompanionOf(self), 220101, 28, 0.1f);
    // The line is heard on every run 2, but after run 3 she has other places to be and is not sent
    // to spot 7.
    if (!Ran(self, 3))
        WalkTo(self, Spot(self, 7));
}

void fn_Ev2200Run3(OBJ_tdst_GameObject* self)
{
    // Ends event 19's wait, so the nudge towards run 3 cannot come after it.
    LEV_SetBit(self, OnWait, 19, false);
    // If the hero has already been through event 20, he speaks and she answers; otherwise she has
    // a line of her own.
    if (Done(self, 20))
    {
        LEV_Voice(HeroOf(self), 220101, 33, 3.5f);
        LEV_Voice(CompanionOf(self), 220101, 32, 0.1f);
    }
    else
        LEV_Voice(CompanionOf(self), 220101, 31, 3.5f);
    LEV_SetBit(self, RunWait, 3, false);
    LEV_SetBit(self, StepBits, 15);
    SendTo(self, 3);
}

void fn_Ev2200Run4(OBJ_tdst_GameObject* self)
{
    // The same state as the last branch of event 22, except that an errand already started under
    // step 19 is left alone.
    if (Ran(self, 3) && Ran(self, 19) && Ran(self, 4) && !Ran(self, 11) && !Step(self, 19))
        SendTo(self, 8);
}

void fn_Ev2200Run6(OBJ_tdst_GameObject* self)
{
    // In effect a full run value. The stamp is a fresh arming of event 25's follow-up.
    if (RunValueOf(self) > 0.9999f)
        LEV_Stamp(self, Off("mf_StepTime3"));
}

void fn_Ev2200Run9(OBJ_tdst_GameObject* self)
{
    WalkTo(self, Spot(self, 13));
    LEV_Voice(CompanionOf(self), 220302, 0, 0.1f);
    CombatAllowed(self, 0);
}

void fn_Ev2200Run10(OBJ_tdst_GameObject* self)
{
    // Run 10's own bit is still clear while this body runs, which is why the test names only the
    // other conditions.
    if (Ran(self, 23) && Done(self, 9) && !Step(self, 16))
        UseKeyed2212(self);
}

void fn_Ev2200Run11(OBJ_tdst_GameObject* self)
{
    if (!Ran(self, 3) || !Ran(self, 19))
        return;
    OBJ_tdst_GameObject* it = LEV_pst_Keyed(2216);
    // Unlike event 22, this path asks for no closeness between her and the hero.
    if (it && !Step(self, 19))
        UseKeyed2216(self, it);
}

void fn_Ev2200Run12(OBJ_tdst_GameObject* self)
{
    OBJ_tdst_GameObject* it = LEV_pst_Keyed(2201);
    if (!it)
        return;
    UseObject(self, it);
    LEV_Voice(CompanionOf(self), 220101, 25, 0.1f);
    LEV_Notify(self, LEV_pst_CameraManager(), LEV_C_MsgCameraCue);
}

void fn_Ev2200Run14(OBJ_tdst_GameObject* self)
{
    LEV_Voice(CompanionOf(self), 220101, 27, 0.1f);
    LEV_Notify(self, LEV_pst_CameraManager(), LEV_C_MsgCameraCue);
    SendTo(self, 6);
}

void fn_Ev2200Run16(OBJ_tdst_GameObject* self)
{
    LEV_Voice(CompanionOf(self), 220201, 3, 0.1f);
    LEV_SetBit(self, RunWait, 16);
    LEV_Stamp(self, StepTime);
    WalkTo(self, Spot(self, 9));
}

// Run 16's walk: spot 9 every frame for 1.5 s, her line at 2 s and the
// hero's at 4.5 s chosen by how far apart they are, and at 7 s keyed object
// 2205 (the wait goes on until it exists).
void fn_Ev2200AfterRun16(OBJ_tdst_GameObject* self)
{
    // The order is repeated on each pass at first, and given once more with her line at 2 s.
    if (!LEV_b_Elapsed(self, StepTime, 1.5f))
        WalkTo(self, Spot(self, 9));
    if (LEV_b_Elapsed(self, StepTime, 2.0f) && !Step(self, 17))
    {
        LEV_Voice(CompanionOf(self), 220201, Near(self) ? 4 : 5, 0.1f);
        WalkTo(self, Spot(self, 9));
        LEV_SetBit(self, StepBits, 17);
    }
    if (LEV_b_Elapsed(self, StepTime, 4.5f) && !Step(self, 18))
    {
        LEV_Voice(HeroOf(self), 220201, Near(self) ? 6 : 7, 0.1f);
        LEV_SetBit(self, StepBits, 18);
    }
    if (!LEV_b_Elapsed(self, StepTime, 7.0f))
        return;
    // The wait bit falls only when the object is found. Until then steps 17 and 18 keep the lines
    // from playing again.
    if (OBJ_tdst_GameObject* it = LEV_pst_Keyed(2205))
    {
        WalkTo(self, it);
        LEV_SetBit(self, RunWait, 16, false);
    }
}

void fn_Ev2200Run17(OBJ_tdst_GameObject* self)
{
    SendTo(self, 1);
}

void fn_Ev2200Run18(OBJ_tdst_GameObject* self)
{
    AI_SNDStopVoices();
    // Bit 18 is set after the body, so it is clear on the first run. Repeats only stop the voices.
    if (Ran(self, 18))
        return;
    LEV_Voice(CompanionOf(self), 220101, 24, 1.0f);
    LEV_Voice(HeroOf(self), 220101, 12, 0.1f);
}

void fn_Ev2200Run19(OBJ_tdst_GameObject* self)
{
    // The first two branches leave out bit 19, since on the first run 19 it is not set yet.
    if (Ran(self, 3) && Ran(self, 11))
    {
        OBJ_tdst_GameObject* it = LEV_pst_Keyed(2216);
        if (it && !Step(self, 19))
            UseKeyed2216(self, it);
    }
    else if (Ran(self, 3) && !Ran(self, 4))
    {
        if (Step(self, 10))
            return;
        LEV_Voice(CompanionOf(self), 220201, 0, 2.0f);
        LEV_SetBit(self, StepBits, 10);
    }
    else if (Ran(self, 3) && Ran(self, 19) && !Ran(self, 11) && !Step(self, 19))
        SendTo(self, 8);
}

void fn_Ev2200Run21(OBJ_tdst_GameObject* self)
{
    AI_SNDStopVoices();
    if (!Ran(self, 21))
        LEV_Voice(CompanionOf(self), 220302, 0, 1.0f);
}

void PackResume(OBJ_tdst_GameObject* self)
{
    // Written as true or false each time, so an old mark does not outlive an errand that has
    // ended. Step 16 set with run 14 missing means she was still on her way.
    LEV_SetBit(self, StepBits, 27, Step(self, 16) && !Ran(self, 14));
}

void Resume(OBJ_tdst_GameObject* self)
{
    if (!Step(self, 27))
        return;
    StartKeyedErrand(self);
    // StartKeyedErrand does not report whether the object was there, so it is looked up again.
    // While it is missing the mark stays and the next pass repeats the start.
    if (LEV_pst_Keyed(2201))
        LEV_SetBit(self, StepBits, 27, false);
}

constexpr LEV_tde_UpdateForm WhileOn = LEV_C_UpdateWhileOn;
// The row number is the event number, so empty rows must stay in place. The columns are the first
// switch-on, a repeated one, every one, the switch-off, the follow-up and its form.
constexpr LEV_tdst_OnOffBodies OnOff[31] = {
    {fn_Ev2200On0},
    {nullptr, nullptr, fn_Ev2200On1, fn_Ev2200Off1},
    {nullptr, nullptr, fn_Ev2200On2},
    {nullptr, nullptr, fn_Ev2200On3, fn_Ev2200Off3},
    {fn_Ev2200On4},
    {},
    {},
    {nullptr, nullptr, fn_Ev2200On7},
    {fn_Ev2200On8First, nullptr, fn_Ev2200On8, nullptr, fn_Ev2200AfterOn8, LEV_C_UpdateReported},
    {fn_Ev2200On9},
    {nullptr, nullptr, fn_Ev2200On10},
    {nullptr, nullptr, fn_Ev2200On11},
    {},
    {},
    {fn_Ev2200On14},
    {nullptr, nullptr, fn_Ev2200On15},
    {},
    {fn_Ev2200On17},
    {nullptr, nullptr, fn_Ev2200On18},
    {fn_Ev2200On19, nullptr, nullptr, nullptr, fn_Ev2200WhileOn19, WhileOn},
    {fn_Ev2200On20First, nullptr, fn_Ev2200On20, fn_Ev2200Off20},
    {fn_Ev2200On21},
    {nullptr, nullptr, fn_Ev2200On22},
    {fn_Ev2200On23, nullptr, nullptr, fn_Ev2200Off23},
    {fn_Ev2200On24},
    {fn_Ev2200On25, nullptr, nullptr, nullptr, fn_Ev2200WhileOn25, WhileOn},
    {fn_Ev2200On26},
    {fn_Ev2200On27First, nullptr, fn_Ev2200On27},
    {nullptr, nullptr, fn_Ev2200On28},
    {fn_Ev2200On29},
    {fn_Ev2200On30},
};
// Indexed by run number. Runs 22 to 24 have no written row and so get empty bodies, though the bit
// of run 23 is tested by events 10 and 11 and by run 10.
constexpr LEV_tdst_RunBodies Runs[25] = {
    {fn_Ev2200Run0},
    {fn_Ev2200Run1},
    {fn_Ev2200Run2},
    {fn_Ev2200Run3},
    {fn_Ev2200Run4},
    {},
    {fn_Ev2200Run6},
    {},
    {},
    {fn_Ev2200Run9},
    {fn_Ev2200Run10},
    {fn_Ev2200Run11},
    {fn_Ev2200Run12},
    {},
    {fn_Ev2200Run14},
    {},
    {fn_Ev2200Run16, fn_Ev2200AfterRun16},
    {fn_Ev2200Run17},
    {fn_Ev2200Run18},
    {fn_Ev2200Run19},
    {},
    {fn_Ev2200Run21},
};
constexpr LEV_tdst_EventScript Script = {&Layout, OnOff, Runs, PackResume, Resume};
} // namespace

void fn_Ev2200Switch(OBJ_tdst_GameObject* object, int32_t n, int32_t on)
{
    LEV_SwitchEvent(object, Script, n, on);
}

void fn_Ev2200Run(OBJ_tdst_GameObject* object, int32_t n)
{
    LEV_RunEvent(object, Script, n);
}

void fn_Ev2200Save(OBJ_tdst_GameObject* object)
{
    LEV_SaveEventState(object, Script);
}

void fn_Ev2200Restore(OBJ_tdst_GameObject* object)
{
    LEV_LoadEventState(object, Script);
}

void fn_Ev2200PackResume(OBJ_tdst_GameObject* object)
{
    // The guard is tested first, and the inner body works on the object it holds, not on the raw
    // argument.
    SCR_tdst_ProcGuard guard(object);
    if (guard)
        PackResume(guard.pst_Object);
}

void fn_Ev2200Resume(OBJ_tdst_GameObject* object)
{
    SCR_tdst_ProcGuard guard(object);
    if (guard)
        Resume(guard.pst_Object);
}

int32_t EventScript2200_Messages()
{
    return LEV_i_EventMessages(Script);
}

int32_t EventScript2200_Update()
{
    return LEV_i_EventUpdate(Script);
}

int32_t EventScript2200_Register()
{
    return LEV_i_EventEnter(Script);
}

int32_t EventScript2200_Remove()
{
    return LEV_i_EventLeave(Script);
}

int32_t EventScript2200_SaveNow()
{
    return LEV_i_EventSaveNow(Script);
}
