// The puzzle sequence (PuzzleSequence; older scripts call its set-up, hum
// and call-outs the portal sequence): up to seventeen columns of objects
// (trigger, feedback, stand point, look-at object, cloth marker) and two
// orders over them. The hero sets off the triggers in order; each right one
// places him on the next stand point, a wrong one sends him back.
#pragma once

#include "SCRvars.h"

#include <cstdint>
#include <string_view>

struct OBJ_tdst_GameObject;

enum : int32_t
{
    Seq_C_Columns = 17,
    Seq_C_Rows = 5,
    Seq_C_RowTrigger = 0,
    Seq_C_RowFeedback = 1,
    Seq_C_RowStand = 2,
    Seq_C_RowLookAt = 3,
    Seq_C_RowCloth = 4,
    Seq_C_MostSteps = 8,
    Seq_C_TriggerOrder = 9,
    Seq_C_Narration = 760100,
    Seq_C_Prompts = 760101,
    Seq_C_MsgOn = 110,
    Seq_C_MsgOff = 111,
    Seq_C_MsgSwitch = 2,
    Seq_C_IdOn = 206,
    Seq_C_IdOff = 207,
    Seq_C_IdStep = 241,
    Seq_C_SoundGroup = 2,
};

enum : uint32_t
{
    Seq_C_HeroObjectKey = 0xcc000431,
};

inline constexpr float Seq_C_HumRange = 25.0f;
inline constexpr float Seq_C_HumSilent = -96.0f;

// The portal description's names are the second ones.
inline constexpr SCR_tdst_Var Sequence_Vars[] = {
    {"mi_Step", 0, SCR_C_Int, 1, 0, 0, "mi_Portal"},
    {"mi_Busy", 4, SCR_C_Int},
    {"mi_Finished", 8, SCR_C_Int},
    {"mi_NarrationStage", 12, SCR_C_Int},
    {"mi_BeforeCheckpoint", 16, SCR_C_Int},
    {"mi_CallOut", 20, SCR_C_Int},
    {"mf_LastRestart", 24, SCR_C_Float, 1, 0, 0, "mf_LastTeleport"},
    {"mo_Columns", 28, SCR_C_Object, 85, 2, 0, "mo_PortalTable", 5},
    {"mi_TriggerOrder", 380, SCR_C_Int, 9, 0, 0, "mi_PortalRow"},
    {"k_Hum", 416, SCR_C_Int},
    {"mo_CheckpointLookAt", 420, SCR_C_Object},
    {"mi_HumEnabled", 424, SCR_C_Int},
    {"k_RestartSound", 428, SCR_C_Int},
    {"mi_CheckpointStep", 432, SCR_C_Int},
    {"k_EndSound", 440, SCR_C_Int},
    {"mo_StartStand", 444, SCR_C_Object},
    {"mo_OwnerStartPlace", 448, SCR_C_Object},
    {"mi_PlacementOrder", 456, SCR_C_Int, 8, 1},
    {"mo_Owner", 492, SCR_C_Object},
    {"mi_PlayId", 496, SCR_C_Int, 1, 0, static_cast<uint32_t>(-1), "mi_HumPlay"},
    {"mo_CheckpointStand", 500, SCR_C_Object},
    {"mo_NarrationTrigger", 504, SCR_C_Object},
    {"mo_StartLookAt", 508, SCR_C_Object},
    {"mo_Hero", 512, SCR_C_Object},
};
static_assert(!SCR_b_VarsOverlap(Sequence_Vars), "two sequence variables share bytes");

consteval const SCR_tdst_Var& SeqVar(std::string_view name)
{
    return SCR_Var(Sequence_Vars, name);
}

// The object of a column's row; null for a column or row outside the table.
OBJ_tdst_GameObject* Seq_pst_Cell(char* vars, int32_t row, int32_t column);

// Procedures on the sequence object (context switched and restored).
void fn_SendStepMessage(OBJ_tdst_GameObject* sequence, OBJ_tdst_GameObject* object, int32_t flag);
void fn_SendSequenceDone(OBJ_tdst_GameObject* sequence);
void fn_ResetStepCloths(OBJ_tdst_GameObject* sequence, int32_t first);
void fn_AimStepCloths(OBJ_tdst_GameObject* sequence, int32_t step);
void fn_ReaimAllStepCloths(OBJ_tdst_GameObject* sequence);
