// The trapeze trigger's variables (IO_TrapezeTrigger). The two-dimensional
// arrays hold their two dimension words before their elements: element
// (i, n), entry i of pull n, is number i + n x the second word.
#pragma once

#include "SCRvars.h"

#include <cstdint>
#include <string_view>

// Each two-dimensional array has 5 pulls of 10 entries, 50 elements in all. Changing either number
// changes the array sizes and so breaks the fixed offsets below.
inline constexpr uint32_t Trapeze_C_Entries = 10, Trapeze_C_Pulls = 5;

// Offsets are in bytes and count the dimension words. Entry 3 of pull 2 is element 3 + 2 x 10 =
// 23; in mo_PullTargets it lies at 28 + 8 + 23 x 4 = 128.
inline constexpr SCR_tdst_Var Trapeze_Vars[] = {
    {"mi_Released", 0, SCR_C_Int},
    {"mo_PullObject", 4, SCR_C_Object},
    {"mi_Finished", 8, SCR_C_Int},
    {"mi_PullState", 12, SCR_C_Int},
    {"mf_PhaseStart", 16, SCR_C_Float},
    {"mi_PullCount", 20, SCR_C_Int},
    {"mo_PullTargets", 28, SCR_C_Object, Trapeze_C_Entries* Trapeze_C_Pulls, 2, 0, nullptr, Trapeze_C_Entries},
    {"mi_PullEvents", 368, SCR_C_Int, Trapeze_C_Pulls, 1},
    {"mi_StartPulled", 396, SCR_C_Int},
    {"mv_DownPos", 400, SCR_C_Vector},
    {"mi_PullMessageKind", 412, SCR_C_Int, Trapeze_C_Entries* Trapeze_C_Pulls, 2, 0, nullptr, Trapeze_C_Entries},
    {"mk_owner", 632, SCR_C_Int, 1, 0, static_cast<uint32_t>(-1)},
    {"mf_PullDelays", 636, SCR_C_Float, Trapeze_C_Entries* Trapeze_C_Pulls, 2, 0, nullptr, Trapeze_C_Entries},
    {"mv_RestPos", 844, SCR_C_Vector},
    {"mi_CutRewind", 856, SCR_C_Int},
    {"mi_TakeControl", 860, SCR_C_Int},
    {"mf_PullDistance", 864, SCR_C_Float},
    {"mi_LastPull", 868, SCR_C_Int},
};
static_assert(!SCR_b_VarsOverlap(Trapeze_Vars), "two trapeze variables share bytes");
// A one-dimensional array has a single dimension word, so its elements start 4 bytes in.
static_assert(SCR_Var(Trapeze_Vars, "mi_PullEvents").ul_Offset + 4 == 372);
// Two dimension words and 50 elements take 208 bytes, and 636 + 208 = 844, exactly where
// mv_RestPos begins.
static_assert(SCR_Var(Trapeze_Vars, "mf_PullDelays").ul_Offset +
                  SCR_ul_VarBytes(SCR_Var(Trapeze_Vars, "mf_PullDelays")) ==
              844);

// Being consteval, the lookup by name happens while compiling and costs nothing at run time.
consteval const SCR_tdst_Var& TrapezeVar(std::string_view name)
{
    return SCR_Var(Trapeze_Vars, name);
}

// States of mi_PullState.
enum : int32_t
{
    // A zeroed mi_PullState reads as this state.
    Trapeze_C_Idle = 0,
    Trapeze_C_Grabbed = 1,
    Trapeze_C_Lowering = 2,
    Trapeze_C_Down = 3,
    Trapeze_C_Released = 4,
    Trapeze_C_Rising = 5,
    Trapeze_C_Up = 6,
};
