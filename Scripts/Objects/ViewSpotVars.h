// Variables of the view-spot prop placer (ViewSpotPlacer): up to five
// groups of up to five props and twenty spots each. Two-dimensional arrays
// are addressed (prop or spot, group): element group x inner + index.
#pragma once

#include "SCRvars.h"

#include <cstdint>

inline constexpr uint32_t ViewSpot_C_Groups = 5, ViewSpot_C_Props = 5, ViewSpot_C_Spots = 20;

inline constexpr SCR_tdst_Var ViewSpot_Vars[] = {
    {"mf_PropDistances", 0, SCR_C_Float, 5, 1},
    {"mi_PropSpot", 24, SCR_C_Int, 25, 2, 0, nullptr, 5},
    {"mi_SpotCounts", 136, SCR_C_Int, 5},
    {"mi_GroupCount", 156, SCR_C_Int},
    {"mi_Started", 160, SCR_C_Int},
    {"mi_PropCounts", 168, SCR_C_Int, 5},
    {"mi_SpotProp", 188, SCR_C_Int, 100, 2, 0, nullptr, 20},
    {"mo_Props", 596, SCR_C_Object, 25, 2, 0, nullptr, 5},
    {"mo_Spots", 704, SCR_C_Object, 100, 2, 0, nullptr, 20},
    {"mi_StartAtInit", 1112, SCR_C_Int},
};
static_assert(!SCR_b_VarsOverlap(ViewSpot_Vars), "two variables of the view-spot placer share bytes");
