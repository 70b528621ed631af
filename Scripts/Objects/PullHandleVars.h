// The pull handle's variables (IO_PullHandle). Arrays hold their
// dimension word before their elements.
#pragma once

#include "SCRvars.h"

#include <cstdint>
#include <string_view>

// Lays out the pull handle's variables as a table of names, byte offsets and kinds, with PullVar
// to look an entry up while compiling. The two counts here size the receiver arrays, and the
// sound, group and play arrays share the ratio receivers' count so that they stay equally long.
// The static asserts tie the table to fixed element offsets, so a changed count or offset fails
// the build.
inline constexpr uint32_t Pull_C_OffReceivers = 25, Pull_C_RatioReceivers = 5;

// Arrays with a trailing 1 need one word more than their elements: mo_OffReceivers has its
// dimension word at 124 and 25 objects at 128-227. The entry of mk_owner carries -1, the value of
// IO_C_NoOwnerKey.
inline constexpr SCR_tdst_Var Pull_Vars[] = {
    {"mf_ReturnSpeed", 0, SCR_C_Float},
    {"mi_ReturnEnabled", 4, SCR_C_Int},
    {"mi_HandleOn", 8, SCR_C_Int},
    {"mi_Released111", 24, SCR_C_Int},
    {"mf_PullPrevRatio", 28, SCR_C_Float},
    {"mi_PullFired", 32, SCR_C_Int},
    {"mi_HandleState", 48, SCR_C_Int},
    {"mf_ArrivalTime", 56, SCR_C_Float},
    {"mf_HoldTime", 60, SCR_C_Float},
    {"mo_PullOther", 64, SCR_C_Object},
    {"mi_KeepOnFull", 96, SCR_C_Int},
    {"mi_LoopSounds", 100, SCR_C_Int, Pull_C_RatioReceivers, 1},
    {"mo_OffReceivers", 124, SCR_C_Object, Pull_C_OffReceivers, 1},
    {"mi_EventRelay", 232, SCR_C_Int, 1, 0, static_cast<uint32_t>(-1)},
    {"mi_LoopGroups", 236, SCR_C_Int, Pull_C_RatioReceivers, 1},
    {"mi_StartSound", 268, SCR_C_Int},
    {"mi_WaitAtRest", 272, SCR_C_Int},
    {"mf_RestWait", 276, SCR_C_Float},
    {"mi_StopSound", 280, SCR_C_Int},
    {"mk_owner", 300, SCR_C_Int, 1, 0, static_cast<uint32_t>(-1)},
    {"mf_PullRange", 304, SCR_C_Float},
    {"mi_EndGroups", 308, SCR_C_Int, Pull_C_RatioReceivers, 1},
    {"mo_RatioReceivers", 332, SCR_C_Object, Pull_C_RatioReceivers, 1},
    {"mi_LoopSound", 356, SCR_C_Int},
    {"mi_RestSounds", 360, SCR_C_Int, Pull_C_RatioReceivers, 1},
    {"mf_ReturnTime", 384, SCR_C_Float},
    {"mv_RestPoint", 388, SCR_C_Vector},
    {"mi_RestGroups", 400, SCR_C_Int, Pull_C_RatioReceivers, 1},
    {"mi_LoopPlays", 424, SCR_C_Int, Pull_C_RatioReceivers, 1},
    {"mi_HandleLoopPlay", 448, SCR_C_Int},
    {"mf_ReleaseRatio", 456, SCR_C_Float},
    {"mi_EndSounds", 460, SCR_C_Int, Pull_C_RatioReceivers, 1},
};
// Raising Pull_C_RatioReceivers to 6 would fail here: mi_LoopSounds would then fill 104-127 and
// run into mo_OffReceivers at 124.
static_assert(!SCR_b_VarsOverlap(Pull_Vars), "two pull-handle variables share bytes");
// The data's element offsets.
static_assert(SCR_Var(Pull_Vars, "mo_OffReceivers").ul_Offset + 4 == 128);
static_assert(SCR_Var(Pull_Vars, "mi_LoopGroups").ul_Offset + 4 == 240);
// Five ints at 312-331 end right before the dimension word of mo_RatioReceivers at 332.
static_assert(SCR_Var(Pull_Vars, "mi_EndGroups").ul_Offset + 4 == 312);
static_assert(SCR_Var(Pull_Vars, "mo_RatioReceivers").ul_Offset + 4 == 336);
static_assert(SCR_Var(Pull_Vars, "mi_RestGroups").ul_Offset + 4 == 404);
// The five play ids fill 428-447, and mi_HandleLoopPlay follows at 448 with no gap.
static_assert(SCR_Var(Pull_Vars, "mi_LoopPlays").ul_Offset + 4 == 428);

consteval const SCR_tdst_Var& PullVar(std::string_view name)
{
    return SCR_Var(Pull_Vars, name);
}

// States of mi_HandleState, messages and the play id of no play.
enum : int32_t
{
    Pull_C_Idle = 0,
    Pull_C_HeldAtFull = 7,
    Pull_C_BackAtRest = 8,
    Pull_C_MsgOn = 110,
    Pull_C_MsgOff = 111,
    Pull_C_MsgRatio = 213,
    // Same number as Plate_C_MsgAck of the plate: what a message number means depends on the model
    // that receives it.
    Pull_C_MsgReturn = 252,
    Pull_C_IdFired = 206,
    Pull_C_IdAtRest = 253,
    Pull_C_NoPlay = -2,
};
