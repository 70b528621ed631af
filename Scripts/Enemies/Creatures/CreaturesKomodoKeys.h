// The compiled routines of the griffin, the network carrier, the komodo and
// its column manager, the proximity animator, the combat-list object and
// two small shared routines, by the keys of their function files.
#pragma once

#include "SCRkeys.h"

#include <cstdint>

// Older names of the same routines: SornGriffin_Watch (the guard),
// SornGriffin_Frame (the weapons state), NetworkMover_Start and
// NetworkMover_OnRemoval (the carrier's init and release), SornKomodo_Idle
// (the report state), SornKomodo_Dead (the finished state); the
// ProximityAnimator's and the CombatListObject's states are also the small
// model's (SmallEnemyModels.h). Among the
// procedures, fn_GriffinSetAction is fn_SetGriffinAction,
// fn_GriffinActionWithReset fn_StartGriffinAction, fn_GriffinApplyConfig
// fn_ApplyGriffinController; fn_KomodoProcessMessage and fn_KomodoTakeHit are
// the komodo's message state, fn_KomodoApplyHit fn_ApplyPendingDamage,
// fn_KomodoBlockNode fn_SetColumnOccupant, fn_KomodoFindColumn
// fn_DetectClimbKind, fn_KomodoOnColumn fn_AttachToClimb and
// fn_GetKomodoStateFlags fn_SornKomodoGetStateFlags.
// The komodo's frame runs on its tick key: the other frame key one
// description gives it, 0x64008ca5, is the carried object's attach state
// (st_CompanionCarried_Attach).
#define CREATURESKOMODO_KEYS(K)                                                                                        \
    K(0x33000e0e, st_SornGriffin_Init, Callback)                                                                       \
    K(0x33000e18, st_SornGriffin_Guard, State)                                                                         \
    K(0x330011e3, st_SornGriffin_Guard2, State)                                                                        \
    K(0x0a00078f, st_SornGriffin_Weapons, Track)                                                                       \
    K(0x33001176, st_SornGriffin_Struggle, State)                                                                      \
    K(0x330011af, st_GriffinController_Register, Callback)                                                             \
    K(0x010000a1, st_NetCarrier_Init, Callback)                                                                        \
    K(0x010000a2, st_NetCarrier_Place, Track)                                                                          \
    K(0x010000a3, st_NetCarrier_Messages, State)                                                                       \
    K(0x010000a4, st_NetCarrier_Move, State)                                                                           \
    K(0x320029c1, st_NetCarrier_Go, State)                                                                             \
    K(0x32002ee0, st_NetCarrier_Release, Callback)                                                                     \
    K(0x33000a8a, SornKomodo_Start, Callback)                                                                          \
    K(0x0a0006b2, st_SornKomodo_Tick, Track)                                                                           \
    K(0x0a0006b3, st_SornKomodo_Messages, State)                                                                       \
    K(0x0a0006af, st_SornKomodo_Chase, State)                                                                          \
    K(0x0a0006bc, st_SornKomodo_Attack, State)                                                                         \
    K(0x0a0006c4, st_SornKomodo_Fall, State)                                                                           \
    K(0x0a0006c5, st_SornKomodo_Vanish, State)                                                                         \
    K(0x0a0006c6, st_SornKomodo_Dead, State)                                                                           \
    K(0x0a0006f9, st_SornKomodo_Jump, State)                                                                           \
    K(0x0a000709, st_SornKomodo_Idle, State)                                                                           \
    K(0x0a00073a, st_SornKomodo_Report, State)                                                                         \
    K(0x0a00076d, st_SornKomodo_Grounded, State)                                                                       \
    K(0x0a000773, st_SornKomodo_Finished, State)                                                                       \
    K(0x0a00071e, SornKomodoColumns_Start, Callback)                                                                   \
    K(0x0a000722, SornKomodoColumns_Update, Track)                                                                     \
    K(0x70001ae9, st_ProximityAnimator_Messages, Track)                                                                \
    K(0x70001aef, st_ProximityAnimator_Rise, State)                                                                    \
    K(0x70001af0, st_ProximityAnimator_Lower, State)                                                                   \
    K(0x70001af1, st_ProximityAnimator_TriggerWait, State)                                                             \
    K(0x70001af2, st_ProximityAnimator_Return, State)                                                                  \
    K(0x70001af3, st_ProximityAnimator_Receive, Callback)                                                              \
    K(0x70001af7, st_ProximityAnimator_Rest, State)                                                                    \
    K(0x70001af8, st_ProximityAnimator_Up, State)                                                                      \
    K(0x70001af9, st_ProximityAnimator_Hold, State)                                                                    \
    K(0x70001b02, st_ProximityAnimator_Pause, State)                                                                   \
    K(0x70001b04, st_ProximityAnimator_Init, Callback)                                                                 \
    K(0x64000504, st_CombatListObject_Leave, State)                                                                    \
    K(0x64000505, st_CombatListObject_Join, State)                                                                     \
    K(0x70005da8, SmallEnemyModels_A_Stop, State)                                                                      \
    K(0x3201001c, fn_EnableMessageReceiveF4000, Callback)

#define CREATURESKOMODO_DECLARE_ROUTINE(key, routine, role) int32_t routine();
CREATURESKOMODO_KEYS(CREATURESKOMODO_DECLARE_ROUTINE)
#undef CREATURESKOMODO_DECLARE_ROUTINE

#define CREATURESKOMODO_KEY_ENUM(key, routine, role) CreaturesKomodo_C_Key_##routine = key,
enum : uint32_t
{
    CREATURESKOMODO_KEYS(CREATURESKOMODO_KEY_ENUM)
};
#undef CREATURESKOMODO_KEY_ENUM

// The message-box routine is registered by two models.
inline constexpr SCR_tdst_Key CreaturesKomodo_Keys[] = {
    CREATURESKOMODO_KEYS(SCR_KEY_ROW) SCR_KEY_ROW(0x320036c6, fn_EnableMessageReceiveF4000, Callback)};

inline constexpr SCR_tdst_KeyList CreaturesKomodo_KeyList()
{
    return SCR_KeyList("CreaturesKomodo", CreaturesKomodo_Keys);
}
