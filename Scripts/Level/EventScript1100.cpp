// The area event script 1100 (events 1100-1112, runs 1100-1104): it leads
// the companion between ten spots of the area and keeps her out of combat,
// plays the area's commentary once per game (game-state bits 5, 8, 10 and
// 14), steps the game state's counter at 180 and hides the objects on her
// bones 2, 7 and 9 when the area is entered. Its bodies carry two names:
// fn_Ev1100On0 is also called fn_EventOn0, fn_Ev1100On1 fn_EventOnEvery1,
// fn_Ev1100On2 fn_EventOn2, fn_Ev1100On3 fn_EventOn3, fn_Ev1100On3Again
// fn_EventOnAgain3, fn_Ev1100On4 fn_EventOn4, fn_Ev1100On5
// fn_EventOnEvery5, fn_Ev1100On6 fn_EventOn6, fn_Ev1100On7 fn_EventOn7,
// fn_Ev1100On8 fn_EventOn8, fn_Ev1100On11 fn_EventOn11, fn_Ev1100On12
// fn_EventOn12, fn_Ev1100Off1 fn_EventOff1, fn_Ev1100AfterOn0
// fn_EventUpdate0, fn_Ev1100AfterOn1 fn_EventUpdate1, fn_Ev1100WhileOn6
// fn_EventUpdate6, fn_Ev1100WhileOn7 fn_EventUpdate7, fn_Ev1100WhileOn11
// fn_EventUpdate11, fn_Ev1100Run1 fn_EventRun1, fn_Ev1100Run2
// fn_EventRun2, fn_Ev1100Run3 fn_EventRun3, fn_Ev1100Run4 fn_EventRun4,
// fn_Ev1100Switch fn_SwitchEvent, fn_Ev1100Run fn_RunEvent, fn_Ev1100Save
// fn_SaveEventState and fn_Ev1100Restore fn_LoadEventState. Its words are
// read and set by the flag-word procedures of their offsets
// (fn_SetEventBit4, fn_bGetEventBit4, fn_SetEventBit8, fn_bGetEventBit8,
// fn_SetEventBit12, fn_bGetEventBit12, fn_SetEventBit16,
// fn_bGetEventBit16, fn_SetEventBit24, fn_bGetEventBit24); the engine sets
// the on, ever-on and run bits after each message.
#include "AIcontext.h"
#include "AIinterp.h"
#include "AIfunctions_snd.h"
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
    return LEV_ul_Off(EventScript1100_Vars, name);
}
constexpr uint32_t StepTime = Off("mf_StepTime"), StepTime2 = Off("mf_StepTime2"), Hero = Off("mo_Hero"),
                   Companion = Off("mo_Companion"), Spot0 = Off("mo_Spot");
constexpr uint32_t CounterOffset = 180, CounterGuardOffset = 208, AreaCounterOffset = 236;
constexpr int32_t AreaNumber = 3;

constexpr LEV_tdst_SavedWord Saved[] = {{Off("mi_DoneBits")}, {Off("mi_OnWaitBits")},    {Off("mi_RunBits")},
                                        {Off("mi_StepBits")}, {Off("mf_StepTime"), true}, {StepTime2, true}};
constexpr uint32_t Spots[] = {Spot0,      Spot0 + 4,  Spot0 + 8,  Spot0 + 12, Spot0 + 16,
                              Spot0 + 20, Spot0 + 24, Spot0 + 28, Spot0 + 32, Spot0 + 36};

