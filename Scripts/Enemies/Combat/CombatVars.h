// The Combat_Manager model's variables. Two descriptions of the model name
// them differently: each row has one name and the other as its alias. Arrays
// are plain runs of elements with no dimension words (the placed variables
// only fit so). A slot array [5][1][2] stores (slot j, layout 0, main actor
// i) at j + 5 * i; a [1][2] array stores main actor i at i.
#pragma once

#include "SCRvars.h"

#include <cstdint>
#include <string_view>

// Limits of the manager's lists.
inline constexpr int32_t Combat_C_MaxTargets = 5;
inline constexpr int32_t Combat_C_MaxAttackers = 20;
inline constexpr int32_t Combat_C_MainActors = 2;
inline constexpr int32_t Combat_C_SlotsPerRing = 5;
inline constexpr int32_t Combat_C_MaxWatched = 10;

// Kinds of fn_RegisterCombatActor and fn_UnregisterCombatActor.
enum : int32_t
{
    Combat_C_KindAttacker = 1,
    Combat_C_KindTarget = 2,
};

inline constexpr SCR_tdst_Var Combat_Vars[] = {
    {"mi_InBattle", 0, SCR_C_Int},
    {"mi_WaveState", 8, SCR_C_Int},
    {"mf_AttackTokenTimes", 116, SCR_C_Float, 8, 0, 0, nullptr, 4},
    {"mi_NbWaveAttacks", 156, SCR_C_Int},
    {"mi_AttackedOverride", 160, SCR_C_Int},
    {"mf_AttackTokenDuration", 164, SCR_C_Float},
    {"mt_MainActorNear", 168, SCR_C_Float, 2, 0, 0, "mf_SlotFirstTakenTime"},
    {"mi_MayBeAttacked", 184, SCR_C_Int, 2, 0, 0, "mb_AttackTokenOpen"},
    {"mt_LastEngage", 192, SCR_C_Float},
    {"mf_AttackTokenPhase", 196, SCR_C_Float},
    {"mt_FirstAttack", 204, SCR_C_Float, 1, 0, 0, "mf_FirstAttackTime"},
    {"mi_StopRequested", 208, SCR_C_Int},
    {"mv_MainActorCell", 212, SCR_C_Vector, 2, 0, 0, "mv_MainCell"},
    {"mt_MainActorMark", 240, SCR_C_Float, 2},
    {"mf_MainActorCooldown", 284, SCR_C_Float, 2},
    {"mi_HeroDied", 296, SCR_C_Int},
    {"mi_EngagedCount", 300, SCR_C_Int},
    {"mi_MainActorCellCost", 308, SCR_C_Int, 2, 0, 0, "mi_MainCellCost"},
    {"mo_WatchedActors", 320, SCR_C_Object, Combat_C_MaxWatched},
    {"mi_WaveIndex", 360, SCR_C_Int, 1, 0, static_cast<uint32_t>(-1)},
    {"mt_LastAttack", 364, SCR_C_Float, 1, 0, 0, "mf_LastAttackTime"},
    {"mt_SlotTime", 368, SCR_C_Float, 10, 0, 0, "mf_SlotTakenTime"},
    {"mt_LastAttackStart", 420, SCR_C_Float},
    {"mt_CombatTimeB", 424, SCR_C_Float},
    {"mi_FightOver", 428, SCR_C_Int},
    {"mt_HeroLastAttacked", 432, SCR_C_Float, 1, 0, 0, "mf_HeroAttackedTime"},
    {"mf_LayoutParamA", 440, SCR_C_Float, 1, 0, 0, "mf_RingDepth"},
    {"mv_SlotDirection", 448, SCR_C_Vector, 10, 0, 0, "mv_SlotDir"},
    {"mi_AttackCount", 584, SCR_C_Int, 2},
    {"mo_DebugMarkers", 592, SCR_C_Object, 8, 0, 0, "mo_SlotMarker", 2},
    {"mf_LayoutPhase", 632, SCR_C_Float, 2, 0, 0, "mf_LayoutAngle"},
    {"mo_TargetList", 664, SCR_C_Object, Combat_C_MaxTargets, 0, 0, "mo_CombatTargets"},
    {"mi_EngageSlotA", 684, SCR_C_Int},
    {"mi_HeroPowerActive", 688, SCR_C_Int, 1, 0, 0, "mb_HeroPower"},
    {"mi_StartActive", 696, SCR_C_Int, 1, 0, 0, "mb_Enabled"},
    {"mo_SlotRayHit", 700, SCR_C_Object, 20},
    {"mv_ChosenMarkerPos", 792, SCR_C_Vector, 1, 0, 0, "mv_SlotCentre"},
    {"mi_KillCount", 804, SCR_C_Int},
    {"mi_DebugDraw", 808, SCR_C_Int, 1, 0, 0, "mb_DebugDraw"},
    {"mo_SkipActor", 812, SCR_C_Object, 1, 0, 0, "mo_BlockedSlotMark"},
    {"mo_AttackerList", 820, SCR_C_Object, Combat_C_MaxAttackers, 0, 0, "mo_Attackers"},
    {"mi_WaveSize", 904, SCR_C_Int, 1, 0, 0, "mi_LayoutSlotCount"},
    {"mo_MainActor", 916, SCR_C_Object, Combat_C_MainActors, 0, 0, "mo_MainActors"},
    {"mi_NbAttackers", 924, SCR_C_Int, 2, 0, 0, "mi_LayoutCount"},
    {"mv_ChosenMarkerPosCopy", 940, SCR_C_Vector, 1, 0, 0, "mv_SlotOffset"},
    {"mi_ChosenSlot", 952, SCR_C_Int},
    {"mi_AttackTokenMax", 960, SCR_C_Int, 2},
    {"mo_Attacker", 968, SCR_C_Object, 10, 0, 0, "mo_SlotOwner"},
    {"mi_NextSlot", 1020, SCR_C_Int},
    {"mf_ChosenSectorFraction", 1028, SCR_C_Float, 1, 0, 0, "mf_SlotResultA"},
    {"mi_SlowMotionActive", 1032, SCR_C_Int, 1, 0, 0, "mb_SlowMotion"},
    {"mf_LayoutRadius", 1036, SCR_C_Float, 2, 0, 0, "mf_RingDepthUsed"},
    {"mf_LayoutSpin", 1052, SCR_C_Float, 2},
    {"mi_SlotMode", 1072, SCR_C_Int, 10, 0, 0, "mi_SlotAttackScore"},
    {"mf_SlotValue", 1124, SCR_C_Float, 10, 0, 0, "mf_SlotStateTime"},
    {"mf_ChosenDepthRatio", 1176, SCR_C_Float, 1, 0, 0, "mf_SlotResultB"},
    {"mi_ChosenLayout", 1180, SCR_C_Int, 1, 0, static_cast<uint32_t>(-1), "mi_SlotResultLayout"},
    {"mo_SlowMotionActor", 1184, SCR_C_Object},
    {"mo_DebugMarkerTemplate", 1188, SCR_C_Object, 1, 0, 0, "mo_SlotMarkerTemplate"},
    {"mf_ChosenAngleOffset", 1192, SCR_C_Float, 1, 0, 0, "mf_SlotResultC"},
    {"mi_BattleMusic", 1196, SCR_C_Int},
    {"mv_SlotRayNormal", 1200, SCR_C_Vector, 20},
    {"mi_SlotState", 1452, SCR_C_Int, 10},
    {"mi_BattleFlag", 1504, SCR_C_Int},
    {"mf_LayoutParamB", 1508, SCR_C_Float, 1, 0, 0, "mf_RingRadius"},
    {"mv_SlotRayPoint", 1516, SCR_C_Vector, 20},
    {"mi_FrameCount16", 1768, SCR_C_Int, 1, 0, 0, "mi_FrameCycle"},
    {"mt_BattleStart", 1772, SCR_C_Float},
    {"mt_CalmSince", 1776, SCR_C_Float},
    {"mi_RecountNow", 1780, SCR_C_Int, 1, 0, 0, "mb_Update"},
    {"mf_SlotDistance", 1784, SCR_C_Float, 2, 0, 0, "mf_RingRadiusUsed"},
    {"mi_TotalKillCount", 1800, SCR_C_Int},
    {"mi_EngageCycle", 1804, SCR_C_Int, 1, 0, 0, "mi_EngageSlotB"},
};
static_assert(!SCR_b_VarsOverlap(Combat_Vars), "two combat manager variables share bytes");

