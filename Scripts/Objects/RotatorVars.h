// The driven rotator's (IO_DrivenRotator) and the tilt platform's
// (IO_TiltPlatform) variables. Angles are radians inside the models.
#pragma once

#include "SCRvars.h"

#include <cstdint>
#include <string_view>

// Lays out the variables of two turning models as tables of names, byte offsets and kinds, and
// names the flag bits, states and messages they work with. RotatorVar and TiltVar look an entry up
// while compiling, and the static asserts refuse tables whose entries overlap. The rotator's
// condition is a set of bits that may combine, while the platform's is a single state number.
inline constexpr SCR_tdst_Var Rotator_Vars[] = {
    {"mv_RestSight", 0, SCR_C_Vector},
    {"mi_RotatorFlags", 12, SCR_C_Int},
    {"mf_Angle", 16, SCR_C_Float},
    {"mf_UpperLimit", 20, SCR_C_Float},
    {"mi_DriveFactor", 24, SCR_C_Int},
    {"mf_LowerLimit", 28, SCR_C_Float},
    {"mk_owner", 32, SCR_C_Int, 1, 0, static_cast<uint32_t>(-1)},
};
// The entries lie back to back from 0 to 35, so none can grow without moving those after it.
static_assert(!SCR_b_VarsOverlap(Rotator_Vars), "two rotator variables share bytes");

consteval const SCR_tdst_Var& RotatorVar(std::string_view name)
{
    return SCR_Var(Rotator_Vars, name);
}

inline constexpr SCR_tdst_Var Tilt_Vars[] = {
    {"mf_WobbleInterval", 0, SCR_C_Float},
    {"mv_TurnTarget", 4, SCR_C_Vector},
    {"mf_WobbleStart", 16, SCR_C_Float},
    {"mi_Quarter", 20, SCR_C_Int},
    {"mf_ActorOffset", 24, SCR_C_Float},
    {"mi_Reversed", 28, SCR_C_Int},
    {"mi_TiltState", 32, SCR_C_Int},
    {"mi_WobbleSign", 36, SCR_C_Int},
    {"mf_ToppleAngles", 40, SCR_C_Float, 4, 1},
    {"mf_WobbleTarget", 60, SCR_C_Float},
    {"mv_TurnScratch", 64, SCR_C_Vector},
};
static_assert(!SCR_b_VarsOverlap(Tilt_Vars), "two tilt-platform variables share bytes");
// The dimension word sits at 40 and the four angles at 44-59, right before mf_WobbleTarget at 60.
static_assert(SCR_Var(Tilt_Vars, "mf_ToppleAngles").ul_Offset + 4 == 44);

consteval const SCR_tdst_Var& TiltVar(std::string_view name)
{
    return SCR_Var(Tilt_Vars, name);
}

// Bits of mi_RotatorFlags.
enum : int32_t
{
    // Single bits that can be set together, such as 0x03 for moving and at the upper limit; test
    // them with a mask, not by equality.
    Rotator_C_Moving = 0x01,
    Rotator_C_AtUpper = 0x02,
    Rotator_C_AtLower = 0x04,
};

// States of mi_TiltState, and the platform's messages.
enum : int32_t
{
    Tilt_C_Idle = 0,
    Tilt_C_Levelling = 1,
    Tilt_C_Wobbling = 2,
    Tilt_C_Turned = 3,
    Tilt_C_Toppling = 4,
    Tilt_C_MsgArrive = 208,
    Tilt_C_MsgQuarterSmooth = 209,
    Tilt_C_MsgQuarter = 210,
    Tilt_C_MsgHalf = 211,
    Tilt_C_MsgTopple = 212,
};
