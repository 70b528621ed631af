// The compiled routines of the save point (SequenceManager) and of its
// vision trigger (SornVisionTrigger) by the keys of their function files.
#pragma once

#include "SCRkeys.h"

#include <cstdint>

#define SEQUENCEMANAGER_KEYS(K)                                                                                        \
    K(0x32002670, SavePoint_Messages, Track)                                                                           \
    K(0x32002671, SavePoint_Init, Callback)                                                                            \
    K(0x32002672, SavePoint_LoadAndStart, Callback)                                                                    \
    K(0x32002673, SavePoint_Sequence, State)                                                                           \
    K(0x32050167, SavePoint_SaveState, Procedure)                                                                      \
    K(0x320029cb, SavePoint_SaveAndCleanUp, Callback)

// The trigger's set-up (0x3201001c) is the routine shared with other models
// that opens the message box and sets extended flag 0x4000
// (fn_EnableMessageReceiveF4000, registered with the enemies' key lists).
#define VISIONTRIGGER_KEYS(K)                                                                                          \
    K(0x32010018, VisionTrigger_Messages, State)                                                                       \
    K(0x3201001d, VisionTrigger_Start, Track)                                                                          \
    K(0x3201001f, VisionTrigger_Sequence, State)

#define SAVEPOINT_DECLARE_ROUTINE(key, routine, role) int32_t routine();
SEQUENCEMANAGER_KEYS(SAVEPOINT_DECLARE_ROUTINE)
VISIONTRIGGER_KEYS(SAVEPOINT_DECLARE_ROUTINE)
#undef SAVEPOINT_DECLARE_ROUTINE

#define SAVEPOINT_KEY_ENUM(key, routine, role) SavePoint_C_Key_##routine = key,
enum : uint32_t
{
    SEQUENCEMANAGER_KEYS(SAVEPOINT_KEY_ENUM) VISIONTRIGGER_KEYS(SAVEPOINT_KEY_ENUM)
};
#undef SAVEPOINT_KEY_ENUM

inline constexpr SCR_tdst_Key SequenceManager_Keys[] = {SEQUENCEMANAGER_KEYS(SCR_KEY_ROW)};
inline constexpr SCR_tdst_Key VisionTrigger_Keys[] = {VISIONTRIGGER_KEYS(SCR_KEY_ROW)};

inline constexpr SCR_tdst_KeyList SequenceManager_KeyList()
{
    return SCR_KeyList("SequenceManager", SequenceManager_Keys);
}
inline constexpr SCR_tdst_KeyList VisionTrigger_KeyList()
{
    return SCR_KeyList("SornVisionTrigger", VisionTrigger_Keys);
}
