// The flying creature's variables, the dissolving copy's, and the network
// glider's; the keys and the messages the three models take.
#pragma once

#include "AIstruct.h"
#include "SCRvars.h"

#include <cstdint>
#include <string_view>

// Float bits of a start value.
constexpr uint32_t FL_ul_Bits(float f)
{
    // A row keeps its start value as a 32-bit integer word, so a float start value has to be given
    // by its bits. 70.0f becomes 0x428c0000 and 1.0f becomes 0x3f800000; a plain 70 in the table
    // would read back as a float next to zero.
    return __builtin_bit_cast(uint32_t, f);
}

// The flyer. The second name of a row is the one its older description
// gives the same bytes.
inline constexpr SCR_tdst_Var SornFlyer_Vars[] = {
    {"mf_WoundPhaseStart", 0, SCR_C_Float, 6, 1},
    {"mf_WaitDuration", 28, SCR_C_Float},
    {"mv_PrevSpeed", 36, SCR_C_Vector, 1, 0, 0, "mv_PrevVelocity"},
    {"mi_PerchLeaveAction", 48, SCR_C_Int, 1, 0, 0, "mi_ActionSideB"},
    {"mo_OwnerGroup", 52, SCR_C_Object, 1, 0, 0, "mo_Leader"},
    {"mb_RetrieveRequested", 56, SCR_C_Int, 1, 0, 0, "mi_RetrieveRequested"},
    {"mi_PerchPokeAction", 60, SCR_C_Int, 1, 0, 0, "mi_ActionHit"},
    {"mf_WaitStart", 64, SCR_C_Float, 1, 0, 0, "mt_StateStart"},
    {"mf_SlowStart", 68, SCR_C_Float, 1, 0, 0, "mt_HurtTime"},
    {"mi_Mode", 72, SCR_C_Int},
    {"mf_Life", 76, SCR_C_Float, 1, 0, FL_ul_Bits(70.0f)},
    {"mo_NetNode", 84, SCR_C_Object, 1, 0, 0, "mo_Node"},
    {"mf_StateDuration", 88, SCR_C_Float, 1, 0, 0, "mf_FlightTime"},
    {"mf_NodeHeight", 92, SCR_C_Float},
    {"mv_Speed", 96, SCR_C_Vector, 1, 0, 0, "mv_Velocity"},
    {"mf_DiveSpeed", 108, SCR_C_Float},
    {"mi_PerchIdleAction", 112, SCR_C_Int, 1, 0, 0, "mi_ActionSideA"},
    {"mi_WoundState0", 120, SCR_C_Int},
    {"mi_WoundState1", 124, SCR_C_Int},
    {"mi_WoundState2", 128, SCR_C_Int},
    {"mi_WoundState3", 132, SCR_C_Int},
    {"mi_WoundState4", 136, SCR_C_Int},
    {"mi_WoundState5", 140, SCR_C_Int},
    {"mf_TimeFactor", 148, SCR_C_Float, 1, 0, FL_ul_Bits(1.0f)},
    {"mb_NodeReached", 152, SCR_C_Int},
    {"mf_AttackStart", 156, SCR_C_Float, 1, 0, 0, "mt_Landed"},
    {"mv_FlyTarget", 160, SCR_C_Vector, 1, 0, 0, "mv_FlightTarget"},
    {"mf_Bank", 172, SCR_C_Float},
    {"mi_Status", 176, SCR_C_Int, 1, 0, 0, "mi_BirdState"},
    {"mi_StateCode", 180, SCR_C_Int, 1, 0, 0, "mi_Phase"},
    {"mi_PerchCycles", 232, SCR_C_Int, 1, 0, 0, "mi_SideAttackCount"},
    {"mi_PerchSide", 236, SCR_C_Int, 1, 0, 0, "mi_GroupValue"},
    {"mi_HitCount", 244, SCR_C_Int, 1, 0, 0, "mi_NbHitObjects"},
    {"mo_HitObjects", 252, SCR_C_Object, 3},
    {"mf_WingBeatFrequency", 264, SCR_C_Float},
    {"mi_Flags", 268, SCR_C_Int, 1, 0, 0, "mi_BirdFlags"},
    {"mf_DeathTime", 272, SCR_C_Float, 1, 0, 0, "mt_DescendStart"},
    {"mf_CruiseTime", 276, SCR_C_Float},
    {"mf_StateStart", 280, SCR_C_Float},
    // The bird group's description keeps the network here as an object.
    {"mk_Network", 284, SCR_C_Int, 1, 0, 0, "mo_Network"},
    {"mo_ImpactGenerator", 292, SCR_C_Object},
    {"mo_RepulseGenerator", 300, SCR_C_Object},
    {"mf_WaitMin", 304, SCR_C_Float, 1, 0, FL_ul_Bits(1.0f)},
    {"mo_PerchNeighbour", 308, SCR_C_Object, 1, 0, 0, "mo_BumpedBird"},
    {"mv_Pos", 312, SCR_C_Vector, 1, 0, 0, "mv_RefPoint"},
    {"mf_WaitMax", 324, SCR_C_Float, 1, 0, FL_ul_Bits(2.0f)},
    {"mb_CombatRegister", 328, SCR_C_Int, 1, 0, 0, "mi_Registered"},
    {"mf_NetSpeedMin", 332, SCR_C_Float, 1, 0, FL_ul_Bits(3.0f)},
    {"mf_HeldDuration", 336, SCR_C_Float, 1, 0, FL_ul_Bits(3.0f)},
    {"mf_NetSpeedMax", 340, SCR_C_Float, 1, 0, FL_ul_Bits(8.0f)},
    {"mo_CorpseTemplate", 344, SCR_C_Object},
    {"mv_Sight", 348, SCR_C_Vector, 1, 0, 0, "mv_Facing"},
    {"mo_Pelvis", 360, SCR_C_Object, 1, 0, 0, "mo_Carried"},
    {"mf_SeekSpeedMax", 368, SCR_C_Float, 1, 0, FL_ul_Bits(10.0f)},
    {"mf_SeekBrakeDistance", 372, SCR_C_Float, 1, 0, FL_ul_Bits(4.0f)},
    {"mb_Attack", 376, SCR_C_Int, 1, 0, 0, "mi_NodeFlight"},
    {"mf_NetStartTime", 380, SCR_C_Float},
    {"mf_Damage", 384, SCR_C_Float, 1, 0, FL_ul_Bits(10.0f)},
    {"mb_KnockDownDies", 388, SCR_C_Int, 1, 0, 0, "mi_FromGroup"},
    // The bird group's description names this word mf_SpawnValue.
    {"mf_LifeMax", 392, SCR_C_Float, 1, 0, FL_ul_Bits(70.0f)},
    {"mf_SeekSpeedMin", 400, SCR_C_Float, 1, 0, FL_ul_Bits(3.0f)},
    {"mo_PlaceGroup", 404, SCR_C_Object, 1, 0, 0, "mo_Group"},
    {"mo_Bone30", 412, SCR_C_Object},
};
// A mistyped offset or count stops the build here instead of letting two variables write over each
// other. A vector takes 12 bytes, so mv_PrevSpeed at 36 ends right where the row at 48 begins. An
// older name belongs in the last column of its row, since a second row on the same bytes would
// count as an overlap.
static_assert(!SCR_b_VarsOverlap(SornFlyer_Vars));

