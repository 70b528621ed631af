// The birds and bats: the SornBird (the bird of a bird group), the flock
// bat with its flock manager, and the instanced bat swarm. Each model is one
// variables table; where two descriptions of a model name a slot
// differently, a row carries one name and the other as its alias. Their
// compiled routines by key.
#pragma once

#include "AIstruct.h"
#include "SCRkeys.h"
#include "SCRvars.h"
#include "SornFlyerKeys.h"
#include "SornFlyerProcs.h"
#include "SornFlyerVars.h"

#include <cstdint>
#include <string_view>

struct OBJ_tdst_GameObject;

// Level objects and models the bird routines refer to.
enum : uint32_t
{
    Birds_C_HeroKey = 0xcc000431,
    Birds_C_CombatManagerKey = 0x08002717,
    Birds_C_ActorManagerKey = 0x080003b6,
    Birds_C_RewindManagerKey = 0x0a000411,
    Birds_C_CameraManagerKey = 0xcc000403,
    Birds_C_FlockTemplateKey = 0x3200181f,
    Birds_C_SornBirdGroupModel = 0x6c00016d,
    Birds_C_KillEffectA = 0x24018e74,
    Birds_C_KillEffectB = 0x24018e75,
    Birds_C_KillEffectC = 0x24018e76,
    Birds_C_SoundSwarmWake = 0xf00500ed,
    Birds_C_SoundSwarmIdle = 0xf00500ee,
    Birds_C_SoundBatKilled = 0xf0030107,
};

// The SornBird, the bird a bird group commands, is the flying creature of
// model 0x33000908: its table, states and keys are the SornFlyer's
// (SornFlyerVars.h, SornFlyerKeys.h), the bird names of its variables
// aliases there.

#define BIRDS_DECLARE_ROUTINE(key, routine, role) int32_t routine();
#define BIRDS_KEY_ENUM(key, routine, role) Birds_C_Key_##routine = key,

// ---- FlockBat: the bat (flock bird) of a flock manager -----------------------

inline constexpr uint32_t FlockBat_C_PathNodes = 10;
inline constexpr uint32_t FlockBat_C_HitSlots = 3;

