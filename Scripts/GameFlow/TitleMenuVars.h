// The title menu object (model TitleMenu): its level table, pages, items,
// the secret sequence and the states of its waiting tracks. Pages and
// items are indexes of the interface manager (-1 = none).
#pragma once

#include "SCRvars.h"

inline constexpr uint32_t TitleMenu_C_Levels = 126;
inline constexpr uint32_t TitleMenu_C_SecretSteps = 8;
inline constexpr uint32_t TitleMenu_C_MovieItems = 6;
inline constexpr int32_t TitleMenu_C_Slots = 10;

// clang-format off
inline constexpr SCR_tdst_Var TitleMenu_Vars[] = {
    {"mi_ExtrasPage", 0, SCR_C_Int, 1, 0, static_cast<uint32_t>(-1)},
    {"mi_Cleared8", 8, SCR_C_Int},
    {"mi_PressStartItem", 12, SCR_C_Int},
    {"mi_MainPage", 16, SCR_C_Int},
    {"mi_SlotSelector", 20, SCR_C_Int},
    {"mf_FadeStart", 24, SCR_C_Float, 1, 0, 0xbf800000},
    {"mi_BonusPage", 28, SCR_C_Int, 1, 0, static_cast<uint32_t>(-1)},
    {"mi_MoviePage", 32, SCR_C_Int},
    {"mi_MovieNumber", 36, SCR_C_Int},
    {"mp_LevelNames", 40, SCR_C_Int, TitleMenu_C_Levels},
    {"mf_SecretTime", 548, SCR_C_Float},
    {"mi_Secret", 560, SCR_C_Int, TitleMenu_C_SecretSteps},
    {"mi_SecretStep", 592, SCR_C_Int},
    {"mo_StartReceiverA", 596, SCR_C_Object},
    {"mo_CameraPlace", 600, SCR_C_Object},
    {"mf_IdleTime", 604, SCR_C_Float, 1, 0, 0xbf800000},
    {"mi_LoadMapItem", 612, SCR_C_Int},
    {"mi_FirstLoadMapPage", 616, SCR_C_Int},
    {"mk_LevelStarts", 624, SCR_C_Int, TitleMenu_C_Levels},
    {"mi_BonusItem", 1128, SCR_C_Int, 1, 0, static_cast<uint32_t>(-1)},
    {"mi_LoadPage", 1132, SCR_C_Int},
    {"mi_SlotSet", 1136, SCR_C_Int},
    {"mi_Slot", 1144, SCR_C_Int},
    {"mi_ExtrasItem", 1148, SCR_C_Int, 1, 0, static_cast<uint32_t>(-1)},
    {"mi_ExtrasPageItem", 1152, SCR_C_Int, 1, 0, static_cast<uint32_t>(-1)},
    {"mi_OptionalPage", 1156, SCR_C_Int, 1, 0, static_cast<uint32_t>(-1)},
    {"mi_MovieItems", 1164, SCR_C_Int, TitleMenu_C_MovieItems},
    {"mi_OptionalItem", 1192, SCR_C_Int, 1, 0, static_cast<uint32_t>(-1)},
    {"mi_DisplayItem", 1196, SCR_C_Int},
    {"mi_StartPage", 1204, SCR_C_Int},
    {"mk_LevelWorlds", 1212, SCR_C_Int, TitleMenu_C_Levels},
    {"mi_BackgroundId", 1716, SCR_C_Int},
    {"mb_InputSeen", 1720, SCR_C_Int},
    {"mb_LoadResult", 1724, SCR_C_Int},
    {"mt_TitleText", 1732, SCR_C_Text},
    {"mo_StartReceiverB", 1740, SCR_C_Object},
    {"mi_NewGameItem", 1744, SCR_C_Int},
    {"mi_BackToTitleItem", 1748, SCR_C_Int},
    {"mi_LoadMapItems", 1756, SCR_C_Int, TitleMenu_C_Levels},
    {"mi_IdlePage", 2264, SCR_C_Int},
    {"mi_LoadGameItem", 2268, SCR_C_Int},
    {"mi_OptionsItem", 2272, SCR_C_Int},
    {"mi_Cleared2276", 2276, SCR_C_Int},
};
// clang-format on
static_assert(!SCR_b_VarsOverlap(TitleMenu_Vars), "two title menu variables share bytes");

// Bits of the game-state flag word 176: the start-up movies have played,
// and the title world is being loaded again from the title menu.
enum : int32_t
{
    GameState_C_MoviesPlayed = 0x2,
    GameState_C_TitleReturn = 0x10000000,
};

// The title menu's commands (messages of type 50) beyond the in-game menu's.
enum : int32_t
{
    TitleMenu_C_CmdSlotStep = 2,
    TitleMenu_C_CmdLoadGamePage = 3,
    TitleMenu_C_CmdBack = 7,
    TitleMenu_C_CmdOptionalPage = 8,
    TitleMenu_C_CmdAdjust = 9,
    TitleMenu_C_CmdConfirm = 10,
    TitleMenu_C_CmdLoadSlot = 21,
    TitleMenu_C_CmdExtras = 30,
    TitleMenu_C_CmdMovie = 31,
    TitleMenu_C_CmdTitleWorld = 32,
    TitleMenu_C_CmdNewGame = 999,
    TitleMenu_C_CmdLoadMap = 1001,
    TitleMenu_C_CmdStopIdle = 1004,
    TitleMenu_C_CmdOpeningDone = 2007,
    // Command 21's parameter from the slot line: the selected slot (1144).
    TitleMenu_C_SelectedSlot = -1,
};

// Worlds and sounds of the title menu.
enum : uint32_t
{
    TitleMenu_C_TitleWorld = 0x0b00a848,
    TitleMenu_C_SecretWorld = 0x310424b6,
    TitleMenu_C_SecretStart = 0x31042501,
    TitleMenu_C_SndMovieStart = 0xf0070071,
    TitleMenu_C_SndMovieShown = 0xf0070070,
};
