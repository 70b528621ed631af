// The pushable box (IO Box): its variables, and the procedures its own
// routines share. A box slides only, or tips a quarter turn at a time over
// an edge (mi_Tipping); it is pushed a step at a time by the hero, falls,
// lands, and keeps its place under its owner key.
#pragma once

#include "Math/MATHstruct.h"
#include "SCRvars.h"

#include <cstdint>
#include <string_view>

struct OBJ_tdst_GameObject;

inline constexpr SCR_tdst_Var Box_Vars[] = {
    {"mf_FaceExtent", 0, SCR_C_Float},
    {"mo_Target", 16, SCR_C_Object},
    {"mv_InitPos", 20, SCR_C_Vector},
    {"mi_BoxState", 32, SCR_C_Int},
    {"mv_InitSight", 36, SCR_C_Vector},
    {"mi_Landed", 48, SCR_C_Int},
    // +initial sight, -initial sight, +side, -side, up, down.
    {"mo_BlockedFaces", 56, SCR_C_Object, 6},
    {"mf_FallStart", 92, SCR_C_Float},
    {"mv_LastPos", 96, SCR_C_Vector},
    {"mv_InitSightB", 108, SCR_C_Vector},
    {"mf_ExtentA", 120, SCR_C_Float},
    {"mv_InitSightC", 124, SCR_C_Vector},
    {"mf_ExtentB", 136, SCR_C_Float},
    {"mf_PushLength", 168, SCR_C_Float},
    {"mi_ReleaseSound", 200, SCR_C_Int},
    {"mv_BVMax", 204, SCR_C_Vector},
    {"mi_BoxEvent", 216, SCR_C_Int},
    {"mi_CheckStartDistance", 228, SCR_C_Int},
    {"mf_StartDistance", 232, SCR_C_Float},
    {"mi_GridMode", 236, SCR_C_Int},
    {"mf_PushHold", 240, SCR_C_Float},
    {"mi_GridCost", 248, SCR_C_Int},
    {"mi_Tipping", 252, SCR_C_Int},
    {"mv_GridPos", 256, SCR_C_Vector},
    {"mv_PushDir", 268, SCR_C_Vector},
    {"mo_DustCopy", 292, SCR_C_Object},
    {"mo_EventTargets", 300, SCR_C_Object, 2},
    {"mk_owner", 308, SCR_C_Int, 1, 0, static_cast<uint32_t>(-1)},
    {"mi_PushActive", 312, SCR_C_Int},
    {"mi_TargetBeyond", 316, SCR_C_Int},
    {"mv_StartPos", 320, SCR_C_Vector},
    {"mf_FallDelay", 332, SCR_C_Float},
    {"mf_PushDone", 336, SCR_C_Float},
    {"mf_TargetDistance", 340, SCR_C_Float},
    {"mv_GridMin", 344, SCR_C_Vector},
    {"mv_GridMax", 360, SCR_C_Vector},
    {"mi_GridValue", 376, SCR_C_Int},
};
static_assert(!SCR_b_VarsOverlap(Box_Vars), "two box variables share bytes");

consteval const SCR_tdst_Var& BoxVar(std::string_view name)
{
    return SCR_Var(Box_Vars, name);
}

enum : int32_t
{
    IO_C_BoxAtRest = 0,
    IO_C_BoxTipping = 1,
    IO_C_BoxFalling = 2,
    IO_C_BoxLanded = 3,
    IO_C_BoxFaces = 6,
    IO_C_MsgBoxEvent = 206,
    IO_C_MsgHoldEnds = 202,
};

enum : uint32_t
{
    IO_C_BoxLandSound = 0xf0060047,
};

// The box's variables when its buffer holds the whole table; null otherwise.
char* IO_pc_BoxVars(OBJ_tdst_GameObject* box);

// Procedures of the box; each switches to the box's context and back.
void fn_CheckRelease(OBJ_tdst_GameObject* box);
// The hero's name for it: the released box settles.
inline void fn_DropBox(OBJ_tdst_GameObject* box)
{
    fn_CheckRelease(box);
}
void fn_iGetReleaseSound(OBJ_tdst_GameObject* box, int32_t* out);
void fn_SaveBoxState(OBJ_tdst_GameObject* box);
void fn_LoadBoxState(OBJ_tdst_GameObject* box);
void fn_bStepPush(OBJ_tdst_GameObject* box, int32_t* done);
void fn_UpdateBlockedFaces(OBJ_tdst_GameObject* box);
void fn_UpdateSlideDust(OBJ_tdst_GameObject* box);
void fn_UpdateGridCost(OBJ_tdst_GameObject* box);
void fn_StampGridCells(OBJ_tdst_GameObject* box, const MATH_tdst_Vector* min, const MATH_tdst_Vector* max,
                       int32_t value);
void fn_NotifyBoxEvent(OBJ_tdst_GameObject* box, int32_t report);
void fn_ClearBlockedFaces(OBJ_tdst_GameObject* box);
