// The in-game menu object's compiled routines, the title menu's and the boot
// sequence's, by the keys of their function files.
#pragma once

#include "SCRkeys.h"

#include <cstdint>

// Lists the compiled routines once, as rows of key, routine name and role, and expands that list
// three times: into function declarations, into named key constants and into the Menus_Keys table
// that Menus_KeyList hands out. A row added here therefore reaches all three, and a routine
// missing from the list gets neither a declaration nor a key from this header. Each row but the
// last ends in a backslash. A line comment between rows would swallow the rest of the list, since
// lines are joined before comments are removed.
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
    K(0x0b0044d9, TitleMenu_NewGame, Track)                                                                            \
    K(0x0b0044d6, TitleMenu_Commands, State)                                                                           \
    K(0x0b0044da, TitleMenu_BuildPages, Track)                                                                         \
    K(0x0b0044dc, TitleMenu_Start, Track)                                                                              \
    K(0x0b0044db, TitleMenu_CleanUp, Callback)                                                                         \
    K(0x0b0044e2, TitleMenu_Idle, State)                                                                               \
    K(0x0b00b398, TitleMenu_SlotWait, State)                                                                           \
    K(0x0b004509, TitleMenu_FadeIn, State)                                                                             \
    K(0x0b004f85, TitleMenu_SaveSlots, State)                                                                          \
    K(0x0b004f87, TitleMenu_LoadResult, State)                                                                         \
    K(0x0b015ce1, Boot_MessageBoxPages, Track)                                                                         \
    K(0x0b015ce2, Boot_BlackScreen, Track)                                                                             \
    K(0x0b015cec, Boot_SaveStatusCheck, Track)                                                                         \
    K(0x0b018ddd, Boot_SaveStatusBranch, State)                                                                        \
    K(0x0b015cef, Boot_MediumCheck, State)                                                                             \
    K(0x0b015cf0, Boot_Movies, State)                                                                                  \
    K(0xb2001d18, Boot_Idle, Track)

// Reads only the routine column, so every routine gets the same signature: no arguments and an
// int32_t result. The first row becomes int32_t Menus_Build(); and a definition that returns
// another type will not compile where this header is included.
#define MENUS_DECLARE_ROUTINE(key, routine, role) int32_t routine();
MENUS_KEYS(MENUS_DECLARE_ROUTINE)
#undef MENUS_DECLARE_ROUTINE

#define MENUS_KEY_ENUM(key, routine, role) Menus_C_Key_##routine = key,
enum : uint32_t
{
    // The first row yields Menus_C_Key_Menus_Build = 0x0b00432b. A routine name used in two rows
    // fails here as a redefined enumerator, but two rows with the same key pass, because
    // enumerators may share a value. The unsigned base type is needed for keys such as 0xb2001d18,
    // which do not fit in int32_t.
    MENUS_KEYS(MENUS_KEY_ENUM)
};
#undef MENUS_KEY_ENUM

// The only expansion that is handed the role column's value for use in data. The array takes its
// length from the number of rows, so no count has to be kept in step.
inline constexpr SCR_tdst_Key Menus_Keys[] = {MENUS_KEYS(SCR_KEY_ROW)};

inline constexpr SCR_tdst_KeyList Menus_KeyList()
{
    // The title menu's and boot sequence's rows are in the same array, so they too are listed
    // under the name "Menus".
    return SCR_KeyList("Menus", Menus_Keys);
}
