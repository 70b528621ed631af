// Variables of the object launcher (ObjectLauncher): a pool of five copies
// of a template thrown near a reference object at a steady rate; and the
// variables of a copy that the launcher reads and resets.
#pragma once

#include "SCRvars.h"

#include <cstdint>

inline constexpr uint32_t Launcher_C_Copies = 5;

inline constexpr SCR_tdst_Var Launcher_Vars[] = {
    {"mo_Pool", 4, SCR_C_Object, 5},
    {"mi_CopiesMade", 24, SCR_C_Int},
    {"mi_Running", 28, SCR_C_Int},
    {"mf_LastLaunch", 32, SCR_C_Float},
    {"mi_StopRequest", 36, SCR_C_Int},
    {"mo_InFlight", 44, SCR_C_Object, 5},
    // 1 after a message of type 104: the launcher can no longer be started.
    {"mi_OffForGood", 64, SCR_C_Int},
    {"mf_LaunchRate", 68, SCR_C_Float},
    {"mo_Aim", 72, SCR_C_Object},
    {"mi_StartAtInit", 76, SCR_C_Int},
    {"mo_Reference", 80, SCR_C_Object},
    {"mf_FrontDistance", 84, SCR_C_Float},
    {"mo_Template", 88, SCR_C_Object},
    {"mf_LaunchValueA", 108, SCR_C_Float},
    {"mf_OffsetScale", 112, SCR_C_Float},
    {"mf_LaunchValueB", 116, SCR_C_Float},
};
static_assert(!SCR_b_VarsOverlap(Launcher_Vars), "two variables of the launcher share bytes");

// A launched copy's own variables, by byte offset.
enum : uint32_t
{
    Launcher_C_CopyFlightOver = 48, // float, non-zero once the flight is over
    Launcher_C_CopyState = 28,
    Launcher_C_CopyTrails = 148,
};

// The launch message a copy's model takes.
enum : int32_t
{
    Launcher_C_IdLaunch = 502,
    Launcher_C_LaunchParam = 3,
};