constexpr LEV_tdst_EventLayout MakeLayout()
{
    LEV_tdst_EventLayout l{};
    l.sz_Model = "EventScript1100";
    l.i_Base = 1100;
    l.i_OnCount = 13;
    l.i_RunCount = 5;
    l.st_On = {Off("mi_OnBits")};
    l.st_Done = {Off("mi_DoneBits")};
    l.st_Run = {Off("mi_RunBits")};
    l.st_Step = {Off("mi_StepBits")};
    l.st_OnWait = {Off("mi_OnWaitBits")};
    l.ul_Owner = Off("mk_owner");
    l.ul_Hero = Hero;
    l.ul_Companion = Companion;
    l.i_AreaNumber = AreaNumber;
    l.pst_Saved = Saved;
    l.ul_SavedCount = 6;
    l.pul_Spots = Spots;
    l.ul_SpotCount = 10;
    return l;
}
constexpr LEV_tdst_EventLayout Layout = MakeLayout();
LEV_AREA_READERS(Layout)

int32_t GameStateInt(uint32_t offset, int32_t none)
{
    const int32_t* p = LEV_pi_GameStateInt(offset);
    return p ? *p : none;
}

void fn_Ev1100On0(OBJ_tdst_GameObject* self)
{
    OBJ_tdst_GameObject* companion = CompanionOf(self);
    if (!companion)
        return;
    LEV_SendCompanion(companion, Spot(self, 0));
    fn_SetCombatAllowed(companion, 0);
    fn_SetEventBit12(self, 0, 1);
    LEV_Stamp(self, StepTime);
}

void fn_Ev1100On1(OBJ_tdst_GameObject* self)
{
    OBJ_tdst_GameObject* companion = CompanionOf(self);
    if (!companion || Ran(self, 0))
        return;
    LEV_SendCompanion(companion, Spot(self, 0));
    fn_SetCombatAllowed(companion, 0);
}

void fn_Ev1100Off1(OBJ_tdst_GameObject* self)
{
    if (Ran(self, 0) || Done(self, 2))
        return;
    fn_SetEventBit12(self, 1, 1);
    LEV_Stamp(self, StepTime2);
}

void fn_Ev1100On2(OBJ_tdst_GameObject* self)
{
    OBJ_tdst_GameObject* companion = CompanionOf(self);
    if (!companion)
        return;
    LEV_PlaceCompanion(companion, Spot(self, 3));
    fn_SetCombatAllowed(companion, 0);
    if (int32_t* counter = LEV_pi_GameStateInt(CounterOffset))
        *counter = 3;
}

void fn_Ev1100On3(OBJ_tdst_GameObject* self)
{
    OBJ_tdst_GameObject* companion = CompanionOf(self);
    if (!companion)
        return;
    LEV_SendCompanion(companion, Spot(self, 5));
    // Skipped rather than queued behind other lines.
    if (AI_SNDIsVoiceQueueEmpty())
        LEV_Voice(HeroOf(self), 110201, 0, 1.0f);
}

void fn_Ev1100On3Again(OBJ_tdst_GameObject* self)
{
    OBJ_tdst_GameObject* companion = CompanionOf(self);
    if (companion && !Done(self, 4))
        LEV_PlaceCompanion(companion, Spot(self, 5));
}

void fn_Ev1100On4(OBJ_tdst_GameObject* self)
{
    OBJ_tdst_GameObject* companion = CompanionOf(self);
    if (!companion)
        return;
    LEV_SendCompanion(companion, Spot(self, 5));
    if (AI_SNDIsVoiceQueueEmpty())
        LEV_Voice(HeroOf(self), 110201, 1, 2.0f);
}

void fn_Ev1100On5(OBJ_tdst_GameObject* self)
{
    OBJ_tdst_GameObject* companion = CompanionOf(self);
    if (companion && !Done(self, 6))
        LEV_PlaceCompanion(companion, Spot(self, 6));
}

void fn_Ev1100On6(OBJ_tdst_GameObject* self)
{
    OBJ_tdst_GameObject* companion = CompanionOf(self);
    if (!companion)
        return;
    LEV_PlaceCompanion(companion, Spot(self, 6));
    fn_GoToObject(companion, Spot(self, 7));
    LEV_Voice(HeroOf(self), 110204, 1, 1.5f);
    fn_SetEventBit12(self, 6, 1);
}

void fn_Ev1100On7(OBJ_tdst_GameObject* self)
{
    fn_SetEventBit12(self, 7, 1);
}