inline constexpr SCR_tdst_Var FlockBat_Vars[] = {
    {"mf_FlightDuration", 0, SCR_C_Float, 1, 0, 0, "mf_LeaveTime"},
    {"mi_PathCount", 4, SCR_C_Int},
    {"mv_PrevSpeed", 8, SCR_C_Vector},
    {"mo_Owner", 20, SCR_C_Object},
    {"mf_FlightStart", 24, SCR_C_Float, 1, 0, 0, "mt_LeaveStart"},
    {"mf_SlowStart", 28, SCR_C_Float},
    {"mi_Phase", 32, SCR_C_Int, 1, 0, 0, "mi_LeaveMode"},
    {"mf_Life", 36, SCR_C_Float},
    {"mo_Node", 44, SCR_C_Object},
    {"mf_WaitDuration", 48, SCR_C_Float, 1, 0, 0, "mf_DiveWait"},
    {"mf_NodeHeight", 52, SCR_C_Float},
    {"mv_Speed", 56, SCR_C_Vector},
    {"mf_DiveSpeed", 68, SCR_C_Float},
    // The other description keeps an int mode here (mi_BatMode); the phase
    // that tells a gone bat is mi_Phase.
    {"mf_FlockRadius", 72, SCR_C_Float},
    {"mf_TimeScale", 76, SCR_C_Float},
    {"mb_Woken", 80, SCR_C_Int, 1, 0, 0, "mi_Alerted"},
    {"mf_ArrivalTime", 84, SCR_C_Float, 1, 0, 0, "mt_HoverStart"},
    {"mv_Target", 88, SCR_C_Vector, 1, 0, 0, "mv_HoverPoint"},
    {"mf_Bank", 100, SCR_C_Float},
    {"mi_PhaseTag", 104, SCR_C_Int, 1, 0, 0, "mi_LeaveParam"},
    {"mf_FlockSpeedMin", 108, SCR_C_Float},
    {"mo_Path", 116, SCR_C_Object, FlockBat_C_PathNodes},
    {"mf_FlockSpeedMax", 156, SCR_C_Float},
    {"mi_HitCount", 160, SCR_C_Int},
    {"mo_HitList", 168, SCR_C_Object, FlockBat_C_HitSlots},
    {"mf_WingRate", 180, SCR_C_Float},
    {"mi_Flags", 184, SCR_C_Int},
    {"mf_GoneTime", 188, SCR_C_Float, 1, 0, 0, "mt_VanishStart"},
    {"mf_CircleDuration", 192, SCR_C_Float, 1, 0, 0, "mf_HoverDuration"},
    {"mf_WaitStart", 196, SCR_C_Float, 1, 0, 0, "mt_LastDive"},
    {"mk_Network", 200, SCR_C_Object},
    {"mo_Flock", 204, SCR_C_Object},
    {"mv_Pos", 208, SCR_C_Vector, 1, 0, 0, "mv_OwnPos"},
    {"mb_Register", 220, SCR_C_Int},
    {"mb_FlockBird", 224, SCR_C_Int},
    {"mf_Radius", 228, SCR_C_Float},
    {"mf_FollowSpeedMin", 232, SCR_C_Float},
    {"mf_FollowSpeedMax", 236, SCR_C_Float},
    {"mv_Sight", 240, SCR_C_Vector, 1, 0, 0, "mv_OwnSight"},
    {"mf_SteerSpeedMax", 256, SCR_C_Float},
    {"mf_BrakeDistance", 260, SCR_C_Float},
    {"mf_NetStart", 264, SCR_C_Float},
    {"mf_Damage", 268, SCR_C_Float},
    {"mf_InitialLife", 272, SCR_C_Float},
    {"mf_LeadSpeedMin", 280, SCR_C_Float},
    {"mf_LeadSpeedMax", 284, SCR_C_Float},
};
static_assert(!SCR_b_VarsOverlap(FlockBat_Vars), "two flock bat variables share bytes");

consteval const SCR_tdst_Var& FlockBat_Var(std::string_view name)
{
    return SCR_Var(FlockBat_Vars, name);
}

// Phases and their detailed tags; flag bits of mi_Flags.
enum : int32_t
{
    FlockBat_C_PhaseNet = 2,
    FlockBat_C_PhaseDying = 4,
    FlockBat_C_PhaseFlock = 5,
    FlockBat_C_PhaseGone = 6,
    FlockBat_C_PhaseLeaving = 7,
    FlockBat_C_PhaseFrozen = 20,
    FlockBat_C_TagNet = 200,
    FlockBat_C_TagDying = 401,
    FlockBat_C_TagLanded = 402,
    FlockBat_C_TagFlock = 500,
    FlockBat_C_TagGone = 600,
    FlockBat_C_TagLeaving = 700,
    FlockBat_C_TagFrozen = 2000,
    FlockBat_C_FlagLeaveFlock = 1,
    FlockBat_C_FlagSlowed = 2,
};

#define FLOCKBAT_KEYS(K)                                                                                               \
    K(0x6c000098, FlockBat_Dive, State)                                                                                \
    K(0x6c000099, FlockBat_Tick, Track)                                                                                \
    K(0x6c00009b, FlockBat_Approach, State)                                                                            \
    K(0x6c00009c, FlockBat_AfterAnim, State)                                                                           \
    K(0x6c00009d, FlockBat_Fall, State)                                                                                \
    K(0x6c00009e, FlockBat_NetFlight, State)                                                                           \
    K(0x6c00009f, FlockBat_Hover, State)                                                                               \
    K(0x6c0000a0, FlockBat_Retreat, State)                                                                             \
    K(0x6c0000a1, FlockBat_FlockFlight, State)                                                                         \
    K(0x6c0000a2, FlockBat_Hang, State)                                                                                \
    K(0x6c0000a3, FlockBat_Vanish, State)                                                                              \
    K(0x6c0000a5, FlockBat_Register, Callback)                                                                         \
    K(0x6c0000a6, FlockBat_Init, Callback)                                                                             \
    K(0x6c0000a7, FlockBat_Messages, Procedure)
