// Variables of the debris fountain (DebrisFountain): up to 50 copies of a
// template thrown from a line across the object along ballistic paths, in
// bursts separated by random waits. Angles in degrees, times in seconds.
#pragma once

#include "SCRvars.h"

#include <cstdint>

inline constexpr uint32_t Fountain_C_MostPieces = 50;

inline constexpr SCR_tdst_Var Fountain_Vars[] = {
    {"mi_Launching", 0, SCR_C_Int},
    {"mi_PiecesPlaced", 4, SCR_C_Int},
    // Per piece: horizontal speed (column 0), vertical speed (column 1).
    {"mf_PieceSpeeds", 8, SCR_C_Float, 100, 2, 0, nullptr, 2},
    {"mv_PieceDirections", 416, SCR_C_Vector, 50, 1},
    {"mf_FlightStart", 1020, SCR_C_Float},
    {"mi_InFlight", 1024, SCR_C_Int},
    {"mi_BurstsDone", 1028, SCR_C_Int},
    {"mi_BurstsToMake", 1032, SCR_C_Int},
    {"mv_PieceStarts", 1036, SCR_C_Vector, 50, 1},
    {"mi_BurstsMax", 1640, SCR_C_Int},
    {"mi_PieceCount", 1644, SCR_C_Int},
    {"mi_FlightEndSound", 1648, SCR_C_Int},
    {"mi_BurstSound", 1652, SCR_C_Int},
    {"mf_WaitMin", 1656, SCR_C_Float},
    {"mf_FlightTime", 1660, SCR_C_Float},
    {"mf_SpeedMin", 1664, SCR_C_Float},
    {"mf_SpeedMax", 1668, SCR_C_Float},
    {"mo_PieceTemplate", 1672, SCR_C_Object},
    {"mf_WaitMax", 1676, SCR_C_Float},
    {"mf_PitchMax", 1680, SCR_C_Float},
    {"mf_YawMin", 1684, SCR_C_Float},
    {"mf_SpreadMin", 1688, SCR_C_Float},
    {"mf_SpreadMax", 1692, SCR_C_Float},
    {"mi_BurstsMin", 1696, SCR_C_Int},
    {"mo_Pieces", 1704, SCR_C_Object, 50},
    {"mf_YawMax", 1904, SCR_C_Float},
    {"mf_PitchMin", 1908, SCR_C_Float},
    {"mf_GravityFactor", 1912, SCR_C_Float},
    {"mi_Endless", 1916, SCR_C_Int},
};
static_assert(!SCR_b_VarsOverlap(Fountain_Vars), "two variables of the debris fountain share bytes");
