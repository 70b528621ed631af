// Variables of the warp zone (IO_WarpZone): up to three watched actors,
// each warped to its own target once all of them stand inside zone 2.
#pragma once

#include "SCRvars.h"

#include <cstdint>

inline constexpr uint32_t Warp_C_Actors = 3;

inline constexpr SCR_tdst_Var Warp_Vars[] = {
    {"mi_WarpState", 4, SCR_C_Int, 3},
    {"mi_WarpPhase", 16, SCR_C_Int},
    {"mf_WarpStart", 20, SCR_C_Float},
    {"mi_WarpDone", 24, SCR_C_Int},
    {"mi_WarpTurn", 28, SCR_C_Int},
    {"mo_EndTargets", 36, SCR_C_Object, 2},
    {"mi_WarpEvent", 44, SCR_C_Int, 1, 0, static_cast<uint32_t>(-1)},
    {"mi_EndMessage104", 48, SCR_C_Int},
    {"mi_StartTracks", 56, SCR_C_Int},
    {"mo_WatchedActors", 64, SCR_C_Object, 3},
    {"mi_WarpRepeat", 76, SCR_C_Int},
    {"mi_WarpNotify", 80, SCR_C_Int},
    {"mi_WarpSounds", 84, SCR_C_Int, 2, 1},
    {"mk_owner", 96, SCR_C_Int, 1, 0, static_cast<uint32_t>(-1)},
    {"mi_EffectValue", 100, SCR_C_Int},
    {"mi_WithEffect", 104, SCR_C_Int},
    {"mi_WarpEnabled", 108, SCR_C_Int},
    {"mo_WarpTargets", 116, SCR_C_Object, 3},
    {"mi_WarpSoundGroups", 132, SCR_C_Int, 2},
};
static_assert(!SCR_b_VarsOverlap(Warp_Vars), "two variables of the warp zone share bytes");

// States of a watched actor, and the zone's phases.
enum : int32_t
{
    Warp_C_Waiting = 0,
    Warp_C_EffectRunning = 1,
    Warp_C_Due = 2,
    Warp_C_Warped = 3,
    Warp_C_PhaseIdle = 0,
    Warp_C_PhaseEffectStart = 1,
    Warp_C_PhaseEffect = 2,
    Warp_C_PhaseClosing = 3,
};
