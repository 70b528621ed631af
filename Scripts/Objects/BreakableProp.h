// The breakable prop (IO_BreakableProp): a pot, jar or crate that breaks at
// the first suitable blow, frees the grid cell it blocked and disappears
// 3 s later. Procedures take the prop first and work in its script context.
#pragma once

#include "SCRvars.h"

#include <cstdint>
#include <string_view>

struct OBJ_tdst_GameObject;

inline constexpr SCR_tdst_Var BreakableProp_Vars[] = {
    {"mf_BrokenTime", 0, SCR_C_Float},   {"mf_ClassParamA", 4, SCR_C_Float}, {"mf_ClassParamB", 8, SCR_C_Float},
    {"mi_SizeClass", 20, SCR_C_Int},     {"mf_ClassParamC", 24, SCR_C_Float}, {"mi_CellBlocked", 28, SCR_C_Int},
    {"mk_owner", 44, SCR_C_Int, 1, 0, static_cast<uint32_t>(-1)},       {"mk_BreakSound", 60, SCR_C_Int},
};
static_assert(!SCR_b_VarsOverlap(BreakableProp_Vars), "two breakable prop variables share bytes");

consteval const SCR_tdst_Var& PropVar(std::string_view name)
{
    return SCR_Var(BreakableProp_Vars, name);
}

enum : uint32_t
{
    IO_C_PropSoundSmall = 0xf006001e,
    IO_C_PropSoundLarge = 0xf006001d,
};

void fn_SetBroken(OBJ_tdst_GameObject* prop);
void fn_bIsBroken(OBJ_tdst_GameObject* prop, int32_t* out);
void fn_BlockGridCell(OBJ_tdst_GameObject* prop);
void fn_FreeGridCell(OBJ_tdst_GameObject* prop);
// The names the hero's neighbours give these.
inline void fn_MarkObjectBroken(OBJ_tdst_GameObject* object)
{
    fn_SetBroken(object);
}
inline void fn_bIsObjectBroken(OBJ_tdst_GameObject* object, int32_t* out)
{
    fn_bIsBroken(object, out);
}
inline void fn_FreeObjectGridCell(OBJ_tdst_GameObject* object)
{
    fn_FreeGridCell(object);
}
