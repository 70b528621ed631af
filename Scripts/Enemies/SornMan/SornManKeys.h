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

#define SORNMAN_DECLARE_ROUTINE(key, routine, role) int32_t routine();
SORNMAN_KEYS(SORNMAN_DECLARE_ROUTINE)
#undef SORNMAN_DECLARE_ROUTINE

#define SORNMAN_KEY_ENUM(key, routine, role) SornMan_C_Key_##routine = key,
enum : uint32_t
{
    SORNMAN_KEYS(SORNMAN_KEY_ENUM)
};
#undef SORNMAN_KEY_ENUM

// Routines named by key whose bodies come with the rest of the models: the
// projectile's removal callback, its two end states and its recalled state.
enum : uint32_t
{
    SornMan_C_Key_ProjectileRemoved = 0x32000f92,
    SornMan_C_Key_ProjectileEndA = 0x32000f96,
    SornMan_C_Key_ProjectileEndB = 0x32000f97,
    SornMan_C_Key_ProjectileRecalled = 0x32001fb7,
};

inline constexpr SCR_tdst_Key SornMan_Keys[] = {SORNMAN_KEYS(SCR_KEY_ROW)};

inline constexpr SCR_tdst_KeyList SornMan_KeyList()
{
    return SCR_KeyList("SornMan", SornMan_Keys);
}
