// The rotating lever's variables (IO_RotatingLever): angles in radians,
// the limits given in degrees by the level data.
#pragma once

#include "SCRvars.h"

#include <cstdint>
#include <string_view>

// Each row ties a name to a byte offset and a type in the lever's variable block, with an element
// count and a dimension word count for arrays. Code reaches the block by name through LeverVar, so
// the offsets stand here alone and must match the layout of the data. The flag bits further down
// share the single word mi_LeverFlags.
inline constexpr SCR_tdst_Var Lever_Vars[] = {
    {"mf_UpperLimit", 0, SCR_C_Float},
    {"mf_LastStep", 4, SCR_C_Float},
    {"mf_LowerLimit", 8, SCR_C_Float},
    {"mf_QuarterTarget", 12, SCR_C_Float},
    {"mi_LeverFlags", 16, SCR_C_Int},
    {"mf_Angle", 20, SCR_C_Float},
    {"mf_LinkDelays", 24, SCR_C_Float, 10, 1},
    {"mk_SoundLeaveUpper", 68, SCR_C_Int},
    {"mk_SoundReachLower", 72, SCR_C_Int},
    {"mi_RegisterInManager", 80, SCR_C_Int},
    {"mk_SoundReachUpper", 84, SCR_C_Int},
    {"mk_SoundClick", 88, SCR_C_Int},
    {"mi_LimitEvent", 92, SCR_C_Int, 1, 0, static_cast<uint32_t>(-1)},
    {"mi_SendMessages", 96, SCR_C_Int},
    {"mi_LinkCount", 100, SCR_C_Int},
    {"mi_NotifyOnGrab", 108, SCR_C_Int},
    {"mv_RestSight", 112, SCR_C_Vector},
    {"mi_UpperMessageKind", 128, SCR_C_Int, 10},
    {"mi_SoundGroup", 168, SCR_C_Int},
    {"mk_SoundLeaveLower", 172, SCR_C_Int},
    {"mf_DriveScale", 180, SCR_C_Float},
    {"mi_StopMessageKind", 192, SCR_C_Int, 10},
    {"mk_owner", 232, SCR_C_Int, 1, 0, static_cast<uint32_t>(-1)},
    {"mo_Driven", 240, SCR_C_Object, 10},
    {"mi_DriveRelative", 280, SCR_C_Int},
    {"mi_LockOnReach", 284, SCR_C_Int},
    {"mo_Linked", 292, SCR_C_Object, 10},
    {"mf_GrabTime", 332, SCR_C_Float},
    {"mi_LeverType", 336, SCR_C_Int},
    {"mi_DrivenCount", 344, SCR_C_Int},
    {"mk_SoundStartPlus", 348, SCR_C_Int},
    {"mk_SoundStartMinus", 352, SCR_C_Int},
    {"mi_LowerMessageKind", 360, SCR_C_Int, 10},
    {"mi_SendStartMessages", 400, SCR_C_Int},
    {"mf_GrabDelay", 404, SCR_C_Float},
    {"mi_StopEvent", 408, SCR_C_Int, 1, 0, static_cast<uint32_t>(-1)},
};
static_assert(!SCR_b_VarsOverlap(Lever_Vars), "two lever variables share bytes");
// The array starts with one 4-byte dimension word at 24, so its elements start at 28; ten floats
// then end at 68, where the next row begins.
static_assert(SCR_Var(Lever_Vars, "mf_LinkDelays").ul_Offset + 4 == 28);

// The lookup is made while compiling, so the name has to be a constant and costs nothing at run
// time.
consteval const SCR_tdst_Var& LeverVar(std::string_view name)
{
    return SCR_Var(Lever_Vars, name);
}

// Bits of mi_LeverFlags.
enum : int32_t
{
    // Each value is a bit of its own, so states combine: 0x09 is a lever held at its upper stop.
    // Change one with a mask, so the others survive.
    Lever_C_Held = 0x01,
    Lever_C_Turning = 0x02,
    Lever_C_QuarterReached = 0x04,
    Lever_C_AtUpper = 0x08,
    Lever_C_AtLower = 0x10,
    // This bit bars a turn in both directions, while the two stop bits above bar one each.
    Lever_C_Locked = 0x20,
};

// Messages the lever sends and handles.
enum : int32_t
{
    Lever_C_MsgDrive = 213,
    Lever_C_DriveAbsolute = 1,
    Lever_C_DriveRelative = 3,
    Lever_C_IdOn = 206,
    Lever_C_IdOff = 207,
    Lever_C_IdStartPlus = 239,
    Lever_C_IdStartMinus = 240,
    // fn_bGrabLever sends this id when the lever has no grab delay, and fn_ReleaseLever sends the
    // next one.
    Lever_C_IdGrab = 260,
    Lever_C_IdRelease = 261,
};

// Events of fn_NotifyLeverEvent.
enum : int32_t
{
    Lever_C_EventUpper = 0,
    Lever_C_EventLower = 1,
    // fn_ReleaseLever raises this one when the lever is let go while turning.
    Lever_C_EventStopped = 2,
};