void fn_Ev1100On8(OBJ_tdst_GameObject* self)
{
    if (OBJ_tdst_GameObject* companion = CompanionOf(self))
        LEV_PlaceCompanion(companion, Spot(self, 4));
}

void fn_Ev1100On11(OBJ_tdst_GameObject* self)
{
    fn_SetEventBit12(self, 11, 1);
    LEV_Stamp(self, StepTime);
}

void fn_Ev1100On12(OBJ_tdst_GameObject* self)
{
    if (GameStateInt(AreaCounterOffset, -1) == 0)
        LEV_Voice(HeroOf(self), 450101, 0, 0.1f);
}

// Event 0's errand: half a second after it she goes on to spot 1, unless
// event 1 came on meanwhile; run 0 or event 2 end the wait.
void fn_Ev1100AfterOn0(OBJ_tdst_GameObject* self)
{
    OBJ_tdst_GameObject* companion = CompanionOf(self);
    if (!companion)
        return;
    if (Ran(self, 0) || Done(self, 2))
    {
        fn_SetEventBit12(self, 0, 0);
        return;
    }
    if (!LEV_b_Elapsed(self, StepTime, 0.5f) || LEV_b_Test(fn_bGetEventBit16, self, 0) || Done(self, 1))
        return;
    LEV_SendCompanion(companion, Spot(self, 1));
    fn_SetCombatAllowed(companion, 0);
    fn_SetEventBit16(self, 0, 1);
    fn_SetEventBit12(self, 0, 0);
}

void fn_Ev1100AfterOn1(OBJ_tdst_GameObject* self)
{
    OBJ_tdst_GameObject* companion = CompanionOf(self);
    if (!companion)
        return;
    if (Ran(self, 0))
    {
        fn_SetEventBit12(self, 1, 0);
        return;
    }
    if (!LEV_b_Elapsed(self, StepTime2, 5.0f))
        return;
    LEV_SendCompanion(companion, Spot(self, 1));
    fn_SetEventBit12(self, 1, 0);
}

void fn_Ev1100WhileOn6(OBJ_tdst_GameObject* self)
{
    if (LEV_b_GameStateBit(5) || !LEV_b_HeroAvailable(HeroOf(self)))
        return;
    LEV_Voice(LEV_pst_CameraManager(), 110204, 0, 3.5f);
    LEV_SetGameStateBit(5);
    fn_SetEventBit12(self, 6, 0);
}

void fn_Ev1100WhileOn7(OBJ_tdst_GameObject* self)
{
    OBJ_tdst_GameObject* hero = HeroOf(self);
    if (!LEV_b_HeroAvailable(hero))
        return;
    LEV_Voice(hero, 110205, 0, 10.0f);
    LEV_Voice(hero, 110205, 1, 13.0f);
    fn_SetEventBit12(self, 7, 0);
}

// The hint of event 11: the camera's line once per game, then the hero's
// two lines 33 s and 41 s after the switch-on; the polling ends at 41 s
// whether or not the hero could speak.
void fn_Ev1100WhileOn11(OBJ_tdst_GameObject* self)
{
    OBJ_tdst_GameObject* hero = HeroOf(self);
    const bool available = LEV_b_HeroAvailable(hero);
    if (!LEV_b_GameStateBit(10) && available)
    {
        LEV_Voice(LEV_pst_CameraManager(), 110203, 0, 1.0f);
        LEV_SetGameStateBit(10);
    }
    else if (LEV_b_Elapsed(self, StepTime, 33.0f) && !LEV_b_Test(fn_bGetEventBit16, self, 2) &&
             LEV_b_GameStateBit(10))
    {
        if (available)
        {
            LEV_Voice(hero, 110203, 1, 1.0f);
            fn_SetEventBit16(self, 2, 1);
        }
    }
    else if (LEV_b_Elapsed(self, StepTime, 41.0f))
    {
        if (available)
            LEV_Voice(hero, 110203, 2, 1.0f);
        fn_SetEventBit12(self, 11, 0);
    }
}

