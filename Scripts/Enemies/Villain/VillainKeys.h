// The villain's compiled routines, by the keys of their function files: the
// fighting copies (Orvane_Boss), their drone manager and the villain.
// Older notes name some of them otherwise: Orvane_Boss_Start (0x7000045b),
// Orvane_Boss_Remove (0x7000045c), Orvane_Boss_Guard (0x7000045d),
// Orvane_Boss_Attack (0x7000045e), Orvane_Boss_Die (0x70000461),
// Orvane_Boss_Reposition (0x70000486), Orvane_Boss_Update (0x7000048a),
// Orvane_Boss_GuardStance (0x700005b8), Orvane_Boss_Parry (0x7000137a),
// Orvane_Boss_Stunned (0x700013ae); Orvane_ProcessMessages (0x6c000104),
// Orvane_Phase1 (0x7000138e), Orvane_Phase2 (0x7000138f), Orvane_Phase7
// (0x6c00010d).
#pragma once

#include "SCRkeys.h"

#include <cstdint>

// Pairs each routine's key with its name and role, in lists that take a macro K and apply it to
// every row. VILLAIN_KEYS joins the lists, and the rest of the header expands that one list three
// times: into function declarations, into Villain_C_Key_ constants and into the rows of
// Villain_Keys, which Villain_KeyList hands out. A row added to a list therefore reaches all three
// at once, and they cannot drift apart. The routine itself still has to be defined elsewhere under
// the same name, without parameters and returning int32_t.
#define ORVANEBOSS_KEYS(K)                                                                                             \
    K(0x70000457, st_OrvaneBoss_Messages, State)                                                                       \
    K(0x7000045a, st_OrvaneBoss_Reset, State)                                                                          \
    K(0x7000045b, st_OrvaneBoss_First, Track)                                                                          \
    K(0x7000045c, st_OrvaneBoss_Removal, Callback)                                                                     \
    K(0x7000045d, st_OrvaneBoss_GuardWait, State)                                                                      \
    K(0x7000045e, st_OrvaneBoss_CloseAttack, State)                                                                    \
    K(0x7000045f, st_OrvaneBoss_Sequence, State)                                                                       \
    K(0x70000460, st_OrvaneBoss_Swing, State)                                                                          \
    K(0x70000461, st_OrvaneBoss_Death, State)                                                                          \
    K(0x70000462, st_OrvaneBoss_Navigate, State)                                                                       \
    K(0x70000463, st_OrvaneBoss_NeutralPause, State)                                                                   \
    K(0x70000464, st_OrvaneBoss_Hold, State)                                                                           \
    K(0x70000465, st_OrvaneBoss_Counter, State)                                                                        \
    K(0x70000466, st_OrvaneBoss_GuardPause, State)                                                                     \
    K(0x7000046c, st_OrvaneBoss_HeavyHit, State)                                                                       \
    K(0x7000046e, st_OrvaneBoss_Dispatcher, State)                                                                     \
    K(0x70000486, st_OrvaneBoss_Strafe, State)                                                                         \
    K(0x7000048a, st_OrvaneBoss_Sensing, State)                                                                        \
    K(0x70000531, st_OrvaneBoss_Approach, State)                                                                       \
    K(0x700005b8, st_OrvaneBoss_WeaponOffWait, State)                                                                  \
    K(0x700006b0, st_OrvaneBoss_Taunt, State)                                                                          \
    K(0x70001376, st_OrvaneBoss_Setup, State)                                                                          \
    K(0x70001379, st_OrvaneBoss_Stop, State)                                                                           \
    K(0x7000137a, st_OrvaneBoss_HitReaction, State)                                                                    \
    K(0x700013ae, st_OrvaneBoss_KnockedDown, State)

// Rows need not ascend by key: 0x7000137e stands before 0x7000137c here, so code that walks
// Villain_Keys cannot assume a sorted table.
#define DRONEMANAGER_KEYS(K)                                                                                           \
    K(0x7000047b, Orvane_Combat_Manager_EnableMessages, State)                                                         \
    K(0x7000047c, Orvane_Combat_Manager_Init, Track)                                                                   \
    K(0x7000137e, Orvane_Combat_Manager_Update, State)                                                                 \
    K(0x7000137c, Orvane_Combat_Manager_Coordinate, State)

