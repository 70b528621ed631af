// The sample's sword targets in the Training world: the hand objects the
// hero's drawn weapons hang from, which follow his live hand bones, and a
// dummy actor that the combat manager lists as an attacker (and the actor
// manager as an enemy, so that the hero takes it as his target) and that keeps
// the hurt messages it receives, one line each in the game's log.
#pragma once

#include "SCRvars.h"

#include <cstdint>
#include <string_view>

inline constexpr SCR_tdst_Var TrainingHand_Vars[] = {
    {"mi_Bone", 0, SCR_C_Int}, // the hero's bone the hand object follows
    {"mi_Hung", 4, SCR_C_Int}, // 1 once it hangs on that bone
};
static_assert(!SCR_b_VarsOverlap(TrainingHand_Vars), "two hand variables share bytes");

// How many hurt messages the dummy keeps.
inline constexpr uint32_t TrainingDummy_C_Kept = 8;

inline constexpr SCR_tdst_Var TrainingDummy_Vars[] = {
    {"mi_Registered", 0, SCR_C_Int}, // 1 once the combat manager lists it
    {"mi_Hurts", 4, SCR_C_Int},      // hurt messages received
    {"mi_HurtIds", 8, SCR_C_Int, TrainingDummy_C_Kept},
    {"mf_HurtDamages", 40, SCR_C_Float, TrainingDummy_C_Kept},
    {"mi_Listed", 72, SCR_C_Int}, // 1 once the actor manager lists it among the enemies
};
static_assert(!SCR_b_VarsOverlap(TrainingDummy_Vars), "two dummy variables share bytes");

consteval const SCR_tdst_Var& TrainingHandVar(std::string_view name)
{
    return SCR_Var(TrainingHand_Vars, name);
}

consteval const SCR_tdst_Var& TrainingDummyVar(std::string_view name)
{
    return SCR_Var(TrainingDummy_Vars, name);
}
