// Hint zones (HintZone): a zone waits for the hero inside its volume, then
// runs the hint state its data names, which requests its hint every frame
// while its condition holds and goes back to waiting by its exit rule.
#include "AIcompiled.h"
#include "AIfunctions_act.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_col.h"
#include "AIfunctions_obj.h"
#include "AItime.h"
#include "HintKeys.h"
#include "HintZonePrivate.h"

// Drives each zone as a track of state functions. HintZone_Waiting zeroes the shared stage, flags
// and timer, then switches the track to the state held in the zone's variables. Simple states are
// table rows that Run interprets; those with stages, timers or several texts have their own
// function. They share one variable block, so the meaning of mi_Stage and the flags depends on the
// running state, which relies on Waiting having cleared them. Going back to waiting lets the cycle
// repeat, while stopping the track ends it. This function fetches the block, and its callers
// return early when it is null.
HintZone_tdst_Run HintZone_st_Current()
{
    OBJ_tdst_GameObject* zone = AI_gpst_CurrentGameObject;
    return {zone, GameFlow_pc_ObjectVar(zone, 0, SCR_ul_VarsEnd(HintZone_Vars))};
}

// False when either object is missing, so without a hero the exit rules treat him as outside.
bool HintZone_b_HeroInside(OBJ_tdst_GameObject* zone)
{
    OBJ_tdst_GameObject* hero = Hint_pst_Hero();
    return zone && hero && AI_COLBVContainsObject(zone, hero);
}

// Only asks for the track change and returns; code that a caller runs after this call still
// executes, as in HintZone_Hint10.
int32_t HintZone_BackToWaiting()
{
    AI_AITrackCurChange(AI_pst_FunctionOfKey(Hint_C_Key_HintZone_Waiting));
    return AI_C_Code_CompiledEnd;
}

// The common exit rule. The switch to waiting is a side effect of this call, so it happens even if
// the caller drops the result.
int32_t HintZone_Leave(OBJ_tdst_GameObject* zone)
{
    return HintZone_b_HeroInside(zone) ? HintZone_C_Go : HintZone_BackToWaiting();
}

// Callable every frame: mi_Stage goes from 0 to 1 on the first call, and later calls keep the
// original start time. A state using this timer must not use mi_Stage for anything else.
void HintZone_StartTimer(char* v)
{
    if (HZ_INT(v, "mi_Stage") == 0)
    {
        HZ_FLOAT(v, "mf_Timer") = AI_TIMEGetTime();
        HZ_INT(v, "mi_Stage") = 1;
    }
}

// Meaningful only after HintZone_StartTimer; before that mf_Timer holds the 0 written by
// HintZone_Waiting.
bool HintZone_b_Elapsed(char* v, float seconds)
{
    return AI_TIMEIsElapsed(HZ_FLOAT(v, "mf_Timer"), seconds) != 0;
}