// Keys come from two ranges, and a phase number does not always lead to its key. Phases 0 to 5 run
// from 0x7000138d to 0x70001392, so phase 3 is 0x7000138d + 3 = 0x70001390, but phase 6 is
// 0x6c0000dd. Use the named constants instead of adding to a key.
#define ORVANE_KEYS(K)                                                                                                 \
    K(0x700013f1, st_Orvane_Effects, State)                                                                            \
    K(0x6c0000cd, st_Orvane_Start, Track)                                                                              \
    K(0x6c00010d, st_Orvane_Defeat, State)                                                                             \
    K(0x6c0000ce, st_Orvane_Setup, State)                                                                              \
    K(0x700013e0, st_Orvane_ReactionGesture, State)                                                                    \
    K(0x6c0000dd, st_Orvane_Phase6, State)                                                                             \
    K(0x6c000104, st_Orvane_Messages, State)                                                                           \
    K(0x6c000107, st_Orvane_KeyPress, State)                                                                           \
    K(0x7000138d, st_Orvane_Phase0, State)                                                                             \
    K(0x7000138e, st_Orvane_Phase1, State)                                                                             \
    K(0x7000138f, st_Orvane_Phase2, State)                                                                             \
    K(0x70001390, st_Orvane_Phase3, State)                                                                             \
    K(0x70001391, st_Orvane_Phase4, State)                                                                             \
    K(0x70001392, st_Orvane_Phase5, State)                                                                             \
    K(0x70001394, st_Orvane_Tracking, State)

// The sample's boss room: the point that brings the hero into the room, the
// summoner that has the villain make his copies, and the marks of the
// drone manager's list.
#define BOSSROOM_KEYS(K)                                                                                               \
    K(0x0e06b400, BossRoom_PlaceHero, Track)                                                                           \
    K(0x0e083400, BossRoom_SummonCopies, Track)                                                                        \
    K(0x0e083401, BossRoom_MarkDrone, Track)                                                                          \
    K(0x0e088400, Arena_WatchVillain, Track)

// The order of the lists here is the order of the rows in Villain_Keys: 25 for the copies, 4 for
// the drone manager, 15 for the villain and 4 for the room, 48 in all. A routine named twice stops
// the build, since its constant would be defined twice; a key used twice under different names
// passes the enum without an error, so check a new key against all the lists.
#define VILLAIN_KEYS(K) ORVANEBOSS_KEYS(K) DRONEMANAGER_KEYS(K) ORVANE_KEYS(K) BOSSROOM_KEYS(K)

// Uses only the middle column; K(0x7000045a, st_OrvaneBoss_Reset, State) becomes int32_t
// st_OrvaneBoss_Reset();. A definition with another return type will not compile where this header
// is included.
#define VILLAIN_DECLARE_ROUTINE(key, routine, role) int32_t routine();
VILLAIN_KEYS(VILLAIN_DECLARE_ROUTINE)
#undef VILLAIN_DECLARE_ROUTINE

#define VILLAIN_KEY_ENUM(key, routine, role) Villain_C_Key_##routine = key,
enum : uint32_t
{
    // The name is pasted behind the prefix, so the taunt row gives
    // Villain_C_Key_st_OrvaneBoss_Taunt = 0x700006b0. The enum is unscoped and based on uint32_t,
    // so its constants go without a cast into parameters such as the key of VL_SetTrack.
    VILLAIN_KEYS(VILLAIN_KEY_ENUM)
};
#undef VILLAIN_KEY_ENUM

// The network glider's flight state (its states come with the level's
// other small models).
inline constexpr uint32_t Villain_C_Key_GliderFlight = 0x6c000306;

// Built at compile time, and being inline it is one table for the whole program however many
// sources include the header. The glider's constant above belongs to none of the lists and so has
// no row here.
inline constexpr SCR_tdst_Key Villain_Keys[] = {VILLAIN_KEYS(SCR_KEY_ROW)};

inline constexpr SCR_tdst_KeyList Villain_KeyList()
{
    // The table has static storage, so a list that refers to its rows stays valid after the
    // return.
    return SCR_KeyList("Villain", Villain_Keys);
}
