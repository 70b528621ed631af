// The Sector model's variables (trigger volumes that register with the
// Sector_Manager). The delays and the restore sounds are script arrays (a
// count word, then the elements); the other arrays are plain runs of
// elements at their offsets.
#pragma once

#include "SCRvars.h"

#include <cstdint>

inline constexpr uint32_t Sector_C_MaxTargets = 25;
inline constexpr uint32_t Sector_C_RestoreSounds = 5;

// The flag word (16) and the state integer of the owner key's record.
enum : int32_t
{
    Sector_C_StateSwitchedOn = 0x04,
    Sector_C_FlagFired = 0x08,
    Sector_C_StateRegistered = 0x1000,
    Sector_C_FlagDisabled = 0x2000,
};

// Action kinds (208).
enum : int32_t
{
    Sector_C_KindPerTarget = 1,
    Sector_C_KindConditional = 4,
    Sector_C_KindCheckpoint = 5,
    Sector_C_KindTypeId = 6,
    Sector_C_KindTrace = 7,
    Sector_C_KindAllOn = 10,
    Sector_C_KindAllOff = 11,
};

inline constexpr SCR_tdst_Var Sector_Vars[] = {
    {"mf_RepeatTime", 0, SCR_C_Float},
    {"mi_SecondCondition", 4, SCR_C_Int},
    {"mo_SecondObject", 8, SCR_C_Object},
    {"mi_Registered", 12, SCR_C_Int},
    {"mi_Flags", 16, SCR_C_Int},
    {"mk_CheckpointMap", 20, SCR_C_Int},
    {"mi_ActOnEnter", 28, SCR_C_Int},
    {"mi_OccupantFromQuery", 32, SCR_C_Int},
    {"mo_CompanionPlace", 36, SCR_C_Object},
    {"mo_EquipmentSource", 68, SCR_C_Object},
    {"mi_Event", 72, SCR_C_Int},
    {"mi_SwitchedOn", 76, SCR_C_Int},
    {"mi_EnterKinds", 88, SCR_C_Int, Sector_C_MaxTargets},
    {"mo_HeroPlace", 188, SCR_C_Object},
    {"mi_ClearFactory", 192, SCR_C_Int},
    {"mi_HeroIdleSet", 196, SCR_C_Int},
    {"mi_CompanionNoFight", 204, SCR_C_Int},
    {"mi_ActionKind", 208, SCR_C_Int},
    {"mf_Delays", 212, SCR_C_Float, Sector_C_MaxTargets, 1},
    {"mi_FirstCondition", 316, SCR_C_Int},
    {"mi_OneShot", 320, SCR_C_Int},
    {"mi_Checkpoint", 324, SCR_C_Int},
    {"mi_LeaveKinds", 332, SCR_C_Int, Sector_C_MaxTargets},
    {"ms_RestoreSounds", 432, SCR_C_Int, Sector_C_RestoreSounds, 1},
    {"mk_OwnerKey", 456, SCR_C_Int, 1, 0, 0xFFFFFFFFu},
    {"mi_ActorFilter", 460, SCR_C_Int},
    {"mi_StartCheckpoint", 464, SCR_C_Int},
    {"mi_EquipmentValue", 468, SCR_C_Int},
    {"mi_ReplayAfterLoad", 472, SCR_C_Int},
    {"mi_AppliedRegistration", 480, SCR_C_Int},
    {"mi_LeaveEnabled", 484, SCR_C_Int},
    {"mk_HeroWorld", 488, SCR_C_Int, 1, 0, 0xFFFFFFFFu},
    {"mi_RestoreSoundKinds", 496, SCR_C_Int, Sector_C_RestoreSounds},
    {"mi_RestoreCinematic", 516, SCR_C_Int},
    {"mo_Targets", 524, SCR_C_Object, Sector_C_MaxTargets},
};
static_assert(!SCR_b_VarsOverlap(Sector_Vars));

consteval const SCR_tdst_Var& SectorVar(std::string_view name)
{
    return SCR_Var(Sector_Vars, name);
}
