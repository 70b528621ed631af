// The variables of the villain's three models: the villain (Orvane), his
// fighting copies (Orvane_Boss) and their drone manager
// (Orvane_Combat_Manager). Two descriptions of each model name the slots; a
// row carries one name and the other as its alias. Where the two disagree on
// a slot's type the row keeps the type the routines use: the copy's +80 is a
// time in seconds (the other reading keeps whole seconds there), and the
// manager's +292 is the flag of valid ring places (the other reading counts
// cycles there; both are cleared together by the periodic refresh). Names
// that both descriptions give to different slots (mi_DodgeChance at +4 and
// +96, mv_HeroSight at +132 and +292) keep only the name of the routines here.
#pragma once

#include "SCRvars.h"

#include <cstdint>

// Models and level objects the villain's routines refer to.
enum : uint32_t
{
    Villain_C_ModelOrvane = 0x6c0000d0,
    Villain_C_ModelOrvaneBoss = 0x7000046a,
    Villain_C_ModelHero = 0xcc000230,
    Villain_C_CombatManagerKey = 0x08002717,
    Villain_C_ActorManagerKey = 0x080003b6,
    Villain_C_RewindManagerKey = 0x0a000411,
    Villain_C_CopyPropKey = 0x1a0030d1,
    Villain_C_CopyWeaponKey = 0x6c0003f6,
    Villain_C_PuppetKey = 0x64001cd3,
    Villain_C_HiddenKey = 0x66015891,
    Villain_C_OtherHandObjectKey = 0x1a00262b,
    Villain_C_VoiceList = 910100,
};

inline constexpr uint32_t OrvaneBoss_C_PathPoints = 50;
inline constexpr uint32_t Drone_C_MaxDrones = 5;
inline constexpr uint32_t Orvane_C_Spots = 4;

