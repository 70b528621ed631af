// Variables of the small glue models: the lever relay, the hover follower,
// the portal switch, the grid-cost switch, the registered spot, the
// two-input gate and the curve gizmo.
#pragma once

#include "SCRvars.h"

#include <cstdint>
#include <string_view>

inline constexpr SCR_tdst_Var LeverRelay_Vars[] = {
    {"mo_RelayTargets", 4, SCR_C_Object, 2},
    {"mo_RelayLevers", 16, SCR_C_Object, 2},
};
inline constexpr SCR_tdst_Var Hover_Vars[] = {
    {"mo_HoverList", 8, SCR_C_Object, 5}, {"mi_HoverValues", 32, SCR_C_Int, 5},
    {"mi_HoverCount", 52, SCR_C_Int},     {"mi_HoverPercents", 60, SCR_C_Int, 5},
    {"mi_HoverFloor", 80, SCR_C_Int},     {"mo_HoverFollowed", 84, SCR_C_Object},
};
inline constexpr SCR_tdst_Var Portal_Vars[] = {
    {"mi_PortalOpen", 0, SCR_C_Int},           {"mi_PortalOpenAtLoad", 4, SCR_C_Int},
    {"mi_PortalValue", 8, SCR_C_Int},          {"mi_PortalWorld", 12, SCR_C_Int},
    {"mo_PortalObjects", 20, SCR_C_Object, 8}, {"mk_owner", 52, SCR_C_Int, 1, 0, static_cast<uint32_t>(-1)},
    {"mi_PortalList", 56, SCR_C_Int},
};
inline constexpr SCR_tdst_Var GridSwitch_Vars[] = {
    {"mf_LastSwitch", 0, SCR_C_Float}, {"mf_AutoOnDelay", 4, SCR_C_Float}, {"mf_AutoOffDelay", 8, SCR_C_Float},
    {"mi_OnSpec", 12, SCR_C_Int},      {"mi_AutoOn", 20, SCR_C_Int},       {"mi_OffSpec", 24, SCR_C_Int},
    {"mi_StartOn", 28, SCR_C_Int},     {"mv_CostMin", 32, SCR_C_Vector},   {"mi_AutoOff", 44, SCR_C_Int},
    {"mv_CostMax", 48, SCR_C_Vector},  {"mi_CostOn", 60, SCR_C_Int},       {"mi_CostMode", 64, SCR_C_Int},
};
inline constexpr SCR_tdst_Var Spot_Vars[] = {{"mi_SpotKey", 8, SCR_C_Int}};
inline constexpr SCR_tdst_Var Gate_Vars[] = {
    {"mi_GateOn", 0, SCR_C_Int},         {"mi_InputStates", 8, SCR_C_Int, 2},
    {"mi_OnKinds", 20, SCR_C_Int, 2},    {"mi_OffKinds", 32, SCR_C_Int, 2},
    {"mo_Inputs", 44, SCR_C_Object, 2},  {"mi_OneShot", 52, SCR_C_Int},
    {"mo_Outputs", 60, SCR_C_Object, 2}, {"mk_owner", 68, SCR_C_Int, 1, 0, static_cast<uint32_t>(-1)},
};
inline constexpr SCR_tdst_Var Curve_Vars[] = {{"mv_CurvePoints", 0, SCR_C_Vector, 3}, {"mi_ShowCurve", 40, SCR_C_Int}};
// The chain break's links, element (j, i) for link j = 0-3 of row i = 0-1,
// hold their two dimension words first; the actions' count word sits at 64
// before their elements at 68-80, and bounds the links' room.
inline constexpr uint32_t Chain_C_Links = 4, Chain_C_Rows = 2, Chain_C_Stages = 4;
inline constexpr SCR_tdst_Var Chain_Vars[] = {
    {"mi_BreakStage", 0, SCR_C_Int},
    {"mo_BreakLinks", 4, SCR_C_Object, Chain_C_Links* Chain_C_Rows, 2, 0, nullptr, Chain_C_Links},
    {"mi_BreakActions", 64, SCR_C_Int, Chain_C_Stages, 1},
};
static_assert(SCR_Var(Chain_Vars, "mi_BreakActions").ul_Offset + 4 == 68);
static_assert(!SCR_b_VarsOverlap(LeverRelay_Vars) && !SCR_b_VarsOverlap(Hover_Vars) &&
                  !SCR_b_VarsOverlap(Portal_Vars) && !SCR_b_VarsOverlap(GridSwitch_Vars) &&
                  !SCR_b_VarsOverlap(Gate_Vars) && !SCR_b_VarsOverlap(Curve_Vars) && !SCR_b_VarsOverlap(Chain_Vars),
              "two variables of a glue model share bytes");

// Input states of the gate, the grid switch's default message pattern and
// its costs.
enum : int32_t
{
    Gate_C_InputOn = 8,
    Gate_C_InputOff = 1,
    Grid_C_DefaultPattern = 999999,
    Grid_C_CostMode1 = 24,
    Grid_C_CostMode2 = 32,
    Chain_C_Broken = 4,
};
