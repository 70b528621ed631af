// A stand-in enemy for the sample's Training world until the generic enemy
// comes: a spawner's copy joins the actor registry when its set-up message
// comes, and leaves on a hit, telling its spawner, which a scripted hit
// gives it some seconds after it appeared. One given a reach attacks the
// hero on its own: it joins the combat manager's attackers and fight count
// once he comes within that reach, and leaves both on its hit.
#pragma once

#include "SCRkeys.h"
#include "SCRvars.h"

#include <cstdint>

inline constexpr SCR_tdst_Var StandInFoe_Vars[] = {
    {"mo_Spawner", 0, SCR_C_Object},
    {"mf_Appeared", 4, SCR_C_Float},
    {"mf_HitAfter", 8, SCR_C_Float},
    {"mi_HitSent", 12, SCR_C_Int},
    {"mf_Reach", 16, SCR_C_Float},
    {"mi_Attacking", 20, SCR_C_Int},
};
static_assert(!SCR_b_VarsOverlap(StandInFoe_Vars), "two stand-in foe variables share bytes");

// The model an attacking stand-in is given: the combat manager counts it as
// fighting while it is one of its attackers.
inline constexpr uint32_t StandInFoe_C_ModelKey = 0x0E070800;

#define STANDINFOE_KEYS(K)                                                                                             \
    K(0x0E01F0A0, StandInFoe_Init, Callback)                                                                           \
    K(0x0E01F0A1, StandInFoe_Main, Track)

#define STANDINFOE_DECLARE_ROUTINE(key, routine, role) int32_t routine();
STANDINFOE_KEYS(STANDINFOE_DECLARE_ROUTINE)
#undef STANDINFOE_DECLARE_ROUTINE

#define STANDINFOE_KEY_ENUM(key, routine, role) StandInFoe_C_Key_##routine = key,
enum : uint32_t
{
    STANDINFOE_KEYS(STANDINFOE_KEY_ENUM)
};
#undef STANDINFOE_KEY_ENUM

inline constexpr SCR_tdst_Key StandInFoe_Keys[] = {STANDINFOE_KEYS(SCR_KEY_ROW)};

inline constexpr SCR_tdst_KeyList StandInFoe_KeyList()
{
    return SCR_KeyList("StandInFoe", StandInFoe_Keys);
}
