// Small puzzle models: BoneMount (objects hung on the current object's
// bones), DissolveEffect, the rest of the ScalePulseEffect (ScaleBurst
// here), of the HeroParticleBurst (HeroBurst) and of the TimedSelfRemoval
// (FadingDebris), and the switch-state queries that the IO manager's
// linked-switch test calls by the switch's model. The VisualToggle is the
// ShowHideToggle of the level effects.
#pragma once

#include "SCRvars.h"

#include <cstdint>

struct OBJ_tdst_GameObject;

inline constexpr SCR_tdst_Var BoneMountObjects_Vars[] = {
    {"mo_Mounted", 4, SCR_C_Object, 2},    {"mv_Axis", 12, SCR_C_Vector, 2, 1}, {"mv_Sight", 40, SCR_C_Vector, 2, 1},
    {"mv_Up", 68, SCR_C_Vector, 2, 1},     {"mi_Bone", 100, SCR_C_Int, 2},
};
static_assert(!SCR_b_VarsOverlap(BoneMountObjects_Vars), "two bone-mount variables share bytes");

inline constexpr SCR_tdst_Var Dissolve_Vars[] = {
    {"mo_Dissolving", 0, SCR_C_Object},
    {"mi_Bones", 8, SCR_C_Int, 3},
    {"mi_DissolveBone", 24, SCR_C_Int},
};
static_assert(!SCR_b_VarsOverlap(Dissolve_Vars), "two dissolve variables share bytes");

// The switch's state: bit 0x200000 of its word 48 (1 or 0), bit 2 of its
// word 16 (the masked value, 4 or 0), bit 1 of its word 24 (1 or 0).
void fn_bGetSwitchFlag21(OBJ_tdst_GameObject* object, int32_t* out);
void fn_bGetSwitchEventBit2(OBJ_tdst_GameObject* object, int32_t* out);
void fn_bGetSwitchEventBit1(OBJ_tdst_GameObject* object, int32_t* out);
