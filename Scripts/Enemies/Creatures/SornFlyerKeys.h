// The compiled routines of the flying creature, its dissolving copy and the
// network glider, by the keys of their function files.
#pragma once

#include "SCRkeys.h"

#include <cstdint>

// The flyer is the SornBird of the bird groups: one model, one key list.
// Its interaction handler fn_SornFlyerInteraction is
// fn_SornBirdAcceptInteraction of the combat dispatch.
#define SORNFLYER_KEYS(K)                                                                                              \
    K(0x33000905, st_SornFlyer_Init, Callback)                                                                         \
    K(0x33000906, st_SornFlyer_Register, State)                                                                        \
    K(0x3300090a, st_SornFlyer_Unregister, State)                                                                      \
    K(0x0a0005a3, st_SornFlyer_NetFlight, State)                                                                       \
    K(0x0a0005a4, st_SornFlyer_PerchIdle, State)                                                                       \
    K(0x0a0005a8, st_SornFlyer_Update, Track)                                                                          \
    K(0x0a0005ae, st_SornFlyer_Fall, State)                                                                            \
    K(0x0a0005b7, st_SornFlyer_Dying, State)                                                                           \
    K(0x0a0005b9, st_SornFlyer_Messages, Procedure)                                                                    \
    K(0x3300091c, st_SornFlyer_Circle, State)                                                                          \
    K(0x3300091e, st_SornFlyer_Dive, State)                                                                            \
    K(0x3300092a, st_SornFlyer_Approach, State)                                                                        \
    K(0x0a000652, st_SornFlyer_Dead, State)                                                                            \
    K(0x6c000226, st_SornFlyer_TakeOff, State)                                                                         \
    K(0x330051d1, st_SornFlyer_Empty, State)                                                                           \
    K(0x6c000184, st_SornFlyer_Harass, State)                                                                          \
    K(0x6c000186, st_SornFlyer_DiveMissed, State)                                                                      \
    K(0x6c000196, st_SornFlyer_Struck, State)                                                                          \
    K(0x6c0001b3, st_SornFlyer_Wake, State)                                                                            \
    K(0x6c0001b6, st_SornFlyer_Held, State)                                                                            \
    K(0x6c0001b8, st_SornFlyer_Retrieved, State)                                                                       \
    K(0x6c0001be, st_SornFlyer_KindSixHit, State)                                                                      \
    K(0x6c0001c1, st_SornFlyer_Repulsed, State)                                                                        \
    K(0x6c0001c7, st_SornFlyer_RetrievedStanding, State)                                                               \
    K(0x6c0001cd, st_SornFlyer_AfterWalling, State)                                                                    \
    K(0x6c000220, st_SornFlyer_KnockedDown, State)                                                                     \
    K(0x6c0002cc, st_SornFlyer_Death, State)                                                                           \
    K(0x6c00031e, st_SornFlyer_StrikeFront, State)                                                                     \
    K(0x6c000320, st_SornFlyer_StrikeBack, State)                                                                      \
    K(0x6c000351, st_SornFlyer_PerchPoke, State)                                                                       \
    K(0x6c000353, st_SornFlyer_PerchPoked, State)                                                                      \
    K(0x6c000355, st_SornFlyer_PerchLeave, State)                                                                      \
    K(0x6c00038c, st_SornFlyer_PerchTurn, State)

// Each row hands K a key, a routine name and a role, and the macro passed as K decides what
// becomes of them. Rows are not in key order (0x32001f83 stands before 0x32001812), so a row's
// position tells nothing about its key. A row added at the end needs a backslash on the row before
// it, or it falls outside the macro.
#define SORNCORPSE_KEYS(K)                                                                                             \
    K(0x3200180b, st_SornCorpse_Messages, Track)                                                                       \
    K(0x3200180c, st_SornCorpse_Init, Callback)                                                                        \
    K(0x3200180d, st_SornCorpse_Restart, State)                                                                        \
    K(0x32001f83, st_SornCorpse_Wait, State)                                                                           \
    K(0x32001812, st_SornCorpse_Play, State)

// These routine names lack the st_ prefix of the other two lists, and so do their enumerators:
// Creature_C_Key_SornFlyer_Fly here, Creature_C_Key_st_SornFlyer_Circle for the flyer. All three
// lists feed one enum, so a routine may be listed only once among them.
#define GLIDER_KEYS(K)                                                                                                 \
    K(0x6c000305, SornFlyer_Start, Callback)                                                                           \
    K(0x6c000303, SornFlyer_Frame, Track)                                                                              \
    K(0x6c000306, SornFlyer_Fly, State)

// Uses only the routine name; key and role are dropped. The semicolon is part of the macro, so the
// lists can be expanded with nothing between them. The routines take no parameters: a state finds
// its object and variables through the current-object globals, as FL_STATE does.
#define CREATURES_DECLARE_ROUTINE(key, routine, role) int32_t routine();
// These declarations have to come before the SornBird_ references further down, which bind to two
// of the functions. A listed routine without a body still compiles here and fails only at link
// time, once something uses it.
SORNFLYER_KEYS(CREATURES_DECLARE_ROUTINE)
SORNCORPSE_KEYS(CREATURES_DECLARE_ROUTINE)
GLIDER_KEYS(CREATURES_DECLARE_ROUTINE)
#undef CREATURES_DECLARE_ROUTINE

#define CREATURES_KEY_ENUM(key, routine, role) Creature_C_Key_##routine = key,
enum : uint32_t
{
    // Every enumerator brings its own comma, so the three lists join into one enum. The row of
    // st_SornFlyer_PerchIdle becomes Creature_C_Key_st_SornFlyer_PerchIdle = 0x0a0005a4, the value
    // that states pass to FL_Routine to name their successor. A repeated key would go unnoticed
    // here, since two enumerators may share a value; a repeated routine name would not compile.
    SORNFLYER_KEYS(CREATURES_KEY_ENUM) SORNCORPSE_KEYS(CREATURES_KEY_ENUM) GLIDER_KEYS(CREATURES_KEY_ENUM)
};
#undef CREATURES_KEY_ENUM

// The two retrieved states under the names the SornMan's interaction table
// gives the bird.
inline constexpr auto& SornBird_Retrieved = st_SornFlyer_Retrieved;
// A reference to the function, not a second routine: both names give the same address, so a
// comparison of routines cannot tell them apart.
inline constexpr auto& SornBird_RetrievedStanding = st_SornFlyer_RetrievedStanding;

// The array takes its length from the list, so a new row needs no count changed. Being inline, it
// is one object for the whole program although many sources may include this header.
inline constexpr SCR_tdst_Key SornFlyer_Keys[] = {SORNFLYER_KEYS(SCR_KEY_ROW)};
inline constexpr SCR_tdst_Key SornCorpse_Keys[] = {SORNCORPSE_KEYS(SCR_KEY_ROW)};
inline constexpr SCR_tdst_Key Glider_Keys[] = {GLIDER_KEYS(SCR_KEY_ROW)};

// Pairs the table with a text name. As a constexpr function it can be used in constant
// expressions, and it must stay below the table it names.
inline constexpr SCR_tdst_KeyList SornFlyer_KeyList()
{
    return SCR_KeyList("SornFlyer", SornFlyer_Keys);
}
inline constexpr SCR_tdst_KeyList SornCorpse_KeyList()
{
    return SCR_KeyList("SornCorpse", SornCorpse_Keys);
}
inline constexpr SCR_tdst_KeyList Glider_KeyList()
{
    // The text differs from the C++ prefix Glider_, so a search for one does not find the other.
    return SCR_KeyList("NetworkGlider", Glider_Keys);
}
