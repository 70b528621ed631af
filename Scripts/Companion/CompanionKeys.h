// The companion's compiled routines and those of her interaction objects,
// by the keys of their function files. Every routine the data can name is
// registered, built or not yet.
#pragma once

#include "SCRkeys.h"

#include <cstdint>

// Each row gives a key, a routine name and a role, and K decides what a row turns into. The
// prototypes, the key constants and the table below all expand this one list, so a new row reaches
// all three at once. The rows are not in key order, so nothing may rely on a sorted table. A
// routine name can appear once only, since it becomes an enum constant, but the enum alone would
// accept two rows with the same key. Each row but the last needs its trailing backslash.
#define COMPANION_KEYS(K)                                                                                              \
    K(0x33000689, Taweli_Init, Callback)                                                                               \
    K(0x3300068a, Taweli_Remove, Callback)                                                                             \
    K(0x3300068b, Taweli_Register, Callback)                                                                           \
    K(0x33000695, Taweli_Main, Track)                                                                                  \
    K(0x0a0004e9, Taweli_ProcessMessages, Procedure)                                                                   \
    K(0x3300068c, Taweli_Behaviour, State)                                                                             \
    K(0x0a000503, Taweli_OrientTransition, Track)                                                                      \
    K(0x0a000546, Taweli_LookAt, Track)                                                                                \
    K(0x640009d5, Taweli_RequestRemark, Procedure)                                                                     \
    K(0x0a00051c, Taweli_Dead, State)                                                                                  \
    K(0x0a000511, Taweli_ClimbStepEnd, State)                                                                          \
    K(0x0a0004d9, Taweli_UseObject, State)                                                                             \
    K(0x0a0004e2, Taweli_ReleaseObject, State)                                                                         \
    K(0x0a00050a, Taweli_WaitForObject, State)                                                                         \
    K(0x3300074e, Taweli_TakeOff, State)                                                                               \
    K(0x33000750, Taweli_Airborne, State)                                                                              \
    K(0x33000756, Taweli_Ledge, State)                                                                                 \
    K(0x33000764, Taweli_Combat, State)                                                                                \
    K(0x6400052d, Taweli_SlotAction, State)                                                                            \
    K(0x3300096d, Taweli_ClimbLadder, State)                                                                           \
    K(0x33000979, Taweli_LeaveLadder, State)                                                                           \
    K(0x6400744b, Taweli_HangFromObject, State)                                                                        \
    K(0x0a000552, TaweliSideModels_ProcessMessages, Track)                                                             \
    K(0x0a000554, TaweliSideModels_SendCommand, State)                                                                 \
    K(0x0a000555, TaweliSideModels_Init, Callback)                                                                     \
    K(0x0a000557, TaweliSideModels_Release, Procedure)                                                                 \
    K(0x0e077400, CompanionCourse_Place, Track)                                                                        \
    K(0x0e082400, CompanionCourse_Signal, Track)

// Only the name is used here; the key and role are dropped. The semicolon is part of the macro,
// which is why the expansion below has none. The prototypes are at global scope, so a routine must
// be defined there too, taking nothing and returning int32_t, as Taweli_OrientTransition is.
#define COMPANION_DECLARE_ROUTINE(key, routine, role) int32_t routine();
COMPANION_KEYS(COMPANION_DECLARE_ROUTINE)
#undef COMPANION_DECLARE_ROUTINE

#define COMPANION_KEY_ENUM(key, routine, role) Companion_C_Key_##routine = key,
enum : uint32_t
{
    // The row for Taweli_OrientTransition becomes Companion_C_Key_Taweli_OrientTransition =
    // 0x0a000503, the constant with which the orient code looks up the function it puts on track
    // 1. The constants are unscoped, so they convert to plain integers without a cast.
    COMPANION_KEYS(COMPANION_KEY_ENUM)
};
#undef COMPANION_KEY_ENUM

// The side models' release-trigger function: interpreted, never compiled.
inline constexpr uint32_t Companion_C_Key_SideModelReleaseScript = 0x0a000559;

// Being inline, this is one table shared by the sources that include the header. Its length
// follows from the rows.
inline constexpr SCR_tdst_Key Companion_Keys[] = {COMPANION_KEYS(SCR_KEY_ROW)};

inline constexpr SCR_tdst_KeyList Companion_KeyList()
{
    // The array is passed without a separate count, so adding a row needs no change here.
    return SCR_KeyList("Companion", Companion_Keys);
}
