// The SpawnGroup model (the birds' SornBirdGroup): the flying creatures a
// spawner hands it, held back until the hero enters one of its trigger
// zones and sent into the fight a few at a time. Its variables and its
// compiled routines by key.
#pragma once

#include "SCRkeys.h"
#include "SCRvars.h"

#include <cstdint>
#include <string_view>

inline constexpr int32_t SpawnGroup_C_MaxMembers = 10;
inline constexpr int32_t SpawnGroup_C_Places = 4;
inline constexpr int32_t SpawnGroup_C_Zones = 4;

inline constexpr SCR_tdst_Var SpawnGroup_Vars[] = {
    {"mb_Active", 0, SCR_C_Int, 1, 0, 0, "mi_GroupActive"},
    {"mo_GroupSpawner", 128, SCR_C_Object, 1, 0, 0, "mo_Spawner"},
    {"mo_SentMembers", 136, SCR_C_Object, SpawnGroup_C_MaxMembers},
    {"mi_SentCount", 176, SCR_C_Int},
    {"mv_PlaceDir", 180, SCR_C_Vector},
    {"mo_PlaceOwners", 196, SCR_C_Object, SpawnGroup_C_Places},
    {"mi_Capacity", 212, SCR_C_Int, 1, 0, 0, "mi_NbSlots"},
    {"mi_MaxEngaged", 216, SCR_C_Int, 1, 0, 0, "mi_NbAttackersMax"},
    {"mi_GroupCount", 220, SCR_C_Int, 1, 0, 0, "mi_NbBirds"},
    {"mb_MembersKnockDownDie", 224, SCR_C_Int, 1, 0, 0, "mi_BirdsFromSpawner"},
    {"mo_GroupMembers", 232, SCR_C_Object, SpawnGroup_C_MaxMembers, 0, 0, "mo_Bird"},
    {"mi_MemberSide", 276, SCR_C_Int, SpawnGroup_C_MaxMembers, 0, 0, "mi_BirdValue"},
    {"mo_Anchor", 316, SCR_C_Object, 1, 0, 0, "mo_Hero"},
    {"mo_TriggerZones", 324, SCR_C_Object, SpawnGroup_C_Zones},
};
static_assert(!SCR_b_VarsOverlap(SpawnGroup_Vars), "two spawn group variables share bytes");

consteval const SCR_tdst_Var& SpawnGroupVar(std::string_view name)
{
    return SCR_Var(SpawnGroup_Vars, name);
}

// The members' variables the group touches, by byte offset.
enum : uint32_t
{
    Flyer_C_Group = 52,
    Flyer_C_Mode = 72,
    Flyer_C_Life = 76,
    Flyer_C_Side = 236,
    Flyer_C_KnockDownDies = 388,
    Flyer_C_MaxLife = 392,
    Flyer_C_PlaceGroup = 404,
};
// Members' modes: attacking, down, dead.
enum : int32_t
{
    Flyer_C_ModeAttacking = 3,
    Flyer_C_ModeDown = 4,
    Flyer_C_ModeDead = 6,
};

#define SPAWNGROUP_KEYS(K)                                                                                             \
    K(0x6c000168, SpawnGroup_Init, Callback)                                                                           \
    K(0x6c000169, fn_EnableMessageReceive, Callback)                                                                   \
    K(0x6c000171, SpawnGroup_Engaged, State)                                                                           \
    K(0x6c000172, SpawnGroup_Waiting, State)                                                                           \
    K(0x6c00017a, SpawnGroup_Messages, Track)                                                                          \
    K(0x03089b38, SpawnGroup_Release, Callback)

#define SPAWNGROUP_DECLARE_ROUTINE(key, routine, role) int32_t routine();
SPAWNGROUP_KEYS(SPAWNGROUP_DECLARE_ROUTINE)
#undef SPAWNGROUP_DECLARE_ROUTINE

#define SPAWNGROUP_KEY_ENUM(key, routine, role) SpawnGroup_C_Key_##routine = key,
enum : uint32_t
{
    SPAWNGROUP_KEYS(SPAWNGROUP_KEY_ENUM)
};
#undef SPAWNGROUP_KEY_ENUM

inline constexpr SCR_tdst_Key SpawnGroup_Keys[] = {SPAWNGROUP_KEYS(SCR_KEY_ROW)};

inline constexpr SCR_tdst_KeyList SpawnGroup_KeyList()
{
    return SCR_KeyList("SpawnGroup", SpawnGroup_Keys);
}

// Sends the first mi_MaxEngaged idle members in (550 with 1.0) and tells
// the rest to stand down (3.0); answers how many are in the fight.
int32_t fn_iWakeMembers(struct OBJ_tdst_GameObject* group);
// Takes the member out of every list of the group (1 when any held it),
// hands it back to the spawner and lets it fall with the flag.
int32_t fn_RemoveGroupMember(struct OBJ_tdst_GameObject* group, struct OBJ_tdst_GameObject* member, int32_t flag);
// The member removal and the removal callback under the names the spawner's
// description gives them for the bird group.
inline constexpr auto& fn_SornBirdGroupRemoveBird = fn_RemoveGroupMember;
inline constexpr auto& SornBirdGroup_OnRemoval = SpawnGroup_Release;
inline constexpr auto& SornBirdGroup_Start = SpawnGroup_Init;
inline constexpr auto& SornBirdGroup_Attack = SpawnGroup_Waiting;
inline constexpr auto& SornBirdGroup_ProcessMessages = SpawnGroup_Messages;
// One message of type 2: 526 registers the bird it names (the sender is
// the spawner; a full group turns the bird away) and wakes the group, out
// 1; 525 takes the sender out of the group; anything else does nothing.
// Out 0 but for 526.
void fn_SornBirdGroupProcessMessage(struct OBJ_tdst_GameObject* group, int32_t* out, const struct AI_tdst_Message* m);
void fn_StandDownMembers(struct OBJ_tdst_GameObject* group);
int32_t fn_bIsHeroInTriggerZones(struct OBJ_tdst_GameObject* group);
void fn_ClearGroup(struct OBJ_tdst_GameObject* group);
void fn_ClearGroupSpawner(struct OBJ_tdst_GameObject* group);