FLOCKBAT_KEYS(BIRDS_DECLARE_ROUTINE)
enum : uint32_t
{
    FLOCKBAT_KEYS(BIRDS_KEY_ENUM)
};
// The freeze state: its body is the interpreter's.
inline constexpr uint32_t FlockBat_C_KeyFrozen = 0x6c00009a;

inline constexpr SCR_tdst_Key FlockBat_Keys[] = {FLOCKBAT_KEYS(SCR_KEY_ROW)};
inline constexpr SCR_tdst_KeyList FlockBat_KeyList()
{
    return SCR_KeyList("FlockBat", FlockBat_Keys);
}

// Its orders (type 2, id 550: the parameter is the order), its owner
// (551), the owner's notice when it disappears (525), its hit (type 1).
inline constexpr AI_tdst_MessageKind FlockBat_C_Msg_Order{2, 550};
inline constexpr AI_tdst_MessageKind FlockBat_C_Msg_Owner{2, 551};
inline constexpr AI_tdst_MessageKind FlockBat_C_Msg_Gone{2, 525};
inline constexpr int32_t FlockBat_C_OrderHang = 4;
inline constexpr int32_t FlockBat_C_OrderTakeOff = 3;
inline constexpr int32_t FlockBat_C_OrderDismiss = 5;
inline constexpr int32_t FlockBat_C_HitId = 16404;

// ---- FlockManager -----------------------------------------------------------

inline constexpr uint32_t Flock_C_MaxMembers = 25;

inline constexpr SCR_tdst_Var FlockManager_Vars[] = {
    {"mi_LeaderIndex", 0, SCR_C_Int},
    {"mf_HurtTime", 4, SCR_C_Float},
    {"mb_Off", 12, SCR_C_Int},
    {"mi_Generated", 16, SCR_C_Int, 1, 0, 0, "mi_NbActive"},
    {"mf_HurtInterval", 20, SCR_C_Float},
    {"mo_Members", 28, SCR_C_Object, Flock_C_MaxMembers, 0, 0, "mo_Member"},
    {"mi_MemberCount", 128, SCR_C_Int, 1, 0, 0, "mi_NbMembers"},
    {"mf_ScatterTime", 132, SCR_C_Float, 1, 0, 0, "mt_WakeTime"},
    {"mi_SwarmFlags", 136, SCR_C_Int, 1, 0, 0, "mi_FlockFlags"},
    {"mo_GenZone", 140, SCR_C_Object},
    {"mf_WakeDistance", 144, SCR_C_Float, 1, 0, 0, "mf_WakeDistSq"},
    {"mk_Network", 148, SCR_C_Object, 1, 0, 0, "mo_Network"},
    {"mi_GenMode", 152, SCR_C_Int, 1, 0, 0, "mi_UseNetwork"},
    {"mi_FlockSize", 156, SCR_C_Int},
    {"mb_FirstIsLeader", 160, SCR_C_Int, 1, 0, 0, "mi_FirstIsLeader"},
};
static_assert(!SCR_b_VarsOverlap(FlockManager_Vars), "two flock manager variables share bytes");

consteval const SCR_tdst_Var& Flock_Var(std::string_view name)
{
    return SCR_Var(FlockManager_Vars, name);
}

enum : int32_t
{
    Flock_C_Scattering = 1,
    Flock_C_Swarming = 2,
};

#define FLOCKMANAGER_KEYS(K)                                                                                           \
    K(0x0a00060e, st_FlockManager_Init, Callback)                                                                      \
    K(0x0a00061c, st_FlockManager_Swarm, State)                                                                        \
    K(0x0a000668, st_FlockManager_Messages, Track)                                                                     \
    K(0x33000ac1, st_FlockManager_Generate, State)                                                                     \
    K(0x33000abc, FlockManager_Watch, State)
