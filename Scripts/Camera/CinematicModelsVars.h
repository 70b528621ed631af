// The variables of the movie trigger and the free-fly camera.
#pragma once

#include "SCRvars.h"

#include <cstdint>
#include <string_view>

inline constexpr SCR_tdst_Var MovieTrigger_Vars[] = {
    // The movie number's tens; 0 disables the trigger.
    {"mi_MovieGroup", 0, SCR_C_Int},
    // Low 16 bits the message type, high 16 bits its id (0: any id).
    {"mi_TriggerMessage", 4, SCR_C_Int},
    {"mi_DoneMessage", 8, SCR_C_Int},
    {"mb_PlayAtStart", 12, SCR_C_Int},
    {"mo_NotifyA", 20, SCR_C_Object},
    {"mo_NotifyB", 24, SCR_C_Object},
    {"mi_MovieUnit", 28, SCR_C_Int},
    {"mb_Played", 32, SCR_C_Int},
    {"mi_MovieKind", 36, SCR_C_Int},
};
static_assert(!SCR_b_VarsOverlap(MovieTrigger_Vars), "two movie trigger variables share bytes");

constexpr const SCR_tdst_Var& MovieTrigger_Var(std::string_view name)
{
    return SCR_Var(MovieTrigger_Vars, name);
}

inline constexpr SCR_tdst_Var FlyCamera_Vars[] = {
    {"mf_FlySpeed", 0, SCR_C_Float},
    {"mi_FlyPad", 4, SCR_C_Int},
    {"mf_FlyTurnSpeed", 8, SCR_C_Float},
    {"mf_FlyFocal", 12, SCR_C_Float},
    {"mi_FlyView", 16, SCR_C_Int},
};
static_assert(!SCR_b_VarsOverlap(FlyCamera_Vars), "two fly camera variables share bytes");

constexpr const SCR_tdst_Var& FlyCamera_Var(std::string_view name)
{
    return SCR_Var(FlyCamera_Vars, name);
}

// Movie numbers of kind 1 handed to the game flow instead of played: into
// the game state's map cinematic, or the Global's re-init cinematic.
inline constexpr int32_t Movie_C_GameStateNumbers[] = {10, 110, 820};
inline constexpr int32_t Movie_C_GlobalNumber = 830;
inline constexpr int32_t Movie_C_SelfStartType = 110;
inline constexpr int32_t Movie_C_PlayedExtFlag = 0x4000;
