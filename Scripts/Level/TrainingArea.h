// The sample's test area: a small area event script of the Training world.
// Event 0 (switched on as the hero walks into its sector) speaks a voice
// line the first time only; run event 0 shows a block hidden at the start.
// Both are kept under the owner key, so neither repeats after a reload.
#pragma once

#include "SCRvars.h"

#include <cstdint>
#include <string_view>

inline constexpr SCR_tdst_Var TrainingArea_Vars[] = {
    {"mi_OnBits", 0, SCR_C_Int},
    {"mi_DoneBits", 4, SCR_C_Int},
    {"mi_RunBits", 8, SCR_C_Int},
    {"mk_owner", 12, SCR_C_Int, 1, 0, 0xFFFFFFFFu},
    {"mo_Block", 16, SCR_C_Object},
    {"mk_VoiceLine", 20, SCR_C_Int}, // the voice event's editor id
    {"mo_Hero", 24, SCR_C_Object},
    {"mo_Companion", 28, SCR_C_Object},
};
static_assert(!SCR_b_VarsOverlap(TrainingArea_Vars), "two test-area variables share bytes");

consteval const SCR_tdst_Var& TrainingAreaVar(std::string_view name)
{
    return SCR_Var(TrainingArea_Vars, name);
}