FLOCKMANAGER_KEYS(BIRDS_DECLARE_ROUTINE)
enum : uint32_t
{
    FLOCKMANAGER_KEYS(BIRDS_KEY_ENUM)
};
inline constexpr SCR_tdst_Key FlockManager_Keys[] = {FLOCKMANAGER_KEYS(SCR_KEY_ROW)};
inline constexpr SCR_tdst_KeyList FlockManager_KeyList()
{
    return SCR_KeyList("FlockManager", FlockManager_Keys);
}

// The hurt the flock and the swarm send the hero.
inline constexpr AI_tdst_MessageKind Flock_C_Msg_HurtHero{1, 2117652};

// ---- BatSwarm ---------------------------------------------------------------

inline constexpr uint32_t Swarm_C_MaxBats = 15;
inline constexpr uint32_t Swarm_C_SubObjects = 5;

inline constexpr SCR_tdst_Var BatSwarm_Vars[] = {
    {"mb_Awake", 0, SCR_C_Int, 1, 0, 0, "mi_SwarmActive"},
    {"mf_KillTime", 4, SCR_C_Float},
    {"mi_LeaderIndex", 8, SCR_C_Int},
    {"mf_HurtTime", 12, SCR_C_Float},
    {"mi_SwarmMode", 16, SCR_C_Int, 1, 0, 0, "mi_SwarmState"},
    {"mi_Generated", 20, SCR_C_Int},
    {"mi_SwingCount", 24, SCR_C_Int},
    {"mf_HurtInterval", 28, SCR_C_Float},
    {"mf_SteerGain", 32, SCR_C_Float, 1, 0, 0, "mf_Damping"},
    {"mv_BatPos", 36, SCR_C_Vector, Swarm_C_MaxBats},
    {"mb_SwordActive", 220, SCR_C_Int},
    {"mi_Killed", 224, SCR_C_Int, 1, 0, 0, "mi_NbLost"},
    {"mi_BatCount", 228, SCR_C_Int, 1, 0, 0, "mi_NbBats"},
    {"mi_UpdateIndex", 232, SCR_C_Int, 1, 0, 0, "mi_NextBat"},
    {"mi_SwarmSize", 236, SCR_C_Int, 1, 0, 0, "mi_NbToMake"},
    {"mf_SwingTime", 240, SCR_C_Float},
    {"mf_SpeedMin", 244, SCR_C_Float, 1, 0, 0, "mf_MinSpeed"},
    {"mf_ScatterTime", 248, SCR_C_Float, 1, 0, 0, "mt_WakeTime"},
    {"mf_SpeedMax", 252, SCR_C_Float, 1, 0, 0, "mf_MaxSpeed"},
    {"mf_SeparationRadius", 256, SCR_C_Float, 1, 0, 0, "mf_SteerParam"},
    {"mv_BatSpeed", 260, SCR_C_Vector, Swarm_C_MaxBats, 0, 0, "mv_BatVel"},
    {"mi_SwarmFlags", 444, SCR_C_Int},
    {"mo_GenZone", 448, SCR_C_Object},
    {"mf_WakeDistance", 452, SCR_C_Float, 1, 0, 0, "mf_WakeDistSq"},
    {"mv_LeaveOffset", 456, SCR_C_Vector},
    {"mf_SteerSpeedMax", 468, SCR_C_Float},
    {"mf_BrakeDistance", 472, SCR_C_Float},
    // The other description reads this word as a forced wake-up (1).
    {"mi_GenMode", 476, SCR_C_Int, 1, 0, 0, "mi_ForceWake"},
    {"mk_OwnerKey", 480, SCR_C_Int},
    {"mf_FlightGain", 484, SCR_C_Float, 1, 0, 0, "mf_Accel"},
    {"mi_PoolSize", 488, SCR_C_Int, 1, 0, 0, "mi_NbTotal"},
    {"mf_SteerSpeedMin", 492, SCR_C_Float},
    {"mi_SwarmMax", 496, SCR_C_Int, 1, 0, 0, "mi_MaxBats"},
    {"mo_SubObjects", 504, SCR_C_Object, Swarm_C_SubObjects},
};
static_assert(!SCR_b_VarsOverlap(BatSwarm_Vars), "two bat swarm variables share bytes");

