// The boot object (model BootSequence): the message-box pages it builds,
// its save-medium checks and the start-up movies it plays in turn.
#pragma once

#include "SCRvars.h"

#include <cstdint>

inline constexpr uint32_t Boot_C_PageItems = 10;

// clang-format off
inline constexpr SCR_tdst_Var Boot_Vars[] = {
    {"mi_BuildPage", 0, SCR_C_Int},
    {"mi_NavigateSound", 4, SCR_C_Int},
    {"mi_StringSlot", 8, SCR_C_Int},
    {"mi_ItemCount", 12, SCR_C_Int},
    {"mi_TitleSet", 16, SCR_C_Int},
    {"mv_LinePos", 20, SCR_C_Vector},
    {"mf_Step", 36, SCR_C_Float},
    {"mi_ConfirmSound", 40, SCR_C_Int},
    {"mi_MovieState", 48, SCR_C_Int},
    {"mi_ItemList", 60, SCR_C_Int, Boot_C_PageItems},
    {"mi_Inputs", 108, SCR_C_Int, 12},
    {"mi_LastItem", 180, SCR_C_Int},
    {"mt_Texts", 184, SCR_C_Text},
    {"mv_TextOffset", 192, SCR_C_Vector},
    {"mi_ItemStringFlags", 204, SCR_C_Int},
};
// clang-format on
static_assert(!SCR_b_VarsOverlap(Boot_Vars), "two boot variables share bytes");

// The movie sequence's states.
enum : int32_t
{
    Boot_C_MoviesStart = 0,
    Boot_C_FirstMovie = 1,
    Boot_C_ShortStart = 2,
    Boot_C_LastMovie = 3,
    Boot_C_FirstWorld = 4,
    Boot_C_SecondMovie = 5,
    Boot_C_ThirdMovie = 6,
};

enum : uint32_t
{
    Boot_C_FirstWorldKey = 0x0e00016c,
};
