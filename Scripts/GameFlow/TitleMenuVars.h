// The title menu object's level table and title text, which its new-game
// set-up fills.
#pragma once

#include "SCRvars.h"

inline constexpr uint32_t TitleMenu_C_Levels = 126;

inline constexpr SCR_tdst_Var TitleMenu_Vars[] = {
    {"mp_LevelNames", 40, SCR_C_Int, TitleMenu_C_Levels},
    {"mk_LevelStarts", 624, SCR_C_Int, TitleMenu_C_Levels},
    {"mk_LevelWorlds", 1212, SCR_C_Int, TitleMenu_C_Levels},
    {"mt_TitleText", 1732, SCR_C_Text},
};
static_assert(!SCR_b_VarsOverlap(TitleMenu_Vars), "two title menu variables share bytes");

// Bits of the game-state flag word 176: the start-up movies have played,
// and the title world is being loaded again from the title menu.
enum : int32_t
{
    GameState_C_MoviesPlayed = 0x2,
    GameState_C_TitleReturn = 0x10000000,
};
