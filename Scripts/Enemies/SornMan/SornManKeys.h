// The SornMan model's compiled routines and those of the thrown
// projectile, by the keys of their function files.
#pragma once

#include "SCRkeys.h"

#include <cstdint>

// The projectile's routines by their other names: st_Projectile_LaunchSetup
// is ThrownProjectile_Init, st_Projectile_Messages ThrownProjectile_Messages,
// st_Projectile_Launch ThrownProjectile_Launch, st_Projectile_Flight
// ThrownProjectile_Flight and st_Projectile_Zones
// ThrownProjectile_PresenceSwitch.
#define SORNMAN_KEYS(K)                                                                                                \
    K(0x32000875, SornMan_CombatUpdate, State)                                                                         \
    K(0x320007cc, SornMan_Register, State)                                                                             \
    K(0x320007d6, SornMan_Engage, State)                                                                               \
    K(0x32003477, SornMan_PresenceSwitch, Procedure)                                                                   \
    K(0x320007be, SornMan_AttackState, State)                                                                          \
    K(0x320007bf, SornMan_BlockState, State)                                                                           \
    K(0x320007c3, SornMan_GuardState, State)                                                                           \
    K(0x320007c2, SornMan_StepState, State)                                                                            \
    K(0x320012ae, SornMan_RecoveryState, State)                                                                        \
    K(0x320007d3, SornMan_TauntState, State)                                                                           \
    K(0x320017f4, SornMan_FallState, State)                                                                            \
    K(0x320007c8, SornMan_WaitState, State)                                                                            \
    K(0x320007ca, SornMan_FreeState, State)                                                                            \
    K(0x320017b8, SornMan_FreeStateB, State)                                                                           \
    K(0x3200582d, SornMan_SlideState, State)                                                                           \
    K(0x320007c0, SornMan_Fight, State)                                                                                \
    K(0x32001ab9, SornMan_DeathState, State)                                                                           \
    K(0x320007cf, st_SornMan_CombatMove, State)                                                                        \
    K(0x320007c6, st_SornMan_WaitAction, State)                                                                        \
    K(0x320007d2, st_SornMan_MoveOnce, State)                                                                          \
    K(0x320007d4, st_SornMan_MoveLoop, State)                                                                          \
    K(0x320007c1, st_SornMan_Recoil, State)                                                                            \
    K(0x320007d0, st_SornMan_Fall, State)                                                                              \
    K(0x32000da7, st_SornMan_OneShot, State)                                                                           \
    K(0x320012b3, st_SornMan_Death, State)                                                                             \
    K(0x320012b5, st_SornMan_Performance, State)                                                                       \
    K(0x32001293, st_SornMan_DeactivateListener, State)                                                                \
    K(0x320007c4, st_SornMan_ShortAction, State)                                                                       \
    K(0x320007c9, st_SornMan_Dissolve, State)                                                                          \
    K(0x320012af, st_SornMan_Stagger, State)                                                                           \
    K(0x32001f76, st_SornMan_Teleport, State)                                                                          \
    K(0x32002799, st_SornMan_AttackBrake, State)                                                                       \
    K(0x3200319f, st_SornMan_Cinematic, State)                                                                         \
    K(0x320017f5, st_SornMan_Sliced, State)                                                                            \
    K(0x320007bd, st_SornMan_Messages, State)                                                                          \
    K(0x320007ce, st_SornMan_OrderWait, State)                                                                         \
    K(0x320007d5, st_SornMan_Approach, State)                                                                          \
    K(0x320007d8, st_SornMan_OrderGoToNode, State)                                                                     \
    K(0x320007d9, st_SornMan_OrderApproach, State)                                                                     \
    K(0x320007cd, st_SornMan_Init, State)                                                                              \
    K(0x320007d1, st_SornMan_Airborne, State)                                                                          \
    K(0x32000f91, ThrownProjectile_Init, Callback)                                                                     \
    K(0x32000f94, ThrownProjectile_Messages, Track)                                                                    \
    K(0x32000f93, ThrownProjectile_Launch, State)                                                                      \
    K(0x32000f95, ThrownProjectile_Flight, State)                                                                      \
    K(0x3200347a, ThrownProjectile_PresenceSwitch, Procedure)                                                          \
    K(0x32000f90, st_Projectile_Init, Callback)                                                                        \
    K(0x32000f92, st_Projectile_Detach, Callback)                                                                      \
    K(0x32000f96, st_Projectile_Impact, State)                                                                         \
    K(0x32000f97, st_Projectile_ImpactShake, State)                                                                    \
    K(0x32001fb7, st_Projectile_Expire, State)

