// The level scripts' compiled routines by the keys of their function files.
// The event objects' shared init serves many slots: one routine, one row a key.
#pragma once

#include "EventScript.h"
#include "Puzzles/PuzzleKeys.h"
#include "SCRkeys.h"

// Keys that all lead to one routine, fn_EnableMessageReceiveP100, in the Callback role, which is
// why an entry carries nothing but its key. They cannot move into LEVEL_KEYS as they are: that
// list makes an enumerator from each routine name, and the repeated name would be defined twice.
// Many of these keys sit beside those of the event object they serve. For example, 0x8a000137 to
// 0x8a00013a are EventScript1100's rows below and 0x8a00013b is here; 0x8a000259 fills the gap
// between EventScript7400's Remove and Register.
#define LEVEL_INIT_P100_KEYS(K)                                                                                        \
    K(0x8a000650)                                                                                                      \
    K(0x8a000644)                                                                                                      \
    K(0x8a000482)                                                                                                      \
    K(0x640016e9)                                                                                                      \
    K(0x8a000259)                                                                                                      \
    K(0x8a000283) K(0x64001456) K(0x8a0001af) K(0x8a00021c) K(0x8a00013b) K(0x64000b28) K(0x64000afd) K(0x8a00001e)    \
        K(0x64000983) K(0x6400094d) K(0x64000931) K(0x64000886) K(0x6400074c) K(0x640007f6) K(0x640005eb)              \
            K(0x8a0003f8) K(0x640014b8)