namespace
{
int32_t Mode()
{
    return Hint_i_Ask(fn_iGetHeroClass7Mode);
}
int32_t Climb()
{
    return Hint_i_Ask(fn_iGetHeroClass5State);
}
bool Class8()
{
    return Hint_i_Ask(fn_bIsHeroClass8) != 0;
}
bool Rope1091()
{
    return Hint_i_Ask(fn_bIsHeroClass9State1091) != 0;
}
// The x component of the hero's sight vector. It is 0 without a hero, which the tests below count
// with the negative side.
float SightX()
{
    MATH_tdst_Vector sight{};
    if (OBJ_tdst_GameObject* hero = Hint_pst_Hero())
        AI_OBJGetSight(hero, &sight);
    return sight.x;
}

// Only StayWhile and BackUnless call the row's test. They differ when it fails with the hero
// inside: StayWhile keeps the state, BackUnless returns to waiting.
enum class Exit : uint8_t
{
    Leave,         // back to waiting when the hero is outside
    StayWhile,     // while the test holds stay, else leave
    BackUnless,    // back to waiting when the test fails or the hero is outside
    StopOutside,   // the track ends when the hero is outside
    None,          // the state stays
};

// A hint state of the plain kind: a condition, a hint and its text, the
// show counter it zeroes, and its exit.
struct Plain
{
    int32_t hint;
    // Gates the request only; the counter reset and the exit rule run whether or not it holds.
    bool (*condition)();
    bool set; // ask first and write the slot, rather than request
    // Must be the name of a text variable in HintZone_Vars, since Run looks it up there.
    const char* text;
    int32_t zeroed; // counter set to 0 every frame, -1 none
    Exit exit;
    bool (*test)(); // the exit's test
};

// Runs one frame of a table row in a fixed order: reset the counter, request the hint if the
// condition holds, then apply the exit. A hint can therefore still be requested on the frame in
// which the hero is found outside.
int32_t Run(const Plain& p)
{
    const HintZone_tdst_Run z = HintZone_st_Current();
    if (!z.pc_Vars)
        return AI_C_Code_CompiledEnd;
    if (p.zeroed >= 0)
        Hint_SetCounter(p.zeroed, 0);
    if (p.condition())
    {
        // The name comes from the row at run time, so the consteval ZoneVar behind HZ_TEXT cannot
        // be used here.
        const AI_tdst_TextRef& text = GF_Ref<AI_tdst_TextRef>(z.pc_Vars, SCR_Var(HintZone_Vars, p.text));
        if (p.set)
            Hint_SetIfAllowed(p.hint, text);
        else
            Hint_Request(p.hint, text);
    }
    switch (p.exit)
    {
    case Exit::Leave:
        return HintZone_Leave(z.pst_Zone);
    case Exit::StayWhile:
        // While the test holds the hero's position is ignored, so the state can outlast his stay
        // in the volume.
        return p.test() ? HintZone_C_Go : HintZone_Leave(z.pst_Zone);
    case Exit::BackUnless:
        return p.test() && HintZone_b_HeroInside(z.pst_Zone) ? HintZone_C_Go : HintZone_BackToWaiting();
    case Exit::StopOutside:
        // Ends the track instead of returning to waiting, so the zone does not start over by
        // itself.
        return HintZone_b_HeroInside(z.pst_Zone) ? HintZone_C_Go : AI_AITrackCurStop();
    case Exit::None:
        break;
    }
    return AI_C_Code_CompiledEnd;
}

bool Always()
{
    return true;
}
bool ModeZero()
{
    return Mode() == 0;
}
bool ModeNotZero()
{
    return Mode() != 0;
}
bool ClimbNotZero()
{
    return Climb() != 0;
}
bool ClimbIs1()
{
    return Climb() == 1;
}
bool ClimbIs2()
{
    return Climb() == 2;
}
bool NoFlag108()
{
    return Hint_i_Ask(fn_bCheckHeroVariable108) == 0;
}
bool Rope1093()
{
    return Hint_i_Ask(fn_bIsHeroClass9State1093) != 0;
}
bool Rope1092()
{
    return Hint_i_Ask(fn_bIsHeroClass9State1092) != 0;
}
bool NotRope1091()
{
    return !Rope1091();
}
bool ModeOrClass8()
{
    return Mode() != 0 || Class8();
}
bool State1501()
{
    return Hint_i_Ask(fn_bIsHeroState1501) != 0;
}
// A sight x of exactly 0 counts as backward, matching the split between hints 57 and 58 in
// HintZone_Hints57And58.
bool LookingBackward()
{
    return Mode() != 0 && SightX() <= 0.0f;
}
// Fills the test slot of rows whose exit never calls it. Paired with StayWhile it would act like
// Leave; paired with BackUnless it would go back to waiting every frame.
bool None()
{
    return false;
}

// Example of a row: hint 30 is set every frame if the manager allows it, no counter is touched,
// and the state stays while the class 5 state is not 0, even outside the volume.
constexpr Plain Hint30{30, Always, true, "mt_Text40", -1, Exit::StayWhile, ClimbNotZero};
constexpr Plain Hint32{32, NoFlag108, false, "mt_Text40", -1, Exit::StayWhile, Rope1093};
// The counter zeroed here is that of hint 0, not of hint 36: only hints 0 to 27 have one, so these
// rows always name another hint's counter.
constexpr Plain Hint36{36, ModeZero, false, "mt_Text40", 0, Exit::Leave, None};
constexpr Plain Hint37{37, ModeOrClass8, true, "mt_Text40", 0, Exit::Leave, None};
constexpr Plain Hint38{38, Class8, true, "mt_Text40", 0, Exit::StayWhile, Class8};
constexpr Plain Hint39{39, ModeNotZero, true, "mt_Text40", 0, Exit::Leave, None};
constexpr Plain Hint40{40, ModeNotZero, true, "mt_Text40", -1, Exit::Leave, None};
constexpr Plain Hint41{41, NotRope1091, true, "mt_Text40", 6, Exit::Leave, None};
constexpr Plain Hint42{42, Rope1091, true, "mt_Text40", 6, Exit::Leave, None};
constexpr Plain Hint44{44, Always, true, "mt_Text40", -1, Exit::StayWhile, ClimbIs2};
constexpr Plain Hint45{45, ClimbNotZero, true, "mt_Text40", -1, Exit::Leave, None};
constexpr Plain Hint46{46, Always, true, "mt_Text40", -1, Exit::StayWhile, ClimbIs1};
constexpr Plain Hint51{51, ModeOrClass8, false, "mt_Text40", -1, Exit::Leave, None};
constexpr Plain Hint52{52, Rope1091, false, "mt_Text40", -1, Exit::Leave, None};
constexpr Plain Hint53{53, Always, false, "mt_Text40", -1, Exit::StayWhile, ClimbIs1};
// When the mode stops being 0 the zone returns to waiting even with the hero inside. Waiting does
// not look at the mode, so it can start this state again straight away.
constexpr Plain Hint54{54, ModeZero, false, "mt_Text40", -1, Exit::BackUnless, ModeZero};
constexpr Plain Hint55{55, Always, false, "mt_Text40", -1, Exit::Leave, None};
constexpr Plain Hint60{60, ModeNotZero, false, "mt_Text40", -1, Exit::Leave, None};
constexpr Plain Hint59{59, Always, false, "mt_Text40", -1, Exit::StayWhile, ClimbNotZero};
constexpr Plain Hint56{56, ModeZero, false, "mt_Text40", -1, Exit::Leave, None};
constexpr Plain Hint61{61, Always, false, "mt_Text40", -1, Exit::StayWhile, ClimbNotZero};
constexpr Plain Hint87{87, ModeNotZero, false, "mt_Text40", -1, Exit::StayWhile, ModeNotZero};
constexpr Plain Hint86{86, Always, false, "mt_Text40", -1, Exit::StayWhile, State1501};
constexpr Plain Hint88{88, ModeZero, false, "mt_Text40", -1, Exit::BackUnless, ModeZero};
constexpr Plain Hint90{90, State1501, false, "mt_Text40", -1, Exit::BackUnless, State1501};
constexpr Plain Hint89{89, Rope1092, false, "mt_Text40", -1, Exit::BackUnless, Rope1092};
constexpr Plain Hint57{57, LookingBackward, false, "mt_Text40", -1, Exit::Leave, None};
constexpr Plain Hint48{48, Always, false, "mt_Text40", -1, Exit::StopOutside, None};
} // namespace