void fn_Ev1100Run1(OBJ_tdst_GameObject* self)
{
    OBJ_tdst_GameObject* companion = CompanionOf(self);
    if (!companion)
        return;
    if (!LEV_b_GameStateBit(14))
    {
        LEV_Voice(LEV_pst_CameraManager(), 110101, 14, 1.5f);
        LEV_SetGameStateBit(14);
    }
    if (!Done(self, 2))
        LEV_PlaceCompanion(companion, Spot(self, 2));
}

void fn_Ev1100Run2(OBJ_tdst_GameObject*)
{
    if (LEV_b_GameStateBit(8))
        return;
    LEV_Voice(LEV_pst_CameraManager(), 110202, 0, 1.0f);
    LEV_SetGameStateBit(8);
}

// The counter at 180 steps 0 -> 1 -> 2 with a line each, as the guard at
// 208 allows (-1 both steps, 0 only the second); 3 and above end it.
void fn_Ev1100Run3(OBJ_tdst_GameObject* self)
{
    int32_t* counter = LEV_pi_GameStateInt(CounterOffset);
    const int32_t guard = GameStateInt(CounterGuardOffset, 1);
    if (!counter || *counter >= 3)
        return;
    if (*counter == 0 && guard == -1)
    {
        LEV_Voice(HeroOf(self), 110101, 8, 0.1f);
        *counter = 1;
    }
    else if (*counter == 1 && (guard == -1 || guard == 0))
    {
        LEV_Voice(HeroOf(self), 110101, 9, 0.1f);
        *counter = 2;
    }
}

void fn_Ev1100Run4(OBJ_tdst_GameObject* self)
{
    const int32_t c = GameStateInt(AreaCounterOffset, -1);
    if (c == 0 || c == 1)
        LEV_Voice(HeroOf(self), 450101, c + 1, 0.1f);
}

constexpr LEV_tdst_OnOffBodies OnOff[13] = {
    {fn_Ev1100On0, nullptr, nullptr, nullptr, fn_Ev1100AfterOn0, LEV_C_UpdateAlways},
    {nullptr, nullptr, fn_Ev1100On1, fn_Ev1100Off1, fn_Ev1100AfterOn1, LEV_C_UpdateReported},
    {fn_Ev1100On2},
    {fn_Ev1100On3, fn_Ev1100On3Again},
    {fn_Ev1100On4},
    {nullptr, nullptr, fn_Ev1100On5},
    {fn_Ev1100On6, nullptr, nullptr, nullptr, fn_Ev1100WhileOn6, LEV_C_UpdateWhileOn},
    {fn_Ev1100On7, nullptr, nullptr, nullptr, fn_Ev1100WhileOn7, LEV_C_UpdateWhileOn},
    {fn_Ev1100On8},
    {fn_Ev1100On8},
    {},
    {fn_Ev1100On11, nullptr, nullptr, nullptr, fn_Ev1100WhileOn11, LEV_C_UpdateWhileOn},
    {fn_Ev1100On12},
};
constexpr LEV_tdst_RunBodies Runs[5] = {{}, {fn_Ev1100Run1}, {fn_Ev1100Run2}, {fn_Ev1100Run3}, {fn_Ev1100Run4}};
constexpr LEV_tdst_EventScript Script = {&Layout, OnOff, Runs};
} // namespace

LEV_EVENT_SCRIPT_ROUTINES(1100, EventScript1100, Script)

int32_t EventScript1100_Register()
{
    LEV_i_EventEnter(Script);
    if (OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject)
        if (OBJ_tdst_GameObject* companion = CompanionOf(self))
            fn_SetBoneObjectsShown_2_7_9(companion, 0);
    return AI_C_Code_CompiledEnd;
}

int32_t EventScript1100_SaveNow()
{
    return LEV_i_EventSaveNow(Script);
}
