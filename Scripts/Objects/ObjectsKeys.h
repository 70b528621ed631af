// The interactive objects' compiled routines by the keys of their function
// files.
#pragma once

#include "SCRkeys.h"

#include <cstdint>

// One list of rows (key, routine, role) is expanded three times below: into a prototype, a named
// key constant and a table entry. Adding a routine therefore takes one new row and its definition,
// and the three can't drift apart. Other code names a routine by its constant, as when
// IO_WarpZone_Start passes Objects_C_Key_IO_WarpZone_Messages to AI_pst_FunctionOfKey and sets the
// result on a track. The list is a single macro, so each row but the last must end in a backslash
// with nothing after it, and a line comment inside would swallow the rows that follow.
#define OBJECTS_KEYS(K)                                                                                                \
    K(0xb6002476, IO_Manager_RelayEvents, Track)                                                                       \
    K(0x32002f9a, IO_Manager_OnRemove, Callback)                                                                       \
    K(0x330009e5, IO_Manager_Init, Callback)                                                                           \
    K(0x0800146a, IO_BreakableProp_Messages, Track)                                                                    \
    K(0x0800146b, IO_BreakableProp_Init, Callback)                                                                     \
    K(0x3200c22c, IO_BreakableProp_Sync, Callback)                                                                     \
    K(0x3300015f, IO_BreakableProp_Debris, State)                                                                      \
    K(0x32001165, IO_BreakableProp_Remove, Callback)                                                                   \
    K(0x32034339, IO_BreakableProp_Save, Callback)                                                                     \
    K(0x080000dd, IO_Traps_Messages, Track)                                                                            \
    K(0x320029c5, IO_Traps_Setup, Track)                                                                               \
    K(0x080000de, IO_Traps_Active, State)                                                                              \
    K(0x32001fd2, IO_Traps_Remove, Callback)                                                                           \
    K(0x32000009, IO_Traps_Init, Callback)                                                                             \
    K(0x3200000a, IO_Traps_Start, Callback)                                                                            \
    K(0x32001c0c, IO_Traps_StartPhase, State)                                                                          \
    K(0x32001c0d, IO_Traps_EndPhase, State)                                                                            \
    K(0x330057cb, IO_Traps_Update, Callback)                                                                           \
    K(0x320389f6, IO_Traps_SaveEntry, Callback)                                                                        \
    K(0x32002a3a, IO_Breakable_Messages, Track)                                                                        \
    K(0x32002a3b, IO_Breakable_Init, Callback)                                                                         \
    K(0x32002a3d, IO_Breakable_Stages, State)                                                                          \
    K(0x32002a43, IO_Breakable_SaveEntry, Callback)                                                                    \
    K(0x3200e610, IO_Breakable_ResetView, Callback)                                                                    \
    K(0x32002496, IO_HurtZone_Messages, Track)                                                                         \
    K(0x32002497, IO_HurtZone_Pulse, State)                                                                            \
    K(0x3200249a, IO_HurtZone_Init, Callback)                                                                          \
    K(0x3200249b, IO_HurtZone_Start, Callback)                                                                         \
    K(0x3201c926, IO_HurtZone_SaveEntry, Callback)                                                                     \
    K(0x01000010, IO_TrackPlayer_Init, Callback)                                                                       \
    K(0x01000011, IO_TrackPlayer_Start, Track)                                                                         \
    K(0x01000022, IO_TrackPlayer_Play, State)                                                                          \
    K(0x01000012, IO_TrackPlayer_Messages, Track)                                                                      \
    K(0x080013e7, IO_CollapsingFloor_Init, Track)                                                                      \
    K(0x080013e8, IO_CollapsingFloor_Messages, Track)                                                                  \
    K(0x080013e9, IO_CollapsingFloor_Run, State)                                                                       \
    K(0x320017a0, IO_CollapsingFloor_SaveEntry, Callback)                                                              \
    K(0x32003475, IO_CollapsingFloor_Refresh, Callback)                                                                \
    K(0x32034337, IO_CollapsingFloor_Save, Callback)                                                                   \
    K(0x33005767, BodyContactZone_Wait, State)                                                                         \
    K(0x33005768, BodyContactZone_Active, State)                                                                       \
    K(0x3300577a, BodyContactZone_Init, Track)                                                                         \
    K(0x33000ffa, WeaponGlowBeacon_Glow, State)                                                                        \
    K(0x33001003, WeaponGlowBeacon_Init, Callback)                                                                     \
    K(0x33000ffd, WeaponGlowBeacon_Wait, Track)                                                                        \
    K(0x33000f8d, SwingPole_Init, Callback)                                                                            \
    K(0x33000f9b, SwingPole_Swing, State)                                                                              \
    K(0x0a00068f, IO_RotatingLever_Init, Callback)                                                                     \
    K(0x0a000694, IO_RotatingLever_Messages, Track)                                                                    \
    K(0x0a000697, IO_RotatingLever_Register, Callback)                                                                 \
    K(0x0a000698, IO_RotatingLever_Remove, Callback)                                                                   \
    K(0x33000b5b, IO_RotatingLever_StopCheck, State)                                                                   \
    K(0x70005db1, IO_RotatingLever_GrabDelay, State)                                                                   \
    K(0x080013d8, IO_Door_Messages, Track)                                                                             \
    K(0x080013da, IO_Door_Run, State)                                                                                  \
    K(0x3200115e, IO_Door_Remove, Callback)                                                                            \
    K(0x7b000a07, IO_Door_ApplyState, Procedure)                                                                       \
    K(0x3200e618, IO_Door_Init, Callback)                                                                              \
    K(0x3200e619, IO_Door_Start, Callback)                                                                             \
    K(0x32040aa2, IO_Door_SaveEntry, Procedure)                                                                        \
    K(0x080015a8, IO_HangTrigger_Messages, Track)                                                                      \
    K(0x080015a9, IO_HangTrigger_Init, Callback)                                                                       \
    K(0x080015aa, IO_HangTrigger_Run, State)                                                                           \
    K(0x3200115c, IO_HangTrigger_Remove, Callback)                                                                     \
    K(0x08001388, IO_PressurePlate_Messages, Track)                                                                    \
    K(0x08001389, IO_PressurePlate_Init, Callback)                                                                     \
    K(0x640006e1, IO_PressurePlate_Remove, Callback)                                                                   \
    K(0x080013cd, IO_PressurePlate_Run, State)                                                                         \
    K(0x320476d0, IO_PressurePlate_Save, Procedure)                                                                    \
    K(0x330009ec, IO_DrivenRotator_Messages, Track)                                                                    \
    K(0x330009f1, IO_DrivenRotator_Init, Callback)                                                                     \
    K(0x330009f2, IO_DrivenRotator_Remove, Callback)                                                                   \
    K(0x057cca7e, IO_TiltPlatform_Topple, State)                                                                       \
    K(0x057cca7f, IO_TiltPlatform_Level, State)                                                                        \
    K(0x057cca80, IO_TiltPlatform_Init, Callback)                                                                      \
    K(0x057cca81, IO_TiltPlatform_Turn, State)                                                                         \
    K(0x057cca82, IO_TiltPlatform_Messages, Track)                                                                     \
    K(0x057cca9f, IO_TiltPlatform_Wobble, State)                                                                       \
    K(0x700003d7, LeverRelay_Messages, Track)                                                                          \
    K(0x700000f9, HoverFollower_Messages, Track)                                                                       \
    K(0x700000fa, HoverFollower_Init, Callback)                                                                        \
    K(0x700000fb, HoverFollower_Run, State)                                                                            \
    K(0x03001e43, PortalSwitch_Init, Callback)                                                                         \
    K(0x2b014dc3, PortalSwitch_Messages, Track)                                                                        \
    K(0x32014ba7, PortalSwitch_Leave, Callback)                                                                        \
    K(0x3200366e, IO_GridCostSwitch_Run, Track)                                                                        \
    K(0x32003671, IO_GridCostSwitch_Init, Callback)                                                                    \
    K(0x32003672, IO_GridCostSwitch_Start, Callback)                                                                   \
    K(0x3200288c, IO_RegisteredSpot_Leave, Callback)                                                                   \
    K(0x0a0004fe, IO_RegisteredSpot_Enter, Track)                                                                      \
    K(0x32001310, IO_TwoInputGate_Messages, Track)                                                                     \
    K(0x32001315, IO_TwoInputGate_Init, Callback)                                                                      \
    K(0x32001317, IO_TwoInputGate_Start, Callback)                                                                     \
    K(0x32001319, IO_TwoInputGate_Remove, Callback)                                                                    \
    K(0x0a000443, IO_CurveGizmo_Start, Track)                                                                          \
    K(0x0a000447, IO_CurveGizmo_Draw, State)                                                                           \
    K(0x3200e5f6, IO_GameStateClear, Track)                                                                            \
    K(0x33001182, IO_ChainBreak_Messages, Track)                                                                       \
    K(0x3200e5dc, IO_TwoStageAnim_Messages, Track)                                                                     \
    K(0x3200e5e0, IO_TwoStageAnim_Init, Callback)                                                                      \
    K(0x3200e5e1, IO_TwoStageAnim_Save, Procedure)                                                                     \
    K(0x3200e5e5, IO_TwoStageAnim_Run, State)                                                                          \
    K(0x3200e601, IO_OnOffAnim_Messages, Track)                                                                        \
    K(0x3200e605, IO_OnOffAnim_Init, Callback)                                                                         \
    K(0x3200e606, IO_OnOffAnim_Save, Procedure)                                                                        \
    K(0x32002b5a, IO_RandomAnimPair_Messages, Track)                                                                   \
    K(0x32002b55, IO_RandomAnimPair_Init, Callback)                                                                    \
    K(0x32002b5c, IO_RandomAnimPair_Run, State)                                                                        \
    K(0x3200258a, IO_OneShotAnim_Messages, Track)                                                                      \
    K(0x3200258b, IO_OneShotAnim_Init, Callback)                                                                       \
    K(0x3200258c, IO_OneShotAnim_Start, Callback)                                                                      \
    K(0x3200258d, IO_OneShotAnim_Run, State)                                                                           \
    K(0x3200289a, IO_OneShotAnim_Save, Procedure)                                                                      \
    K(0x3200256d, IO_TrapezeTrigger_Init, Callback)                                                                    \
    K(0x3200256e, IO_TrapezeTrigger_Remove, Callback)                                                                  \
    K(0x3200256f, IO_TrapezeTrigger_Run, State)                                                                        \
    K(0x32002570, IO_TrapezeTrigger_Messages, Track)                                                                   \
    K(0xb6002469, IO_Box_Init, Callback)                                                                               \
    K(0xb600246a, IO_Box_Messages, Track)                                                                              \
    K(0xb600246b, IO_Box_Land, State)                                                                                  \
    K(0xb600246c, IO_Box_Push, State)                                                                                  \
    K(0x32001160, IO_Box_Remove, Callback)                                                                             \
    K(0x7b01b361, IO_Box_Fall, State)                                                                                  \
    K(0x7b01b374, IO_Box_Realign, Callback)                                                                            \
    K(0x7b029981, IO_Box_WaitFall, State)                                                                              \
    K(0x32054729, IO_Box_SaveEntry, Callback)                                                                          \
    K(0x08001410, IO_PullHandle_Messages, Track)                                                                       \
    K(0x08001412, IO_PullHandle_Run, State)                                                                            \
    K(0x32001169, IO_PullHandle_Remove, Callback)                                                                      \
    K(0x3201685c, IO_PullHandle_Init, Callback)                                                                        \
    K(0x3201685d, IO_PullHandle_Start, Callback)                                                                       \
    K(0x3200111e, IO_Mover_Messages, Track)                                                                            \
    K(0x32001125, IO_Mover_Move, State)                                                                                \
    K(0x32001126, IO_Mover_Init, Callback)                                                                             \
    K(0x32001127, IO_Mover_Start, Callback)                                                                            \
    K(0x32001128, IO_Mover_SaveEntry, Callback)                                                                        \
    K(0x320028d9, IO_WarpZone_Messages, Track)                                                                         \
    K(0x320028da, IO_WarpZone_Init, Callback)                                                                          \
    K(0x320028db, IO_WarpZone_Start, Callback)                                                                         \
    K(0x320028de, IO_WarpZone_Run, State)                                                                              \
    K(0x320028a6, IO_FXSetup_Init, Callback)                                                                           \
    K(0x320028a7, IO_FXSetup_Prepare, Callback)                                                                        \
    K(0x320028a8, IO_FXSetup_Wait, State)                                                                              \
    K(0x320028aa, IO_FXSetup_Messages, Track)                                                                          \
    K(0x320028ac, IO_FXSetup_Save, Callback)                                                                           \
    K(0x3204b0fa, IO_FXSetup_Rewind, Callback)                                                                         \
    K(0x330011f3, IO_FollowerSet_Run, State)                                                                           \
    K(0x700001a3, IO_ShaftLift_Messages, Track)                                                                        \
    K(0x700001a4, IO_ShaftLift_Init, Callback)                                                                         \
    K(0x700001a5, IO_ShaftLift_Run, State)                                                                             \
    K(0x700001d7, IO_ShaftLift_Stop, Callback)                                                                         \
    K(0x320028ef, IO_PathRider_Init, Callback)                                                                         \
    K(0x320028f0, IO_PathRider_Start, Callback)                                                                        \
    K(0x320028f1, IO_PathRider_Run, Track)                                                                             \
    K(0x32002bdf, IO_PathRider_Wheels, Callback)                                                                       \
    K(0x320000d7, IO_UsePoint_Start, Track)\
    K(0x320000d8, IO_UsePoint_Init, Callback)\
    K(0x320000d9, IO_UsePoint_Setup, Callback)\
    K(0x320000da, IO_UsePoint_Messages, Track)\
    K(0x3300012c, IO_UsePoint_Hover, State)\
    K(0x3300012e, IO_UsePoint_Expire, State)\
    K(0x32001167, IO_UsePoint_Remove, Callback)\
    K(0x330007a0, IO_UsePoint_Glow, State)\
    K(0x24017af8, IO_UsePoint_Use, State)\
    K(0x3203fb35, IO_UsePoint_SaveEntry, Callback)                                                                     \
    K(0x32002bc6, ObjectLauncher_Init, Callback)\
    K(0x32002bc2, ObjectLauncher_Messages, Track)\
    K(0x32002bc7, ObjectLauncher_Remove, Callback)\
    K(0x32002bcb, ObjectLauncher_Run, State)                                                                           \
    K(0x7000026a, DebrisFountain_Init, Callback)\
    K(0x700013a9, DebrisFountain_Remove, Callback)\
    K(0x70000270, DebrisFountain_Run, State)\
    K(0x7000027c, DebrisFountain_MakePieces, State)                                                                    \
    K(0x700000b8, StaggeredBurst_Messages, Track)\
    K(0x700000bb, StaggeredBurst_Init, Callback)\
    K(0x700000bc, StaggeredBurst_Run, State)\
    K(0x32035abb, StaggeredBurst_SaveNow, Callback)\
    K(0x320702f1, StaggeredBurst_Replay, Callback)\
    K(0x70000119, EruptionEmitter_Messages, Track)\
    K(0x7000011a, EruptionEmitter_Init, Callback)\
    K(0x7000011d, EruptionEmitter_Run, State)\
    K(0x32035abd, EruptionEmitter_SaveNow, Callback)\
    K(0x320702ef, EruptionEmitter_Replay, Callback)                                                                    \
    K(0x70000151, ViewSpotPlacer_Messages, Track)\
    K(0x70000152, ViewSpotPlacer_Init, Callback)\
    K(0x70000153, ViewSpotPlacer_Run, State)

