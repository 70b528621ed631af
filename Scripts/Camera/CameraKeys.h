// The Camera and CAM_Manager models' compiled routines by the keys of their
// function files. Data, other scripts and the track built-ins name them by
// these keys, so every routine data can name is registered, built or not
// yet. The camera zone model keeps a list of its own.
#pragma once

#include "SCRkeys.h"

#include <cstdint>

// Holds one table of key, routine and role, and expands it three times: into function
// declarations, into Camera_C_Key_ constants and into the rows of Camera_Keys, which
// Camera_KeyList hands out under the name Camera. A routine added as one row therefore gets its
// declaration, its constant and its table entry together, and they cannot drift apart. Each macro
// passed as K must take the same three arguments, even if it ignores some. Every row but the last
// ends in a backslash, without which the table would stop there.
#define CAMERA_KEYS(K)                                                                                                 \
    K(0xb60024dd, Camera_DebugChecks, Track)                                                                           \
    K(0xb60024e0, Camera_Messages, State)                                                                              \
    K(0xb60024df, Camera_StopStates, Track)                                                                            \
    K(0xb6002511, Camera_Orbit, State)                                                                                 \
    K(0xb6002512, Camera_ZoneFollow, State)                                                                            \
    K(0x33004aa4, Camera_DebugAxes, Track)                                                                             \
    K(0x5500004e, Camera_FocalBlend, Track)                                                                            \
    K(0x3200043d, Camera_StartUp, Track)                                                                               \
    K(0x3200043e, Camera_Init, Track)                                                                                  \
    K(0x08002787, Camera_Mode3, State)                                                                                 \
    K(0xb60025bd, Camera_ZoneCut, State)                                                                               \
    K(0x32000eb1, Camera_Watch, Track)                                                                                 \
    K(0x080009c9, Camera_Track, State)                                                                                 \
    K(0x32000451, Camera_Mode4, State)                                                                                 \
    K(0x55000018, Camera_Follow, State)                                                                                \
    K(0x5500001a, Camera_WallWatch, Track)                                                                             \
    K(0x5500002d, Camera_LookAround, State)                                                                            \
    K(0x5500003c, Camera_OnCallback6, Callback)                                                                        \
    K(0x5500003e, Camera_Combat, State)                                                                                \
    K(0x55000040, Camera_Cut, State)                                                                                   \
    K(0x55000048, Camera_ZoneBlend, State)                                                                             \
    K(0x9000114b, Camera_RestoreMode, State)                                                                           \
    K(0xb60024f7, CAM_Manager_Messages, State)                                                                         \
    K(0xb60024f8, CAM_Manager_DataCheck, Track)                                                                        \
    K(0xb6002509, CAM_Manager_ZoneMode, State)                                                                         \
    K(0x08000398, CAM_Manager_Idle, State)                                                                             \
    K(0x320002ed, CAM_Manager_PathMode, State)                                                                         \
    K(0x32000454, CAM_Manager_Init, Track)                                                                             \
    K(0x32000455, CAM_Manager_StartUp, Track)                                                                          \
    K(0x32002f96, CAM_Manager_OnRemove, Callback)                                                                      \
    K(0x55000124, CAM_Manager_Wait, State)

// Drops the key and the role: the row for Camera_Cut becomes int32_t Camera_Cut(). So all routines
// in the table share one signature, with no arguments and an int32_t result.
#define CAMERA_DECLARE_ROUTINE(key, routine, role) int32_t routine();
CAMERA_KEYS(CAMERA_DECLARE_ROUTINE)
#undef CAMERA_DECLARE_ROUTINE

#define CAMERA_KEY_ENUM(key, routine, role) Camera_C_Key_##routine = key,
enum : uint32_t
{
    // The row for Camera_Cut yields Camera_C_Key_Camera_Cut = 0x55000040, the constant with which
    // Cam_UpdateInsert looks up the cut's function. The enum is based on uint32_t because keys
    // such as 0xb60024dd do not fit a signed 32-bit integer. Listing a routine twice fails to
    // compile here, as its constant would repeat, but the enum accepts two routines with the same
    // key.
    CAMERA_KEYS(CAMERA_KEY_ENUM)
};
#undef CAMERA_KEY_ENUM

// Function files the camera names that have no routine of this list: the
// zone selection Camera_SelectZone (with the CameraZone model's routines)
// and the look-exit file, which has no compiled routine at all.
enum : uint32_t
{
    // Written by hand, so these two get neither a declaration nor a row in Camera_Keys from this
    // header. Their names also lack the second Camera_ that the generated constants of the
    // camera's routines carry.
    Camera_C_Key_SelectZone = 0x08000010,
    Camera_C_Key_LookExit = 0x5500011b,
};

// The one expansion that passes the role on. The array takes its length from the table, so a new
// row needs no count changed, and inline lets every source file that includes the header share one
// array.
inline constexpr SCR_tdst_Key Camera_Keys[] = {CAMERA_KEYS(SCR_KEY_ROW)};

inline constexpr SCR_tdst_KeyList Camera_KeyList()
{
    return SCR_KeyList("Camera", Camera_Keys);
}