inline constexpr SCR_tdst_Var OrvaneBoss_Vars[] = {
    {"mb_WeaponOn", 0, SCR_C_Int, 1, 0, 0, "mi_AttackLive"},
    {"mi_CounterChance", 4, SCR_C_Int},
    {"mb_FirstWaypoint", 8, SCR_C_Int},
    {"mf_WaypointDist", 12, SCR_C_Float, 1, 0, 0x4e6e6b28u}, // 1e9
    {"mst_SelfMessage", 16, SCR_C_Message, 1, 0, 0, "mst_Request"},
    {"mv_Sight", 68, SCR_C_Vector},
    {"mf_ReactTime", 80, SCR_C_Float, 1, 0, 0, "mi_DefenceTime"},
    {"mb_TargetAway", 84, SCR_C_Int, 1, 0, 0, "mi_HeroReceding"},
    {"mi_StateFlags", 88, SCR_C_Int, 1, 0, 0, "mi_BodyState"},
    {"mi_Life", 92, SCR_C_Int},
    {"mi_DodgeChance", 96, SCR_C_Int, 1, 0, 0, "mi_ParryChanceB"},
    {"mi_Behaviour", 100, SCR_C_Int, 1, 0, 0, "mi_Behavior"},
    {"mf_WaitDuration", 104, SCR_C_Float, 1, 0, 0, "mf_PauseTime"},
    {"mb_IsHeroOpponent", 108, SCR_C_Int, 1, 0, 0, "mi_IsHeroTarget"},
    {"mi_ReactCount", 112, SCR_C_Int, 1, 0, 0, "mi_ParryRunB"},
    {"mi_BlockChance", 116, SCR_C_Int, 1, 0, 0, "mi_CounterChanceB"},
    {"mi_HeroAction", 120, SCR_C_Int, 1, 0, 0, "mi_HeroCategory"},
    {"mb_TargetCloser", 124, SCR_C_Int, 1, 0, 0, "mi_HeroApproaching"},
    {"mi_PathResult", 128, SCR_C_Int},
    {"mv_HeroSight", 132, SCR_C_Vector, 1, 0, 0, "mv_HeroSightOld"},
    {"mf_Duration", 144, SCR_C_Float, 1, 0, 0, "mf_StunTime"},
    {"mf_StartTime", 148, SCR_C_Float, 1, 0, 0, "mt_StunStart"},
    {"mi_ParryCount", 152, SCR_C_Int, 1, 0, 0, "mi_ParryRunA"},
    {"mb_HeroGuards", 156, SCR_C_Int, 1, 0, 0, "mi_HeroSpecial"},
    {"mb_Reactive", 160, SCR_C_Int, 1, 0, 0, "mi_DefenceReady"},
    {"mf_MaskTime", 164, SCR_C_Float, 1, 0, 0, "mt_LastProbe"},
    {"mv_MoveDir", 168, SCR_C_Vector},
    {"mf_HitTime", 180, SCR_C_Float, 1, 0, 0, "mt_HurtTime"},
    {"mf_WaitStart", 184, SCR_C_Float, 1, 0, 0, "mt_BehStart"},
    {"mi_PathIndex", 192, SCR_C_Int, 1, 0, 0xffffffffu},
    {"mf_Stagger", 196, SCR_C_Float, 1, 0, 0, "mf_HitFactorCopy"},
    {"mi_HitsInRow", 200, SCR_C_Int, 1, 0, 0, "mi_DefenceRefusals"},
    {"mi_CopyIndex", 204, SCR_C_Int},
    {"mb_Reacted", 208, SCR_C_Int, 1, 0, 0, "mi_DefenceUsed"},
    {"mb_MayReact", 212, SCR_C_Int, 1, 0, 0, "mi_MayDefend"},
    {"mv_Destination", 216, SCR_C_Vector, 1, 0, 0, "mv_MovePoint"},
    {"mb_Staggered", 228, SCR_C_Int, 1, 0, 0, "mi_HitThisFrame"},
    {"mst_ManagerMessage", 232, SCR_C_Message, 1, 0, 0, "mst_Timeout"},
    {"mf_GuardTime", 284, SCR_C_Float, 1, 0, 0, "mt_HeroSpecialSince"},
    {"mi_ParryLimit", 288, SCR_C_Int, 1, 0, 0, "mi_CounterRunA"},
    {"mv_TargetSight", 292, SCR_C_Vector},
    {"mv_TargetPos", 304, SCR_C_Vector},
    {"mv_Pos", 316, SCR_C_Vector, 1, 0, 0, "mv_OwnPos"},
    {"mi_HitChance", 328, SCR_C_Int, 1, 0, 0, "mi_CounterChanceA"},
    {"mb_SelfMessage", 332, SCR_C_Int},
    {"mb_ManagerMessage", 336, SCR_C_Int, 1, 0, 0, "mi_TimeoutReady"},
    {"mi_ObstacleMask", 348, SCR_C_Int, 1, 0, 0, "mi_Surroundings"},
    {"mb_PathKeep", 356, SCR_C_Int, OrvaneBoss_C_PathPoints},
    {"mi_Interaction", 556, SCR_C_Int, 1, 0, 0, "mi_HeroThreat"},
    {"mi_HitReactCount", 560, SCR_C_Int, 1, 0, 0, "mi_CounterRunB"},
    {"mb_ForceHitReaction", 564, SCR_C_Int, 1, 0, 0, "mi_CounterNow"},
    {"mb_TargetTurnsA", 568, SCR_C_Int, 1, 0, 0, "mi_HeroTurnsRight"},
    {"mb_TargetTurnsB", 572, SCR_C_Int, 1, 0, 0, "mi_HeroTurnsLeft"},
    {"mb_ManagerBusy", 576, SCR_C_Int, 1, 0, 0, "mi_ManagerFlag"},
    {"mi_PathFlags", 580, SCR_C_Int},
    {"mv_TargetMotion", 584, SCR_C_Vector, 1, 0, 0, "mv_HeroMotion"},
    {"mv_TargetLastPos", 596, SCR_C_Vector, 1, 0, 0, "mv_HeroPosOld"},
    {"mi_HitAction", 608, SCR_C_Int, 1, 0, 0, "mi_HitReaction"},
    {"mi_CounterCount", 612, SCR_C_Int, 1, 0, 0, "mi_DodgeRun"},
    {"mi_AttackAction", 616, SCR_C_Int},
    {"mb_HeroDead", 620, SCR_C_Int, 1, 0, 0, "mi_HeroDown"},
    {"mv_Path", 624, SCR_C_Vector, OrvaneBoss_C_PathPoints, 1},
    {"mi_Reserve", 1228, SCR_C_Int},
    {"mi_ParryChanceA", 1232, SCR_C_Int},
    {"mv_NavGoal", 1236, SCR_C_Vector},
    {"mi_Step", 1248, SCR_C_Int, 1, 0, 1, "mi_BehStep"},
    {"mf_StaggerGain", 1252, SCR_C_Float, 1, 0, 0, "mf_HitFactorStep"},
    {"mo_BodyBone", 1256, SCR_C_Object},
    {"mo_Weapon", 1260, SCR_C_Object},
    {"mi_DodgeCost", 1264, SCR_C_Int, 1, 0, 0, "mi_CounterDecay"},
    {"mi_CounterCost", 1272, SCR_C_Int, 1, 0, 0, "mi_DodgeDecay"},
    {"mi_BlockCost", 1280, SCR_C_Int, 1, 0, 0, "mi_GuardDecay"},
    {"mo_WeaponBone", 1284, SCR_C_Object},
    {"mo_Prop", 1288, SCR_C_Object, 1, 0, 0, "mo_Extra"},
    {"mo_Orvane", 1296, SCR_C_Object, 1, 0, 0, "mo_Summoner"},
    {"mi_ReactCost", 1300, SCR_C_Int, 1, 0, 0, "mi_CounterDecayB"},
    {"mf_StaggerLevel", 1304, SCR_C_Float, 1, 0, 0, "mf_HitFactor"},
    {"mf_StaggerGainGuard", 1308, SCR_C_Float, 1, 0, 0, "mf_GuardHitStep"},
    {"mi_StartLife", 1312, SCR_C_Int, 1, 0, 3},
    {"mb_StartAtOnce", 1316, SCR_C_Int},
    {"mo_Target", 1324, SCR_C_Object},
    {"mo_Manager", 1328, SCR_C_Object, 1, 0, 0, "mo_DroneManager"},
    {"mi_ReserveInit", 1332, SCR_C_Int},
    {"mo_PropBone", 1336, SCR_C_Object},
};
static_assert(!SCR_b_VarsOverlap(OrvaneBoss_Vars));
static_assert(SCR_ul_VarsEnd(OrvaneBoss_Vars) == 1340);

