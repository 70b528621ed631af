// The game interface manager's compiled routines by function key.
#pragma once

#include "SCRkeys.h"

#include <cstdint>

// One table drives everything here: each row pairs a function key with a routine and a role, and
// the table is expanded into the routine's declaration, its Interface_C_Key_ constant and its row
// in the key list. A routine added as one row is therefore declared, named and listed together.
#define INTERFACE_KEYS(K)                                                                                              \
    K(0x0e00024e, GameInterface_Init, Track)                                                                           \
    K(0x0e00024f, GameInterface_Main, State)                                                                           \
    K(0x32001f60, GameInterface_Letterbox, Track)                                                                      \
    K(0x0b00431f, GameInterface_Hidden, State)                                                                         \
    K(0x0b01ff24, GameInterface_ActivationWait, State)

// Every routine takes no argument and returns an int32_t, so this expansion can ignore the key and
// the role.
#define INTERFACE_DECLARE_ROUTINE(key, routine, role) int32_t routine();
INTERFACE_KEYS(INTERFACE_DECLARE_ROUTINE)
#undef INTERFACE_DECLARE_ROUTINE

#define INTERFACE_KEY_ENUM(key, routine, role) Interface_C_Key_##routine = key,
enum : uint32_t
{
    INTERFACE_KEYS(INTERFACE_KEY_ENUM)
};
#undef INTERFACE_KEY_ENUM

inline constexpr SCR_tdst_Key Interface_Keys[] = {INTERFACE_KEYS(SCR_KEY_ROW)};

inline constexpr SCR_tdst_KeyList Interface_KeyList()
{
    return SCR_KeyList("GameInterfaceManager", Interface_Keys);
}
