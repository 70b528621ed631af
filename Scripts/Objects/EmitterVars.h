// Variables of the staggered burst (StaggeredBurst) and the eruption
// emitter (EruptionEmitter): up to ten particle generators fired after
// delays, or switched with eruptions and pauses of random length.
#pragma once

#include "SCRvars.h"

#include <cstdint>

// Lays out the script variables of two emitters as compile-time tables, where a row gives a name,
// a byte offset into the object's variable buffer, a type and, for arrays, an element count. The
// offsets must match the layout of the buffer, since variables are reached through their rows. The
// two tables are independent and use the same offsets for different variables. A compile-time
// check after each table keeps its own rows apart.
inline constexpr uint32_t Emitter_C_Generators = 10;

// The fifth value of a row counts extra 4-byte words stored with the elements: mf_Delays starts at
// 96 and takes 4 + 10 * 4 bytes, so it ends at 140, where mf_ShakePosition begins. The arrays
// spell out their 10, so a change to Emitter_C_Generators does not reach them.
inline constexpr SCR_tdst_Var Burst_Vars[] = {
    {"mi_PulsePending", 0, SCR_C_Int},
    {"mf_FireStart", 4, SCR_C_Float},
    {"mi_Fired", 12, SCR_C_Int, 10},
    {"mo_Generators", 56, SCR_C_Object, 10},
    {"mf_Delays", 96, SCR_C_Float, 10, 1},
    {"mf_ShakePosition", 140, SCR_C_Float},
    {"mf_ShakeRoll", 144, SCR_C_Float},
    {"mi_NoGenerator", 148, SCR_C_Int},
    {"mk_owner", 152, SCR_C_Int, 1, 0, static_cast<uint32_t>(-1)},
    {"mf_ShakeFadeIn", 156, SCR_C_Float},
    {"mi_GeneratorCount", 160, SCR_C_Int},
    {"mi_ToFire", 164, SCR_C_Int},
    {"mi_Started", 168, SCR_C_Int},
    {"mi_Restartable", 172, SCR_C_Int},
    {"mf_ShakeDuration", 176, SCR_C_Float},
    {"mi_ShakePending", 180, SCR_C_Int},
    {"mf_ShakeFadeOut", 184, SCR_C_Float},
    {"mi_PulseIntensity", 188, SCR_C_Int},
};
// Catches a row that runs into another, but not one shifted into a gap: mi_Fired moved from 12 to
// 16 would end at 56 and still pass.
static_assert(!SCR_b_VarsOverlap(Burst_Vars), "two variables of the staggered burst share bytes");

// The sound arrays carry one extra word too: mi_StartSounds fills 128 to 144, that is 4 + 3 * 4
// bytes.
inline constexpr SCR_tdst_Var Eruption_Vars[] = {
    {"mi_RampTarget", 0, SCR_C_Int},
    {"mf_TotalTime", 4, SCR_C_Float},
    {"mi_EruptNow", 8, SCR_C_Int},
    {"mi_RampActive", 12, SCR_C_Int},
    {"mi_RampStep", 16, SCR_C_Int},
    {"mf_FirstDelay", 20, SCR_C_Float},
    {"mi_Erupting", 24, SCR_C_Int},
    {"mf_PhaseStart", 28, SCR_C_Float},
    {"mf_ActivityStart", 32, SCR_C_Float},
    {"mf_PauseLength", 36, SCR_C_Float},
    {"mi_Started", 40, SCR_C_Int},
    {"mf_RampValue", 44, SCR_C_Float},
    {"mf_EruptionLength", 48, SCR_C_Float},
    {"mf_EruptionMin", 52, SCR_C_Float},
    {"mi_StartSoundCount", 56, SCR_C_Int},
    {"mi_UseFirstDelay", 60, SCR_C_Int},
    {"mf_FirstDelayMax", 64, SCR_C_Float},
    {"mi_ShakeCamera", 68, SCR_C_Int},
    {"mf_EruptionMax", 72, SCR_C_Float},
    {"mf_ShakePosition", 76, SCR_C_Float},
    {"mo_Generators", 84, SCR_C_Object, 10},
    {"mi_SelfStop", 124, SCR_C_Int},
    {"mi_StartSounds", 128, SCR_C_Int, 3, 1},
    {"mi_RampMax", 144, SCR_C_Int},
    {"mf_FirstDelayMin", 148, SCR_C_Float},
    {"mk_owner", 152, SCR_C_Int, 1, 0, static_cast<uint32_t>(-1)},
    {"mi_SwitchGenerators", 156, SCR_C_Int},
    {"mf_RampIn", 160, SCR_C_Float},
    {"mi_GeneratorCount", 164, SCR_C_Int},
    {"mi_StopSounds", 168, SCR_C_Int, 3, 1},
    {"mf_TotalMin", 184, SCR_C_Float},
    {"mf_TotalMax", 188, SCR_C_Float},
    {"mf_StrengthMin", 192, SCR_C_Float},
    {"mf_PauseMin", 196, SCR_C_Float},
    {"mf_ShakeRoll", 200, SCR_C_Float},
    {"mi_StartAtInit", 204, SCR_C_Int},
    {"mi_PlaySounds", 208, SCR_C_Int},
    {"mf_RampOut", 212, SCR_C_Float},
    {"mf_StrengthMax", 216, SCR_C_Float},
    {"mi_Ramp", 220, SCR_C_Int},
    {"mf_PauseMax", 224, SCR_C_Float},
    {"mi_SecondIntensity", 228, SCR_C_Int},
};
static_assert(!SCR_b_VarsOverlap(Eruption_Vars), "two variables of the eruption emitter share bytes");