// The key and the role are dropped here: the row of 0x320028de becomes "int32_t
// IO_WarpZone_Run();". A routine must be defined with this very signature, at global scope.
// Another return type clashes with the prototype wherever this header is included, while added
// parameters or an unnamed namespace would make a different function and leave the declared one
// undefined.
#define OBJECTS_DECLARE_ROUTINE(key, routine, role) int32_t routine();
// The prototypes have to come before Objects_Keys, whose rows name the routines. Each expansion
// brings its own semicolon, so none follows here. The helper macro is undefined right after use,
// so that its name doesn't leak into the files that include this header.
OBJECTS_KEYS(OBJECTS_DECLARE_ROUTINE)
#undef OBJECTS_DECLARE_ROUTINE

#define OBJECTS_KEY_ENUM(key, routine, role) Objects_C_Key_##routine = key,
enum : uint32_t
{
    // The row of 0x70000153 gives Objects_C_Key_ViewSpotPlacer_Run = 0x70000153. The unsigned base
    // type is needed because keys such as 0xb6002476 lie above 0x7fffffff, the largest signed
    // 32-bit value. Every constant has its value written out, so rows can be moved without
    // changing a key. Two rows with the same routine name would not compile, but two rows with the
    // same key would pass unnoticed here, as an enum may repeat a value. A misspelt constant stops
    // the build, where a mistyped number would not.
    OBJECTS_KEYS(OBJECTS_KEY_ENUM)
};
#undef OBJECTS_KEY_ENUM

