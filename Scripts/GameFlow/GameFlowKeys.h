// The game-flow models' compiled routines by the keys of their function
// files.
#pragma once

#include "SCRkeys.h"

#include <cstdint>

// Binds the keys of the rewind, map-change, start-position and global routines to compiled
// functions. The list is written once and expanded into prototypes, key constants and table rows,
// so the three cannot drift apart; the closing function wraps the table as a key list. The list
// macro stays defined after the header, while the prototype and constant helpers are removed once
// used.
#define GAMEFLOW_KEYS(K)                                                                                               \
    K(0xbb000038, Global_Init, Track)                                                                                  \
    K(0xbb000039, Global_Main, State)                                                                                  \
    K(0xbb00003b, Global_Transition, State)                                                                            \
    K(0xbb00003c, Global_MakeEffect11, Procedure)                                                                      \
    K(0xbb00003d, Global_MakeEffect14, Procedure)                                                                      \
    K(0x0a000410, VCR_Init, Track)                                                                                     \
    K(0x0a00040d, VCR_Playback, State)                                                                                 \
    K(0x3200582f, fn_TickRewindBlock, State)                                                                           \
    K(0x24020a2a, VCR_EffectMessages, State)                                                                           \
    K(0xcc000089, GameState_MapChange, Track)                                                                          \
    K(0x0a000103, MapChangeVolume, Track)                                                                              \
    K(0x33005784, MapExitZone_Messages, Track)                                                                         \
    K(0x33005785, MapExitZone_Request, Track)                                                                          \
    K(0x33005786, MapExitZone_Hold, State)                                                                             \
    K(0x057cc73d, StartPosition, Track)                                                                                \
    K(0x0b0044f1, ScreenReset, Track)                                                                                  \
    K(0x33001316, VCRTrigger_Messages, Track)                                                                          \
    K(0x3300131a, VCRTrigger_Register, Callback)                                                                       \
    K(0x3300131c, VCRTrigger_Action, State)

// Key and role are accepted only because each entry passes three arguments.
#define GAMEFLOW_DECLARE_ROUTINE(key, routine, role) int32_t routine();
// A routine defined with parameters would be a separate overload, leaving the one declared here
// without a body.
GAMEFLOW_KEYS(GAMEFLOW_DECLARE_ROUTINE)
#undef GAMEFLOW_DECLARE_ROUTINE

#define GAMEFLOW_KEY_ENUM(key, routine, role) GameFlow_C_Key_##routine = key,
enum : uint32_t
{
    // The whole routine name is pasted, prefix included: 0x3200582f becomes
    // GameFlow_C_Key_fn_TickRewindBlock. The unsigned 32-bit type is needed because keys such as
    // 0xbb000038 lie above the int32_t maximum, 0x7fffffff.
    GAMEFLOW_KEYS(GAMEFLOW_KEY_ENUM)
};
#undef GAMEFLOW_KEY_ENUM

// Its size follows from the 19 entries, so no count needs updating when one is added.
inline constexpr SCR_tdst_Key GameFlow_Keys[] = {GAMEFLOW_KEYS(SCR_KEY_ROW)};

// Being constexpr, it can also serve where a constant expression is required.
inline constexpr SCR_tdst_KeyList GameFlow_KeyList()
{
    return SCR_KeyList("GameFlow", GameFlow_Keys);
}
