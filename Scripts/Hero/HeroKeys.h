// The hero's compiled routines by the keys of their function files. Data,
// other scripts and the track built-ins name them by these keys, so every
// routine data can name is registered, built or not yet.
#pragma once

#include "SCRkeys.h"

#include <cstdint>

// One table of rows, each holding a 32-bit key, a routine name and a role, feeds the rest of the
// header. It is expanded three times: into function declarations, into enum constants for the
// keys, and into a constexpr array that Hero_KeyList hands out. Since the three come from the same
// rows, a routine added or removed here changes in all of them at once and they cannot drift
// apart. The role column reaches only the array, because the other two expansions drop it.
#define HERO_KEYS(K)                                                                                                   \
    K(0x0a000420, Varek_Setup, Callback)                                                                               \
    K(0xbb000011, Varek_Init, Callback)                                                                                \
    K(0xbb00002f, Varek_FrameControl, Track)                                                                           \
    K(0xbb000030, Varek_FrameBookkeeping, Track)                                                                       \
    K(0xbb000020, Varek_Messages, Procedure)                                                                           \
    K(0x3300581d, Varek_EndSlowMotionEffect, Procedure)                                                                \
    K(0xbb000013, Varek_MainState, State)                                                                              \
    K(0x33000f20, Varek_ForcedStep, State)                                                                             \
    K(0x0a0001fa, Varek_SettleOnLedge, State)                                                                          \
    K(0xbb000014, Varek_OrientToObject, State)                                                                         \
    K(0x057cc994, Varek_TurnOut, State)                                                                                \
    K(0x33000fe7, Varek_Settle, State)                                                                                 \
    K(0xbb000028, Varek_JumpToTarget, State)                                                                           \
    K(0xbb000016, Varek_Jump, State)                                                                                   \
    K(0x33000bb9, Varek_PoleJumpTurn, State)                                                                           \
    K(0x3300581b, Varek_AltFall, State)                                                                                \
    K(0xbb00001c, Varek_Walling, State)                                                                                \
    K(0xbb000019, Varek_Hang, State)                                                                                   \
    K(0x33000d26, Varek_HangAttack, State)                                                                             \
    K(0x057ccadb, Varek_HangSwing, State)                                                                              \
    K(0x057cc9cb, Varek_HangSwinging, State)                                                                           \
    K(0x057cc96f, Varek_LedgeEntry, State)                                                                             \
    K(0x057ccad7, Varek_PoleSwing, State)                                                                              \
    K(0x4e000910, Varek_EdgeWalk, State)                                                                               \
    K(0x33000dbe, Varek_EdgeWalkStrike, State)                                                                         \
    K(0x330007ec, Varek_EdgeWalkHop, State)                                                                            \
    K(0xbb000024, Varek_RopeClimb, State)                                                                              \
    K(0x33000926, Varek_RopeAttack, State)                                                                             \
    K(0x33000641, Varek_RopeSwing, State)                                                                              \
    K(0x057cc848, Varek_Column, State)                                                                                 \
    K(0x33000b82, Varek_ColumnAttack, State)                                                                           \
    K(0x330005a0, Varek_ColumnJumpAcross, State)                                                                       \
    K(0x057ccb4d, Varek_SwordFight, State)                                                                             \
    K(0x0a000529, Varek_FinishingStab, State)                                                                          \
    K(0x057cca46, Varek_Beam, State)                                                                                   \
    K(0x33000dd2, Varek_BeamAttack, State)                                                                             \
    K(0x33000166, Varek_VaultOverEnemy, State)                                                                         \
    K(0x330008d9, Varek_KnockedDown, State)                                                                            \
    K(0x33000c23, Varek_HitStagger, State)                                                                             \
    K(0xbb000017, Varek_Death, State)                                                                                  \
    K(0x33000819, Varek_Sequence, State)                                                                               \
    K(0x33000f22, Varek_WallAttack, State)                                                                             \
    K(0x33000f7e, Varek_PowerStance, State)                                                                            \
    K(0x057ccbbc, Varek_PowerCharge, State)                                                                            \
    K(0x330008c2, Varek_LandingRecovery, State)                                                                        \
    K(0x33001341, Varek_LifeUpgrade, State)                                                                            \
    K(0x057cc71e, Varek_PushPull, State)                                                                               \
    K(0x0a0007b9, Varek_PushPullAlign, Procedure)                                                                      \
    K(0xbb00001a, Varek_LeverPush, State)                                                                              \
    K(0x330009f6, Varek_LeverFollowThrough, State)                                                                     \
    K(0x057ccc10, Varek_Drink, State)                                                                                  \
    K(0xbb000021, Varek_FreeFly, State)                                                                                \
    K(0x057cc9a6, Varek_FindJumpTarget, Procedure)                                                                     \
    K(0x0a00077d, Varek_FindJumpTargetB, Procedure)                                                                    \
    K(0xbb00002a, Varek_ProbeSideLanding, Procedure)                                                                   \
    K(0xbb000023, Varek_DebugChecks, Procedure)                                                                        \
    K(0x33001127, Varek_ReapplyState, Track)                                                                           \
    K(0x330001bb, Varek_EffectsTrack, Track)                                                                           \
    K(0x0a000434, Varek_HandPlacement, Track)                                                                          \
    K(0x7b00142e, Varek_LendActionKit, Track)

// The key and the role are dropped here, so a State, a Track, a Procedure and a Callback all get
// the same signature: no arguments and an int32_t result. The first row becomes int32_t
// Varek_Setup();. A definition that returns another type clashes with this declaration, while one
// that takes parameters becomes a separate overload and leaves the declared routine undefined.
#define HERO_DECLARE_ROUTINE(key, routine, role) int32_t routine();
// The declarations land in the global namespace, so the definitions must be there too and not
// inside an unnamed or named namespace. Repeating a function declaration is legal in C++, so a
// routine listed twice passes this expansion and is stopped only by the enum below.
HERO_KEYS(HERO_DECLARE_ROUTINE)
#undef HERO_DECLARE_ROUTINE

#define HERO_KEY_ENUM(key, routine, role) Hero_C_Key_##routine = key,
enum : uint32_t
{
    // Token pasting builds the constant's name, so the row of Varek_Jump gives
    // Hero_C_Key_Varek_Jump = 0xbb000016. The fixed uint32_t type matters, since keys such as
    // 0xbb000011 are above 0x7fffffff and do not fit a signed 32-bit integer. Two rows with the
    // same routine name fail to compile here, but two rows with the same key do not, because
    // enumerators may share a value. A new key must therefore be checked against the table by
    // hand.
    HERO_KEYS(HERO_KEY_ENUM)
};
#undef HERO_KEY_ENUM

// The rows follow each other with no comma in the table, so SCR_KEY_ROW has to supply its own
// separator. The array takes its length from the number of rows and keeps their order. Being
// inline, it is one object shared by the sources that include this header, not a copy in each.
inline constexpr SCR_tdst_Key Hero_Keys[] = {HERO_KEYS(SCR_KEY_ROW)};

// The list is built from Hero_Keys, which has static storage, so a caller may keep the result
// without the rows going out of scope. Being constexpr, the function can be called where a
// constant expression is needed, as long as SCR_KeyList allows it.
inline constexpr SCR_tdst_KeyList Hero_KeyList()
{
    // The array is passed by name with no row count beside it, so adding a row to the table needs
    // no change here. The text "Hero" is the label that goes with this set of keys.
    return SCR_KeyList("Hero", Hero_Keys);
}
