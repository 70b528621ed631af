// Variables of the small level-flow, sound and switch models. Sound
// references are sound-event keys (0 = none).
#pragma once

#include "SCRvars.h"

#include <cstdint>

inline constexpr SCR_tdst_Var ScreenFlash_Vars[] = {
    {"mf_Elapsed", 0, SCR_C_Float},
    {"mv_ScreenPos", 4, SCR_C_Vector},
};
static_assert(!SCR_b_VarsOverlap(ScreenFlash_Vars), "two screen flash variables share bytes");

inline constexpr uint32_t FrameCounters_C_Count = 16;
inline constexpr SCR_tdst_Var FrameCounters_Vars[] = {
    {"mi_Counters", 0, SCR_C_Int, FrameCounters_C_Count},
};

inline constexpr SCR_tdst_Var ShuttleMover_Vars[] = {
    {"mv_Start", 0, SCR_C_Vector},
    {"mv_End", 12, SCR_C_Vector},
    {"mf_Distance", 24, SCR_C_Float},
    {"mf_Speed", 28, SCR_C_Float},
};
static_assert(!SCR_b_VarsOverlap(ShuttleMover_Vars), "two shuttle variables share bytes");

// The sound player on message 206: an array of four sounds (a count word
// and the elements), each with its group word.
inline constexpr SCR_tdst_Var SoundsOnMessage_Vars[] = {
    {"mi_Groups", 4, SCR_C_Int, 4},
    {"mk_Sounds", 20, SCR_C_Int, 4, 1},
};
static_assert(!SCR_b_VarsOverlap(SoundsOnMessage_Vars), "two sound player variables share bytes");

// The one-shot player: an array of five sounds, each with its group word.
inline constexpr SCR_tdst_Var OneShotSounds_Vars[] = {
    {"mk_Sounds", 0, SCR_C_Int, 5, 1},
    {"mi_Groups", 28, SCR_C_Int, 5},
};
static_assert(!SCR_b_VarsOverlap(OneShotSounds_Vars), "two one-shot player variables share bytes");

inline constexpr SCR_tdst_Var ModelCheck_Vars[] = {
    {"mo_Checked", 0, SCR_C_Object},
};

// The persistent sound switch. A filter holds a message type in its low 16
// bits and, when the high 16 bits are not 0, a message id there.
inline constexpr SCR_tdst_Var SoundSwitch_Vars[] = {
    {"mb_State", 0, SCR_C_Int},     {"mi_FilterA", 4, SCR_C_Int}, {"mk_SoundA", 8, SCR_C_Int},
    {"mi_FilterB", 12, SCR_C_Int},  {"mi_Group", 16, SCR_C_Int},  {"mk_Factory", 20, SCR_C_Int},
    {"mk_SoundB", 24, SCR_C_Int},
};
static_assert(!SCR_b_VarsOverlap(SoundSwitch_Vars), "two sound switch variables share bytes");

// The two-way music switcher (all in group 0).
inline constexpr SCR_tdst_Var MusicSwitcher_Vars[] = {
    {"mb_PlayingA", 4, SCR_C_Int},  {"mb_Reduced", 8, SCR_C_Int},  {"mb_PlayingB", 12, SCR_C_Int},
    {"mk_EndB", 16, SCR_C_Int},     {"mk_EndA", 20, SCR_C_Int},    {"mk_StartB", 24, SCR_C_Int},
    {"mk_StartA", 28, SCR_C_Int},   {"mi_Trace", 44, SCR_C_Int},
};
static_assert(!SCR_b_VarsOverlap(MusicSwitcher_Vars), "two music switcher variables share bytes");

// The music switcher's messages.
enum : int32_t
{
    MusicSwitcher_C_ToA = 220,
    MusicSwitcher_C_ToB = 221,
    MusicSwitcher_C_EndBoth = 222,
};

// The table of integers written at start, from offset 72 to 432.
inline constexpr SCR_tdst_Var IntegerTable_Vars[] = {
    {"mi_Values", 72, SCR_C_Int, 91},
};
