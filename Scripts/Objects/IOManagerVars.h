// The IO manager's variables. Arrays carry one dimension word before their
// elements.
#pragma once

#include "SCRvars.h"

#include <string_view>

// An element here takes 4 bytes, so a 100-element array with its dimension word fills 101 * 4 =
// 404 bytes: mi_RegisteredKinds at 0 is followed by mi_ObjectKeys at 404, and that by
// mi_RegisteredCount at 808.
inline constexpr SCR_tdst_Var IOManager_Vars[] = {
    {"mi_RegisteredKinds", 0, SCR_C_Int, 100, 1},   {"mi_ObjectKeys", 404, SCR_C_Int, 100, 1},
    {"mi_RegisteredCount", 808, SCR_C_Int},         {"mo_KeyedObjects", 812, SCR_C_Object, 100, 1},
    {"mo_LinkedObjects", 1216, SCR_C_Object, 3, 1}, {"mo_RegisteredObjects", 1232, SCR_C_Object, 100, 1},
    {"mv_GrabPoint", 1640, SCR_C_Vector},           {"mf_GrabLineLength", 1652, SCR_C_Float, 1, 0, 0, "mf_EventLength"},
    {"mv_GrabLineDirection", 1656, SCR_C_Vector, 1, 0, 0, "mv_UseDirection"},
};
static_assert(!SCR_b_VarsOverlap(IOManager_Vars), "two IO manager variables share bytes");
static_assert(SCR_Var(IOManager_Vars, "mo_RegisteredObjects").ul_Offset + 4 == 1236);

// Being consteval, the lookup by name is done at build time and leaves no search at run time.
consteval const SCR_tdst_Var& IOVar(std::string_view name)
{
    return SCR_Var(IOManager_Vars, name);
}
