// The interactive objects' compiled routines by the keys of their function
// files.
#pragma once

#include "SCRkeys.h"

#include <cstdint>

#define OBJECTS_KEYS(K)                                                                                                \
    K(0xb6002476, IO_Manager_RelayEvents, Track)                                                                       \
    K(0x32002f9a, IO_Manager_OnRemove, Callback)                                                                       \
    K(0x330009e5, IO_Manager_Init, Callback)                                                                           \
    K(0x0800146a, IO_BreakableProp_Messages, Track)                                                                    \
    K(0x0800146b, IO_BreakableProp_Init, Callback)                                                                     \
    K(0x3200c22c, IO_BreakableProp_Sync, Callback)                                                                     \
    K(0x3300015f, IO_BreakableProp_Debris, State)                                                                      \
    K(0x32001165, IO_BreakableProp_Remove, Callback)                                                                   \
    K(0x32034339, IO_BreakableProp_Save, Callback)                                                                     \
    K(0x080000dd, IO_Traps_Messages, Track)                                                                            \
    K(0x320029c5, IO_Traps_Setup, Track)                                                                               \
    K(0x080000de, IO_Traps_Active, State)                                                                              \
    K(0x32001fd2, IO_Traps_Remove, Callback)                                                                           \
    K(0x32000009, IO_Traps_Init, Callback)                                                                             \
    K(0x3200000a, IO_Traps_Start, Callback)                                                                            \
    K(0x32001c0c, IO_Traps_StartPhase, State)                                                                          \
    K(0x32001c0d, IO_Traps_EndPhase, State)                                                                            \
    K(0x330057cb, IO_Traps_Update, Callback)                                                                           \
    K(0x320389f6, IO_Traps_SaveEntry, Callback)                                                                        \
    K(0x32002a3a, IO_Breakable_Messages, Track)                                                                        \
    K(0x32002a3b, IO_Breakable_Init, Callback)                                                                         \
    K(0x32002a3d, IO_Breakable_Stages, State)                                                                          \
    K(0x32002a43, IO_Breakable_SaveEntry, Callback)                                                                    \
    K(0x3200e610, IO_Breakable_ResetView, Callback)                                                                    \
    K(0x32002496, IO_HurtZone_Messages, Track)                                                                         \
    K(0x32002497, IO_HurtZone_Pulse, State)                                                                            \
    K(0x3200249a, IO_HurtZone_Init, Callback)                                                                          \
    K(0x3200249b, IO_HurtZone_Start, Callback)                                                                         \
    K(0x3201c926, IO_HurtZone_SaveEntry, Callback)                                                                     \
    K(0x01000010, IO_TrackPlayer_Init, Callback)                                                                       \
    K(0x01000011, IO_TrackPlayer_Start, Track)                                                                         \
    K(0x01000022, IO_TrackPlayer_Play, State)                                                                          \
    K(0x01000012, IO_TrackPlayer_Messages, Track)                                                                      \
    K(0x080013e7, IO_CollapsingFloor_Init, Track)                                                                      \
    K(0x080013e8, IO_CollapsingFloor_Messages, Track)                                                                  \
    K(0x080013e9, IO_CollapsingFloor_Run, State)                                                                       \
    K(0x320017a0, IO_CollapsingFloor_SaveEntry, Callback)                                                              \
    K(0x32003475, IO_CollapsingFloor_Refresh, Callback)                                                                \
    K(0x32034337, IO_CollapsingFloor_Save, Callback)                                                                   \
    K(0x33005767, BodyContactZone_Wait, State)                                                                         \
    K(0x33005768, BodyContactZone_Active, State)                                                                       \
    K(0x3300577a, BodyContactZone_Init, Track)                                                                         \
    K(0x33000ffa, WeaponGlowBeacon_Glow, State)                                                                        \
    K(0x33001003, WeaponGlowBeacon_Init, Callback)                                                                     \
    K(0x33000ffd, WeaponGlowBeacon_Wait, Track)                                                                        \
    K(0x33000f8d, SwingPole_Init, Callback)                                                                            \
    K(0x33000f9b, SwingPole_Swing, State)

#define OBJECTS_DECLARE_ROUTINE(key, routine, role) int32_t routine();
OBJECTS_KEYS(OBJECTS_DECLARE_ROUTINE)
#undef OBJECTS_DECLARE_ROUTINE

#define OBJECTS_KEY_ENUM(key, routine, role) Objects_C_Key_##routine = key,
enum : uint32_t
{
    OBJECTS_KEYS(OBJECTS_KEY_ENUM)
};
#undef OBJECTS_KEY_ENUM

inline constexpr SCR_tdst_Key Objects_Keys[] = {OBJECTS_KEYS(SCR_KEY_ROW)};

inline constexpr SCR_tdst_KeyList Objects_KeyList()
{
    return SCR_KeyList("Objects", Objects_Keys);
}