// Picks the moment to start the zone's state. With mi_PresenceRequired at 0 the state starts
// wherever the hero is, and its own exit rule then decides whether it lasts.
int32_t HintZone_Waiting()
{
    const HintZone_tdst_Run z = HintZone_st_Current();
    char* v = z.pc_Vars;
    if (!v || HZ_INT(v, "mi_Enabled") == 0)
        return AI_C_Code_CompiledEnd;
    if (HZ_INT(v, "mi_PresenceRequired") != 0 && !HintZone_b_HeroInside(z.pst_Zone))
        return AI_C_Code_CompiledEnd;
    AI_tdst_Function* state = GF_Ref<Ptr32<AI_tdst_Function>>(v, ZoneVar("mk_HintState")).Get();
    // A zone whose data names no state stays waiting.
    if (!state)
        return AI_C_Code_CompiledEnd;
    // Must happen before the state runs: a stage left at 1 would keep HintZone_StartTimer from
    // taking a new start time, and old flags would replay the previous visit.
    for (const char* flag : {"mi_Stage", "mi_Flag20", "mi_Flag28", "mi_Flag32"})
        GF_Ref<int32_t>(v, SCR_Var(HintZone_Vars, flag)) = 0;
    HZ_FLOAT(v, "mf_Timer") = 0.0f;
    AI_AITrackCurChange(state);
    return AI_C_Code_CompiledEnd;
}

