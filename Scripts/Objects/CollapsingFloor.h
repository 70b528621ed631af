// The collapsing floor (IO_CollapsingFloor): one manager object running up
// to 25 groups of up to 10 floor tiles. A group is armed; touched by the
// hero it shakes, falls once nobody stands on it (or its shake time is
// over), drops its tiles onto the ground below them and lands. Fallen
// groups stay fallen across a reload.
#pragma once

#include "SCRvars.h"

#include <cstdint>
#include <string_view>

struct OBJ_tdst_GameObject;

// Two-dimensional rows hold element (tile j, group i) at j x 25 + i; a
// row's offset here is that of its dimension words, element 0 follows.
inline constexpr SCR_tdst_Var CollapsingFloor_Vars[] = {
    {"mi_FloorActive", 0, SCR_C_Int},
    {"mi_GroupStates", 8, SCR_C_Int, 25, 1},
    {"mf_GroupTimes", 112, SCR_C_Float, 25, 1},
    {"mi_FallCollisionOff", 216, SCR_C_Int},
    {"mv_TilePrevPos", 220, SCR_C_Vector, 250, 2},
    {"mf_ShakeTime", 3228, SCR_C_Float},
    {"mi_TouchSoundGroup", 3232, SCR_C_Int},
    {"mf_TileSpinSpeed", 3240, SCR_C_Float, 250, 2},
    {"mi_TileCounts", 4248, SCR_C_Int, 25, 1},
    {"mi_StartTouched", 4352, SCR_C_Int},
    {"mi_ShakeAlways", 4360, SCR_C_Int},
    {"mi_GravityScale", 4364, SCR_C_Int},
    {"mv_GroupBoxes", 4368, SCR_C_Vector, 50, 2},
    {"mi_ShakeSoundGroup", 4976, SCR_C_Int},
    {"mo_Tiles", 4980, SCR_C_Object, 250, 2},
    {"mi_HideWhenFallen", 5988, SCR_C_Int},
    {"mo_DustGenerator", 5992, SCR_C_Object},
    {"mi_MarkGrid", 5996, SCR_C_Int},
    {"mi_NoShake", 6000, SCR_C_Int, 25, 1},
    {"mv_TouchDustA", 6104, SCR_C_Vector},
    {"mi_FallSoundGroup", 6116, SCR_C_Int},
    {"mf_RayStartHeight", 6120, SCR_C_Float},
    {"mf_Gravity", 6124, SCR_C_Float},
    {"mv_TouchDustB", 6128, SCR_C_Vector},
    {"mk_FallSound", 6140, SCR_C_Int},
    {"mk_ShakeSound", 6144, SCR_C_Int},
    {"mk_owner", 6148, SCR_C_Int, 1, 0, static_cast<uint32_t>(-1)},
    {"mi_RandomDelay", 6152, SCR_C_Int},
    {"mv_TouchDustC", 6156, SCR_C_Vector},
    {"mo_FallDustGenerator", 6168, SCR_C_Object},
    {"mi_LandSoundGroup", 6172, SCR_C_Int},
    {"mi_GroupFlagsApplied", 6176, SCR_C_Int, 25, 1},
    {"mv_LandDustA", 6280, SCR_C_Vector},
    {"mv_TileSpinAxis", 6304, SCR_C_Vector, 250, 2},
    {"mi_GroupCount", 9312, SCR_C_Int},
    {"mf_TileGravity", 9316, SCR_C_Float, 250, 2},
    {"mv_FallDustA", 10324, SCR_C_Vector},
    {"mo_LandDustGenerator", 10336, SCR_C_Object},
    {"mv_LandDustB", 10340, SCR_C_Vector},
    {"mk_TouchSound", 10364, SCR_C_Int},
    {"mk_ShakeEndSound", 10368, SCR_C_Int},
    {"mk_LandSound", 10372, SCR_C_Int},
    {"mf_RayLength", 10376, SCR_C_Float},
    {"mv_TileGround", 10380, SCR_C_Vector, 250, 2},
    {"mv_TileGroundNormal", 13388, SCR_C_Vector, 250, 2},
    {"mv_FallDustB", 16396, SCR_C_Vector},
    {"mv_LandDustC", 16408, SCR_C_Vector},
    {"mi_WatchCompanion", 16420, SCR_C_Int},
    {"mv_FallDustC", 16424, SCR_C_Vector},
    {"mi_NoLandDust", 16436, SCR_C_Int},
};
static_assert(!SCR_b_VarsOverlap(CollapsingFloor_Vars), "two collapsing floor variables share bytes");
static_assert(SCR_Var(CollapsingFloor_Vars, "mo_Tiles").ul_Offset + 8 == 4988, "tiles start at +4988");

consteval const SCR_tdst_Var& FloorVar(std::string_view name)
{
    return SCR_Var(CollapsingFloor_Vars, name);
}

enum : int32_t
{
    IO_C_FloorGroups = 25,
    IO_C_FloorTiles = 10,
    // Group states, the low 10 bits of a group's word.
    IO_C_GroupArmed = 1,
    IO_C_GroupTouched = 2,
    IO_C_GroupShaking = 4,
    IO_C_GroupStartsFalling = 8,
    IO_C_GroupFalling = 0x10,
    IO_C_GroupLanded = 0x20,
    IO_C_GroupHiding = 0x40,
    IO_C_GroupDone = 0x80,
    IO_C_GroupStateMask = 0x3ff,
    IO_C_GroupShakeSoundOn = 0x2000,
    IO_C_MsgTouchedFloor = 700,
};

void fn_ShakeTile(OBJ_tdst_GameObject* floor, int32_t group, int32_t tile);
void fn_SetGroupFallingFlag(OBJ_tdst_GameObject* floor, int32_t group, int32_t flag);
