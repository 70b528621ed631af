// The pressure plate's (IO_PressurePlate) and the hang trigger's
// (IO_HangTrigger) variables.
#pragma once

#include "SCRvars.h"

#include <cstdint>
#include <string_view>

// Lays out the variables that two models keep in their objects' variable buffers, each entry
// giving a name, a byte offset, a kind and, for arrays, a length. PlateVar and HangVar turn a name
// into its table entry while compiling, so a lookup costs nothing at run time. The static asserts
// stop the build when two entries of one table share bytes. The enums hold the plate's states and
// the message numbers of both models.
inline constexpr SCR_tdst_Var Plate_Vars[] = {
    {"mi_PendingAcks", 0, SCR_C_Int},
    {"mi_LoadCount", 4, SCR_C_Int},
    {"mi_PlateDisabled", 8, SCR_C_Int},
    {"mi_ReleaseAllowed", 12, SCR_C_Int},
    {"mi_Sinks", 16, SCR_C_Int},
    {"mo_Presser", 20, SCR_C_Object},
    {"mi_PlateState", 24, SCR_C_Int},
    {"mf_PhaseStart", 28, SCR_C_Float},
    {"mf_ReleaseDelays", 60, SCR_C_Float, 5, 1},
    {"mi_PressEvent", 84, SCR_C_Int, 1, 0, static_cast<uint32_t>(-1)},
    {"mi_PlateActive", 88, SCR_C_Int},
    {"mv_PressedPos", 116, SCR_C_Vector},
    {"mo_PlateTargets", 132, SCR_C_Object, 5},
    {"mk_owner", 152, SCR_C_Int, 1, 0, static_cast<uint32_t>(-1)},
    {"mi_ReleaseEvent", 156, SCR_C_Int, 1, 0, static_cast<uint32_t>(-1)},
    {"mv_RestPos", 160, SCR_C_Vector},
    {"mf_PressDelays", 172, SCR_C_Float, 5, 1},
    {"mv_ZoneRest", 196, SCR_C_Vector},
    {"mf_MoveTime", 220, SCR_C_Float},
};
// An array with a trailing 1 spends one word on its dimension first: mf_ReleaseDelays has that
// word at 60 and five floats at 64-83, so mi_PressEvent at 84 just fits. A sixth delay would break
// the build here.
static_assert(!SCR_b_VarsOverlap(Plate_Vars), "two plate variables share bytes");
// Pins the first press delay at 176, behind the dimension word at 172; the five floats then end
// right before mv_ZoneRest at 196.
static_assert(SCR_Var(Plate_Vars, "mf_PressDelays").ul_Offset + 4 == 176);

consteval const SCR_tdst_Var& PlateVar(std::string_view name)
{
    return SCR_Var(Plate_Vars, name);
}

// Only mf_TargetDelays has a dimension word here, at 176, so its ten floats fill 180-219 up to
// mi_CutRewind. The other arrays start straight at their offset, as mo_TriggerTargets does at 40.
inline constexpr SCR_tdst_Var Hang_Vars[] = {
    {"mi_Resetting", 0, SCR_C_Int},
    {"mi_ForceTrigger", 4, SCR_C_Int},
    {"mi_WasReset", 8, SCR_C_Int},
    {"mo_TriggerActor", 12, SCR_C_Object},
    {"mi_Triggered", 16, SCR_C_Int},
    {"mi_SendEnabled", 20, SCR_C_Int},
    {"mi_ExtraFlag", 24, SCR_C_Int},
    {"mi_TriggerState", 28, SCR_C_Int},
    {"mo_TriggerTargets", 40, SCR_C_Object, 10},
    {"mi_TriggerEvent", 84, SCR_C_Int, 1, 0, static_cast<uint32_t>(-1)},
    {"mi_ResetTracks", 100, SCR_C_Int, 4},
    {"mi_TargetMessageKind", 120, SCR_C_Int, 10},
    {"mk_owner", 172, SCR_C_Int, 1, 0, static_cast<uint32_t>(-1)},
    {"mf_TargetDelays", 176, SCR_C_Float, 10, 1},
    {"mi_CutRewind", 220, SCR_C_Int},
    {"mi_TakeControl", 224, SCR_C_Int},
    {"mi_FireTracks", 232, SCR_C_Int, 4},
};
static_assert(!SCR_b_VarsOverlap(Hang_Vars), "two hang-trigger variables share bytes");

consteval const SCR_tdst_Var& HangVar(std::string_view name)
{
    return SCR_Var(Hang_Vars, name);
}

// States of mi_PlateState.
enum : int32_t
{
    Plate_C_Idle = 0,
    Plate_C_Pressed = 1,
    Plate_C_GoingDown = 2,
    Plate_C_Down = 3,
    Plate_C_Unloaded = 4,
    Plate_C_ComingUp = 5,
    Plate_C_Up = 6,
};

// Messages of the plate and the hang trigger (type 2 ids, and types).
enum : int32_t
{
    Plate_C_IdPressed = 206,
    Plate_C_IdReleased = 207,
    Plate_C_IdUnloaded = 250,
    Plate_C_IdAllAcknowledged = 251,
    Plate_C_MsgAck = 252,
    Plate_C_MsgRun = 104,
    Plate_C_MsgOn = 110,
    Plate_C_MsgOff = 111,
    // Same number as Plate_C_IdReleased, but this one is a message type and the other an id inside
    // a type 2 message, so the field decides which is meant.
    Plate_C_MsgRelease = 207,
    Hang_C_MsgForce = 119,
};

// The heaviest load the plate's saved word holds (four bits).
inline constexpr int32_t Plate_C_MostLoad = 15;
