// Variables of the use point (IO_UsePoint): a floating, pulsing point the
// hero finds through the IO manager (kind 12); type 2 glows with five
// effect copies and can be used once.
#pragma once

#include "SCRvars.h"

#include <cstdint>

inline constexpr uint32_t Use_C_Copies = 5;

inline constexpr SCR_tdst_Var Use_Vars[] = {
    {"mi_LayerIndex", 0, SCR_C_Int},
    {"mf_GlowStart", 8, SCR_C_Float},
    {"mi_Destroyed", 12, SCR_C_Int},
    {"mf_UsedTime", 16, SCR_C_Float},
    {"mf_HoverTime", 20, SCR_C_Float},
    {"mo_UseNotify", 24, SCR_C_Object},
    {"mf_PulseT", 28, SCR_C_Float},
    {"mf_PulseTo", 32, SCR_C_Float},
    {"mf_PulseFrom", 36, SCR_C_Float},
    {"mo_RelayTarget", 40, SCR_C_Object},
    {"mi_UseType", 48, SCR_C_Int},
    {"mi_SetupFlag", 52, SCR_C_Int},
    {"mo_EffectCopies", 60, SCR_C_Object, 5},
    {"mf_PulsePeriod", 80, SCR_C_Float},
    {"mi_TypeValue", 84, SCR_C_Int},
    {"mf_HoverDivisor", 88, SCR_C_Float},
    {"mk_owner", 92, SCR_C_Int, 1, 0, static_cast<uint32_t>(-1)},
    {"mv_HoverRest", 96, SCR_C_Vector},
    {"mi_UseSteps", 108, SCR_C_Int},
};
static_assert(!SCR_b_VarsOverlap(Use_Vars), "two variables of the use point share bytes");

// Types of point, and the messages it takes and sends.
enum : int32_t
{
    Use_C_TypeUsable = 2,
    Use_C_IdUse = 215,
    Use_C_IdUsed = 223,
};
