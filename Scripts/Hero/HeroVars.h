// The hero model's variables: one table for every hero routine. Arrays are
// plain runs of elements at their offset, with no dimension words (the
// placed variables only fit so). Two-dimensional arrays store element
// (i, j) at i + columns * j, as the hero's tables list them. The variables
// past 4820 are the ones kept only by the hero's own routines.
#pragma once

#include "SCRvars.h"

#include <cstdint>

// Level keys of the hero and the objects his model places.
enum : uint32_t
{
    Hero_C_Object = 0xcc000431,
    Hero_C_ExpressionObject = 0x330005ec,
    Hero_C_ExpressionShadow = 0x130033fd,
    Hero_C_RayTestObject = 0x330057fd,
    Hero_C_Item5Object = 0x33000a12,
    Hero_C_WeaponHolder = 0x3f000e2f,
    Hero_C_PowerItemEffect = 0x13006dd8,
    Hero_C_PowerItemGlow = 0x2e010f40,
    Hero_C_ParticleObject = 0x2e005825,
};

inline constexpr uint32_t Hero_aul_ItemKeys[6] = {0x057cc7ff, 0x3300089e, 0x330008a0,
                                                  0x330008a2, 0x057cc800, 0x33000a12};

// The none value of every point search.
inline constexpr float Hero_f_FarPoint = 100000.0f;

