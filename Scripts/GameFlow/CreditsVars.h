// The credits object (model CreditsRoll): its variables and keys.
#pragma once

#include "SCRvars.h"

#include <cstdint>

// Describes the credits object's variables at byte offsets 0, 4, 8 and 12, stops the build if two
// share bytes, and names its keys, line count and colours. The word 0xbf800000 is -1.0f in
// IEEE-754 bits.
inline constexpr SCR_tdst_Var Credits_Vars[] = {
    {"mf_LastStep", 0, SCR_C_Float, 1, 0, 0xbf800000},
    {"mi_Steps", 4, SCR_C_Int},
    {"mb_StopRequest", 8, SCR_C_Int},
    {"mt_Texts", 12, SCR_C_Text},
};
static_assert(!SCR_b_VarsOverlap(Credits_Vars), "two credits variables share bytes");

enum : uint32_t
{
    Credits_C_TextBank = 0x0b00a85f,
    Credits_C_SndMusic = 0xf00701d4,
    Credits_C_SndLastText = 0xf00701d5,
    Credits_C_ReturnWorld = 0x0e00016c,
};

inline constexpr int32_t Credits_C_Lines = 16;
inline constexpr uint32_t Credits_C_HeadingColour = 0xff22587e;
inline constexpr uint32_t Credits_C_TextColour = 0xff5f7078;
