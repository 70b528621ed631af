// Variables of the effect set-up (IO_FXSetup): up to fifteen elements put
// in their resting look, started together and watched until all of them
// have finished, then given their end look; five particle generators, three
// sound slots, an optional copy made at a waypoint.
#pragma once

#include "SCRvars.h"

#include <cstdint>

struct OBJ_tdst_GameObject;

inline constexpr uint32_t FX_C_Elements = 15, FX_C_SoundSlots = 3, FX_C_Generators = 5;

inline constexpr SCR_tdst_Var FX_Vars[] = {
    {"mi_FXRunning", 0, SCR_C_Int},
    {"mi_FXDone", 4, SCR_C_Int},
    {"mi_ElementState", 12, SCR_C_Int, FX_C_Elements},
    {"mo_SpawnedCopy", 76, SCR_C_Object},
    {"mo_CobsOnAtReset", 84, SCR_C_Object, FX_C_Elements},
    {"mo_EndTarget", 144, SCR_C_Object},
    {"mo_EndNotify", 152, SCR_C_Object, 2},
    {"mi_StartMessage", 160, SCR_C_Int, 2 * FX_C_Elements, 2, 0, nullptr, FX_C_Elements},
    {"mi_GenOnAtReset", 292, SCR_C_Int, FX_C_Generators},
    {"mi_EndMessage", 312, SCR_C_Int, 2 * FX_C_Elements, 2, 0, nullptr, FX_C_Elements},
    {"mi_FXSoundGroup", 444, SCR_C_Int, FX_C_SoundSlots},
    {"mi_GenOnWhileRunning", 460, SCR_C_Int, FX_C_Generators},
    {"mk_EndSounds", 480, SCR_C_Int, FX_C_SoundSlots, 1},
    {"mi_EndAsSender", 496, SCR_C_Int},
    {"mi_GenOnAtEnd", 504, SCR_C_Int, FX_C_Generators},
    {"mi_AutoStart", 524, SCR_C_Int},
    {"mi_SaveRunningAsDone", 528, SCR_C_Int},
    {"mi_HiddenAtReset", 536, SCR_C_Int, FX_C_Elements},
    {"mo_SoundSources", 600, SCR_C_Object, FX_C_SoundSlots},
    {"mi_HiddenAtEnd", 616, SCR_C_Int, FX_C_Elements},
    {"mi_GenBone", 680, SCR_C_Int, FX_C_Generators},
    {"mk_StartSounds", 700, SCR_C_Int, FX_C_SoundSlots, 1},
    {"mo_Elements", 720, SCR_C_Object, FX_C_Elements},
    {"mo_CobsOffAtEnd", 784, SCR_C_Object, FX_C_Elements},
    {"mf_EndDelays", 844, SCR_C_Float, FX_C_Elements, 1},
    {"mo_CopySource", 912, SCR_C_Object},
    {"mk_owner", 916, SCR_C_Int, 1, 0, static_cast<uint32_t>(-1)},
    {"mi_EndAction", 924, SCR_C_Int, FX_C_Elements},
    {"mo_Generators", 988, SCR_C_Object, FX_C_Generators},
    {"mi_ElementEnabled", 1012, SCR_C_Int, FX_C_Elements},
    {"mo_CobsOffAtReset", 1076, SCR_C_Object, FX_C_Elements},
    {"mf_StartDelays", 1136, SCR_C_Float, FX_C_Elements, 1},
    {"mi_RestartAtReset", 1204, SCR_C_Int, FX_C_Elements},
    {"mi_ElementKind", 1268, SCR_C_Int, FX_C_Elements},
    {"mo_CobsOnAtEnd", 1332, SCR_C_Object, FX_C_Elements},
    {"mo_VisualSource", 1392, SCR_C_Object},
    {"mo_CopyWaypoint", 1400, SCR_C_Object},
};
static_assert(!SCR_b_VarsOverlap(FX_Vars), "two variables of the effect set-up share bytes");

// Kinds and states of an element.
enum : int32_t
{
    FX_C_KindAnimated = 1,
    FX_C_KindTracks = 2,
    FX_C_KindMessage = 3,
    FX_C_Idle = 0,
    FX_C_Started = 1,
    FX_C_Finished = 2,
};

// The set-up's steps, each in the set-up's own script context.
void fn_ResetFX(OBJ_tdst_GameObject* setup, int32_t keepGenerators);
void fn_StartFX(OBJ_tdst_GameObject* setup);
void fn_ActivateFX(OBJ_tdst_GameObject* setup);
// The end look; quiet leaves out the messages and sounds. A control code
// other than the end of a routine when destroying the copy stopped it.
int32_t fn_EndFX(OBJ_tdst_GameObject* setup, int32_t quiet);
int32_t fn_SkipFX(OBJ_tdst_GameObject* setup);
// A cleared message of the type and id from the current object; nothing for
// type 0, at once for a delay of exactly 0.
void fn_SendFXMessage(OBJ_tdst_GameObject* setup, OBJ_tdst_GameObject* target, int32_t type, int32_t id, float delay);
