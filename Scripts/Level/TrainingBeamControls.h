// The sample's light-beam room in the Training world: a carrier the hero
// turns a quarter with the use key when he stands by it, and the relay
// that makes a receiver's on and off messages open and close a door.
#pragma once

#include "SCRvars.h"

#include <cstdint>
#include <string_view>

inline constexpr SCR_tdst_Var TrainingBeamTurner_Vars[] = {
    {"mf_Reach", 0, SCR_C_Float, 1, 0, 0, "how near the hero must stand"},
    {"mf_Step", 4, SCR_C_Float, 1, 0, 0, "the turn of one press, radians"},
    {"mf_TurnSpeed", 8, SCR_C_Float, 1, 0, 0, "radians a second"},
    {"mf_Left", 12, SCR_C_Float, 1, 0, 0, "what remains of the turn under way"},
    {"mi_Steps", 16, SCR_C_Int, 1, 0, 0, "the steps turned, kept in the saved word"},
    {"mk_owner", 20, SCR_C_Int, 1, 0, static_cast<uint32_t>(-1), "the key of the saved word (-1: none)"},
    {"mi_Restored", 24, SCR_C_Int, 1, 0, 0, "the saved steps are turned again"},
};
static_assert(!SCR_b_VarsOverlap(TrainingBeamTurner_Vars), "two turner variables share bytes");

inline constexpr SCR_tdst_Var TrainingBeamDoor_Vars[] = {
    {"mo_Door", 0, SCR_C_Object, 1, 0, 0, "the door opened and closed"},
};
static_assert(!SCR_b_VarsOverlap(TrainingBeamDoor_Vars), "two door-relay variables share bytes");

// The pad action that turns a carrier: E by default.
inline constexpr int32_t TrainingBeam_C_TurnAction = 3;

consteval const SCR_tdst_Var& TrainingBeamTurnerVar(std::string_view name)
{
    return SCR_Var(TrainingBeamTurner_Vars, name);
}