// The lookup runs while compiling, so code that uses a name pays for no string comparison at run
// time. The result refers to a row of the constant table, which lets SornFlyerWounds.cpp build a
// constexpr array of row pointers from it.
consteval const SCR_tdst_Var& SornFlyer_Var(std::string_view name)
{
    return SCR_Var(SornFlyer_Vars, name);
}

// The same value as Enemy_C_ModelSornBird in EnemyModels.h: the SornBird procedures and the
// flyer's work on one model and one block of variables, so the two constants have to change
// together.
inline constexpr uint32_t SornFlyer_C_ModelKey = 0x33000908;
// Must match the count of mf_WoundPhaseStart and the number of mi_WoundState rows. A seventh wound
// needs a longer array, another state row and another entry in the row table of WoundState.
inline constexpr uint32_t SornFlyer_C_Wounds = 6;

// mi_Mode codes.
enum : int32_t
{
    // These are plain numbers and not bits, so compare them with ==. A test such as mode & 1 would
    // accept the attack code 3 as well as the perched code 1.
    SornFlyer_C_ModeNone = 0,
    SornFlyer_C_ModePerched = 1,
    SornFlyer_C_ModeNetwork = 2,
    SornFlyer_C_ModeAttack = 3,
    SornFlyer_C_ModeDown = 4,
    SornFlyer_C_ModeDead = 6,
};
// mi_StateCode codes.
enum : int32_t
{
    // The hundreds repeat the mi_Mode number: 200 goes with mode 2, 300 to 302 with mode 3, 401
    // and 402 with mode 4, 600 with mode 6. The perched mode 1 has no code of its own here.
    SornFlyer_C_CodeFlying = 200,
    SornFlyer_C_CodeApproach = 300,
    SornFlyer_C_CodeDiving = 301,
    SornFlyer_C_CodeAfterDive = 302,
    SornFlyer_C_CodeFalling = 401,
    SornFlyer_C_CodeLanded = 402,
    SornFlyer_C_CodeDead = 600,
};
// mi_Status codes.
enum : int32_t
{
    // The values are powers of two, yet fn_SornBirdAcceptInteraction stores one as the whole word
    // and compares with ==. Storing 4 therefore replaces a frozen 8 instead of adding to it.
    SornFlyer_C_StatusHeld = 2,
    SornFlyer_C_StatusRetrieved = 4,
    SornFlyer_C_StatusFrozen = 8,
    SornFlyer_C_StatusDeadOnGround = 64,
    SornFlyer_C_StatusWaking = 128,
    SornFlyer_C_StatusStruck = 256,
};
// mi_Flags bits.
inline constexpr int32_t SornFlyer_C_FlagSlowed = 2;
// The literal is too large for a signed 32-bit integer, hence the cast. The flag is the sign bit,
// so a word that holds it is negative: test it with &, not with a comparison above zero.
inline constexpr int32_t SornFlyer_C_FlagSetUp = static_cast<int32_t>(0x80000000u);