// This and the similar functions below take no arguments and differ only in the row they pass to
// Run, which finds the zone through the current game object.
int32_t HintZone_Hint30()
{
    return Run(Hint30);
}
int32_t HintZone_Hint32()
{
    return Run(Hint32);
}
int32_t HintZone_Hint36()
{
    return Run(Hint36);
}
int32_t HintZone_Hint37()
{
    return Run(Hint37);
}
int32_t HintZone_Hint38()
{
    return Run(Hint38);
}
int32_t HintZone_Hint39()
{
    return Run(Hint39);
}
int32_t HintZone_Hint40()
{
    return Run(Hint40);
}
int32_t HintZone_Hint41()
{
    return Run(Hint41);
}
int32_t HintZone_Hint42()
{
    return Run(Hint42);
}
int32_t HintZone_Hint43()
{
    // Shares everything with hint 42 except the number, including the reset of counter 6, so a
    // change to that row also changes this state.
    Plain p = Hint42;
    p.hint = 43;
    return Run(p);
}
int32_t HintZone_Hint44()
{
    return Run(Hint44);
}
int32_t HintZone_Hint45()
{
    return Run(Hint45);
}
int32_t HintZone_Hint46()
{
    return Run(Hint46);
}
int32_t HintZone_Hint51()
{
    return Run(Hint51);
}
int32_t HintZone_Hint52()
{
    return Run(Hint52);
}
int32_t HintZone_Hint53()
{
    return Run(Hint53);
}
int32_t HintZone_Hint54()
{
    return Run(Hint54);
}
int32_t HintZone_Hint55()
{
    return Run(Hint55);
}
int32_t HintZone_Hint60()
{
    return Run(Hint60);
}
int32_t HintZone_Hint59()
{
    return Run(Hint59);
}
int32_t HintZone_Hint56()
{
    return Run(Hint56);
}
int32_t HintZone_Hint61()
{
    return Run(Hint61);
}
int32_t HintZone_Hint87()
{
    return Run(Hint87);
}
int32_t HintZone_Hint86()
{
    return Run(Hint86);
}
int32_t HintZone_Hint88()
{
    return Run(Hint88);
}
int32_t HintZone_Hint90()
{
    return Run(Hint90);
}
int32_t HintZone_Hint89()
{
    return Run(Hint89);
}
int32_t HintZone_Hint57()
{
    return Run(Hint57);
}
int32_t HintZone_Hint48()
{
    return Run(Hint48);
}

// Requests hint 50 wherever the hero is, until the manager reports it as handled.
int32_t HintZone_Hint50()
{
    const HintZone_tdst_Run z = HintZone_st_Current();
    if (!z.pc_Vars)
        return AI_C_Code_CompiledEnd;
    Hint_Request(50, HZ_TEXT(z.pc_Vars, "mt_Text40"));
    char* m = Hint_pc_ManagerVars();
    if (m && HM_INT(m, "mi_Handled") == 50)
    {
        // HintZone_Waiting returns at once while this is 0, so the zone stays idle until something
        // sets it again.
        HZ_INT(z.pc_Vars, "mi_Enabled") = 0;
        return HintZone_BackToWaiting();
    }
    return AI_C_Code_CompiledEnd;
}