// The master list: key, routine, role. It is expanded three times below, into declarations,
// enumerators and table rows, so one new row updates all three. A routine name may appear once,
// since it also names an enumerator; a repeated key would not be rejected by the enum, as two
// enumerators may share a value. Every row but the last ends in a backslash, and a double-slash
// comment inside the list would swallow all rows after it. Sets differ: EventScript2600 has no
// SaveNow, and EventScript6200 has a Check but no Update.
#define LEVEL_KEYS(K)                                                                                                  \
    K(0x320031f3, PulseRequest_Messages, Track)                                                                        \
    K(0x320031f6, PulseRequest_Init, Callback)                                                                         \
    K(0x320031f8, PulseRequest_Absent, Track)                                                                          \
    K(0x32060a17, PulseRequest_RewindReset, Track)                                                                     \
    K(0x32003649, ProximityPulse_Messages, Track)                                                                      \
    K(0x3200364c, ProximityPulse_Init, Callback)                                                                       \
    K(0x3200364d, PulseEmitter_Start, Callback)                                                                        \
    K(0x32003653, ProximityPulse_Emit, State)                                                                          \
    K(0x32005821, ShowHideToggle_Messages, Track)                                                                      \
    K(0x32005825, ShowHideToggle_Initial, Callback)                                                                    \
    K(0x330012d0, HeroBurst_Messages, Track)                                                                           \
    K(0x33000d46, ScaleBurstEffect_Expire, Track)                                                                      \
    K(0x330008b7, FadingDebris_Fade, State)                                                                            \
    K(0x8a000137, EventScript1100_Messages, Track)                                                                     \
    K(0x8a000138, EventScript1100_Update, Track)                                                                       \
    K(0x8a000139, EventScript1100_Remove, Callback)                                                                    \
    K(0x8a00013a, EventScript1100_Register, Callback)                                                                  \
    K(0x64008e73, EventScript1100_SaveNow, Callback)                                                                   \
    K(0x64000b25, EventScript1400_Messages, Track)                                                                     \
    K(0x64000b26, EventScript1400_Remove, Callback)                                                                    \
    K(0x64000b27, EventScript1400_Register, Callback)                                                                  \
    K(0x64008e89, EventScript1400_SaveNow, Callback)                                                                   \
    K(0x8a0001ad, EventScript_S140_Messages, Track)                                                                    \
    K(0x8a0001ae, EventScript_S140_Remove, Callback)                                                                   \
    K(0x8a0001b0, EventScript_S140_Register, Callback)                                                                 \
    K(0x8a000c35, EventScript_S140_Update, Track)                                                                      \
    K(0x64008e6f, EventScript_S140_SaveNow, Callback)                                                                  \
    K(0x64000afb, EventScript_S163_Messages, Track)                                                                    \
    K(0x64000afc, EventScript_S163_Remove, Callback)                                                                   \
    K(0x64000afe, EventScript_S163_Register, Callback)                                                                 \
    K(0x8a000446, EventScript_S163_Update, Track)                                                                      \
    K(0x64000882, EventScript_S198_Messages, Track)                                                                    \
    K(0x64000883, EventScript_S198_Update, Track)                                                                      \
    K(0x64000884, EventScript_S198_Remove, Callback)                                                                   \
    K(0x64000885, EventScript_S198_Register, Callback)                                                                 \
    K(0x64008e78, EventScript_S198_SaveNow, Callback)                                                                  \
    K(0x640007f2, EventScript2400_Messages, Track)                                                                     \
    K(0x640007f3, EventScript2400_Update, Track)                                                                       \
    K(0x640007f4, EventScript2400_Remove, Callback)                                                                    \
    K(0x640007f5, EventScript2400_Register, Callback)                                                                  \
    K(0x64008e67, EventScript2400_SaveNow, Callback)                                                                   \
    K(0x640005ec, EventScript2200_Register, Callback)                                                                  \
    K(0x640005ed, EventScript2200_Remove, Callback)                                                                    \
    K(0x640005f5, EventScript2200_Messages, Track)                                                                     \
    K(0x640005f6, EventScript2200_Update, Track)                                                                       \
    K(0x64008e71, EventScript2200_SaveNow, Callback)                                                                   \
    K(0x6400092e, EventScript1200_Messages, Track)                                                                     \
    K(0x6400092f, EventScript1200_Remove, Callback)                                                                    \
    K(0x64000930, EventScript1200_Register, Callback)                                                                  \
    K(0x8a000c37, EventScript1200_Update, Track)                                                                       \
    K(0x64008e6e, EventScript1200_SaveNow, Callback)                                                                   \
    K(0x6400094a, EventScript6200_Messages, Track)                                                                     \
    K(0x6400094b, EventScript6200_Remove, Callback)                                                                    \
    K(0x6400094c, EventScript6200_Register, Callback)                                                                  \
    K(0x64000960, EventScript6200_Check, Track)                                                                        \
    K(0x64008e82, EventScript6200_SaveNow, Callback)                                                                   \
    K(0x640016e5, EventScript3100_Messages, Track)                                                                     \
    K(0x640016e6, EventScript3100_Update, Track)                                                                       \
    K(0x640016e7, EventScript3100_Remove, Callback)                                                                    \
    K(0x640016e8, EventScript3100_Register, Callback)                                                                  \
    K(0x64008e7a, EventScript3100_SaveNow, Callback)                                                                   \
    K(0x8a000256, EventScript7400_Messages, Track)                                                                     \
    K(0x8a000257, EventScript7400_Update, Track)                                                                       \
    K(0x8a000258, EventScript7400_Remove, Callback)                                                                    \
    K(0x8a00025a, EventScript7400_Register, Callback)                                                                  \
    K(0x64008e88, EventScript7400_SaveNow, Callback)                                                                   \
    K(0x8a0003f5, EventScript200_Messages, Track)                                                                      \
    K(0x8a0003f6, EventScript200_Remove, Callback)                                                                     \
    K(0x8a0003f7, EventScript200_Register, Callback)                                                                   \
    K(0x64008e70, EventScript200_SaveNow, Callback)                                                                    \
    K(0x3200e5c5, EventScript7200_SetGlobalFlag, Track)                                                                \
    K(0x6400097f, EventScript7200_Messages, Track)                                                                     \
    K(0x64000981, EventScript7200_Remove, Callback)                                                                    \
    K(0x64000982, EventScript7200_Register, Callback)                                                                  \
    K(0x64008e84, EventScript7200_SaveNow, Callback)                                                                   \
    K(0x8a000218, EventScript7300_Messages, Track)                                                                     \
    K(0x8a000219, EventScript7300_Update, Track)                                                                       \
    K(0x8a00021a, EventScript7300_Remove, Callback)                                                                    \
    K(0x8a00021b, EventScript7300_Register, Callback)                                                                  \
    K(0x64008e86, EventScript7300_SaveNow, Callback)                                                                   \
    K(0x64001452, EventScript2600_Messages, Track)                                                                     \
    K(0x64001453, EventScript2600_Update, Track)                                                                       \
    K(0x64001454, EventScript2600_Remove, Callback)                                                                    \
    K(0x64001455, EventScript2600_Register, Callback)                                                                  \
    K(0x8a000651, EventModel1500_Register, Callback)                                                                   \
    K(0x8a000652, EventModel1500_Remove, Callback)                                                                     \
    K(0x64007831, EventModel1500_WatchSpawner, Track)                                                                  \
    K(0x8a0018aa, EventModel1500_Messages, Track)                                                                      \
    K(0x64008e76, EventModel1500_SaveNow, Callback)                                                                    \
    K(0x8a000642, EventModel1300_Remove, Callback)                                                                     \
    K(0x8a000643, EventModel1300_Register, Callback)                                                                   \
    K(0x8a000714, EventModel1300_Messages, Track)                                                                      \
    K(0x8a000c39, EventModel1300_Update, Track)                                                                        \
    K(0x8a000480, EventModel4000_Messages, Track)                                                                      \
    K(0x8a000481, EventModel4000_Remove, Callback)                                                                     \
    K(0x8a000483, EventModel4000_Register, Callback)                                                                   \
    K(0x32019b62, GlobalFlagSetter_A_Run, Track)                                                                       \
    K(0x8a000707, AreaNumberSetter_Run, Track)                                                                         \
    K(0x32011b10, GlobalFlagSetter_B_Run, Track)                                                                       \
    K(0x640008b7, VoiceListHolder_Register, Callback)                                                                  \
    K(0x640008b8, VoiceListHolder_Remove, Callback)                                                                    \
    K(0x7000049d, IdleVoiceReminder_Messages, Track)                                                                   \
    K(0x700004a0, IdleVoiceReminder_Init, Callback)                                                                    \
    K(0x700004a8, IdleVoiceReminder_SetTarget, Callback)                                                               \
    K(0x700004a6, IdleVoiceReminder_Repeat, Track)                                                                     \
    K(0x64001db5, CompanionPlacementTool_Update, Track)                                                                \
    K(0x64001db8, CompanionPlacementTool_Init, Callback)                                                               \
    K(0x060015dc, IO_ClothRustle_Watch, Track)                                                                         \
    K(0x060015dd, IO_ClothRustle_Init, Callback)                                                                       \
    K(0x330057ee, IO_LayerFade_Run, Track)                                                                             \
    K(0x330057f1, IO_LayerFade_Init, Callback)                                                                         \
    K(0x64000748, EventScript2500_Messages, Track)                                                                     \
    K(0x64000749, EventScript2500_Update, Track)                                                                       \
    K(0x6400074a, EventScript2500_Remove, Callback)                                                                    \
    K(0x6400074b, EventScript2500_Register, Callback)                                                                  \
    K(0x64008e72, EventScript2500_SaveNow, Callback)                                                                   \
    K(0x8a00001c, EventScript3500_Messages, Track)                                                                     \
    K(0x8a00001d, EventScript3500_Update, Track)                                                                       \
    K(0x8a00001f, EventScript3500_Register, Callback)                                                                  \
    K(0x8a000020, EventScript3500_Remove, Callback)                                                                    \
    K(0x64008e7c, EventScript3500_SaveNow, Callback)                                                                   \
    K(0x640014b4, EventScript5100_Messages, Track)                                                                     \
    K(0x640014b5, EventScript5100_Update, Track)                                                                       \
    K(0x640014b6, EventScript5100_Remove, Callback)                                                                    \
    K(0x640014b7, EventScript5100_Register, Callback)                                                                  \
    K(0x64008e7e, EventScript5100_SaveNow, Callback)                                                                   \
    K(0x8a000280, EventScript6100_Messages, Track)                                                                     \
    K(0x8a000281, EventScript6100_Update, Track)                                                                       \
    K(0x8a000282, EventScript6100_Remove, Callback)                                                                    \
    K(0x8a000284, EventScript6100_Register, Callback)                                                                  \
    K(0x64008e80, EventScript6100_SaveNow, Callback)                                                                   \
    K(0x0e02b0f0, TrainingArea1100_Messages, Track)                                                                    \
    K(0x0e034001, TrainingEventRelay_Messages, Track)                                                                  \
    K(0x0e034002, TrainingArea200_Start, Track)                                                                        \
    K(0x0e00d001, TrainingArea_Setup, Callback)                                                                        \
    K(0x0e00d002, TrainingArea_Enter, Callback)                                                                        \
    K(0x0e00d003, TrainingArea_Messages, Track)                                                                        \
    K(0x0e017001, TrainingCommands_Main, Track)                                                                        \
    K(0x0e01d001, TrainingHand_Main, Track)                                                                            \
    K(0x0e01d002, TrainingDummy_Main, Track)                                                                           \
    K(0x0e03b0f1, TrainingArea7200_Start, Track)                                                                       \
    K(0x0e03b0f2, TrainingArea7300_Start, Track)                                                                       \
    K(0x0e035001, TrainingBeamTurner_Main, Track)                                                                      \
    K(0x0e035002, TrainingBeamDoor_Init, Callback)                                                                     \
    K(0x0e035003, TrainingBeamDoor_Messages, Track)                                                                    \
    K(0x0e037001, TrainingPowerFont_Main, Track)                                                                       \
    K(0x0e037002, TrainingPowerFont_Full, Track)                                                                       \
    K(0x0e03f0f1, TrainingArea2500_Start, Track)                                                                       \
    K(0x0e0600f1, TrainingAreaS198_Start, Track)                                                                       \
    K(0x0e0600f2, TrainingArea2200_Start, Track)                                                                       \
    K(0x0e07b8f1, TrainingArea1400_Start, Track)                                                                       \
    K(0x0e07b8f2, TrainingAreaS163_Start, Track)

