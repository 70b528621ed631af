// The CameraZone model's compiled routines by the keys of their function
// files, and the messages a zone answers.
#pragma once

#include "AIstruct.h"
#include "SCRkeys.h"

#include <cstdint>

// The reference set-up runs first from the zone's data; box set-up and
// registration run once at load; the removal listener runs on callback 6.
// CameraZone_Messages is also known as st_CameraZone_Messages, and
// CameraZone_Unregister as st_CameraZone_Leave.
#define CAMERAZONE_KEYS(K)                                                                                             \
    K(0xb60024e6, CameraZone_ReferenceSetup, Track)                                                                    \
    K(0xb60024e7, CameraZone_Messages, State)                                                                          \
    K(0x3200000f, CameraZone_BoxSetup, Callback)                                                                       \
    K(0x32000010, CameraZone_Register, Callback)                                                                       \
    K(0x32000f3f, CameraZone_OnRemove, Callback)                                                                       \
    K(0x32001f8a, CameraZone_Unregister, State)

#define CAMERAZONE_DECLARE_ROUTINE(key, routine, role) int32_t routine();
CAMERAZONE_KEYS(CAMERAZONE_DECLARE_ROUTINE)
#undef CAMERAZONE_DECLARE_ROUTINE

#define CAMERAZONE_KEY_ENUM(key, routine, role) CameraZone_C_Key_##routine = key,
enum : uint32_t
{
    CAMERAZONE_KEYS(CAMERAZONE_KEY_ENUM)
};
#undef CAMERAZONE_KEY_ENUM

inline constexpr SCR_tdst_Key CameraZone_Keys[] = {CAMERAZONE_KEYS(SCR_KEY_ROW)};

inline constexpr SCR_tdst_KeyList CameraZone_KeyList()
{
    return SCR_KeyList("CameraZone", CameraZone_Keys);
}

// Messages a zone handles: register (110) and unregister (111) whatever
// their id; the hand selection on and off; the save-state family (type 7).
enum : int32_t
{
    CameraZone_C_MsgRegister = 110,
    CameraZone_C_MsgUnregister = 111,
};
inline constexpr AI_tdst_MessageKind CameraZone_C_MsgSelectOn{2, 206};
inline constexpr AI_tdst_MessageKind CameraZone_C_MsgSelectOff{2, 207};
inline constexpr AI_tdst_MessageKind CameraZone_C_MsgClearBox{7, 3};
inline constexpr AI_tdst_MessageKind CameraZone_C_MsgRewindLeave{7, 5};
inline constexpr AI_tdst_MessageKind CameraZone_C_MsgRewindReturn{7, 6};

// The extended flag a zone raises once it has handled its messages.
inline constexpr int32_t CameraZone_C_FlagMessagesDone = 0x4000;
// The callback on which a zone leaves the manager's table.
inline constexpr int32_t CameraZone_C_RemovalCallback = 6;
// Collision zone slot and value of zones that detect by zone.
inline constexpr int32_t CameraZone_C_DetectSlot = 2;
inline constexpr int32_t CameraZone_C_DetectValue = 32;
inline constexpr int32_t CameraZone_C_ExecOrder = 32;
