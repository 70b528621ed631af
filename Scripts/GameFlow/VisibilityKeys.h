// The visibility models' compiled routines by function key.
#pragma once

#include "SCRkeys.h"

#include <cstdint>

// Holds one row per visibility routine, with its key, name and role, and expands the rows three
// times: into declarations, key constants and the key table. A new routine therefore needs one row
// here, plus its body in a source file.
#define VISIBILITY_KEYS(K)                                                                                             \
    K(0x0e00107b, VisibilityRoom_Init, Track)                                                                          \
    K(0x0e00107d, VisibilityRoom_CurrentTest, State)                                                                   \
    K(0x0e001077, VisibilityRoom_Cull, Track)                                                                          \
    K(0x0e001079, VisibilityRoom_HideReasons, Procedure)                                                               \
    K(0x0d01176b, VisibilityRoom_Remove, Callback)                                                                     \
    K(0x0e001088, DistanceLOD_Update, Track)                                                                           \
    K(0x0e001083, VisibilityDoor_Start, Track)                                                                         \
    K(0x0e001085, VisibilityDoor_Passage, State)

// The role is ignored here, so tracks, states, procedures and callbacks share one signature.
#define VISIBILITY_DECLARE_ROUTINE(key, routine, role) int32_t routine();
VISIBILITY_KEYS(VISIBILITY_DECLARE_ROUTINE)
#undef VISIBILITY_DECLARE_ROUTINE

#define VISIBILITY_KEY_ENUM(key, routine, role) Visibility_C_Key_##routine = key,
enum : uint32_t
{
    // The row of VisibilityDoor_Passage, for example, becomes
    // Visibility_C_Key_VisibilityDoor_Passage = 0x0e001085, the constant VisibilityDoor_Start uses
    // to find its next routine.
    VISIBILITY_KEYS(VISIBILITY_KEY_ENUM)
};
#undef VISIBILITY_KEY_ENUM

// SCR_KEY_ROW must accept the same three arguments as the two macros above.
inline constexpr SCR_tdst_Key Visibility_Keys[] = {VISIBILITY_KEYS(SCR_KEY_ROW)};

// VisibilityRoom, DistanceLOD and VisibilityDoor.
inline constexpr SCR_tdst_KeyList Visibility_KeyList()
{
    return SCR_KeyList("Visibility", Visibility_Keys);
}