// Turns a row into a declaration and drops its key and role. The macro brings its own semicolon
// because the list puts nothing between rows. Every listed routine thus has the same shape: no
// parameters and an int32_t result. That is why the level effect routines fetch their object from
// AI_gpst_CurrentGameObject, and why helpers such as fn_ApplyToggleStateA, which take the object
// as a parameter, have no row. A definition with another return type fails to compile; one with
// added parameters becomes a separate overload and leaves the declared routine undefined.
#define LEVEL_DECLARE_ROUTINE(key, routine, role) int32_t routine();
// Expands at global scope, from PulseRequest_Messages to TrainingAreaS163_Start, and has to stay
// above Level_Keys, whose rows name these routines. The definitions must be global too: one placed
// in an unnamed namespace would be a different function. Declaring a routine again elsewhere with
// the same signature does no harm. The shared init routine and the puzzle routines are not covered
// by this expansion, so the includes at the top are needed for more than their macros.
LEVEL_KEYS(LEVEL_DECLARE_ROUTINE)
#undef LEVEL_DECLARE_ROUTINE

#define LEVEL_KEY_ENUM(key, routine, role) Level_C_Key_##routine = key,
enum : uint32_t
{
    // Gives each row a constant named after its routine, for instance
    // Level_C_Key_ShowHideToggle_Messages with the value 0x32005821, so that code can refer to a
    // key without repeating the number. Renaming a routine in the list renames its constant as
    // well, and users of the old name stop compiling. The type is fixed to uint32_t because keys
    // such as 0x8a000137 do not fit a signed 32-bit integer. The enum is unscoped, so the long
    // prefix is what keeps these names apart from other globals. Shared init keys and puzzle keys
    // get no constant here.
    LEVEL_KEYS(LEVEL_KEY_ENUM)
};
#undef LEVEL_KEY_ENUM

