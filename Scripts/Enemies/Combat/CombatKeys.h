// The Combat_Manager model's compiled routines by the keys of their function
// files.
#pragma once

#include "SCRkeys.h"

#include <cstdint>

// Lists the model's routines once and expands that list three ways: into declarations, into
// Combat_C_Key_ constants and into the table that Combat_KeyList wraps. A routine added here
// reaches all three together.
#define COMBAT_KEYS(K)                                                                                                 \
    K(0x08001e23, Combat_Manager_Init, Callback)                                                                       \
    K(0x08001e24, Combat_Manager_Messages, Track)                                                                      \
    K(0x08001e25, Combat_Manager_Update, State)

#define COMBAT_DECLARE_ROUTINE(key, routine, role) int32_t routine();
COMBAT_KEYS(COMBAT_DECLARE_ROUTINE)
#undef COMBAT_DECLARE_ROUTINE

#define COMBAT_KEY_ENUM(key, routine, role) Combat_C_Key_##routine = key,
enum : uint32_t
{
    // The first entry, for example, becomes Combat_C_Key_Combat_Manager_Init = 0x08001e23.
    COMBAT_KEYS(COMBAT_KEY_ENUM)
};
#undef COMBAT_KEY_ENUM

inline constexpr SCR_tdst_Key Combat_Keys[] = {COMBAT_KEYS(SCR_KEY_ROW)};

inline constexpr SCR_tdst_KeyList Combat_KeyList()
{
    return SCR_KeyList("Combat", Combat_Keys);
}
