// The level puzzles' compiled routines by the keys of their function files.
#pragma once

#include "SCRkeys.h"

// Keeps one list of the puzzle routines, each row giving a key, a routine name and a role, and
// expands it twice so that declarations and key constants cannot drift apart. The row for
// LightBeam_Init yields the declaration int32_t LightBeam_Init(); and the constant
// Level_C_Key_LightBeam_Init, equal to 0x32002b82. The list macro stays defined after the header,
// so an includer can expand it again with a K of its own, while the two helper macros are
// undefined once used. Rows are not sorted by key, so a search must not rely on their order.
#define LEVEL_PUZZLE_KEYS(K)                                                                                           \
    K(0x32002b82, LightBeam_Init, Callback)                                                                            \
    K(0x32002b88, LightBeam_Messages, Track)                                                                           \
    K(0x32002b83, FourteenSlotPuzzle_Restore, Callback)                                                                \
    K(0x32002b84, FourteenSlotPuzzle_CleanUp, Callback)                                                                \
    K(0x32002b89, LightBeam_Main, State)                                                                               \
    K(0x32016862, LightBeam_RefreshBeams, Callback)                                                                    \
    K(0x32040aa0, LightBeam_Save, Callback)                                                                            \
    K(0x700000d9, BoneMountSwitch_Messages, Track)                                                                     \
    K(0x700000db, BoneMountSwitch_Init, Callback)                                                                      \
    K(0x700001e0, GP13_Init, Callback)                                                                                 \
    K(0x700001e7, GP13_Messages, Track)                                                                                \
    K(0x700001eb, GP13_Opening, State)                                                                                 \
    K(0x700001fd, GP13_SolvedRelease, State)                                                                           \
    K(0x700001fe, GP13_FinaleBeams, State)                                                                             \
    K(0x7000020c, GP13_MachineMotion, State)                                                                           \
    K(0x70000439, GP13_SpeakerActions, State)                                                                          \
    K(0x70000507, GP13_Setup, Callback)                                                                                \
    K(0x70000509, GP13_SkipWatcher, State)                                                                             \
    K(0x70005013, GP13_Hints, State)                                                                                   \
    K(0x70005daa, GP13_StopPivotSound, Callback)                                                                       \
    K(0x70005dad, GP13_DeleteBeams, Callback)                                                                          \
    K(0x700001d9, GP73_Forges_ShutTimedPipes, State)                                                                   \
    K(0x70000176, GP73_Forges_Init, Callback)                                                                          \
    K(0x70000177, GP73_Forges_Messages, Track)                                                                         \
    K(0x70000315, PuzzleSequence_Messages, Track)                                                                      \
    K(0x70001f6b, PuzzleSequence_ReaimCloths, Callback)                                                                \
    K(0x70000318, PuzzleSequence_Init, Callback)                                                                       \
    K(0x700004d1, PuzzleSequence_CallOut, State)                                                                       \
    K(0x700004d3, PuzzleSequence_FindHero, Callback)                                                                   \
    K(0x700004da, PuzzleSequence_CallAgain, State)                                                                     \
    K(0x700023ae, PuzzleSequence_Hum, Track)                                                                           \
    K(0x7000031d, PuzzleSequence_Step, State)                                                                          \
    K(0x700004d5, PuzzleSequence_Narration, State)                                                                     \
    K(0x32002a6c, FourCarrierMechanism_Messages, Track)                                                                \
    K(0x32002a6d, FourCarrierMechanism_Init, Callback)                                                                 \
    K(0x32002a6e, FourCarrierMechanism_Start, State)                                                                   \
    K(0x32002a6f, FourCarrierMechanism_Run, State)                                                                     \
    K(0x3200e5aa, BoneMount_Mount, Callback)                                                                           \
    K(0x32003797, Dissolve_Messages, Track)                                                                            \
    K(0x3200379a, Dissolve_Init, Callback)                                                                             \
    K(0x330012d4, HeroBurst_Stop, Callback)                                                                            \
    K(0x33000d3f, ScaleBurst_Keys, Callback)                                                                           \
    K(0x33000d44, ScaleBurst_Start, Callback)                                                                          \
    K(0x33000d4f, ScaleBurst_Animate, State)                                                                           \
    K(0x330008b1, TimedRemoval_State1, Callback)                                                                       \
    K(0x330008b3, TimedRemoval_State2, State)

// Takes all three columns because K is called with three arguments in each row, though only
// routine is used here. The semicolon belongs inside the macro: the rows follow one another with
// nothing between them, so without it the declarations would run together.
#define LEVEL_PUZZLE_DECLARE_ROUTINE(key, routine, role) int32_t routine();
// Each routine becomes an ordinary function with no parameters and an int32_t result. A new row
// therefore only promises the routine: if nothing defines it, the error appears at link time, and
// only when something uses it. A new last row also needs a backslash on the row before it, or the
// list ends early.
LEVEL_PUZZLE_KEYS(LEVEL_PUZZLE_DECLARE_ROUTINE)
#undef LEVEL_PUZZLE_DECLARE_ROUTINE

#define LEVEL_PUZZLE_KEY_ENUM(key, routine, role) Level_C_Key_##routine = key,
enum : uint32_t
{
    // The helper supplies the comma after each constant, and C++ allows the one left after the
    // last. Listing a routine twice fails to compile here, since the enumerator would be defined
    // again, although the repeated declaration alone would be accepted. Two different routines
    // given the same key do compile and simply get equal constants, so a new key has to be
    // compared with the existing rows by hand.
    LEVEL_PUZZLE_KEYS(LEVEL_PUZZLE_KEY_ENUM)
};
#undef LEVEL_PUZZLE_KEY_ENUM