int32_t HintZone_Hints57And58()
{
    const HintZone_tdst_Run z = HintZone_st_Current();
    if (!z.pc_Vars)
        return AI_C_Code_CompiledEnd;
    if (Mode() != 0)
    {
        if (SightX() > 0.0f)
            Hint_Request(58, HZ_TEXT(z.pc_Vars, "mt_Text48"));
        else
            Hint_Request(57, HZ_TEXT(z.pc_Vars, "mt_Text40"));
    }
    return HintZone_Leave(z.pst_Zone);
}

// Shows hint 28 first and allows hint 29 once 28 has been handled. The stage is lost when the hero
// leaves, because waiting clears it, so the next visit starts with 28 again.
int32_t HintZone_Hints28And29()
{
    const HintZone_tdst_Run z = HintZone_st_Current();
    char* v = z.pc_Vars;
    char* m = Hint_pc_ManagerVars();
    if (!v)
        return AI_C_Code_CompiledEnd;
    if (m && HM_INT(m, "mi_Handled") == 28)
        HZ_INT(v, "mi_Stage") = 1;
    // Hint 29 also needs the hero's action test; while that fails, the zone falls back to offering
    // hint 28.
    if (HZ_INT(v, "mi_Stage") == 1 && Hint_b_CanShow(29) && Hint_i_Ask(fn_bIsHeroAction42))
        Hint_Set(29, HZ_TEXT(v, "mt_Text48"));
    else if (Hint_b_CanShow(28))
        Hint_Set(28, HZ_TEXT(v, "mt_Text40"));
    return HintZone_Leave(z.pst_Zone);
}

int32_t HintZone_Hints31And8And9()
{
    const HintZone_tdst_Run z = HintZone_st_Current();
    char* v = z.pc_Vars;
    if (!v)
        return AI_C_Code_CompiledEnd;
    // Permission for hint 31 gates all three hints; 8 and 9 then ask for their own as well.
    if (Hint_b_CanShow(31))
    {
        // Reads 0 if the camera manager is missing, which leads to hint 31.
        const int32_t camera = GameFlow_i_ObjectVar(GF_pst_Object(GameFlow_C_CameraManagerKey), 68);
        if (camera == 1)
            Hint_SetIfAllowed(8, HZ_TEXT(v, "mt_Text48"));
        else if (camera == 2)
            Hint_SetIfAllowed(9, HZ_TEXT(v, "mt_Text56"));
        else
            Hint_Set(31, HZ_TEXT(v, "mt_Text40"));
    }
    return HintZone_Leave(z.pst_Zone);
}

// Requests hint 10 while the life test answers 0, and ends the track once the hero has been seen
// in action 379.
int32_t HintZone_Hint10()
{
    const HintZone_tdst_Run z = HintZone_st_Current();
    char* v = z.pc_Vars;
    if (!v)
        return AI_C_Code_CompiledEnd;
    if (Hint_i_Ask(fn_bIsHeroLifeAtBound) == 0)
        Hint_Request(10, HZ_TEXT(v, "mt_Text40"));
    OBJ_tdst_GameObject* hero = Hint_pst_Hero();
    if (hero && AI_ACTGetCurrentAction(hero) == 379 && HZ_INT(v, "mi_Stage") == 0)
    {
        // The stage set below limits this to one decrement per run of the state, however many
        // frames the action lasts.
        if (int32_t* counter = Hint_pi_Counter(10))
            --*counter;
        HZ_INT(v, "mi_Stage") = 1;
    }
    // The result is dropped on purpose of the stage check below: leaving may already have switched
    // the track to waiting, and stage 1 then still stops it.
    HintZone_Leave(z.pst_Zone);
    if (HZ_INT(v, "mi_Stage") == 1)
        return AI_AITrackCurStop();
    return AI_C_Code_CompiledEnd;
}

