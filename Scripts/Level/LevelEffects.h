// Small level effect models: ShowHideToggle (an object switched between two
// configurations), HeroBurst (generators bursting at the hero),
// ScaleBurstEffect (a short-lived scaled effect) and FadingDebris. The
// PulseEmitter's routines are the proximity pulse emitter's.
#pragma once

#include "SCRvars.h"

#include <cstdint>

struct OBJ_tdst_GameObject;

inline constexpr SCR_tdst_Var ShowHideToggle_Vars[] = {
    {"mi_PatternA", 0, SCR_C_Int},  {"mi_ModifiersA", 4, SCR_C_Int},    {"mi_ShownB", 8, SCR_C_Int},
    {"mi_StartInB", 12, SCR_C_Int}, {"mi_ShownA", 16, SCR_C_Int},       {"mi_ModifiersB", 20, SCR_C_Int},
    {"mi_PatternB", 24, SCR_C_Int}, {"mi_ModifierType", 28, SCR_C_Int},
};
static_assert(!SCR_b_VarsOverlap(ShowHideToggle_Vars), "two toggle variables share bytes");

inline constexpr SCR_tdst_Var HeroBurst_Vars[] = {{"mo_Generators", 4, SCR_C_Object, 4}};
inline constexpr SCR_tdst_Var ScaleBurst_Vars[] = {
    {"mi_LevelSegment", 0, SCR_C_Int},
    {"mi_ScaleSegment", 4, SCR_C_Int},
    {"mi_ScaleDone", 8, SCR_C_Int},
    {"mi_LevelDone", 16, SCR_C_Int},
    {"mf_Elapsed", 20, SCR_C_Float},
    {"mi_LevelKeys", 36, SCR_C_Int, 3},
    {"mf_ScaleTimes", 120, SCR_C_Float, 5, 1},
    {"mf_LevelTimes", 144, SCR_C_Float, 3, 1},
    {"mf_StartTime", 12, SCR_C_Float},
    {"mo_PartA", 24, SCR_C_Object},
    {"mo_PartB", 28, SCR_C_Object},
    {"mv_ScaleKeys", 56, SCR_C_Vector, 5, 1},
};
static_assert(!SCR_b_VarsOverlap(ScaleBurst_Vars), "two burst effect variables share bytes");
inline constexpr SCR_tdst_Var FadingDebris_Vars[] = {{"mf_Strength", 0, SCR_C_Float}, {"mf_Growth", 4, SCR_C_Float}};

// A message pattern: type in the low 16 bits, id in the high 16 bits
// (0: any id, the high half read as a signed number).
bool LEV_b_PatternMatches(int32_t pattern, int32_t type, int32_t id);

// The toggle's two configurations, on the toggled object.
void fn_ApplyToggleStateA(OBJ_tdst_GameObject* object);
void fn_ApplyToggleStateB(OBJ_tdst_GameObject* object);
// Multiplies the effect's five scale keys by the factor.
void fn_ScaleBurstKeys(OBJ_tdst_GameObject* effect, float factor);