constexpr const SCR_tdst_Var& OrvaneBoss_Var(std::string_view name)
{
    return SCR_Var(OrvaneBoss_Vars, name);
}

inline constexpr SCR_tdst_Var Drone_ManagerVars[] = {
    {"mv_RingPlaces", 0, SCR_C_Vector, Drone_C_MaxDrones, 1},
    {"mo_Drones", 68, SCR_C_Object, Drone_C_MaxDrones, 0, 0, "mo_Drone"},
    {"mf_PlacesTime", 88, SCR_C_Float, 1, 0, 0, "mt_LastCycle"},
    {"mv_PlacesTarget", 92, SCR_C_Vector},
    {"mv_DroneSights", 104, SCR_C_Vector, Drone_C_MaxDrones, 1, 0, "mv_DroneSight"},
    {"mv_TargetPos", 168, SCR_C_Vector, 1, 0, 0, "mv_HeroPos"},
    {"mv_TargetSight", 180, SCR_C_Vector, 1, 0, 0, "mv_HeroSight"},
    {"mf_PlacesPeriod", 192, SCR_C_Float, 1, 0, 0x40a00000u, "mf_CyclePeriod"}, // 5 s
    {"mo_Target", 220, SCR_C_Object, 1, 0, 0, "mo_Hero"},
    {"mv_DronePositions", 224, SCR_C_Vector, Drone_C_MaxDrones, 1, 0, "mv_DronePos"},
    {"mi_DroneCount", 288, SCR_C_Int, 1, 0, 0, "mi_NbDrones"},
    {"mb_PlacesValid", 292, SCR_C_Int, 1, 0, 0, "mi_CycleCount"},
    // The attack turns: the drone whose turn it is, whether it has begun its
    // attack, where the next turn's search starts, when the turn began or
    // the last one ended, the pause between turns and how long a drone may
    // keep a turn it does not use.
    {"mo_Attacker", 296, SCR_C_Object},
    {"mb_TurnStarted", 300, SCR_C_Int},
    {"mi_NextTurn", 304, SCR_C_Int},
    {"mf_TurnTime", 308, SCR_C_Float},
    {"mf_TurnGap", 312, SCR_C_Float, 1, 0, 0x3f800000u},   // 1 s
    {"mf_TurnLimit", 316, SCR_C_Float, 1, 0, 0x40c00000u}, // 6 s
};
static_assert(!SCR_b_VarsOverlap(Drone_ManagerVars));

