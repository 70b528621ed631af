// The animated trigger objects' variables: the two-stage, on/off, one-shot
// and random-pair models. Their state is the action number they play.
#pragma once

#include "SCRvars.h"

#include <cstdint>

inline constexpr SCR_tdst_Var TwoStage_Vars[] = {
    {"mi_Stage", 0, SCR_C_Int},
    {"mi_TriggerMessage", 4, SCR_C_Int},
    {"mk_owner", 8, SCR_C_Int, 1, 0, static_cast<uint32_t>(-1)},
};
inline constexpr SCR_tdst_Var OnOff_Vars[] = {
    {"mi_State", 0, SCR_C_Int},
    {"mi_OffMessage", 4, SCR_C_Int},
    {"mi_OnMessage", 8, SCR_C_Int},
    {"mk_owner", 12, SCR_C_Int, 1, 0, static_cast<uint32_t>(-1)},
};
inline constexpr SCR_tdst_Var OneShot_Vars[] = {
    {"mo_Blocker", 0, SCR_C_Object},   {"mi_Running", 4, SCR_C_Int},
    {"mi_AddGridCost", 12, SCR_C_Int}, {"mk_owner", 16, SCR_C_Int, 1, 0, static_cast<uint32_t>(-1)},
    {"mi_Done", 20, SCR_C_Int},        {"mv_CostMin", 24, SCR_C_Vector},
    {"mv_CostMax", 36, SCR_C_Vector},  {"mi_GridCost", 48, SCR_C_Int},
};
inline constexpr SCR_tdst_Var Pair_Vars[] = {
    {"mi_Running", 0, SCR_C_Int},       {"mi_LastItem", 4, SCR_C_Int, 1, 0, static_cast<uint32_t>(-1)},
    {"mi_StopRequested", 8, SCR_C_Int}, {"mi_Finished", 12, SCR_C_Int},
    {"mi_Action", 16, SCR_C_Int},       {"mo_Follower", 20, SCR_C_Object},
    {"mi_AutoStart", 28, SCR_C_Int},    {"mo_Leader", 32, SCR_C_Object},
};
static_assert(!SCR_b_VarsOverlap(TwoStage_Vars) && !SCR_b_VarsOverlap(OnOff_Vars) && !SCR_b_VarsOverlap(OneShot_Vars) &&
                  !SCR_b_VarsOverlap(Pair_Vars),
              "two variables of an animated trigger share bytes");

// Whether a message meets a pattern: its type the low 16 bits, its
// id the high 16 bits (shifted arithmetically), an id of 0 meaning any.
constexpr bool Anim_b_Matches(int32_t type, int32_t id, int32_t pattern)
{
    const int32_t wanted = pattern >> 16;
    return type == (pattern & 0xFFFF) && (wanted == 0 || id == wanted);
}