constexpr const SCR_tdst_Var& Combat_Var(std::string_view name)
{
    return SCR_Var(Combat_Vars, name);
}

// Both descriptions place these names at these offsets.
static_assert(Combat_Var("mi_EngagedCount").ul_Offset == 300);
static_assert(Combat_Var("mi_MainCellCost").ul_Offset == 308 && Combat_Var("mi_MainActorCellCost").ul_Offset == 308);
static_assert(Combat_Var("mf_LastAttackTime").ul_Offset == 364 && Combat_Var("mt_LastAttack").ul_Offset == 364);
static_assert(Combat_Var("mf_SlotTakenTime").ul_Offset == 368 && Combat_Var("mt_SlotTime").ul_Offset == 368);
static_assert(Combat_Var("mi_AttackCount").ul_Offset == 584);
static_assert(Combat_Var("mo_CombatTargets").ul_Offset == 664 && Combat_Var("mo_TargetList").ul_Offset == 664);
static_assert(Combat_Var("mo_MainActors").ul_Offset == 916 && Combat_Var("mo_MainActor").ul_Offset == 916);

// The slot search's results sit where the other description puts its slot
// request's: one search, whose marker position is given twice (the copy is
// what that description calls the offset), so the mean of the two is the
// place; the ring keeps its last radius and depth as the search reads them.
static_assert(Combat_Var("mv_SlotOffset").ul_Offset == 940 && Combat_Var("mf_SlotResultA").ul_Offset == 1028);
static_assert(Combat_Var("mf_RingDepthUsed").ul_Offset == 1036 && Combat_Var("mf_RingRadiusUsed").ul_Offset == 1784);

// Element (slot j, layout 0, main actor i) of a slot array.
constexpr uint32_t Combat_ul_Slot(int32_t slot, int32_t mainActor)
{
    return static_cast<uint32_t>(slot + Combat_C_SlotsPerRing * mainActor);
}

// The two ground rays of a slot: 0 outward from the main actor, 1 down.
inline constexpr int32_t Combat_C_RayOut = 0;
inline constexpr int32_t Combat_C_RayDown = 1;
// Element (ray, slot j, main actor i) of the slot rays' arrays.
constexpr uint32_t Combat_ul_SlotRay(int32_t ray, int32_t slot, int32_t mainActor)
{
    return static_cast<uint32_t>(ray) + 2u * Combat_ul_Slot(slot, mainActor);
}

// Slot markers per main actor: marker j of main actor i is j + 4 * i.
inline constexpr int32_t Combat_C_MarkersPerMainActor = 4;