consteval const SCR_tdst_Var& Swarm_Var(std::string_view name)
{
    return SCR_Var(BatSwarm_Vars, name);
}

enum : int32_t
{
    Swarm_C_Present = 0,
    Swarm_C_Leaving = 1,
    Swarm_C_Gone = 2,
    Swarm_C_FlagScatter = 1,
    Swarm_C_FlagAttack = 2,
};

#define BATSWARM_KEYS(K)                                                                                               \
    K(0x33000d6c, BatSwarm_ProcessMessages, Track)                                                                     \
    K(0x33000d6d, st_BatSwarm_Init, Callback)                                                                          \
    K(0x33000d74, BatSwarm_Wake, State)                                                                                \
    K(0x33000d77, st_BatSwarm_Generate, State)                                                                         \
    K(0x33000d78, st_BatSwarm_Attack, State)                                                                           \
    K(0x33000d89, BatSwarm_Fly, State)                                                                                 \
    K(0x330057fb, BatSwarm_IdleSound, Track)
BATSWARM_KEYS(BIRDS_DECLARE_ROUTINE)
enum : uint32_t
{
    BATSWARM_KEYS(BIRDS_KEY_ENUM)
};
#undef BIRDS_DECLARE_ROUTINE
#undef BIRDS_KEY_ENUM
inline constexpr SCR_tdst_Key BatSwarm_Keys[] = {BATSWARM_KEYS(SCR_KEY_ROW)};
inline constexpr SCR_tdst_KeyList BatSwarm_KeyList()
{
    return SCR_KeyList("BatSwarm", BatSwarm_Keys);
}

// Messages the swarm answers: the reset (2/527 with this parameter), start
// (110 or 2/206), leave (111 or 2/207).
inline constexpr int32_t Swarm_C_ResetParam = 0x32000000;
inline constexpr AI_tdst_MessageKind Swarm_C_Msg_Reset{2, 527};
inline constexpr AI_tdst_MessageKind Swarm_C_Msg_Start{2, 206};
inline constexpr AI_tdst_MessageKind Swarm_C_Msg_Leave{2, 207};

// ---- procedures ---------------------------------------------------------------

// SornBird (the rest are in EnemyModels.h and the SornMan's neighbours).
void fn_SornBirdForgetObject(OBJ_tdst_GameObject* bird, OBJ_tdst_GameObject* object);
// Hits what the attack zone touches once per attack, three objects at most;
// answers the objects hit this attack. The flock bat's own test; on the
// flying creature it is the creature's (SornFlyerProcs.h).
int32_t fn_CheckForWeaponCollision(OBJ_tdst_GameObject* bird);

// FlockBat.
void fn_FlockBatSetup(OBJ_tdst_GameObject* bat);
void fn_FlockBatDisappear(OBJ_tdst_GameObject* bat);
void fn_UpdateWingAnimation(OBJ_tdst_GameObject* bat);
MATH_tdst_Vector fn_SteerTo(OBJ_tdst_GameObject* bat, const MATH_tdst_Vector* target, MATH_tdst_Vector* speed);
MATH_tdst_Vector fn_GetSeekVector(OBJ_tdst_GameObject* bat, const MATH_tdst_Vector* position);
MATH_tdst_Vector fn_GetAttackPoint(OBJ_tdst_GameObject* bat);
void fn_ResetHitList(OBJ_tdst_GameObject* bat);
int32_t fn_FlockBatProcessMessage(OBJ_tdst_GameObject* bat, const AI_tdst_Message* message);

