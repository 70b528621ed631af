// The cinematic camera trigger's variables. Two descriptions of the model
// name them differently: each row has one name and the other as its alias.
#pragma once

#include "SCRvars.h"

#include <cstdint>
#include <string_view>

// Ten object slots of four bytes fill offsets 80 to 119, right up to the letterbox flag at 120.
// Another slot would run into that flag.
inline constexpr uint32_t Trigger_C_KeepActiveSlots = 10;

// The trigger's states (mi_TriggerState).
enum : int32_t
{
    // The sequence routine has a case for states 2 to 7. Armed and running have none there and
    // fall into its default, which finishes the run, so the track must leave that routine when one
    // of them is set.
    Trigger_C_Armed = 0,
    Trigger_C_Running = 1,
    Trigger_C_PreStart = 2,
    Trigger_C_EndHold = 3,
    Trigger_C_ObjectView = 4,
    Trigger_C_AfterHeroShot = 5,
    Trigger_C_FixedView = 6,
    Trigger_C_WaitHeroShot = 7,
};

// Each row gives the name, the byte offset in the variable buffer, the type, then the element
// count and, last, the alias. The trigger's macros reach the data through these offsets, so
// renaming a row needs its users changed, while moving one changes which bytes they read and
// write.
inline constexpr SCR_tdst_Var CinematicTrigger_Vars[] = {
    {"mi_TriggerState", 0, SCR_C_Int},
    {"mb_DelayRunning", 4, SCR_C_Int, 1, 0, 0, "mb_TriggerDelayRunning"},
    {"mi_UsesLeft", 8, SCR_C_Int, 1, 0, 0, "mi_TriggerUsesLeft"},
    {"mb_WorldFrozen", 12, SCR_C_Int},
    {"mf_StateStart", 16, SCR_C_Float, 1, 0, 0, "mf_TriggerStateTime"},
    {"mb_AfterHeroShot", 20, SCR_C_Int, 1, 0, 0, "mb_TriggerAlternate"},
    {"mi_StartDelayStep", 24, SCR_C_Int, 1, 0, 0, "mi_EntryWait"},
    {"mi_EventParam", 28, SCR_C_Int, 1, 0, 0, "mi_TriggerParam"},
    {"mi_EndDelayStep", 32, SCR_C_Int, 1, 0, 0, "mi_ExitWait"},
    {"mf_TimerStart", 36, SCR_C_Float, 1, 0, 0, "mf_TriggerDelayStart"},
    {"mb_FreezeInFight", 40, SCR_C_Int, 1, 0, 0, "mb_FreezeIfBusy"},
    {"mi_ViewParam", 44, SCR_C_Int, 1, 0, 0, "mi_HandOverParam"},
    {"mb_Letterbox", 48, SCR_C_Int, 1, 0, 0, "mb_TriggerLetterbox"},
    {"mf_FixedViewTime", 52, SCR_C_Float, 1, 0, 0, "mf_ExitBlendTime"},
    {"mi_EndKey", 56, SCR_C_Int, 1, 0, 0, "mi_ExitKey"},
    {"mi_StartKind", 60, SCR_C_Int, 1, 0, 0, "mi_HandOverMode"},
    {"mf_StartDelay", 64, SCR_C_Float, 1, 0, 0, "mf_EntryDelay"},
    {"mb_TakeControl", 68, SCR_C_Int, 1, 0, 0, "mb_TakePad"},
    {"mo_CamTarget", 72, SCR_C_Object, 1, 0, 0, "mg_TriggerTarget"},
    {"mo_KeepActive", 80, SCR_C_Object, Trigger_C_KeepActiveSlots, 0, 0, "mg_KeepActive"},
    {"mb_DelayLetterbox", 120, SCR_C_Int, 1, 0, 0, "mb_WaitLetterbox"},
    {"mi_SaveKey", 124, SCR_C_Int, 1, 0, static_cast<uint32_t>(-1), "mk_TriggerKey"},
    {"mo_TriggerSender", 128, SCR_C_Object, 1, 0, 0, "mg_TriggerSender"},
    {"mf_EndHold", 132, SCR_C_Float, 1, 0, 0, "mf_ReturnBlend"},
    {"mi_EndKind", 136, SCR_C_Int, 1, 0, 0, "mi_ExitMode"},
    {"mf_ValueThreshold", 140, SCR_C_Float, 1, 0, 0, "mf_TriggerThreshold"},
    {"mi_TargetFlagKind", 144, SCR_C_Int},
    {"mi_StartKey", 148, SCR_C_Int, 1, 0, 0, "mi_ArmKey"},
    {"mf_PreStartWait", 152, SCR_C_Float, 1, 0, 0, "mf_TriggerWait"},
    {"mf_EndDelay", 156, SCR_C_Float, 1, 0, 0, "mf_ExitDelay"},
    // Seconds of the object view (the other description's second hand-over parameter).
    {"mf_ObjectViewTime", 160, SCR_C_Float, 1, 0, 0, "mi_HandOverParam2"},
    {"mi_FixedViewParam", 164, SCR_C_Int, 1, 0, 0, "mi_ExitCutEffect"},
};
// Checked while compiling, so a wrong offset or a count that grows into its neighbour stops the
// build.
static_assert(!SCR_b_VarsOverlap(CinematicTrigger_Vars), "two trigger variables share bytes");

// Takes either name of a row: the assertion below looks up mi_ExitKey, the alias of mi_EndKey, and
// gets offset 56. Being constexpr, the lookup can serve in such compile-time checks.
constexpr const SCR_tdst_Var& CinematicTrigger_Var(std::string_view name)
{
    return SCR_Var(CinematicTrigger_Vars, name);
}

// The path's linked trigger is told its end under the trigger's exit key.
static_assert(CinematicTrigger_Var("mi_ExitKey").ul_Offset == 56);
