// The small level-flow, sound and switch models, the credits roll and the
// in-game menu trigger, by the keys of their function files.
#pragma once

#include "SCRkeys.h"

#include <cstdint>

// Ties each function-file key to a compiled routine and its role through one list expanded three
// times: into prototypes, into key constants and into rows of a constexpr table, which the
// function at the end wraps as a named key list. A new entry here therefore reaches all three. The
// message-box keys have their own list because three of them share one routine, and the constants
// are named after the routine: in this list they would define the same enumerator three times.
#define FLOWMODELS_KEYS(K)                                                                                             \
    K(0x33000b93, ScreenFlash_Start, Track)                                                                            \
    K(0x33000b9f, ScreenFlash_Flash, State)                                                                            \
    K(0x33000b9d, ScreenFlash_End, State)                                                                              \
    K(0x32000f52, FrameCounters_Raise, Track)                                                                          \
    K(0x057cc968, BoneCopy_Attach, Track)                                                                              \
    K(0x3300011a, ActorRegistration_Register, Track)                                                                   \
    K(0x0a00018e, ShuttleMover_Start, Track)                                                                           \
    K(0x0a00018f, ShuttleMover_TurnTest, Callback)                                                                     \
    K(0x06003096, SmallFlow_SoundsOnMessage, Track)                                                                    \
    K(0x03000567, SmallFlow_ReturnWorld, Track)                                                                        \
    K(0x0b004612, SmallFlow_IntegerTable, Track)                                                                       \
    K(0x3202a4fb, SmallFlow_Nothing, Track)                                                                            \
    K(0x3202a4fc, SmallFlow_ModelCheck, Track)                                                                         \
    K(0x3204b0ed, SoundSwitch_Messages, State)                                                                         \
    K(0x3204b0f1, SoundSwitch_Start, Track)                                                                            \
    K(0x3204b0f2, SoundSwitch_Save, Callback)                                                                          \
    K(0x3200031f, SmallFlow_OneShotSounds, Track)                                                                      \
    K(0x320003f5, SmallFlow_SetUp, Callback)                                                                           \
    K(0x320003f6, SmallFlow_SetExtFlag, Callback)                                                                      \
    K(0x320003f8, MusicSwitcher_Messages, Track)                                                                       \
    K(0x32000407, SmallFlow_Idle, Track)                                                                            \
    K(0x0b00a855, CreditsRoll_SetUp, Track)                                                                            \
    K(0x0b00a856, CreditsRoll_Freeze, Track)                                                                           \
    K(0x0b00a863, CreditsRoll_LineStep, Procedure)                                                                     \
    K(0x0b00a865, CreditsRoll_Scroll, Track)                                                                           \
    K(0x330027ff, MenuTrigger_DirectionRelay, Track)                                                                   \
    K(0x33002803, MenuTrigger_Start, Track)                                                                            \
    K(0x7b01fa85, MenuTrigger_Watch, State)                                                                            \
    K(0x7b01fa8a, MenuTrigger_SettleAfterAnswer1, State)                                                               \
    K(0x7b01fa8b, MenuTrigger_Settle, State)                                                                           \
    K(0x7b01fa8d, MenuTrigger_AnswerWait, State)                                                                       \
    K(0x7b02196c, MenuTrigger_VisionWait, State)                                                                       \
    K(0x7b023edc, MenuTrigger_TimedBox, State)

// The shared routine that gives the current object its message box, under
// the keys these models list it.
#define FLOWMODELS_MESSAGE_BOX_KEYS(K) K(0x0600309c) K(0x3204b0f0) K(0x33002802)
// Declared by hand, since the message-box list carries only keys and the prototype expansion below
// never sees this routine.
int32_t fn_EnableMessageReceive();

// The list hands over three arguments, so all three are accepted though only the routine is used.
// ScreenFlash_Start becomes "int32_t ScreenFlash_Start();", which fixes one signature for the
// whole list: no parameters and an int32_t result.
#define FLOWMODELS_DECLARE_ROUTINE(key, routine, role) int32_t routine();
// No semicolon follows because the macro supplies one per entry. A definition with another return
// type clashes with its prototype here.
FLOWMODELS_KEYS(FLOWMODELS_DECLARE_ROUTINE)
#undef FLOWMODELS_DECLARE_ROUTINE

#define FLOWMODELS_KEY_ENUM(key, routine, role) FlowModels_C_Key_##routine = key,
enum : uint32_t
{
    // Pasting the routine onto the prefix gives, for the first entry,
    // FlowModels_C_Key_ScreenFlash_Start = 0x33000b93. Renaming a routine thus renames its
    // constant too. A routine listed twice fails to compile here, but one key given to two
    // routines does not, since enumerators may share a value.
    FLOWMODELS_KEYS(FLOWMODELS_KEY_ENUM)
};
#undef FLOWMODELS_KEY_ENUM

// Fills in the routine and role that the one-argument list leaves out: K(0x0600309c) becomes
// SCR_KEY_ROW(0x0600309c, fn_EnableMessageReceive, Callback).
#define FLOWMODELS_MESSAGE_BOX_ROW(key) SCR_KEY_ROW(key, fn_EnableMessageReceive, Callback)
// The three message-box rows come first, then the 33 of the main list. No comma stands between the
// two expansions, so the row macro has to end each row with its own. Rows keep the order of the
// lists, not of the key values: 0x33000b9f stands before 0x33000b9d, so the array itself must not
// be searched as if sorted.
inline constexpr SCR_tdst_Key FlowModels_Keys[] = {FLOWMODELS_MESSAGE_BOX_KEYS(FLOWMODELS_MESSAGE_BOX_ROW)
                                                       FLOWMODELS_KEYS(SCR_KEY_ROW)};
#undef FLOWMODELS_MESSAGE_BOX_ROW

// The array has static storage, so it outlives this call and the list made from it.
inline constexpr SCR_tdst_KeyList FlowModels_KeyList()
{
    return SCR_KeyList("FlowModels", FlowModels_Keys);
}