constexpr const SCR_tdst_Var& Drone_Var(std::string_view name)
{
    return SCR_Var(Drone_ManagerVars, name);
}

// The villain: the encounter's variables, then each visual effect's enable
// flag, step and objects. The ramps' running values (the rows from +680)
// are this build's own: the descriptions leave where they are kept open.
inline constexpr SCR_tdst_Var Orvane_Vars[] = {
    {"mi_HitCount", 0, SCR_C_Int},
    {"mv_Sight", 4, SCR_C_Vector},
    {"mf_WindowStart", 16, SCR_C_Float},
    {"mb_ReactAttackChoice", 20, SCR_C_Int, 1, 0, 0, "mi_SignalB"},
    {"mb_DialogueGo", 24, SCR_C_Int, 1, 0, 0, "mi_FirstHitSeen"},
    {"mi_Action", 28, SCR_C_Int, 1, 0, 0, "mi_CurrentAction"},
    {"mb_ReactHit", 32, SCR_C_Int, 1, 0, 0, "mi_SignalC"},
    {"mo_Copy", 36, SCR_C_Object, 1, 0, 0, "mo_SummonedCopy"},
    {"mf_WindowLength", 40, SCR_C_Float, 1, 0, 0x41700000u}, // 15 s
    {"mv_CopySight", 44, SCR_C_Vector},
    {"mb_HeroSpeaking", 56, SCR_C_Int, 1, 0, 0, "mi_HeroTalking"},
    {"mb_DialogueDone", 60, SCR_C_Int, 1, 0, 0, "mi_SayLine2"},
    {"mv_HeroSight", 64, SCR_C_Vector},
    {"mb_Struck", 76, SCR_C_Int, 1, 0, 0, "mi_SceneTrigger"},
    {"mb_ReactSwing", 80, SCR_C_Int, 1, 0, 0, "mi_SignalA"},
    {"mv_Pos", 84, SCR_C_Vector},
    {"mf_TauntDelay", 96, SCR_C_Float},
    {"mf_TauntTime", 100, SCR_C_Float},
    {"mv_CopyPos", 104, SCR_C_Vector},
    {"mv_HeroPos", 116, SCR_C_Vector},
    {"mb_CopyDown", 136, SCR_C_Int, 1, 0, 0, "mi_DroneDown"},
    {"mb_Reacting", 148, SCR_C_Int},
    {"mb_Appeared", 152, SCR_C_Int},
    {"mi_PhaseStep", 156, SCR_C_Int, 1, 0, 0, "mi_Step"},
    {"mb_Waiting", 160, SCR_C_Int, 1, 0, 0, "mi_Speaking"},
    {"mb_Vulnerable", 164, SCR_C_Int, 1, 0, 0, "mi_Hittable"},
    {"mi_CinematicStep", 168, SCR_C_Int},
    {"mo_Spot", 176, SCR_C_Object, Orvane_C_Spots},
    {"mo_LinkBody", 192, SCR_C_Object},
    {"mb_FxGift", 204, SCR_C_Int},
    {"mo_FxTaunt", 212, SCR_C_Object},
    {"mo_Effect", 216, SCR_C_Object},
    {"mo_FxBody", 220, SCR_C_Object},
    {"mi_Phase", 224, SCR_C_Int},
    {"mo_FxBurstA", 236, SCR_C_Object},
    {"mb_FxDissolve", 240, SCR_C_Int},
    {"mi_CopiesMade", 244, SCR_C_Int, 1, 0, 0, "mi_NbSummons"},
    {"mo_OtherHandBone", 248, SCR_C_Object},
    {"mo_FxSurge1", 252, SCR_C_Object},
    {"mb_FxFlash", 264, SCR_C_Int},
    {"mk_ShimmerSound", 268, SCR_C_Int},
    {"mi_FxSurgeStep", 272, SCR_C_Int},
    {"mo_FxSurge2", 276, SCR_C_Object},
    {"mb_FxPalms", 280, SCR_C_Int},
    {"mo_FxPalm1", 284, SCR_C_Object},
    {"mb_FxLink", 288, SCR_C_Int},
    {"mb_FxShimmer", 292, SCR_C_Int},
    {"mo_FxBoneB", 300, SCR_C_Object},
    {"mv_FxBoneBPos", 304, SCR_C_Vector},
    {"mo_FxSurge3", 316, SCR_C_Object},
    {"mi_FxPalmsStep", 320, SCR_C_Int},
    {"mo_FxPalm2", 324, SCR_C_Object},
    {"mi_FxGiftStep", 328, SCR_C_Int},
    {"mb_FxTaunt", 332, SCR_C_Int},
    {"mo_Shield", 336, SCR_C_Object},
    {"mo_FxSpare", 340, SCR_C_Object},
    {"mi_FxBlockStep", 344, SCR_C_Int},
    {"mo_SummonPoint", 352, SCR_C_Object},
    {"mk_RiseSound", 368, SCR_C_Int},
    {"mi_FxLinkStep", 372, SCR_C_Int},
    {"mi_FxDissolveStep", 380, SCR_C_Int},
    {"mo_FxBlock1", 384, SCR_C_Object},
    {"mo_HeldObject", 392, SCR_C_Object},
    {"mo_EffectBone", 396, SCR_C_Object},
    {"mo_LinkWeaponBone", 400, SCR_C_Object},
    {"mo_GiftTarget", 404, SCR_C_Object},
    {"mi_FxBurstsStep", 412, SCR_C_Int},
    {"mo_FxBurstB", 416, SCR_C_Object},
    {"mo_FxBlock2", 420, SCR_C_Object},
    {"mk_TauntSound", 428, SCR_C_Int},
    {"mo_Puppet", 432, SCR_C_Object, 1, 0, 0, "mo_OtherActor"},
    {"mb_FxSurge", 436, SCR_C_Int},
    {"mo_FxBurstC", 448, SCR_C_Object},
    {"mo_StruckNotify", 460, SCR_C_Object},
    {"mo_DefeatNotify", 464, SCR_C_Object, 1, 0, 0, "mo_Phase7Target"},
    {"mk_PhaseMusic", 468, SCR_C_Int},
    {"mb_FxSpark", 476, SCR_C_Int},
    {"mb_FxBursts", 480, SCR_C_Int},
    {"mi_FxFlashStep", 488, SCR_C_Int},
    {"mo_LinkPropBone", 496, SCR_C_Object},
    {"mf_LinkLayer", 512, SCR_C_Float},
    {"mf_FxSpan", 516, SCR_C_Float},
    {"mf_SurgeReach", 520, SCR_C_Float},
    {"mo_FloatFx1", 532, SCR_C_Object},
    {"mi_FxShimmerStep", 536, SCR_C_Int},
    {"mi_FxTauntStep", 548, SCR_C_Int},
    {"mb_FxBlock", 556, SCR_C_Int},
    {"mo_Hero", 568, SCR_C_Object},
    {"mo_FxGift1", 580, SCR_C_Object},
    {"mo_FxGift2", 584, SCR_C_Object},
    {"mo_HandBone", 588, SCR_C_Object},
    {"mb_FxRise", 608, SCR_C_Int},
    {"mo_CopyTemplate", 620, SCR_C_Object, 1, 0, 0, "mo_SummonTemplate"},
    {"mo_Barrier", 628, SCR_C_Object},
    {"mo_Hidden", 632, SCR_C_Object, 1, 0, 0, "mo_SceneObject"},
    {"mo_FxBoneA", 636, SCR_C_Object},
    {"mv_FxBoneAPos", 640, SCR_C_Vector},
    {"mi_FxSparkStep", 652, SCR_C_Int},
    {"mi_FxRiseStep", 668, SCR_C_Int},
    {"mo_FloatFx2", 672, SCR_C_Object},
    // Running values of the ramps: the generator parameters 0, 3, 10 and 4
    // and their rates, the layer values and the time marks.
    {"mf_SurgeParams", 680, SCR_C_Float, 4},
    {"mf_SurgeRates", 696, SCR_C_Float, 5},
    {"mf_SurgeMark", 716, SCR_C_Float},
    {"mf_LinkParams", 720, SCR_C_Float, 3},
    {"mf_LinkRates", 732, SCR_C_Float, 4},
    {"mf_LinkOffLayer", 748, SCR_C_Float},
    {"mf_FlashParam", 752, SCR_C_Float},
    {"mf_FlashMark", 756, SCR_C_Float},
    {"mf_DissolveLayer", 760, SCR_C_Float},
};
static_assert(!SCR_b_VarsOverlap(Orvane_Vars));

