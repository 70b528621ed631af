// The compiled routines of the Sector_Manager and Sector models by the keys
// of their function files, and the messages a sector takes.
#pragma once

#include "AIstruct.h"
#include "SCRkeys.h"

#include <cstdint>

#define SECTOR_KEYS(K)                                                                                                 \
    K(0x08002827, SectorManager_Init, Callback)                                                                        \
    K(0x08002828, SectorManager_InitTracks, Callback)                                                                  \
    K(0x080003cd, SectorManager_Sink, Track)                                                                           \
    K(0x080003d0, SectorManager_Switch, Track)                                                                         \
    K(0x080003d1, SectorManager_Test, State)                                                                           \
    K(0x32002f98, SectorManager_Removed, Callback)                                                                     \
    K(0x080003eb, Sector_Messages, Track)                                                                              \
    K(0x080003f6, Sector_Enter, State)                                                                                 \
    K(0x080003f7, Sector_Leave, State)                                                                                 \
    K(0x6400782b, Sector_KeepRegistration, Track)                                                                      \
    K(0x08002823, Sector_Init, Callback)                                                                               \
    K(0x08002824, Sector_InitState, Callback)                                                                          \
    K(0x32000f9c, Sector_Removed, Callback)                                                                            \
    K(0x32041f0f, Sector_Save, Procedure)

#define SECTOR_DECLARE_ROUTINE(key, routine, role) int32_t routine();
SECTOR_KEYS(SECTOR_DECLARE_ROUTINE)
#undef SECTOR_DECLARE_ROUTINE

#define SECTOR_KEY_ENUM(key, routine, role) Sector_C_Key_##routine = key,
enum : uint32_t
{
    SECTOR_KEYS(SECTOR_KEY_ENUM)
};
#undef SECTOR_KEY_ENUM

// Only objects of this model are tested by the manager.
inline constexpr uint32_t Sector_C_Model = 0x080003f0;

inline constexpr SCR_tdst_Key Sector_Keys[] = {SECTOR_KEYS(SCR_KEY_ROW)};

inline constexpr SCR_tdst_KeyList Sector_KeyList()
{
    return SCR_KeyList("Sector", Sector_Keys);
}

// What a sector takes: switched on and off by any sender; from the manager
// the same types tell that an actor entered or the last one left.
inline constexpr int32_t Sector_C_MsgOn = 110;
inline constexpr int32_t Sector_C_MsgOff = 111;
inline constexpr AI_tdst_MessageKind Sector_C_MsgSwitchOn{2, 206};
inline constexpr AI_tdst_MessageKind Sector_C_MsgSwitchOff{2, 207};
// What a sector sends its targets beside 110 and 111.
inline constexpr int32_t Sector_C_MsgTypeA = 107;
inline constexpr int32_t Sector_C_MsgTypeB = 108;
inline constexpr AI_tdst_MessageKind Sector_C_MsgEntered{2, 200};
inline constexpr AI_tdst_MessageKind Sector_C_MsgLeft{2, 201};
