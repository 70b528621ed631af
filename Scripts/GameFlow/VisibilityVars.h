// Variables of the visibility models: rooms that hide their group when the
// camera is elsewhere, visuals chosen by the camera's distance, and doors
// that show or hide a group by the side the hero leaves them.
#pragma once

#include "SCRvars.h"

#include <cstdint>
#include <string_view>

inline constexpr uint32_t VisRoom_C_Members = 20;
inline constexpr uint32_t VisRoom_C_SecondList = 21; // from 200 up to the list at 284
inline constexpr uint32_t VisLOD_C_Distances = 10;
inline constexpr uint32_t VisDoor_C_Zones = 20; // from 8 up to the flag at 88

inline constexpr SCR_tdst_Var VisibilityRoom_Vars[] = {
    {"mi_HideCounter", 0, SCR_C_Int},
    {"mo_Members", 8, SCR_C_Object, VisRoom_C_Members},
    {"mi_ForcedVisible", 88, SCR_C_Int},
    {"mo_Group", 92, SCR_C_Object},
    {"mf_FarDistance", 96, SCR_C_Float},
    {"mi_ZoneIndex", 100, SCR_C_Int, 1, 0, static_cast<uint32_t>(-1)},
    {"mi_CullThroughPortals", 104, SCR_C_Int},
    {"mo_Presence", 108, SCR_C_Object},
    {"mo_ForcedRooms", 116, SCR_C_Object, VisRoom_C_Members},
    {"mo_SecondList", 200, SCR_C_Object, VisRoom_C_SecondList},
    {"mo_HiddenRooms", 284, SCR_C_Object, VisRoom_C_Members},
};
static_assert(!SCR_b_VarsOverlap(VisibilityRoom_Vars), "two room variables share bytes");

inline constexpr SCR_tdst_Var DistanceLOD_Vars[] = {
    {"mi_BoneCount", 0, SCR_C_Int},
    {"mf_Distances", 4, SCR_C_Float, VisLOD_C_Distances},
};
static_assert(!SCR_b_VarsOverlap(DistanceLOD_Vars), "two LOD variables share bytes");

inline constexpr SCR_tdst_Var VisibilityDoor_Vars[] = {
    {"mi_ZoneCount", 0, SCR_C_Int},      {"mo_Zones", 8, SCR_C_Object, VisDoor_C_Zones},
    {"mi_HeroInside", 88, SCR_C_Int},    {"mo_LastZone", 92, SCR_C_Object},
    {"mo_ShowTouch", 96, SCR_C_Object},  {"mi_StartShown", 100, SCR_C_Int},
    {"mo_HideTouch", 104, SCR_C_Object},
};
static_assert(!SCR_b_VarsOverlap(VisibilityDoor_Vars), "two door variables share bytes");

constexpr const SCR_tdst_Var& VisRoom_Var(std::string_view name)
{
    return SCR_Var(VisibilityRoom_Vars, name);
}
constexpr const SCR_tdst_Var& VisLOD_Var(std::string_view name)
{
    return SCR_Var(DistanceLOD_Vars, name);
}
constexpr const SCR_tdst_Var& VisDoor_Var(std::string_view name)
{
    return SCR_Var(VisibilityDoor_Vars, name);
}
