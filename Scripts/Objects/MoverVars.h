// Variables of the mover (IO_Mover): up to five objects, each sliding along
// or turning about one of its own axes over its own duration. Arrays carry
// one dimension word before their elements; the "x5" rows are plain runs.
#pragma once

#include "SCRvars.h"

#include <cstdint>

inline constexpr uint32_t Mover_C_Objects = 5;

inline constexpr SCR_tdst_Var Mover_Vars[] = {
    {"mf_MoveProgress", 0, SCR_C_Float, 5, 1},
    {"mf_MoveStart", 24, SCR_C_Float},
    {"mi_MoveDone", 28, SCR_C_Int},
    {"mi_ObjectState", 36, SCR_C_Int, 5},
    {"mi_MoveCount", 56, SCR_C_Int},
    {"mi_MoveMode", 64, SCR_C_Int, 5},
    {"mi_EndGridCost", 88, SCR_C_Int, 5},
    {"mi_GridValueB", 112, SCR_C_Int, 5},
    {"mf_MoveDuration", 132, SCR_C_Float, 5, 1},
    {"mi_EndSoundGroup", 160, SCR_C_Int, 5},
    {"mi_AxisCode", 184, SCR_C_Int, 5},
    {"mf_MoveDistance", 204, SCR_C_Float, 5, 1},
    {"mo_MovedObjects", 232, SCR_C_Object, 5},
    {"mi_EndGridCostB", 256, SCR_C_Int, 5},
    {"mi_Repeatable", 276, SCR_C_Int},
    {"mf_TurnAmount", 280, SCR_C_Float, 5, 1},
    {"mi_StartSoundsB", 304, SCR_C_Int, 5, 1},
    {"mi_EndSounds", 328, SCR_C_Int, 5, 1},
    {"mk_owner", 352, SCR_C_Int, 1, 0, static_cast<uint32_t>(-1)},
    {"mi_StartSoundGroupA", 360, SCR_C_Int, 5},
    {"mi_GridValueA", 384, SCR_C_Int, 5},
    {"mi_StartSoundsA", 404, SCR_C_Int, 5, 1},
    {"mv_MoveFrom", 428, SCR_C_Vector, 5, 1},
    {"mi_StartSoundGroupB", 496, SCR_C_Int, 5},
    {"mi_CollideWhenMoving", 520, SCR_C_Int, 5},
    {"mv_MoveAxis", 540, SCR_C_Vector, 5, 1},
    {"mi_KeepMatrix", 604, SCR_C_Int},
};
static_assert(!SCR_b_VarsOverlap(Mover_Vars), "two variables of the mover share bytes");

// States of a moved object.
enum : int32_t
{
    Mover_C_ToStart = 2,
    Mover_C_Finished = 8,
    Mover_C_Moving = 16,
};
