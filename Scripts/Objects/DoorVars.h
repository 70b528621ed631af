// The door's variables (IO_Door). Sounds are event keys played only when
// not 0; the plays' ids are -1 when none runs.
#pragma once

#include "SCRvars.h"

#include <cstdint>
#include <string_view>

// Lays out the door's script variables by name, type and byte offset, and gives the numbers its
// states and messages use. Code names a variable through DoorVar, which finds its table entry at
// compile time, and the asserts below hold the layout to its size and keep entries apart. This
// constant marks a sound play that is not running and is the last field of each play id's entry.
inline constexpr uint32_t Door_C_NoPlay = static_cast<uint32_t>(-1);

// Offsets are fixed by hand. A vector takes 12 bytes and the other types 4 per element, so
// mo_Activators with its two objects fills 188 to 195 and mk_owner follows at 196. Bytes 36 to 39
// and 184 to 187 belong to no entry. Entries that set the sixth field must spell out the 1 and 0
// before it.
inline constexpr SCR_tdst_Var Door_Vars[] = {
    {"mi_NoticeSent", 0, SCR_C_Int},
    {"mi_Hold", 4, SCR_C_Int},
    {"mi_Disabled", 8, SCR_C_Int},
    {"mi_DoorState", 12, SCR_C_Int},
    {"mf_DoorStateTime", 16, SCR_C_Float},
    {"mi_Resync", 20, SCR_C_Int},
    {"mv_GridLineDir", 24, SCR_C_Vector},
    {"mi_SolidWhenOpen", 40, SCR_C_Int},
    {"mi_SolidWhileOpening", 44, SCR_C_Int},
    {"mf_OpenTime", 48, SCR_C_Float},
    {"mk_OpenedSound", 52, SCR_C_Int},
    {"mi_SwitchCollision", 56, SCR_C_Int},
    {"mi_GridValueClosed", 60, SCR_C_Int},
    {"mk_MoveSound", 64, SCR_C_Int},
    {"mi_CloseStartPlay", 68, SCR_C_Int, 1, 0, Door_C_NoPlay},
    {"mk_OpenStartSound", 72, SCR_C_Int},
    {"mi_EventNumber", 76, SCR_C_Int, 1, 0, static_cast<uint32_t>(-1)},
    {"mi_Enabled", 80, SCR_C_Int},
    {"mi_ClosedPlay", 84, SCR_C_Int, 1, 0, Door_C_NoPlay},
    {"mi_StartOpen", 88, SCR_C_Int},
    {"mi_HeldBySpecial", 92, SCR_C_Int},
    {"mi_SolidWhenClosed", 96, SCR_C_Int},
    {"mv_RotationAxis", 100, SCR_C_Vector},
    {"mk_CloseStartSound", 112, SCR_C_Int},
    {"mi_ClosedSoundGroup", 116, SCR_C_Int},
    {"mv_OpenPos", 120, SCR_C_Vector},
    {"mv_OpenOffset", 132, SCR_C_Vector},
    {"mi_OpenedSoundGroup", 144, SCR_C_Int},
    {"mf_TurnAngle", 148, SCR_C_Float},
    {"mi_GridMode", 152, SCR_C_Int},
    {"mi_MovePlayClose", 156, SCR_C_Int, 1, 0, Door_C_NoPlay},
    {"mi_StayOpen", 160, SCR_C_Int},
    {"mv_LocalOpenOffset", 164, SCR_C_Vector},
    {"mf_GridLineHalfLength", 176, SCR_C_Float},
    {"mi_GridValueOpen", 180, SCR_C_Int},
    {"mo_Activators", 188, SCR_C_Object, 2},
    {"mk_owner", 196, SCR_C_Int, 1, 0, static_cast<uint32_t>(-1)},
    {"mi_HoldMode", 200, SCR_C_Int},
    {"mf_CloseDuration", 204, SCR_C_Float},
    {"mv_RestPos", 208, SCR_C_Vector},
    {"mi_CloseDust", 220, SCR_C_Int},
    {"mi_SolidWhileClosing", 224, SCR_C_Int},
    {"mi_CloseStartSoundGroup", 228, SCR_C_Int},
    {"mf_OpenDuration", 232, SCR_C_Float},
    {"mv_GridMin", 236, SCR_C_Vector},
    {"mi_OpenedPlay", 248, SCR_C_Int, 1, 0, Door_C_NoPlay},
    {"mv_GridMax", 252, SCR_C_Vector},
    {"mi_MoveSoundGroup", 264, SCR_C_Int},
    {"mi_MovePlayOpen", 268, SCR_C_Int, 1, 0, Door_C_NoPlay},
    {"mk_ClosedSound", 272, SCR_C_Int},
    {"mi_OpenStartSoundGroup", 276, SCR_C_Int},
    {"mi_OpenStartPlay", 280, SCR_C_Int, 1, 0, Door_C_NoPlay},
};
static_assert(!SCR_b_VarsOverlap(Door_Vars), "two door variables share bytes");
// The last entry starts at 280 and takes 4 bytes, hence 284. A variable added past it changes this
// number; the overlap check alone would not notice.
static_assert(SCR_ul_VarsEnd(Door_Vars) == 284);

// Being consteval, it takes only names known at compile time, and the lookup costs nothing at run
// time.
consteval const SCR_tdst_Var& DoorVar(std::string_view name)
{
    return SCR_Var(Door_Vars, name);
}

// States of mi_DoorState.
enum : int32_t
{
    // Closing runs through 1 to 3 and opening through 4 to 6, so the numeric order matters to any
    // range test.
    Door_C_Rest = 0,
    Door_C_CloseAsked = 1,
    Door_C_Closing = 2,
    Door_C_Closed = 3,
    Door_C_OpenAsked = 4,
    Door_C_Opening = 5,
    Door_C_Open = 6,
};

// Messages of the door (type 2 ids, and types).
enum : int32_t
{
    Door_C_IdOpen = 206,
    Door_C_IdClose = 207,
    Door_C_IdHold = 250,
    Door_C_IdRelease = 251,
    Door_C_IdStaysOpen = 252,
    Door_C_IdFinish = 253,
    Door_C_MsgReopen = 110,
    Door_C_MsgCloseOrHold = 111,
    Door_C_MsgPosition = 213,
    // Same number as Door_C_IdClose, but a message type rather than an id. The compiler cannot
    // tell them apart, so check which field is being compared.
    Door_C_MsgClosed = 207,
    // Shares 252 with Door_C_IdStaysOpen in the same way.
    Door_C_MsgStaysOpen = 252,
};

// Script model of the activator that holds a door open.
inline constexpr uint32_t Door_C_HoldingModel = 0x08001415;
