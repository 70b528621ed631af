// The sample's flow commands in the Training world: a key of the pad asks
// the companion, through her command interface, to walk to an object the
// level data names.
#pragma once

#include "SCRvars.h"

#include <cstdint>
#include <string_view>

inline constexpr SCR_tdst_Var TrainingCommands_Vars[] = {
    {"mo_GoToTarget", 0, SCR_C_Object}, // where the go-to command sends her
};
static_assert(!SCR_b_VarsOverlap(TrainingCommands_Vars), "two command variables share bytes");

// The pad action that gives the command: X by default.
inline constexpr int32_t TrainingCommands_C_GoToAction = 10;

consteval const SCR_tdst_Var& TrainingCommandsVar(std::string_view name)
{
    return SCR_Var(TrainingCommands_Vars, name);
}
