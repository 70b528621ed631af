// The Actor_Manager model: the actor registry's variables and its compiled
// routines by the keys of their function files. Its lists keep one run of
// 50 entries per actor type (0-2), packed from entry 0.
#pragma once

#include "SCRkeys.h"
#include "SCRvars.h"

#include <cstdint>
#include <string_view>

// Lays out the registry's variables as a compile-time table, so code reaches them by name while
// the offsets stay fixed. Below it, one key list expands into the routine declarations, the key
// constants and the rows handed out by Actor_KeyList. The two sizes here shape both actor lists
// and bound every index into them.
inline constexpr int32_t Actor_C_Types = 3;
inline constexpr int32_t Actor_C_PerType = 50;

// Offsets must match the stored layout, in which a list's entries follow a header of 4 bytes per
// dimension. The inactive list starts at 240, so its entries start at 248, and 150 entries of 4
// bytes end at 848, where mk_FlagsOwnerKey sits.
inline constexpr SCR_tdst_Var Actor_Vars[] = {
    {"mf_DelayStart", 208, SCR_C_Float, 1, 0, 0, "mt_WaitStart"},
    {"mi_Flags", 212, SCR_C_Int, 1, 0, 0, "mi_SavedState"},
    {"mi_ActiveCount", 216, SCR_C_Int, Actor_C_Types, 1},
    {"mb_UseDelay", 232, SCR_C_Int},
    {"mf_Delay", 236, SCR_C_Float, 1, 0, 0, "mf_WaitTime"},
    {"mo_InactiveActors", 240, SCR_C_Object, Actor_C_Types * Actor_C_PerType, 2, 0, nullptr, Actor_C_PerType},
    {"mk_FlagsOwnerKey", 848, SCR_C_Int, 1, 0, static_cast<uint32_t>(-1), "mk_StateOwner"},
    {"mo_ActiveActors", 856, SCR_C_Object, Actor_C_Types * Actor_C_PerType, 2, 0, nullptr, Actor_C_PerType},
    {"mi_InactiveCount", 1464, SCR_C_Int, Actor_C_Types, 1},
};
static_assert(!SCR_b_VarsOverlap(Actor_Vars), "two actor registry variables share bytes");
static_assert(SCR_Var(Actor_Vars, "mo_ActiveActors").ul_Offset + 8 == 864);
static_assert(SCR_Var(Actor_Vars, "mo_InactiveActors").ul_Offset + 8 == 248);
// The small level model that waits and saves one state word is this model.
inline constexpr const auto& SmallEnemyModels_A = Actor_Vars;

// Being consteval, the name search costs nothing at run time, and the name must be a constant. The
// result refers into Actor_Vars, so its address may be kept.
consteval const SCR_tdst_Var& ActorVar(std::string_view name)
{
    return SCR_Var(Actor_Vars, name);
}

// A new routine needs one row here; the declaration, the Actor_C_Key_ constant and the Actor_Keys
// row all follow from it.
#define ACTOR_KEYS(K)                                                                                                  \
    K(0x080003ac, st_Actor_Manager_Messages, State)                                                                    \
    K(0x080003ad, st_Actor_Manager_Delay, Track)                                                                       \
    K(0x32000868, st_Actor_Manager_Wait, State)                                                                        \
    K(0x320003a8, st_Actor_Manager_Prepare, Callback)                                                                  \
    K(0x320003a9, st_Actor_Manager_Start, Callback)                                                                       \
    K(0x32002fa0, st_Actor_Manager_Release, Callback)

#define ACTOR_DECLARE_ROUTINE(key, routine, role) int32_t routine();
ACTOR_KEYS(ACTOR_DECLARE_ROUTINE)
#undef ACTOR_DECLARE_ROUTINE

#define ACTOR_KEY_ENUM(key, routine, role) Actor_C_Key_##routine = key,
enum : uint32_t
{
    ACTOR_KEYS(ACTOR_KEY_ENUM)
};
#undef ACTOR_KEY_ENUM

inline constexpr SCR_tdst_Key Actor_Keys[] = {ACTOR_KEYS(SCR_KEY_ROW)};

inline constexpr SCR_tdst_KeyList Actor_KeyList()
{
    return SCR_KeyList("Actor", Actor_Keys);
}