// FlockManager: the member list and the generation.
int32_t fn_FlockAddMember(OBJ_tdst_GameObject* flock, OBJ_tdst_GameObject* bat, int32_t i_NoLeader);
float fn_FlockRemoveMember(OBJ_tdst_GameObject* flock, OBJ_tdst_GameObject* bat);
MATH_tdst_Vector fn_GetFlockSeparation(OBJ_tdst_GameObject* flock, OBJ_tdst_GameObject* bat, float f_MaxSqDist);
void fn_FlockDismiss(OBJ_tdst_GameObject* flock);
OBJ_tdst_GameObject* fn_FlockSpawnMember(OBJ_tdst_GameObject* flock, const MATH_tdst_Vector* v_Pos);
OBJ_tdst_GameObject* fn_GetFlockLeader(OBJ_tdst_GameObject* flock);
void fn_FlockRelaunchMember(OBJ_tdst_GameObject* flock, OBJ_tdst_GameObject* bat, const MATH_tdst_Vector* v_Pos);
int32_t fn_GenerateOnCeiling(OBJ_tdst_GameObject* flock, int32_t batch);
int32_t fn_GenerateFree(OBJ_tdst_GameObject* flock, int32_t batch);

// BatSwarm.
int32_t fn_GenerateSwarmOnCeiling(OBJ_tdst_GameObject* swarm, int32_t batch);
int32_t fn_GenerateSwarmFree(OBJ_tdst_GameObject* swarm, int32_t batch);
void fn_PlaceBat(OBJ_tdst_GameObject* swarm, int32_t index, const MATH_tdst_Vector* position);
int32_t fn_AddBat(OBJ_tdst_GameObject* swarm, int32_t keepLeader);
void fn_RemoveBat(OBJ_tdst_GameObject* swarm, int32_t index, int32_t killed);
MATH_tdst_Vector fn_SteerBat(OBJ_tdst_GameObject* swarm, const MATH_tdst_Vector* target, MATH_tdst_Vector* speed,
                             int32_t index);
MATH_tdst_Vector fn_GetBatSeparation(OBJ_tdst_GameObject* swarm, int32_t index, float radiusSquared);
void fn_ShowSubObjects(OBJ_tdst_GameObject* swarm, int32_t show);
void fn_LoadKilledCount(OBJ_tdst_GameObject* swarm);
void fn_SaveKilledCount(OBJ_tdst_GameObject* swarm);
MATH_tdst_Vector fn_SwarmBlend(OBJ_tdst_GameObject* swarm, const MATH_tdst_Vector* target,
                               const MATH_tdst_Vector* velocity, int32_t index);
void fn_SwarmStartBats(OBJ_tdst_GameObject* swarm, int32_t mode);

// ---- the other descriptions' names --------------------------------------------
// Each name below is the routine it is bound to, not a copy.

// The bird of the bird groups, by the names its older description gives
// the flying creature's states (same keys) and procedures.
inline constexpr auto& SornBird_Descend = st_SornFlyer_Fall;
inline constexpr auto& SornBird_FlyToTarget = st_SornFlyer_Circle;
inline constexpr auto& SornBird_Dive = st_SornFlyer_Dive;
inline constexpr auto& SornBird_WaitToTakeOff = st_SornFlyer_TakeOff;
inline constexpr auto& SornBird_Idle = st_SornFlyer_Empty;
inline constexpr auto& SornBird_HurtRecover = st_SornFlyer_Struck;
inline constexpr auto& SornBird_StunEnd = st_SornFlyer_KindSixHit;
inline constexpr auto& SornBird_SideAttack = st_SornFlyer_PerchPoke;
inline constexpr auto& SornBird_BumpAttack = st_SornFlyer_PerchPoked;
inline constexpr auto& SornBird_RegisterAttacker = st_SornFlyer_Register;
inline constexpr auto& SornBird_Unregister = st_SornFlyer_Unregister;
inline constexpr auto& fn_SornBirdProcessOrder = fn_SornFlyerSpawnerMessage;
inline constexpr auto& fn_SornBirdProcessHurt = fn_SornFlyerHurt;
inline constexpr auto& fn_SornBirdClearHitList = fn_ResetWeaponHits;
inline constexpr auto& fn_SornBirdHurtMaterial = fn_SornFlyerOpenWound;
inline constexpr auto& fn_SornBirdHurtParticles = fn_SornFlyerImpactParticles;
inline constexpr auto& fn_SornBirdSteer = fn_SornFlyerSteerTo;
inline constexpr auto& fn_SornBirdFlapAnimation = fn_SornFlyerUpdateWingBeat;
inline constexpr auto& fn_SornBirdGetFlightTarget = fn_SornFlyerGetAttackPlace;
// Network flight from the first node; the next node and the wait before
// taking off to it.
inline constexpr auto& fn_SornBirdStartPatrol = fn_SornFlyerStartNetFlight;
inline constexpr auto& fn_SornBirdChooseNextNode = fn_SornFlyerResumeNetFlight;
// Up again toward its attack place (mode 3, code 300).
inline constexpr auto& fn_SornBirdTakeOff = fn_SornFlyerStartApproach;
// A dive that met the hero goes on harassing him.
inline constexpr auto& fn_SornBirdHitHero = fn_SornFlyerStartHarass;
inline constexpr auto& fn_SornBirdVanish = fnv_Flyer_Remove;

