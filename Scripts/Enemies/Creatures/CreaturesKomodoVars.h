// Variables of the griffin, the network carrier, the komodo, the komodo's
// column manager and the proximity animator.
// Where two descriptions name a variable differently, the second name is
// the row's alias.
#pragma once

#include "SCRvars.h"

#include <cstdint>
#include <string_view>

// Describes the variable blocks of five script models as constant tables, where a row gives a
// name, a byte offset, a type, an element count and sometimes an alias. Code asks for a row by
// name through the consteval helpers at the end, so the search is settled while compiling. The
// offsets decide which bytes a name stands for, and a static_assert after each table stops the
// build when two rows collide.
inline constexpr uint32_t Griffin_C_Weapons = 12;
// Five words from offset 112 end at 132, four bytes short of mf_TurnBlend at 136. Six would fit
// exactly and seven would collide.
inline constexpr uint32_t Griffin_C_HitList = 5;

// The spacing shows four bytes for an element and twelve for a vector: mb_WeaponOn starts at 24
// and its 12 words end at 72, where mi_PrevAction begins. An alias is a second name for the same
// bytes, so mb_Resisting and mi_NextStep are one variable and a write to one changes the other.
inline constexpr SCR_tdst_Var Griffin_Vars[] = {
    {"mi_Action", 0, SCR_C_Int, 1, 0, 0, "mi_ActionCode"},
    {"mf_ResistStart", 4, SCR_C_Float, 1, 0, 0, "mt_LeftPost"},
    {"mo_Hero", 16, SCR_C_Object},
    {"mb_WeaponOn", 24, SCR_C_Int, Griffin_C_Weapons},
    {"mi_PrevAction", 72, SCR_C_Int},
    {"mf_StruggleStart", 80, SCR_C_Float, 1, 0, 0, "mt_LeftPost2"},
    {"mf_ActionTime", 84, SCR_C_Float, 1, 0, 0, "mt_ActionTime"},
    {"mb_Resisting", 88, SCR_C_Int, 1, 0, 0, "mi_NextStep"},
    {"mf_Pull", 96, SCR_C_Float},
    {"mi_HitCount", 104, SCR_C_Int},
    {"mo_HitList", 112, SCR_C_Object, Griffin_C_HitList},
    {"mf_TurnBlend", 136, SCR_C_Float},
    {"mi_ControllerMode", 140, SCR_C_Int},
    {"mv_Home", 144, SCR_C_Vector, 1, 0, 0, "mv_Post"},
    {"mo_Anchor", 156, SCR_C_Object, 1, 0, 0, "mo_LeaveRef"},
    {"mv_Facing", 160, SCR_C_Vector, 1, 0, 0, "mv_PostSight"},
    {"mi_ControllerValue", 172, SCR_C_Int},
    {"mf_PullSpeed", 176, SCR_C_Float},
    {"mo_Bones", 184, SCR_C_Object, Griffin_C_Weapons},
    {"mo_Weapons", 236, SCR_C_Object, Griffin_C_Weapons},
    {"mo_Controller", 284, SCR_C_Object, 1, 0, 0, "mo_Config"},
    // The point of its reach nearest the hero, kept each frame.
    {"mv_ReachPoint", 288, SCR_C_Vector},
};
// Guards the counts as well as the offsets: with 13 weapons, mb_WeaponOn would end at 76 and run
// into mi_PrevAction.
static_assert(!SCR_b_VarsOverlap(Griffin_Vars));

// Sizes both mo_Templates and mo_Carried, so the two rows keep equal lengths. Five words from 20
// end at 40, right where mo_NextNode starts, so the count cannot grow without moving rows.
inline constexpr uint32_t Carrier_C_Slots = 5;

