// The light-beam puzzle (LightBeamPuzzle, known to older scripts as the
// FourteenSlotPuzzle: its carriers are the "slots"): up to fourteen turnable
// carriers shoot beams; a beam on another carrier's mirror face lights that
// carrier and leaves as the reflection; a beam on a receiver activates it.
// The whole state is kept in one saved integer under the owner key.
#pragma once

#include "Math/MATHstruct.h"
#include "SCRvars.h"

#include <cstdint>
#include <string_view>

struct OBJ_tdst_GameObject;

enum : int32_t
{
    Beam_C_Carriers = 14,
    Beam_C_Receivers = 4,
    Beam_C_SendTargets = 8,
    Beam_C_ReceiverGlows = 2,
    // Messages the puzzle answers and sends.
    Beam_C_MsgOn = 110,
    Beam_C_MsgOff = 111,
    // The material flag of a carrier's mirror face.
    Beam_C_MirrorFace = 0x100000,
    // Identity flags of a carrier: a visual of its own (its glow), and
    // extended data (its sound-zone modifiers).
    Beam_C_GlowCarrier = 0x4000,
    Beam_C_ZoneCarrier = 0x2000,
    Beam_C_SoundZoneModifier = 15,
    Beam_C_BeamEffectType = 1,
    Beam_C_BeamColour = 0x4C9B8474,
    Beam_C_FullGlow = 115,
    // Bits of the saved integer.
    Beam_C_SaveRunning = 31,
    Beam_C_SaveOffRequest = 30,
};

enum : uint32_t
{
    Beam_C_MaterialObjectKey = 0x32002e5d,
};

inline constexpr float Beam_C_CastLength = 100.0f;
inline constexpr float Beam_C_HitOvershoot = 0.25f;
inline constexpr float Beam_C_ReceiverTimeout = 0.25f;
inline constexpr float Beam_C_FadeTime = 0.25f;

// Arrays of carriers have 14 entries, of receivers 4; the two-dimensional
// ones are indexed (k, j), k running fastest.
inline constexpr SCR_tdst_Var LightBeam_Vars[] = {
    {"mi_Lit", 4, SCR_C_Int, 14},
    {"mi_Activated", 64, SCR_C_Int, 4},
    {"mv_Incoming", 80, SCR_C_Vector, 14, 1},
    {"mi_Running", 252, SCR_C_Int, 1, 0, 0, "mi_Solved"},
    {"mv_Aim", 256, SCR_C_Vector, 14, 1},
    {"mi_OffRequest", 428, SCR_C_Int},
    {"mf_LastHit", 432, SCR_C_Float, 4, 1},
    {"mf_FadeStart", 452, SCR_C_Float, 4, 1},
    {"mi_Hit", 476, SCR_C_Int, 4},
    {"mi_Fade", 496, SCR_C_Int, 4},
    {"mi_Target", 516, SCR_C_Int, 14},
    {"mf_SendDelay", 572, SCR_C_Float, 32, 2, 0, nullptr, 8},
    {"mo_Carrier", 712, SCR_C_Object, 14, 0, 0, "mo_Slot"},
    {"mo_SendTarget", 768, SCR_C_Object, 32, 2, 0, nullptr, 8},
    {"mi_AutoOff", 908, SCR_C_Int, 4},
    {"mi_SendSelector", 924, SCR_C_Int, 32, 2, 0, nullptr, 8},
    {"mi_CarrierGlow", 1064, SCR_C_Int, 14},
    {"mi_RelayParam", 1124, SCR_C_Int, 4, 0, static_cast<uint32_t>(-1)},
    {"mi_SendFlag", 1144, SCR_C_Int, 4},
    {"mi_AutoStart", 1160, SCR_C_Int, 1, 0, 0, "mi_KeepSolved"},
    {"mi_AimAxisX", 1168, SCR_C_Int, 14},
    {"mf_AimAngle", 1224, SCR_C_Float, 14, 1},
    {"mf_BeamWidth", 1284, SCR_C_Float},
    {"mo_Source", 1288, SCR_C_Object},
    {"mk_owner", 1292, SCR_C_Int, 1, 0, static_cast<uint32_t>(-1)},
    {"mo_Receiver", 1300, SCR_C_Object, 4},
    {"mi_ReceiverGlow", 1316, SCR_C_Int, 8, 2, 0, nullptr, 2},
    {"mi_EffectId", 1360, SCR_C_Int, 14, 0, static_cast<uint32_t>(-1)},
    {"mv_StartOffset", 1416, SCR_C_Vector, 14, 1},
};
static_assert(!SCR_b_VarsOverlap(LightBeam_Vars), "two light-beam variables share bytes");

consteval const SCR_tdst_Var& BeamVar(std::string_view name)
{
    return SCR_Var(LightBeam_Vars, name);
}

// Receiver fade states.
enum : int32_t
{
    Beam_C_FadeIdle,
    Beam_C_FadeInRequested,
    Beam_C_FadingIn,
    Beam_C_FadeLit,
    Beam_C_FadeOutRequested,
    Beam_C_FadingOut,
    Beam_C_FadeDone,
};

// The packed integer of the saved state.
int32_t Beam_i_PackState(char* vars);

// Procedures on the puzzle object (context switched and restored).
void fn_SaveBeamPuzzleState(OBJ_tdst_GameObject* puzzle);
void fn_LoadBeamPuzzleState(OBJ_tdst_GameObject* puzzle);
void fn_AimBeamCarrier(OBJ_tdst_GameObject* puzzle, int32_t i);
// out = the carrier index of the object, -1 when it is none of them.
void fn_FindBeamCarrier(OBJ_tdst_GameObject* puzzle, int32_t* out, OBJ_tdst_GameObject* object);
void fn_GetBeamDirection(OBJ_tdst_GameObject* puzzle, MATH_tdst_Vector* out, int32_t i);
// out = the object the beam hit, null when none (or not cast).
void fn_UpdateBeam(OBJ_tdst_GameObject* puzzle, OBJ_tdst_GameObject** out, int32_t i, int32_t cast);
void fn_bIsBeamFacingCarrier(OBJ_tdst_GameObject* puzzle, int32_t* out, int32_t i, int32_t d);
void fn_SetCarrierGlow(OBJ_tdst_GameObject* puzzle, OBJ_tdst_GameObject* carrier, int32_t element, int32_t flag);
void fn_RelayReceiverEvent(OBJ_tdst_GameObject* puzzle, int32_t j);
void fn_SetReceiverFade(OBJ_tdst_GameObject* puzzle, int32_t j, int32_t flag);
void fn_UpdateReceiverFade(OBJ_tdst_GameObject* puzzle, int32_t j);
