// Three models that react to the hero himself: the swing pole the hero
// grabs and swings on (SwingPole), the beacon that glows while the hero
// carries its weapon kind near it (WeaponGlowBeacon), and the volume in
// which his body parts raise bursts and pad pulses (BodyContactZone).
#pragma once

#include "Math/MATHstruct.h"
#include "SCRvars.h"

#include <cstdint>
#include <string_view>

struct OBJ_tdst_GameObject;

inline constexpr SCR_tdst_Var SwingPole_Vars[] = {
    {"mf_SwingAmplitude", 0, SCR_C_Float}, {"mf_SwingIntensity", 4, SCR_C_Float}, {"mv_SwingRef", 8, SCR_C_Vector},
    {"mf_SwingPhase", 20, SCR_C_Float},    {"mv_RestSight", 24, SCR_C_Vector},
    // How far the pole leans toward the hero hanging from it, 0..1.
    {"mf_SwingLean", 36, SCR_C_Float},
};
static_assert(!SCR_b_VarsOverlap(SwingPole_Vars), "two swing pole variables share bytes");

inline constexpr SCR_tdst_Var GlowBeacon_Vars[] = {{"mi_WeaponKind", 0, SCR_C_Int}};

inline constexpr SCR_tdst_Var BodyContact_Vars[] = {
    {"mo_HeroBones", 4, SCR_C_Object, 9, 0},       {"mo_BurstGenerators", 40, SCR_C_Object, 2, 0},
    {"mf_ContactStart", 48, SCR_C_Float},          {"mf_Radius", 52, SCR_C_Float},
    {"mf_BoneTimers", 56, SCR_C_Float, 9, 0},
};
static_assert(!SCR_b_VarsOverlap(BodyContact_Vars), "two body contact zone variables share bytes");

consteval const SCR_tdst_Var& PoleVar(std::string_view name)
{
    return SCR_Var(SwingPole_Vars, name);
}
consteval const SCR_tdst_Var& ContactVar(std::string_view name)
{
    return SCR_Var(BodyContact_Vars, name);
}

enum : uint32_t
{
    IO_C_SwingPoleModel = 0x33000f88,
};

// How the hero grabbed the pole: 0 and 1 stop it, 2 readies a swing.
void fn_SetGrabType(OBJ_tdst_GameObject* pole, int32_t grabType);
// The grab's particle element at the pole.
void fn_SpawnPoleGrabEffect(OBJ_tdst_GameObject* pole);
inline void fn_EmitHangObjectParticles(OBJ_tdst_GameObject* object)
{
    fn_SpawnPoleGrabEffect(object);
}
// Starts the pole's swing from its current sight (the hero's scripts call it).
void fn_StartPoleSwing(OBJ_tdst_GameObject* pole);
// One frame of the pole's sway while the hero hangs from it: a decaying
// wobble and a lean of up to 5 degrees toward the point.
void fn_LeanHangObject(OBJ_tdst_GameObject* pole, const MATH_tdst_Vector* point);
