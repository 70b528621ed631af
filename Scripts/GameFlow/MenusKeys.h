// The in-game menu object's compiled routines, and the title menu's new-game
// set-up, by the keys of their function files.
#pragma once

#include "SCRkeys.h"

#include <cstdint>

#define MENUS_KEYS(K)                                                                                                  \
    K(0x0b00432b, Menus_Build, Track)                                                                                  \
    K(0x0e000142, Menus_Start, Track)                                                                                  \
    K(0x0e000144, Menus_FullState, State)                                                                              \
    K(0x0b004309, Menus_ReducedState, State)                                                                           \
    K(0x0b01d62a, Menus_PauseOpening, State)                                                                           \
    K(0x0b01d628, Menus_Closing, State)                                                                                \
    K(0x0b01d62c, Menus_DeathOpening, State)                                                                           \
    K(0x0b017311, Menus_SoundSamples, State)                                                                           \
    K(0x0b004306, Menus_Teardown, Callback)                                                                            \
    K(0x08000f2b, Menus_Commands, State)                                                                               \
    K(0x0b004f83, Menus_SaveResult, State)                                                                             \
    K(0x0b00b896, Menus_MediumCheck, State)                                                                            \
    K(0x0b004f81, Menus_SlotList, State)                                                                               \
    K(0x0b00b3a9, Menus_SlotWatch, State)                                                                              \
    K(0x0b00a6e5, Menus_MessageSequence, State)                                                                        \
    K(0x0b0044d9, TitleMenu_NewGame, Track)

#define MENUS_DECLARE_ROUTINE(key, routine, role) int32_t routine();
MENUS_KEYS(MENUS_DECLARE_ROUTINE)
#undef MENUS_DECLARE_ROUTINE

#define MENUS_KEY_ENUM(key, routine, role) Menus_C_Key_##routine = key,
enum : uint32_t
{
    MENUS_KEYS(MENUS_KEY_ENUM)
};
#undef MENUS_KEY_ENUM

inline constexpr SCR_tdst_Key Menus_Keys[] = {MENUS_KEYS(SCR_KEY_ROW)};

inline constexpr SCR_tdst_KeyList Menus_KeyList()
{
    return SCR_KeyList("Menus", Menus_Keys);
}