// The flock bird, by its newer description's names (same keys).
inline constexpr auto& st_SornBird_Dive = FlockBat_Dive;
inline constexpr auto& st_SornBird_Tick = FlockBat_Tick;
inline constexpr auto& st_SornBird_Approach = FlockBat_Approach;
inline constexpr auto& st_SornBird_Landed = FlockBat_AfterAnim;
inline constexpr auto& st_SornBird_Fall = FlockBat_Fall;
inline constexpr auto& st_SornBird_NetFlight = FlockBat_NetFlight;
inline constexpr auto& st_SornBird_Circle = FlockBat_Hover;
inline constexpr auto& st_SornBird_Retreat = FlockBat_Retreat;
inline constexpr auto& st_SornBird_FlockFlight = FlockBat_FlockFlight;
inline constexpr auto& st_SornBird_Hang = FlockBat_Hang;
inline constexpr auto& st_SornBird_Dead = FlockBat_Vanish;
inline constexpr auto& st_SornBird_Register = FlockBat_Register;
inline constexpr auto& st_SornBird_Init = FlockBat_Init;
inline constexpr auto& st_SornBird_Messages = FlockBat_Messages;
// The freeze state has no compiled body: only its key.
inline constexpr uint32_t st_SornBird_Frozen = FlockBat_C_KeyFrozen;
inline constexpr auto& fn_Setup = fn_FlockBatSetup;
inline constexpr auto& fn_Disappear = fn_FlockBatDisappear;
// The bat's steps by the names its flock's description gives them: the
// hover point is the attack point, the frame end the wing step, the dive's
// preparation the cleared hit list, the step after the landing the
// disappearance.
inline constexpr auto& fn_BatHoverPoint = fn_GetAttackPoint;
inline constexpr auto& fn_BatSteer = fn_SteerTo;
inline constexpr auto& fn_BatFrameEnd = fn_UpdateWingAnimation;
inline constexpr auto& fn_BatPrepareDive = fn_ResetHitList;
inline constexpr auto& fn_BatAfterAnim = fn_FlockBatDisappear;

// The flock manager's member list and its waiting state.
inline constexpr auto& st_FlockManager_WaitHero = FlockManager_Watch;
inline constexpr auto& fn_LeaveFlock = fn_FlockRemoveMember;
inline constexpr auto& fn_DismissFlock = fn_FlockDismiss;
inline constexpr auto& fn_CreateFlockMember = fn_FlockSpawnMember;
inline constexpr auto& fn_ReplaceFlockMember = fn_FlockRelaunchMember;
// Appends the member; with the flag set it becomes the leader (the other
// name's flag says the opposite). 1 when added.
int32_t fn_AddFlockMember(OBJ_tdst_GameObject* flock, OBJ_tdst_GameObject* member, int32_t b_Leader);
