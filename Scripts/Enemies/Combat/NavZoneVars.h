// The Combat_NavZone model: a level object that gives move orders their
// destination, either a free point of an area of the navigation grid (mode 2)
// or the next waypoint of the network it leads. Its variables and its
// compiled routines by key.
#pragma once

#include "SCRkeys.h"
#include "SCRvars.h"

#include <cstdint>
#include <string_view>

inline constexpr uint32_t NavZone_C_Model = 0x08002881;
// Mode of a zone that stands for a free area of the grid.
inline constexpr int32_t NavZone_C_AreaMode = 2;
// The smallest radius of a free area.
inline constexpr float NavZone_C_MinRadius = 8.0f;

inline constexpr SCR_tdst_Var NavZone_Vars[] = {
    {"mk_ZoneNetwork", 0, SCR_C_Int},
    {"mf_ZoneRadius", 4, SCR_C_Float},
    {"mb_OneWay", 8, SCR_C_Int},
    {"mi_NavMode", 12, SCR_C_Int},
    {"mb_TraceWalk", 16, SCR_C_Int},
};
static_assert(!SCR_b_VarsOverlap(NavZone_Vars), "two zone variables share bytes");

constexpr const SCR_tdst_Var& NavZone_Var(std::string_view name)
{
    return SCR_Var(NavZone_Vars, name);
}

#define NAVZONE_KEYS(K) K(0x0800287e, NavZone_Init, Callback)

#define NAVZONE_DECLARE_ROUTINE(key, routine, role) int32_t routine();
NAVZONE_KEYS(NAVZONE_DECLARE_ROUTINE)
#undef NAVZONE_DECLARE_ROUTINE

#define NAVZONE_KEY_ENUM(key, routine, role) NavZone_C_Key_##routine = key,
enum : uint32_t
{
    NAVZONE_KEYS(NAVZONE_KEY_ENUM)
};
#undef NAVZONE_KEY_ENUM

inline constexpr SCR_tdst_Key NavZone_Keys[] = {NAVZONE_KEYS(SCR_KEY_ROW)};

inline constexpr SCR_tdst_KeyList NavZone_KeyList()
{
    return SCR_KeyList("NavZone", NavZone_Keys);
}
