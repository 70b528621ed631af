// The compiled routines of the hint manager and hint zone models by the keys
// of their function files, in the slot order of the models' tables.
#pragma once

#include "SCRkeys.h"

#include <cstdint>

// Each entry gives a key, a routine and its role. The macros below expand the same list into
// declarations, key constants and table rows, so one edit here keeps the three in step. A row's
// position is its slot in the model's table; inserting, removing or sorting rows moves the slots
// that follow. The keys are no guide to the order, since 0x0b009753 comes before 0x0b00462f.
// HintManager_Main runs the two Procedure entries through AI_AIExecute, while the two fades take
// turns on track 4.
#define HINTMANAGER_KEYS(K)                                                                                            \
    K(0x0b004618, HintManager_Init, Track)                                                                             \
    K(0x0b004622, HintManager_Main, State)                                                                             \
    K(0x0b004778, HintManager_AutoRules, Procedure)                                                                    \
    K(0x0b004779, HintManager_CounterClear, Procedure)                                                                 \
    K(0x0b009752, HintManager_FadeIn, State)                                                                           \
    K(0x0b009753, HintManager_FadeOut, State)                                                                          \
    K(0x0b00462f, HintManager_Messages, Track)                                                                         \
    K(0x0b004632, HintManager_MessageBox, Callback)

// The rows are sorted neither by key nor by hint number: 0x8a0005b2 stands before 0x8a0003ba, and
// HintZone_Hint60 before HintZone_Hint59, so a binary search over this order would miss keys.
// HintZone_Waiting is the one Track here, and the others are State rows. Names must stay distinct,
// as each becomes a function and an enumerator: HintZone_Hints57And58 and HintZone_Hint57 are two
// routines with two keys. The last row carries no backslash; a row added after it needs one put on
// the row before.
#define HINTZONE_KEYS(K)                                                                                               \
    K(0x0b00463e, HintZone_Hints28And29, State)                                                                        \
    K(0x0b004640, HintZone_Waiting, Track)                                                                             \
    K(0x0b004649, HintZone_Hint30, State)                                                                              \
    K(0x0b004657, HintZone_Hints31And8And9, State)                                                                     \
    K(0x0b004659, HintZone_Hint32, State)                                                                              \
    K(0x0b00465e, HintZone_Hint10, State)                                                                              \
    K(0x0b004663, HintZone_Hints33To35, State)                                                                         \
    K(0x0b004670, HintZone_Hint36, State)                                                                              \
    K(0x0b004675, HintZone_Hint37, State)                                                                              \
    K(0x0b00467a, HintZone_Hint38, State)                                                                              \
    K(0x0b00467d, HintZone_Hint39, State)                                                                              \
    K(0x0b004685, HintZone_Hint40, State)                                                                              \
    K(0x0b00468c, HintZone_Hint41, State)                                                                              \
    K(0x0b00468f, HintZone_Hint42, State)                                                                              \
    K(0x0b004690, HintZone_Hint43, State)                                                                              \
    K(0x0b00469a, HintZone_Hint44, State)                                                                              \
    K(0x0b00469b, HintZone_Hint45, State)                                                                              \
    K(0x0b00469c, HintZone_Hint46, State)                                                                              \
    K(0x0b0046c8, HintZone_Hint50, State)                                                                              \
    K(0x0b0046ca, HintZone_Hint51, State)                                                                              \
    K(0x0b00477b, HintZone_RewindDeath, State)                                                                         \
    K(0x0b00478b, HintZone_Hint52, State)                                                                              \
    K(0x0b004794, HintZone_Hint53, State)                                                                              \
    K(0x0b004796, HintZone_Hint54, State)                                                                              \
    K(0x0b0047a8, HintZone_Hint55, State)                                                                              \
    K(0x0b0047b1, HintZone_HoldAndRelease, State)                                                                      \
    K(0x0b0047b6, HintZone_Hint74, State)                                                                              \
    K(0x0b0047bb, HintZone_Category2Enemy, State)                                                                      \
    K(0x0b0047bd, HintZone_ComboCounter, State)                                                                        \
    K(0x0b0047ca, HintZone_Hint60, State)                                                                              \
    K(0x0b0047cf, HintZone_Hint59, State)                                                                              \
    K(0x0b0047d4, HintZone_Hint56, State)                                                                              \
    K(0x0b0047d9, HintZone_Hints57And58, State)                                                                        \
    K(0x0b0047e1, HintZone_Hint61, State)                                                                              \
    K(0x0b0047e6, HintZone_FirstFight, State)                                                                          \
    K(0x0b0047eb, HintZone_ClearCounters, State)                                                                       \
    K(0x0b0047f4, HintZone_TwoActions, State)                                                                          \
    K(0x0b0047f5, HintZone_Hint82, State)                                                                              \
    K(0x8a000368, HintZone_Hint72, State)                                                                              \
    K(0x8a0003b8, HintZone_Hint87, State)                                                                              \
    K(0x8a0005b2, HintZone_Hints1And47, State)                                                                         \
    K(0x8a0003ba, HintZone_Hint86, State)                                                                              \
    K(0x8a0005b3, HintZone_Hint88, State)                                                                              \
    K(0x8a0005b4, HintZone_Hint90, State)                                                                              \
    K(0x8a0005b5, HintZone_Hint89, State)                                                                              \
    K(0x8a0005b6, HintZone_Hint70, State)                                                                              \
    K(0x8a00060e, HintZone_AroundRewinds, State)                                                                       \
    K(0x8a0005b8, HintZone_Hints65And66, State)                                                                        \
    K(0x8a000620, HintZone_CounterStrike, State)                                                                       \
    K(0x8a000602, HintZone_Hint71, State)                                                                              \
    K(0x8a0018b6, HintZone_Hint57, State)                                                                              \
    K(0x8a000621, HintZone_Hints21And49, State)                                                                        \
    K(0x8a0006d4, HintZone_Hint48, State)                                                                              \
    K(0x8a0006f3, HintZone_Hint27, State)                                                                              \
    K(0x8a001875, HintZone_Hint73, State)