// The shared table function that gives the current object its message
// box, under each key a model's table lists it.
#define OBJECTS_MESSAGE_BOX_KEYS(K) K(0x700003da) K(0x3200e5df) K(0x3200e604) K(0x32002b54)
// This function is declared by hand because it stands under four keys. Four rows for it in
// OBJECTS_KEYS would define the same enumerator four times, which is an error. For the same reason
// its keys have no Objects_C_Key_ constants. A model whose table lists the function under a
// further key needs another K(...) in the list above, not a row in OBJECTS_KEYS.
int32_t fn_EnableMessageReceive();

// The key list above passes one argument, while SCR_KEY_ROW takes three, so this adapter fills in
// the function and the role: 0x700003da becomes SCR_KEY_ROW(0x700003da, fn_EnableMessageReceive,
// Callback). The four keys thus share one role, and a key that needs another can't go through this
// list.
#define OBJECTS_MESSAGE_BOX_ROW(key) SCR_KEY_ROW(key, fn_EnableMessageReceive, Callback)
// The four message box rows come first, then the rows of OBJECTS_KEYS in their written order.
// Nothing stands between the expansions, so the separator has to come from SCR_KEY_ROW itself. The
// array length follows from the rows, so there is no count to keep up to date. This is the one
// expansion that uses the role (Track, Callback, State or Procedure): a wrong role leaves the
// prototype and the constant unchanged and shows up in this table alone. As an inline constexpr
// variable, the table is one object shared by the files that include the header.
inline constexpr SCR_tdst_Key Objects_Keys[] = {OBJECTS_MESSAGE_BOX_KEYS(OBJECTS_MESSAGE_BOX_ROW)
                                                    OBJECTS_KEYS(SCR_KEY_ROW)};
#undef OBJECTS_MESSAGE_BOX_ROW

// This hands the whole table on under the name "Objects", so code that gathers keys needs neither
// the array nor the macros. It can be evaluated while compiling, and the array has static
// lifetime, so a list that refers to it stays valid for the whole program.
inline constexpr SCR_tdst_KeyList Objects_KeyList()
{
    // The array is passed by name without a separate length, so new rows are taken along with no
    // change here.
    return SCR_KeyList("Objects", Objects_Keys);
}