// The words at 16 and 104 belong to no row, so the table does not account for the whole block.
// mk_Network is typed as a plain integer word, the form that CRK_pst_Network takes, with zero
// meaning no network.
inline constexpr SCR_tdst_Var Carrier_Vars[] = {
    {"mf_TargetSpeed", 0, SCR_C_Float},
    {"mo_CurrentNode", 4, SCR_C_Object},
    {"mf_FastSpeedMin", 8, SCR_C_Float},
    {"mf_FastTimeMin", 12, SCR_C_Float},
    {"mo_Templates", 20, SCR_C_Object, Carrier_C_Slots},
    {"mo_NextNode", 40, SCR_C_Object},
    {"mv_Heading", 44, SCR_C_Vector},
    {"mf_Speed", 56, SCR_C_Float},
    {"mf_FastSpeedMax", 60, SCR_C_Float},
    {"mb_Respawn", 64, SCR_C_Int},
    {"mf_FastTimeMax", 68, SCR_C_Float},
    {"mb_Started", 72, SCR_C_Int},
    {"mf_PauseStart", 76, SCR_C_Float},
    {"mf_AccelTarget", 80, SCR_C_Float},
    {"mf_BrakeAccelMin", 84, SCR_C_Float},
    {"mf_BrakeAccelMax", 88, SCR_C_Float},
    {"mo_StartNode", 92, SCR_C_Object, 1, 0, 0, "mo_Node"},
    {"mf_Accel", 96, SCR_C_Float},
    {"mf_SlowTimeMin", 100, SCR_C_Float},
    {"mo_Carried", 108, SCR_C_Object, Carrier_C_Slots, 0, 0, "mo_CarriedObject"},
    {"mf_RiseAccelMin", 128, SCR_C_Float},
    {"mf_SlowTimeMax", 132, SCR_C_Float},
    {"mk_Network", 136, SCR_C_Int, 1, 0, 0, "mo_MoverNetwork"},
    {"mf_RiseAccelMax", 140, SCR_C_Float},
    {"mf_MoveSpeed", 144, SCR_C_Float},
    {"mf_SlowSpeedMin", 148, SCR_C_Float},
    {"mf_PhaseTime", 152, SCR_C_Float},
    {"mf_SlowSpeedMax", 156, SCR_C_Float},
    {"mb_FastPhase", 160, SCR_C_Int},
    {"mf_PauseDuration", 164, SCR_C_Float},
    {"mf_TurnRate", 168, SCR_C_Float},
};
static_assert(!SCR_b_VarsOverlap(Carrier_Vars));

// Three words from 64 end at 76, where mo_Owner begins, so a fourth hit would overwrite the owner.
inline constexpr uint32_t Komodo_C_HitList = 3;

// The older description reads +20 as "fallen" and +112 as the creature's
// bone 1; the newer as its facing and its strike target. The routines
// follow the newer reading (falling sets the facing to 1 in both).
inline constexpr SCR_tdst_Var Komodo_Vars[] = {
    {"mv_ClimbPos", 0, SCR_C_Vector, 1, 0, 0, "mv_FallPos"},
    {"mf_JumpTime", 12, SCR_C_Float},
    {"mo_ColumnManager", 16, SCR_C_Object, 1, 0, 0, "mo_Columns"},
    {"mi_Facing", 20, SCR_C_Int, 1, 0, 0, "mi_Fallen"},
    {"mi_KomodoPhase", 24, SCR_C_Int, 1, 0, 0, "mi_KomodoState"},
    {"mf_LandTime", 28, SCR_C_Float, 1, 0, 0, "mt_DeathTime"},
    {"mo_Node", 32, SCR_C_Object},
    {"mf_IdleStart", 40, SCR_C_Float, 1, 0, 0, "mt_StartTime"},
    {"mf_ClimbTarget", 44, SCR_C_Float},
    {"mf_IdleDuration", 48, SCR_C_Float, 1, 0, 0, "mf_Blend"},
    {"mf_ClimbMin", 52, SCR_C_Float},
    {"mi_HitCount", 56, SCR_C_Int},
    {"mo_HitList", 64, SCR_C_Object, Komodo_C_HitList},
    {"mo_Owner", 76, SCR_C_Object, 1, 0, 0, "mo_Spawner"},
    {"mi_KomodoFlags", 80, SCR_C_Int},
    {"mf_ClimbMax", 84, SCR_C_Float},
    {"mi_LookAction", 88, SCR_C_Int},
    {"mv_Pos", 92, SCR_C_Vector, 1, 0, 0, "mv_RestPos"},
    {"mf_PendingDamage", 104, SCR_C_Float},
    {"mb_OnColumn", 108, SCR_C_Int},
    {"mo_StrikeTarget", 112, SCR_C_Object, 1, 0, 0, "mo_Bone1"},
    {"mk_ColumnNetwork", 116, SCR_C_Int, 1, 0, 0, "mo_Network"},
    {"mf_KomodoLife", 120, SCR_C_Float, 1, 0, 0, "mf_Life"},
    {"mv_Facing", 124, SCR_C_Vector},
    {"mi_HurtAction", 136, SCR_C_Int},
    {"mf_StrikeDamage", 140, SCR_C_Float},
    {"mi_ClimbAction", 144, SCR_C_Int},
    {"mi_TurnAction", 148, SCR_C_Int},
    {"mi_IdleAction", 152, SCR_C_Int, 1, 0, 0, "mi_StartAction"},
};
// The two readings of +20 and +112 pass because each is one row with an alias. Entered as separate
// rows they would collide here.
static_assert(!SCR_b_VarsOverlap(Komodo_Vars));