// Adapts the list of bare keys to the three-argument row macro by filling in the routine and role
// they share. The entry 0x8a000650 becomes SCR_KEY_ROW(0x8a000650, fn_EnableMessageReceiveP100,
// Callback), the same form that LEVEL_KEYS produces directly. Changing the routine or the role
// here changes it for all 22 keys of that list. The macro must remain defined until the table
// below has been expanded, since the rows are produced there and not at this line.
#define LEVEL_INIT_P100_ROW(key) SCR_KEY_ROW(key, fn_EnableMessageReceiveP100, Callback)
// Joins three lists into one table: the shared init rows, the level rows, then the puzzle rows. No
// commas stand between the lists or their entries, so each row macro has to supply its own. The
// array takes its size from the rows, and there is no count to keep in step. The rows are not
// sorted by key: 0x8a000650 comes before 0x8a000644, and 0x32060a17 before 0x32003649, so a search
// that relies on order would need a sorted copy. Going from routine back to key is ambiguous for
// the init rows, as 22 keys share one routine.
inline constexpr SCR_tdst_Key Level_Keys[] = {LEVEL_INIT_P100_KEYS(LEVEL_INIT_P100_ROW) LEVEL_KEYS(SCR_KEY_ROW)
                                                 LEVEL_PUZZLE_KEYS(SCR_KEY_ROW)};
#undef LEVEL_INIT_P100_ROW

// Offers the whole table as one list value, so a user needs neither the array nor its length.
// Being constexpr, it can be evaluated at compile time, and Level_Keys is itself a constant, which
// means that the table is ready before any start-up code runs and does not depend on the order in
// which source files are initialised. Both are inline, so this header can be included in many
// source files without a duplicate definition, and they all share the same array.
inline constexpr SCR_tdst_KeyList Level_KeyList()
{
    // Hands over the array itself with no separate row count, so adding or removing keys in the
    // lists above needs no edit here. Level_Keys lives for the whole run of the program, so a list
    // that refers to its rows stays valid after this function has returned. A table built as a
    // local variable here would not give that guarantee.
    return SCR_KeyList("Level", Level_Keys);
}
