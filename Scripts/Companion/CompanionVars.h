// The companion model's variables.
#pragma once

#include "SCRvars.h"

#include <cstdint>

inline constexpr SCR_tdst_Var Companion_Vars[] = {
    {"mi_CombatAllowed", 120, SCR_C_Int},
    {"mi_StartFlag", 1632, SCR_C_Int},
    {"mk_FactoryKey", 1924, SCR_C_Int, 1, 0, 0xFFFFFFFFu},
};
static_assert(!SCR_b_VarsOverlap(Companion_Vars));