// The tightest row is mi_NbColumnNodes: ten words from 272 end at 312, where mo_ColumnNetwork
// begins. With eleven columns the rows before it would still fit, but this one would end at 316
// and collide.
inline constexpr uint32_t Columns_C_Columns = 10;
// Element [slot][column] lies at slot * 10 + column. For mo_ColumnNode, [1][3] is element 13,
// which is 52 bytes into the row and so at offset 144.
inline constexpr uint32_t Columns_C_Slots = 2;

// Two-dimensional rows: slot-major, [slot][column].
inline constexpr SCR_tdst_Var Columns_Vars[] = {
    {"mo_NodeKomodo", 0, SCR_C_Object, Columns_C_Slots * Columns_C_Columns, 2, 0, nullptr, Columns_C_Columns},
    {"mi_NbColumns", 88, SCR_C_Int},
    {"mo_ColumnNode", 92, SCR_C_Object, Columns_C_Slots * Columns_C_Columns, 2, 0, nullptr, Columns_C_Columns},
    // Two dimension words over one row of ten.
    {"mf_ColumnBottom", 180, SCR_C_Float, Columns_C_Columns, 2, 0, nullptr, Columns_C_Columns},
    {"mo_Column", 228, SCR_C_Object, Columns_C_Columns, 1},
    {"mi_NbColumnNodes", 272, SCR_C_Int, Columns_C_Columns, 0},
    {"mo_ColumnNetwork", 312, SCR_C_Int},
    {"mf_ColumnTop", 316, SCR_C_Float, Columns_C_Columns, 1},
};
static_assert(!SCR_b_VarsOverlap(Columns_Vars));

// One word per row with no gaps, from 0 to 44, so a new variable can only go at the end.
// SmallEnemyModels_B is a reference to this same array, and a change here shows under both names.
inline constexpr SCR_tdst_Var Animator_Vars[] = {
    {"mi_AnimCode", 0, SCR_C_Int, 1, 0, 0, "mi_ChainState"},
    {"mb_Returned", 4, SCR_C_Int},
    {"mb_Triggered", 8, SCR_C_Int, 1, 0, 0, "mi_ChainBranch"},
    {"mi_Step", 12, SCR_C_Int, 1, 0, 0, "mi_ChainStep"},
    {"mf_TriggerDelay", 16, SCR_C_Float},
    {"mf_TriggerTime", 20, SCR_C_Float},
    {"mf_StepStart", 24, SCR_C_Float, 1, 0, 0, "mt_ChainStart"},
    {"mf_HoldDuration", 28, SCR_C_Float, 1, 0, 0, "mf_ChainDuration"},
    {"mf_UpDuration", 32, SCR_C_Float},
    {"mo_Watched", 36, SCR_C_Object},
    {"mo_Watcher", 40, SCR_C_Object, 1, 0, 0, "mo_Hero"},
};
static_assert(!SCR_b_VarsOverlap(Animator_Vars));
// The small model whose chain of states reacts to the hero is this one.
inline constexpr const auto& SmallEnemyModels_B = Animator_Vars;

// The name has to be a compile-time constant, so a name built at run time cannot be used. The
// returned reference points into the table itself, which lives as long as the program.
consteval const SCR_tdst_Var& Griffin_Var(std::string_view name)
{
    return SCR_Var(Griffin_Vars, name);
}
consteval const SCR_tdst_Var& Carrier_Var(std::string_view name)
{
    return SCR_Var(Carrier_Vars, name);
}
consteval const SCR_tdst_Var& Komodo_Var(std::string_view name)
{
    return SCR_Var(Komodo_Vars, name);
}
consteval const SCR_tdst_Var& Columns_Var(std::string_view name)
{
    return SCR_Var(Columns_Vars, name);
}
consteval const SCR_tdst_Var& Animator_Var(std::string_view name)
{
    return SCR_Var(Animator_Vars, name);
}