constexpr const SCR_tdst_Var& Orvane_Var(std::string_view name)
{
    return SCR_Var(Orvane_Vars, name);
}

// The boss room's hero placement: how many frames it has placed him, and
// what he carries that he lets go of as he is placed (none: 0).
inline constexpr SCR_tdst_Var BossRoomPlace_Vars[] = {
    {"mi_Frames", 0, SCR_C_Int},
    {"mo_LetGo", 4, SCR_C_Object},
};
static_assert(!SCR_b_VarsOverlap(BossRoomPlace_Vars));
inline constexpr int32_t BossRoomPlace_C_Frames = 10;

// The boss room's summoner, which is the villain's summoning point: the
// places it brings his copies in at, how many orders (make, wake) it has
// given and when it gives the next.
inline constexpr SCR_tdst_Var BossRoomSummon_Vars[] = {
    {"mo_Villain", 0, SCR_C_Object},
    {"mv_Points", 4, SCR_C_Vector, 2},
    {"mi_Orders", 28, SCR_C_Int},
    {"mf_Next", 32, SCR_C_Float},
};
static_assert(!SCR_b_VarsOverlap(BossRoomSummon_Vars));
inline constexpr int32_t BossRoomSummon_C_Copies = 2;
// Seconds before the first copy, from a make to its wake, and from a wake
// to the next make: the link that wakes a copy must be over before the
// next copy is made.
inline constexpr float BossRoomSummon_C_FirstDelay = 0.5f;
inline constexpr float BossRoomSummon_C_WakeDelay = 0.25f;
inline constexpr float BossRoomSummon_C_Gap = 3.5f;

// A boss room mark of a drone of the drone manager's list: the drone's
// index and where the mark rests while the list has none there.
inline constexpr SCR_tdst_Var BossRoomMark_Vars[] = {
    {"mo_Manager", 0, SCR_C_Object},
    {"mi_Index", 4, SCR_C_Int},
    {"mv_Rest", 8, SCR_C_Vector},
};
static_assert(!SCR_b_VarsOverlap(BossRoomMark_Vars));

// The arena's watch on the villain: him, his copies' drone manager, and
// where it rests.
inline constexpr SCR_tdst_Var ArenaWatch_Vars[] = {
    {"mo_Villain", 0, SCR_C_Object},
    {"mv_Rest", 4, SCR_C_Vector},
    {"mo_Manager", 16, SCR_C_Object},
};
static_assert(!SCR_b_VarsOverlap(ArenaWatch_Vars));