// Offers hint 33 by default, and 34 or 35 once 33 has been handled, depending on the class 5 state
// and the hero's height.
int32_t HintZone_Hints33To35()
{
    const HintZone_tdst_Run z = HintZone_st_Current();
    char* v = z.pc_Vars;
    char* m = Hint_pc_ManagerVars();
    if (!v)
        return AI_C_Code_CompiledEnd;
    if (m && HM_INT(m, "mi_Handled") == 33)
        HZ_INT(v, "mi_Stage") = 1;
    const int32_t c = Climb();
    if (c == 2)
    {
        // mi_Flag28 is 0 only on the first frame, so mi_Flag32 marks a hero who was already in
        // state 2 on arrival. That does not count: he must pass through 0, which clears the mark,
        // and reach 2 again before mi_Flag20 is set.
        if (HZ_INT(v, "mi_Flag28") == 0)
            HZ_INT(v, "mi_Flag32") = 1;
        if (HZ_INT(v, "mi_Flag32") == 0)
            HZ_INT(v, "mi_Flag20") = 1;
    }
    else if (c == 0)
        HZ_INT(v, "mi_Flag32") = 0;
    HZ_INT(v, "mi_Flag28") = 1;

    MATH_tdst_Vector zoneAt{}, heroAt{};
    AI_OBJGetPos(z.pst_Zone, &zoneAt);
    if (OBJ_tdst_GameObject* hero = Hint_pst_Hero())
        AI_OBJGetPos(hero, &heroAt);
    const int32_t stage = HZ_INT(v, "mi_Stage");
    // Hint 35 needs an earlier state 2, a present state 0 and a hero more than 2.5 below the
    // zone's origin: with the zone at z 10, below 7.5.
    if (stage == 1 && c == 1 && Hint_b_CanShow(34))
        Hint_Set(34, HZ_TEXT(v, "mt_Text56"));
    else if (stage == 1 && HZ_INT(v, "mi_Flag20") == 1 && c == 0 && zoneAt.z - 2.5f > heroAt.z && Hint_b_CanShow(35))
    {
        // Consumes the flag, so hint 35 is set for one frame and needs another state 2 before it
        // can return.
        HZ_INT(v, "mi_Flag20") = 0;
        Hint_Set(35, HZ_TEXT(v, "mt_Text48"));
    }
    else if (Hint_b_CanShow(33))
        Hint_Set(33, HZ_TEXT(v, "mt_Text40"));
    return HintZone_Leave(z.pst_Zone);
}

// Keeps requesting hint 74 for 1.5 seconds after the hero leaves or reaches state 2501, then goes
// back to waiting or stops the track.
int32_t HintZone_Hint74()
{
    const HintZone_tdst_Run z = HintZone_st_Current();
    char* v = z.pc_Vars;
    if (!v)
        return AI_C_Code_CompiledEnd;
    Hint_Request(74, HZ_TEXT(v, "mt_Text40"));
    const bool reached = Hint_i_Ask(fn_bIsHeroClass25State2501) == 1;
    if (!HintZone_b_HeroInside(z.pst_Zone) || reached)
    {
        // Both events share one timer, started by whichever comes first. If he leaves at 0 s and
        // reaches the state at 1 s, both flags are set at 1.5 s and the return to waiting wins, as
        // it is checked first.
        HintZone_StartTimer(v);
        if (reached)
            HZ_INT(v, "mi_Flag20") = 1;
        else
            HZ_INT(v, "mi_Flag28") = 1;
    }
    if (HZ_INT(v, "mi_Flag28") == 1 && HintZone_b_Elapsed(v, 1.5f))
    {
        HZ_INT(v, "mi_Flag28") = 0;
        return HintZone_BackToWaiting();
    }
    if (HZ_INT(v, "mi_Flag20") == 1 && HintZone_b_Elapsed(v, 1.5f))
    {
        HZ_INT(v, "mi_Flag20") = 0;
        return AI_AITrackCurStop();
    }
    return AI_C_Code_CompiledEnd;
}

// Runs once, since it stops its own track. The counters are cleared even when the manager is
// missing.
int32_t HintZone_ClearCounters()
{
    for (const int32_t hint : {1, 2, 3})
        Hint_SetCounter(hint, 0);
    if (char* m = Hint_pc_ManagerVars())
        HM_INT(m, "mi_CounterClear") = 1;
    return AI_AITrackCurStop();
}