inline constexpr SCR_tdst_Var Hero_Vars[] = {
    {"mt_SpecialMaterialRollContact", 20, SCR_C_Float},
    {"mo_HangObject", 60, SCR_C_Object, 1, 0, 0, "mo_GrabbedObject"},
    {"mt_StickTurnTimes", 84, SCR_C_Float, 2},
    {"mi_CurrentAction", 196, SCR_C_Int, 1, 0, 0, "mi_RecordedAction"},
    {"mi_StickQuadrant", 208, SCR_C_Int},
    {"mi_PrevStickQuadrant", 212, SCR_C_Int},
    {"mi_LifePoints", 412, SCR_C_Int},
    {"mt_SpecialMaterialDrip", 476, SCR_C_Float},
    {"mv_ZoneCentresB", 576, SCR_C_Vector, 3},
    {"mv_MoveDirection", 644, SCR_C_Vector, 1, 0, 0, "mv_WantedSight"},
    {"mi_IdleSequenceStep", 656, SCR_C_Int},
    {"mi_IdleSet", 660, SCR_C_Int},
    {"mv_ZoneCentresA", 676, SCR_C_Vector, 3},
    {"mv_FacingDirection", 816, SCR_C_Vector, 1, 0, 0, "mv_OrientationTarget"},
    {"mv_CameraHorizontal", 848, SCR_C_Vector},
    {"mv_CameraSight", 924, SCR_C_Vector},
    {"mi_IdleSequenceIndex", 992, SCR_C_Int},
    {"mv_UpReference", 1072, SCR_C_Vector},
    {"mi_State", 1204, SCR_C_Int},
    {"mi_BehaviourClass", 1208, SCR_C_Int},
    {"mt_OnSpecialMaterial", 1224, SCR_C_Float},
    // The variables file holds names of up to 30 bytes: the long name is the alias.
    {"mt_SpecialMatRollParticles", 1500, SCR_C_Float, 1, 0, 0, "mt_SpecialMaterialRollParticles"},
    {"mi_Settled", 1788, SCR_C_Int, 1, 0, 1},
    {"mi_IdleSequenceRow", 1792, SCR_C_Int},
    {"mi_PlayerControl", 1796, SCR_C_Int, 1, 0, 1},
    {"mi_WeaponIndex", 1852, SCR_C_Int},
    {"mo_Bone17", 1908, SCR_C_Object},
    {"mi_HasPowerItem", 1916, SCR_C_Int},
    {"mf_BladeSegmentEnds", 1920, SCR_C_Float, 6},
    {"mi_RewindCharges", 1964, SCR_C_Int},
    {"mo_Bone6", 2036, SCR_C_Object},
    {"mv_ZdeSizes", 2072, SCR_C_Vector, 6},
    {"mi_HasWeapon", 2224, SCR_C_Int},
    {"mo_ItemTable", 2232, SCR_C_Object, 6},
    {"mi_BoneIds", 2264, SCR_C_Int, 6},
    {"mo_AttachedBone3", 2296, SCR_C_Object},
    {"mo_Bone11", 2300, SCR_C_Object},
    {"mv_ZdeCentres", 2328, SCR_C_Vector, 6},
    {"mo_Bone20", 2408, SCR_C_Object},
    {"mi_IsMainHero", 2420, SCR_C_Int, 1, 0, 1, "mi_PlayerHero"},
    {"mi_StandUpActions", 2424, SCR_C_Int, 9},
    {"mo_Bone13", 2468, SCR_C_Object},
    {"mi_WallAttackActions", 3152, SCR_C_Int, 8},
    {"mo_WeaponCopy", 3208, SCR_C_Object},
    {"mo_WeaponBoneA", 3212, SCR_C_Object},
    {"mo_WeaponBoneB", 3216, SCR_C_Object},
    {"mo_Bone1", 3228, SCR_C_Object},
    {"mi_PowerUnits", 3240, SCR_C_Int},
    {"mi_PadIndex", 3288, SCR_C_Int, 1, 0, 0, "mi_PadRow"},
    {"mi_ComboActions", 3296, SCR_C_Int, 6},
    {"mo_Bone16", 3348, SCR_C_Object},
    {"mi_PowerTanks", 3364, SCR_C_Int},
    {"mi_ButtonSequences", 3376, SCR_C_Int, 45},
    {"mf_StickThresholds", 3572, SCR_C_Float, 3},
    {"mo_Bone5", 3592, SCR_C_Object},
    {"mo_Bone12", 3596, SCR_C_Object},
    {"mf_WallTestSegments", 3616, SCR_C_Float, 6},
    {"mo_PowerItem", 3648, SCR_C_Object},
    {"mi_SwordDamage", 4352, SCR_C_Int, 16},
    {"mi_SetupConstantA", 4432, SCR_C_Int},
    {"mi_SetupConstantB", 4436, SCR_C_Int},
    {"mi_SetupConstantC", 4440, SCR_C_Int},
    {"mi_WallingAttackActions", 4444, SCR_C_Int, 16},
    {"mi_RecoilActions", 4524, SCR_C_Int, 3},
    {"mo_Weapon", 4536, SCR_C_Object},
    {"mo_Bone3", 4552, SCR_C_Object},
    {"mo_Bone10", 4556, SCR_C_Object},
    {"mo_Bone14", 4560, SCR_C_Object},
    {"mv_UpAxis", 4564, SCR_C_Vector},
    {"mo_Bone21", 4592, SCR_C_Object},
    {"mi_MaxLifePoints", 4600, SCR_C_Int},
    {"mo_LastWeapon", 4612, SCR_C_Object},
    {"mo_PowerItemRef", 4616, SCR_C_Object},
    {"mo_Item5", 4620, SCR_C_Object},
    {"mf_SequenceButtons", 4624, SCR_C_Float, 5},
    {"mi_PowerUnitsMax", 4652, SCR_C_Int},
    {"mi_DebugDraw", 4816, SCR_C_Int, 1, 0, 0, "mi_DebugDisplay"},
    // Kept by the hero's own routines only.
    {"mi_RecordedItem", 4820, SCR_C_Int},
    {"mv_RecordedSpeed", 4824, SCR_C_Vector},
    {"mv_RecordedPosition", 4836, SCR_C_Vector},
    {"mi_MoveIndex", 4848, SCR_C_Int, 1, 0, static_cast<uint32_t>(-2)},
    {"mi_PrevMoveIndex", 4852, SCR_C_Int, 1, 0, static_cast<uint32_t>(-2)},
    {"mi_MoveMode", 4856, SCR_C_Int},
    {"mf_MoveAmount", 4860, SCR_C_Float},
    {"mi_SwordInHand", 4864, SCR_C_Int},
    {"mi_SwordEnabled", 4868, SCR_C_Int},
    {"mi_PowersEnabled", 4872, SCR_C_Int},
    {"mi_OnMaterial53", 4876, SCR_C_Int},
    {"mo_CombatTarget", 4880, SCR_C_Object},
    {"mf_StickRatio", 4884, SCR_C_Float},
    {"mf_SmoothStickRatio", 4888, SCR_C_Float},
    {"mf_StickAngle", 4892, SCR_C_Float},
    {"mf_SmoothStickAngle", 4896, SCR_C_Float},
    {"mf_TurnScale", 4900, SCR_C_Float},
    {"mv_FallStartPosition", 4904, SCR_C_Vector},
    {"mf_FallStartHeight", 4916, SCR_C_Float},
    {"mi_FallFromLedge", 4920, SCR_C_Int},
    {"mi_HangType", 4924, SCR_C_Int},
    {"mv_HangOffset", 4928, SCR_C_Vector},
    {"mv_HangPoint", 4940, SCR_C_Vector},
    {"mv_JumpTarget", 4952, SCR_C_Vector},
    {"mf_HorizontalSpeed", 4964, SCR_C_Float},
    {"mi_WallRunHeld", 4968, SCR_C_Int},
    {"mi_WalkToActive", 4972, SCR_C_Int},
    {"mi_WalkToFlags", 4976, SCR_C_Int},
    {"mv_WalkToSight", 4980, SCR_C_Vector},
    // [move index 0 wait, 1 walk, 2 run][move mode 0 normal, 1 sword, 2 material 53]
    {"mi_MoveActions", 4992, SCR_C_Int, 9},
    {"mi_TurnAroundActions", 5028, SCR_C_Int, 3},
    {"mf_MoveThresholds", 5040, SCR_C_Float, 3},
};
static_assert(!SCR_b_VarsOverlap(Hero_Vars), "two hero variables share bytes");

// The row of a hero variable, by name or alias, found at compile time.
constexpr const SCR_tdst_Var& Hero_Var(std::string_view name)
{
    return SCR_Var(Hero_Vars, name);
}
