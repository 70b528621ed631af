// The cinematic models' compiled routines by the keys of their function
// files: the Scripted Path, the cinematic camera trigger (CinematicTrigger,
// also called CinematicCameraTrigger), the MovieTrigger and the free-fly
// camera (FlyCamera, also called FreeCamera).
#pragma once

#include "SCRkeys.h"

#include <cstdint>

// Keeps the cinematic routines, their keys and their roles in one list and expands it into what is
// needed: a declaration for each routine, an enum constant for its key, and a row of the
// Cinematic_Keys table. One row added to the list therefore reaches all three, and
// Cinematic_KeyList offers the table under the name Cinematic. Every line of the list but the last
// must end in the backslash, or the list is cut short.
#define CINEMATIC_KEYS(K)                                                                                              \
    K(0x32000268, ScriptedPath_Stop, State)                                                                            \
    K(0x32000269, ScriptedPath_SetUp, Track)                                                                           \
    K(0x3200026a, ScriptedPath_Start, Track)                                                                           \
    K(0x3200026b, ScriptedPath_Messages, State)                                                                        \
    K(0x32000274, ScriptedPath_Play, State)                                                                            \
    K(0x03011bdb, ScriptedPath_Leave, Callback)                                                                        \
    K(0x32043f13, ScriptedPath_Save, Track)                                                                            \
    K(0x030040c2, CinematicTrigger_Arm, State)                                                                         \
    K(0x030040c9, CinematicTrigger_Main, State)                                                                        \
    K(0x320024ff, CinematicTrigger_Save, State)                                                                        \
    K(0x3200475e, CinematicTrigger_SaveUses, Track)                                                                    \
    K(0x3200666a, CinematicTrigger_Load, Track)                                                                        \
    K(0x55000113, CinematicTrigger_Sequence, State)                                                                    \
    K(0x320036c3, MovieTrigger_Main, State)                                                                            \
    K(0x320036c7, MovieTrigger_Init, Track)                                                                            \
    K(0x03002045, FlyCamera_Start, Track)                                                                              \
    K(0x0300203d, FlyCamera_Fly, State)

#define CINEMATIC_DECLARE_ROUTINE(key, routine, role) int32_t routine();
// Yields declarations such as int32_t ScriptedPath_Stop(); the key and the role are dropped here.
// They must come before the table, whose rows are built from the same list.
CINEMATIC_KEYS(CINEMATIC_DECLARE_ROUTINE)
#undef CINEMATIC_DECLARE_ROUTINE

#define CINEMATIC_KEY_ENUM(key, routine, role) Cinematic_C_Key_##routine = key,
enum : uint32_t
{
    // The first row becomes Cinematic_C_Key_ScriptedPath_Stop = 0x32000268. The fixed underlying
    // type keeps the keys unsigned and 32 bits wide.
    CINEMATIC_KEYS(CINEMATIC_KEY_ENUM)
};
#undef CINEMATIC_KEY_ENUM

// The other description's names for the free-fly camera's states.
inline int32_t FreeCamera_Fly()
{
    // Has no row in the list, and so no key of its own; it only forwards.
    return FlyCamera_Fly();
}

// Rows stand in list order, which is not sorted by key, so a search must not assume an order.
inline constexpr SCR_tdst_Key Cinematic_Keys[] = {CINEMATIC_KEYS(SCR_KEY_ROW)};

inline constexpr SCR_tdst_KeyList Cinematic_KeyList()
{
    return SCR_KeyList("Cinematic", Cinematic_Keys);
}