// Uses only the routine column, so a row such as SornMan_Fight becomes the declaration int32_t
// SornMan_Fight(). A routine added to the list therefore has to take no arguments and return
// int32_t. The key and the role are used by the enumeration and the table further down.
#define SORNMAN_DECLARE_ROUTINE(key, routine, role) int32_t routine();
// Has to stay above the second names below, which refer to these declarations. Adding a row to the
// list is enough to give a routine its declaration, its key constant and its table row.
SORNMAN_KEYS(SORNMAN_DECLARE_ROUTINE)
#undef SORNMAN_DECLARE_ROUTINE

// The behaviour, order, removal and per-frame states under the names the
// state tables give them: each is the routine of the same key above.
inline constexpr auto& st_SornMan_Attack = SornMan_AttackState;
// These second names are references to the same functions, so their addresses are equal and no
// further routine exists. The words do not match up: st_SornMan_Hit is the routine called
// BlockState, while st_SornMan_Block is a different one. Check this list before you change a state
// by its name.
inline constexpr auto& st_SornMan_Hit = SornMan_BlockState;
// The dodge of the state tables is the step routine, so a change to SornMan_StepState changes both
// names.
inline constexpr auto& st_SornMan_Dodge = SornMan_StepState;
// The routine with Guard in its name serves as the struck state, not as the block.
inline constexpr auto& st_SornMan_Struck = SornMan_GuardState;
// The block state leads to SornMan_RecoveryState, key 0x320012ae, and not to SornMan_BlockState,
// key 0x320007bf.
inline constexpr auto& st_SornMan_Block = SornMan_RecoveryState;
// Not to be mixed up with st_SornMan_Fall, which has a row and a key of its own, 0x320007d0.
inline constexpr auto& st_SornMan_Stunned = SornMan_FallState;
// Refers to the taunt routine, key 0x320007d3. SornMan_WaitState, key 0x320007c8, and
// st_SornMan_WaitAction, key 0x320007c6, are separate routines.
inline constexpr auto& st_SornMan_Wait = SornMan_TauntState;
// The only one of these names that refers to a routine already carrying the st_ prefix. It is the
// airborne state that waits for the ground and then for the landing animation.
inline constexpr auto& st_SornMan_FallRecovery = st_SornMan_Airborne;
// The attack order is served by SornMan_Engage, while the wait, go-to-node and approach orders
// have rows of their own under their st_ names.
inline constexpr auto& st_SornMan_OrderAttack = SornMan_Engage;
// Two routines have Death in their names. This one is key 0x32001ab9; st_SornMan_Death is key
// 0x320012b3 and is not the same state.
inline constexpr auto& st_SornMan_Deactivated = SornMan_DeathState;
// Refers to the first row of the list, key 0x32000875.
inline constexpr auto& st_SornMan_Update = SornMan_CombatUpdate;

// Joins the routine name to a fixed prefix: the row st_SornMan_Messages gives
// SornMan_C_Key_st_SornMan_Messages with the value 0x320007bd, which st_SornMan_Init uses to find
// its message track. The second names above get no constant, so use the name in the list.
#define SORNMAN_KEY_ENUM(key, routine, role) SornMan_C_Key_##routine = key,
// The fixed 32-bit unsigned type holds the keys unchanged, and as the enumeration is unscoped they
// can be passed as plain numbers. The same routine listed twice fails to compile here, but two
// routines given the same key do not, so check a new key by hand.
enum : uint32_t
{
    SORNMAN_KEYS(SORNMAN_KEY_ENUM)
};
#undef SORNMAN_KEY_ENUM

// Routines named by key whose bodies come with the rest of the models: the
// projectile's removal callback, its two end states and its recalled state.
enum : uint32_t
{
    // Repeats the key of st_Projectile_Detach in the list. The four values here are written out by
    // hand, so a key changed in the list has to be changed here as well.
    SornMan_C_Key_ProjectileRemoved = 0x32000f92,
    // The same key as st_Projectile_Impact.
    SornMan_C_Key_ProjectileEndA = 0x32000f96,
    // The same key as st_Projectile_ImpactShake.
    SornMan_C_Key_ProjectileEndB = 0x32000f97,
    // The same key as st_Projectile_Expire.
    SornMan_C_Key_ProjectileRecalled = 0x32001fb7,
};

// Holds one row for each entry, in the order of the list and not in key order: 0x32000875 comes
// before 0x320007cc. A search that needs sorted keys has to sort them first. The second names
// above add no rows.
inline constexpr SCR_tdst_Key SornMan_Keys[] = {SORNMAN_KEYS(SCR_KEY_ROW)};

// Joins the table to the model's name. The table lasts for the whole run, so a list that refers to
// it stays valid after the return.
inline constexpr SCR_tdst_KeyList SornMan_KeyList()
{
    return SCR_KeyList("SornMan", SornMan_Keys);
}