// Spawn commands (type 2, the +32 float chooses), the die command, the set-up
// of the dissolving copy.
inline constexpr AI_tdst_MessageKind SornFlyer_C_Msg_Spawn{2, 550};
inline constexpr AI_tdst_MessageKind SornFlyer_C_Msg_Die{2, 527};
// Shares type 2 with the spawn and die commands, so the second number alone tells them apart: 550,
// 527 and 554.
inline constexpr AI_tdst_MessageKind SornFlyer_C_Msg_Corpse{2, 554};
// The message carries the choice as a float. Small whole numbers are exact in a float, so
// comparing with these constants by == is reliable.
inline constexpr float SornFlyer_C_SpawnPerch = 4.0f;
inline constexpr float SornFlyer_C_SpawnFly = 3.0f;
inline constexpr float SornFlyer_C_SpawnAttack = 1.0f;
// Level objects: the repulsion generator and the two impact generators.
inline constexpr uint32_t SornFlyer_C_RepulseGeneratorKey = 0x2e005831;
// fn_SornFlyerImpactParticles looks up both keys at each impact and skips one that yields no
// object, so a level may lack either generator.
inline constexpr uint32_t SornFlyer_C_ImpactGeneratorA = 0x2e004ed2;
inline constexpr uint32_t SornFlyer_C_ImpactGeneratorB = 0x2e004edb;
inline constexpr uint32_t SornFlyer_C_RepulseSound = 0xf0030024;

