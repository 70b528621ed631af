// Small models that sit beside the hero and serve him or the combat: the
// expanding sphere effect, the zone that hands the hero over to a pose, the
// props cleared away together, and the ring wave. Their routines' keys, and
// each model's variables.
#pragma once

#include "SCRkeys.h"
#include "SCRvars.h"

#include <cstdint>
#include <string_view>

#define HERO_SIDE_KEYS(K)                                                                                              \
    K(0x0800277e, Combat_Manager_Reset, Callback)                                                                      \
    K(0x0800277f, Combat_Manager_WatchRemoval, Callback)                                                               \
    K(0x32002fa5, Combat_Manager_Removed, Callback)                                                                    \
    K(0x320116f4, Combat_Manager_ResetSlots, Procedure)                                                                \
    K(0x7b00142f, HeroSideModels_UnloadHeroActions, Callback)                                                          \
    K(0x3300108d, HeroSideModels_ApplyAppearance, Callback)                                                            \
    K(0x0e000898, EffectSphere_Start, State)                                                                           \
    K(0x0e000899, EffectSphere_Grow, State)                                                                            \
    K(0x33000154, HeroSideModels_DestroyProps, State)                                                                  \
    K(0x33001309, HandOverZone_Wait, State)                                                                            \
    K(0x33001303, HandOverZone_Notify, State)                                                                          \
    K(0x057ccbaf, RingWave_Start, State)                                                                               \
    K(0x057ccbb0, RingWave_Animate, State)

#define HERO_SIDE_DECLARE_ROUTINE(key, routine, role) int32_t routine();
HERO_SIDE_KEYS(HERO_SIDE_DECLARE_ROUTINE)
#undef HERO_SIDE_DECLARE_ROUTINE

#define HERO_SIDE_KEY_ENUM(key, routine, role) HeroSide_C_Key_##routine = key,
enum : uint32_t
{
    HERO_SIDE_KEYS(HERO_SIDE_KEY_ENUM)
};
#undef HERO_SIDE_KEY_ENUM

inline constexpr SCR_tdst_Key HeroSide_Keys[] = {HERO_SIDE_KEYS(SCR_KEY_ROW)};

inline constexpr SCR_tdst_KeyList HeroSide_KeyList()
{
    return SCR_KeyList("HeroSide", HeroSide_Keys);
}

enum : uint32_t
{
    // The ring the ring wave copies, and the wave object it shows.
    HeroSide_C_RingPrototype = 0x0e00101a,
    HeroSide_C_WaveObject = 0x0e00101b,
};

inline constexpr SCR_tdst_Var EffectSphere_Vars[] = {
    {"mf_SphereClock", 0, SCR_C_Float},  {"mf_SphereParam5", 4, SCR_C_Float}, {"mf_SpherePhase", 8, SCR_C_Float},
    {"mi_SphereAlpha", 12, SCR_C_Int},   {"mi_SphereStart", 16, SCR_C_Int},   {"mt_SphereStart", 20, SCR_C_Float},
    {"mf_SphereParam7", 24, SCR_C_Float}, {"mf_SphereScale", 28, SCR_C_Float}, {"mf_SphereParam6", 32, SCR_C_Float},
};
static_assert(!SCR_b_VarsOverlap(EffectSphere_Vars), "two effect sphere variables share bytes");

// The hand-over zone, and the props cleared together (the object to hide
// and the four to destroy).
inline constexpr SCR_tdst_Var SideProps_Vars[] = {
    {"mo_HandOverTarget", 0, SCR_C_Object}, {"mo_NotifyObject", 4, SCR_C_Object}, {"mo_PropA", 8, SCR_C_Object},
    {"mo_PropB", 12, SCR_C_Object},         {"mo_PropC", 20, SCR_C_Object},       {"mo_PropD", 28, SCR_C_Object},
};
static_assert(!SCR_b_VarsOverlap(SideProps_Vars), "two side prop variables share bytes");

// The ring wave keeps its prototype and copies where the props' clean-up
// finds them: the prototype is hidden, the copies destroyed.
inline constexpr SCR_tdst_Var RingWave_Vars[] = {
    {"mf_WaveRadius", 0, SCR_C_Float},
    {"mo_RingPrototype", 4, SCR_C_Object},
    {"mo_Ring1", 8, SCR_C_Object},
    {"mo_Ring2", 12, SCR_C_Object},
    {"mf_Elapsed", 16, SCR_C_Float},
    {"mo_Ring3", 20, SCR_C_Object},
    {"mf_RingScale0", 24, SCR_C_Float},
    {"mo_Ring4", 28, SCR_C_Object},
    // Start scales of rings 1-4.
    {"mf_RingScales", 32, SCR_C_Float, 4},
    {"mv_ScreenPosition", 48, SCR_C_Vector},
};
static_assert(!SCR_b_VarsOverlap(RingWave_Vars), "two ring wave variables share bytes");
static_assert(SCR_Var(RingWave_Vars, "mo_Ring3").ul_Offset == SCR_Var(SideProps_Vars, "mo_PropC").ul_Offset);

// The ring wave's screen distortion strength t seconds after its start.
float RingWave_f_Strength(float t);