int32_t HintZone_Hint72()
{
    const HintZone_tdst_Run z = HintZone_st_Current();
    if (!z.pc_Vars)
        return AI_C_Code_CompiledEnd;
    Hint_Request(72, HZ_TEXT(z.pc_Vars, "mt_Text40"));
    // Checked before the action, so action 382 or 383 ends the track only with the hero inside.
    if (!HintZone_b_HeroInside(z.pst_Zone))
        return HintZone_BackToWaiting();
    return Hint_i_Ask(fn_bIsHeroInAction382Or383) ? AI_AITrackCurStop() : HintZone_C_Go;
}

int32_t HintZone_Hints1And47()
{
    const HintZone_tdst_Run z = HintZone_st_Current();
    char* v = z.pc_Vars;
    if (!v)
        return AI_C_Code_CompiledEnd;
    // Hint 1 takes precedence but needs variable 108 to be 0; hint 47 covers the case where it is
    // not, or where hint 1 is refused.
    if (Hint_b_CanShow(1) && Hint_i_Ask(fn_bCheckHeroVariable108) == 0 && Hint_i_Ask(fn_bIsMarkedObjectAhead))
        Hint_Set(1, HZ_TEXT(v, "mt_Text40"));
    else if (Hint_b_CanShow(47) && Hint_i_Ask(fn_bIsMarkedObjectAhead))
        Hint_Set(47, HZ_TEXT(v, "mt_Text48"));
    return HintZone_Leave(z.pst_Zone);
}

// Requests hint 70 from 0.5 to 8 seconds after the state starts. It has no exit of its own, so
// afterwards it stays on the track without requesting anything.
int32_t HintZone_Hint70()
{
    const HintZone_tdst_Run z = HintZone_st_Current();
    char* v = z.pc_Vars;
    if (!v)
        return AI_C_Code_CompiledEnd;
    HintZone_StartTimer(v);
    if (HintZone_b_Elapsed(v, 0.5f) && !HintZone_b_Elapsed(v, 8.0f))
        Hint_Request(70, HZ_TEXT(v, "mt_Text40"));
    return AI_C_Code_CompiledEnd;
}

// Hint 65 for the first 8 seconds, hint 66 for the next 8, then the track ends. The hero's
// position plays no part.
int32_t HintZone_Hints65And66()
{
    const HintZone_tdst_Run z = HintZone_st_Current();
    char* v = z.pc_Vars;
    if (!v)
        return AI_C_Code_CompiledEnd;
    HintZone_StartTimer(v);
    if (!HintZone_b_Elapsed(v, 8.0f))
        Hint_Request(65, HZ_TEXT(v, "mt_Text40"));
    else if (!HintZone_b_Elapsed(v, 16.0f))
        Hint_Request(66, HZ_TEXT(v, "mt_Text48"));
    else
        return AI_AITrackCurStop();
    return AI_C_Code_CompiledEnd;
}

int32_t HintZone_Hint27()
{
    const HintZone_tdst_Run z = HintZone_st_Current();
    char* v = z.pc_Vars;
    // The timer first starts on a frame with a positive counter. If the counter later drops to 0,
    // this return also skips the stop at 17 seconds.
    if (!v || Hint_i_Counter(27) <= 0)
        return AI_C_Code_CompiledEnd;
    HintZone_StartTimer(v);
    if (HintZone_b_Elapsed(v, 17.0f))
        return AI_AITrackCurStop();
    if (HintZone_b_Elapsed(v, 7.0f))
        Hint_Request(27, HZ_TEXT(v, "mt_Text40"));
    return AI_C_Code_CompiledEnd;
}

// Leaving the volume ends the request only while the class 5 state is 2; in another state the hint
// goes on being requested outside.
int32_t HintZone_Hint73()
{
    const HintZone_tdst_Run z = HintZone_st_Current();
    if (!z.pc_Vars)
        return AI_C_Code_CompiledEnd;
    Hint_Request(73, HZ_TEXT(z.pc_Vars, "mt_Text40"));
    if (Climb() == 2 && !HintZone_b_HeroInside(z.pst_Zone))
        return HintZone_BackToWaiting();
    return AI_C_Code_CompiledEnd;
}
