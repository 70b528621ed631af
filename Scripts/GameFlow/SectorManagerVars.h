// The Sector_Manager model's variables. Its arrays are plain runs of
// elements at their offsets, without dimension words.
#pragma once

#include "SCRvars.h"

#include <cstdint>

inline constexpr uint32_t SectorManager_C_MaxSectors = 75;
inline constexpr uint32_t SectorManager_C_MaxActors = 5;
inline constexpr uint32_t SectorManager_C_MaxListeners = 3;

// Offsets are in bytes and elements take four: mi_SectorInside runs from 4 to 4 + 75 * 4 = 304,
// exactly where mi_SectorStateA begins, and mo_Actors from 632 to 652. A larger maximum for either
// would run into the next variable.
inline constexpr SCR_tdst_Var SectorManager_Vars[] = {
    {"mi_SectorInside", 4, SCR_C_Int, SectorManager_C_MaxSectors},
    {"mi_SectorStateA", 304, SCR_C_Int},
    {"mi_TestEnabled", 312, SCR_C_Int},
    {"mi_ActorCount", 316, SCR_C_Int},
    {"mi_SectorCount", 320, SCR_C_Int},
    {"mo_Sectors", 328, SCR_C_Object, SectorManager_C_MaxSectors},
    {"mo_Actors", 632, SCR_C_Object, SectorManager_C_MaxActors},
    {"mi_SectorStateB", 652, SCR_C_Int},
    {"mo_Listeners", 664, SCR_C_Object, SectorManager_C_MaxListeners},
};
static_assert(!SCR_b_VarsOverlap(SectorManager_Vars));

// The lookup by name is done while compiling, so it costs nothing at run time.
consteval const SCR_tdst_Var& SectorManagerVar(std::string_view name)
{
    return SCR_Var(SectorManager_Vars, name);
}