// Declares each routine in the global namespace as int32_t without parameters. A definition with
// another return type then fails to compile where this header is included, and one inside an
// unnamed namespace would be a different function. Key and role are dropped in this expansion.
#define HINT_DECLARE_ROUTINE(key, routine, role) int32_t routine();
// The semicolon is part of the macro, so the rows need no separator. The declarations stand before
// the key tables, so rows that use the routine names can find them.
HINTMANAGER_KEYS(HINT_DECLARE_ROUTINE)
HINTZONE_KEYS(HINT_DECLARE_ROUTINE)
#undef HINT_DECLARE_ROUTINE

#define HINT_KEY_ENUM(key, routine, role) Hint_C_Key_##routine = key,
enum : uint32_t
{
    // Each row turns into one enumerator, for example Hint_C_Key_HintManager_FadeOut = 0x0b009753,
    // which the manager passes to AI_pst_FunctionOfKey. The comma inside the macro joins the two
    // lists. The uint32_t base holds keys such as 0x8a000368, which is above the largest int32_t.
    // A routine name listed twice stops the build here, but the same key under two names does not,
    // since enumerators may share a value.
    HINTMANAGER_KEYS(HINT_KEY_ENUM) HINTZONE_KEYS(HINT_KEY_ENUM)
};
#undef HINT_KEY_ENUM

// The array length follows from the rows, so there is no count to keep up to date. With inline,
// the sources that include this header share one table instead of each defining their own.
inline constexpr SCR_tdst_Key HintManager_Keys[] = {HINTMANAGER_KEYS(SCR_KEY_ROW)};
// Kept apart from the manager's table because slots are counted per model: HintManager_Init and
// HintZone_Hints28And29 are both the first row of their own table.
inline constexpr SCR_tdst_Key HintZone_Keys[] = {HINTZONE_KEYS(SCR_KEY_ROW)};

// Hands out the whole array under the model's name. Being constexpr, it can also be used where a
// constant expression is needed.
inline constexpr SCR_tdst_KeyList HintManager_KeyList()
{
    return SCR_KeyList("HintManager", HintManager_Keys);
}
// Name and array must be changed together: both tables have the same element type, so the compiler
// would not notice them swapped.
inline constexpr SCR_tdst_KeyList HintZone_KeyList()
{
    return SCR_KeyList("HintZone", HintZone_Keys);
}