// The dissolving copy.
inline constexpr SCR_tdst_Var SornCorpse_Vars[] = {
    {"mf_CorpseValue", 0, SCR_C_Float},
    {"mf_CorpseTimeFactor", 4, SCR_C_Float, 1, 0, FL_ul_Bits(1.0f)},
    {"mf_CorpseStart", 8, SCR_C_Float},
    {"mf_PlayEndTime", 12, SCR_C_Float},
    {"mf_CorpseParam", 20, SCR_C_Float},
    {"mi_CorpseFrame", 24, SCR_C_Int},
    {"mo_CorpsePelvis", 28, SCR_C_Object},
    {"mi_TimeFactorCount", 32, SCR_C_Int},
    {"mb_Dissolve", 36, SCR_C_Int, 1, 0, 1},
    {"mf_TimeFactorDurations", 40, SCR_C_Float, 4, 1},
    {"mf_TimeFactorStarts", 60, SCR_C_Float, 4, 1},
    {"mo_CorpseOwner", 80, SCR_C_Object},
    {"mf_TimeFactorTargets", 84, SCR_C_Float, 4, 1},
};
static_assert(!SCR_b_VarsOverlap(SornCorpse_Vars));
// The length of the three mf_TimeFactor arrays. Raising it means raising their counts as well, and
// moving the rows behind them.
inline constexpr uint32_t SornCorpse_C_Requests = 4;
inline constexpr AI_tdst_MessageKind SornCorpse_C_Msg_Owner{2, 551};

// Offsets count from the start of a model's own variables, so a row fits just the table's own
// model: offset 0 is mf_CorpseValue here, the wound times for the flyer and mv_PrevSpeed for the
// glider.
consteval const SCR_tdst_Var& SornCorpse_Var(std::string_view name)
{
    return SCR_Var(SornCorpse_Vars, name);
}

// The network glider (its older description calls it a flyer too).
inline constexpr SCR_tdst_Var Glider_Vars[] = {
    {"mv_PrevSpeed", 0, SCR_C_Vector},
    {"mt_SlowStart", 12, SCR_C_Float},
    {"mo_Node", 16, SCR_C_Object, 1, 0, 0, "mo_NextNode"},
    {"mf_NodeHeight", 20, SCR_C_Float},
    {"mv_Speed", 24, SCR_C_Vector},
    {"mf_TimeFactor", 36, SCR_C_Float, 1, 0, FL_ul_Bits(1.0f)},
    {"mv_Target", 40, SCR_C_Vector, 1, 0, 0, "mv_NodePos"},
    {"mf_Bank", 52, SCR_C_Float},
    {"mf_FlapRate", 56, SCR_C_Float},
    {"mi_FlyerFlags", 60, SCR_C_Int},
    {"mo_Network", 64, SCR_C_Int, 1, 0, 0, "mk_Network"},
    {"mv_Pos", 68, SCR_C_Vector},
    {"mf_MinSpeed", 80, SCR_C_Float, 1, 0, FL_ul_Bits(2.0f)},
    {"mf_MaxSpeed", 84, SCR_C_Float, 1, 0, FL_ul_Bits(6.0f)},
    {"mv_Sight", 88, SCR_C_Vector},
};
static_assert(!SCR_b_VarsOverlap(Glider_Vars));

// Several names also exist in the flyer's table at other offsets: mv_Speed is at 24 here and at 96
// there, mf_TimeFactor at 36 and at 148. Taking the row from the wrong lookup compiles and then
// reads other bytes.
consteval const SCR_tdst_Var& Glider_Var(std::string_view name)
{
    return SCR_Var(Glider_Vars, name);
}
