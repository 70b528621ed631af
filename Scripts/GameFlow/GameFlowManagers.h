// Procedures and level objects of the game-flow models that other models use.
#pragma once

#include "AIstruct.h"
#include "Math/MATHstruct.h"
#include "SCRvars.h"

#include <cstdint>

struct OBJ_tdst_GameObject;

enum : uint32_t
{
    GameFlow_C_SectorManagerKey = 0x080003e2,
    GameFlow_C_VcrManagerKey = 0x0a000411,
    GameFlow_C_GameStateKey = 0xcc00008e,
    GameFlow_C_GlobalKey = 0x4e000254,
    GameFlow_C_InterfaceManagerKey = 0x0e00027f,
    GameFlow_C_InGameMenuKey = 0x0e0001f6,
    GameFlow_C_CameraManagerKey = 0xcc000403,
    // The world object into whose world the hero moves at a death or a map
    // change, and the world the companion moves into.
    GameFlow_C_HeroWorldObject = 0xbb0000dd,
    GameFlow_C_CompanionWorldKey = 0x33000677,
    // The object that keeps the two rewind-trigger slots.
    GameFlow_C_VcrTriggerKeeperKey = 0x3c0014a9,
};

// Maps with a meaning of their own: the first map requested when there is
// none yet, and the title map (entering it forgets every factory record, a
// restore there makes no fade).
enum : int32_t
{
    GameFlow_C_FirstMap = 0x0b015cea,
    GameFlow_C_TitleMap = 0x0e00016c,
};

// The game-state object's flag word: bit 0 the power item, bit 1 the weapon.
enum : int32_t
{
    GameFlow_C_FlagPowerItem = 1,
    GameFlow_C_FlagWeapon = 2,
};

// Messages the game-flow objects receive: the map-change message (its
// parameter the map key) and the rewind effect's create and end messages.
inline constexpr AI_tdst_MessageKind GameFlow_Msg_MapChange{2, 206};
enum : int32_t
{
    GameFlow_C_MsgRewindEffectOn = 150,
    GameFlow_C_MsgRewindEffectOff = 151,
    GameFlow_C_MsgEnd = 3,
    GameFlow_C_MsgSectorEnter = 110,
    GameFlow_C_MsgSectorLeave = 111,
};

// The game-state object. Hint counters 11 and 12 are also the rewind
// tutorial's progress values (76, 80), and hint 27 the flag at 140 that
// the area script 1200 sets: the same bytes under both uses.
inline constexpr SCR_tdst_Var GameState_Vars[] = {
    {"mi_GameStateFlags", 172, SCR_C_Int, 1, 0, 0, "mi_RestoreCinematic"},
    {"mi_StartCheckpoint", 0, SCR_C_Int, 1, 0, static_cast<uint32_t>(-1)},
    {"mi_VcrManagerPresent", 4, SCR_C_Int},
    {"mi_StateFlagWord", 8, SCR_C_Int},
    {"mi_InvertNavigationAxis", 16, SCR_C_Int, 1, 0, 0, "mi_InvertHorizontal"},
    {"mi_SlowMotionRequestA", 24, SCR_C_Int},
    {"mi_HintShowCounts", 32, SCR_C_Int, 28},
    {"mi_GameStateBits", 148, SCR_C_Int},
    {"mi_DisplayOption", 152, SCR_C_Int},
    {"mi_SlowMotionRequestB", 160, SCR_C_Int},
    {"mi_QuitFlag", 156, SCR_C_Int},
    {"mi_ActorsPlaced", 164, SCR_C_Int},
    {"mi_CheckpointRestored", 168, SCR_C_Int},
    {"mi_OpeningFlags", 176, SCR_C_Int},
    {"mi_Area1100CounterA", 180, SCR_C_Int},
    {"mi_ShowInterface", 188, SCR_C_Int, 1, 0, 1, "mi_DisplayInterface"},
    {"mi_TutorialsOn", 192, SCR_C_Int},
    {"mi_Area1100CounterB", 208, SCR_C_Int},
    {"mi_DebugAllowed", 216, SCR_C_Int, 1, 0, 0, "mi_OptionFlag"},
    {"mi_FrameCleared", 220, SCR_C_Int},
    {"mi_ZoneManagerCallable", 224, SCR_C_Int, 1, 0, 0, "mi_CameraManagerReady"},
    {"mi_AreaNumber", 232, SCR_C_Int},
    {"mi_AreaCounter", 236, SCR_C_Int},
    {"mi_RequestedMap", 240, SCR_C_Int, 1, 0, 0, "mk_RequestedMap"},
    {"mi_InvertLookAxis", 244, SCR_C_Int, 1, 0, 0, "mi_VerticalNormal"},
    {"mi_SlowMotionRequestC", 248, SCR_C_Int},
    {"mi_OptionWord", 252, SCR_C_Int},
    {"mi_MapRequestFrames", 256, SCR_C_Int},
    {"mi_SectorManagerPresent", 260, SCR_C_Int, 1, 0, 0, "mi_SectorManagerExists"},
    {"mi_MapCinematic", 264, SCR_C_Int, 1, 0, static_cast<uint32_t>(-1)},
    {"mi_CheckpointMap", 272, SCR_C_Int, 1, 0, static_cast<uint32_t>(-1), "mk_CheckpointMap"},
    {"mi_ReinitRequest", 276, SCR_C_Int},
    {"mi_IOManagerPresent", 280, SCR_C_Int},
    {"mi_CameraInsertFrequency", 284, SCR_C_Int, 1, 0, 0, "mi_InsertFrequency"},
    {"mi_ActorRegistryPrepared", 292, SCR_C_Int},
    {"mi_CurrentMap", 296, SCR_C_Int, 1, 0, 0, "mk_CurrentMap"},
    {"mi_OpeningEnded", 308, SCR_C_Int},
    // The hero gains a life point a second while it is set.
    {"mi_LifeRegeneration", 312, SCR_C_Int},
    {"mi_StateWord12", 12, SCR_C_Int},
    {"mi_StateWord304", 304, SCR_C_Int},
    {"mi_MenuLinesFirst", 200, SCR_C_Int},
    {"mi_MenuLinesSecond", 204, SCR_C_Int},
    {"mi_MenuLineFlag", 212, SCR_C_Int},
    // Each forces the camera's next insert and plays it in slow motion (A:
    // the hero's blows, B: his aimed move); the camera clears it.
    {"mb_SlowInsertRequestB", 20, SCR_C_Int},
    {"mb_SlowInsertRequestA", 300, SCR_C_Int},
};
static_assert(!SCR_b_VarsOverlap(GameState_Vars), "two game-state variables share bytes");

// The Global object. Arrays of one dimension carry one dimension word, of
// two dimensions two; per-pad arrays have 2 elements (index = pad), the
// per-pad action arrays 32 (index = action + 16 x pad), the generator
// tables of two generators 10 (index = entry - 1 + 5 x generator).
inline constexpr SCR_tdst_Var Global_Vars[] = {
    {"mf_PrevLookLengths", 4, SCR_C_Float, 2, 1},
    {"mv_PrevCameraSticks", 16, SCR_C_Vector, 2, 1},
    {"mv_MoveSamples", 44, SCR_C_Vector, 2, 1},
    {"mf_PrevSampleLengths", 72, SCR_C_Float, 2, 1},
    {"mf_ReleaseTimes", 84, SCR_C_Float, 32, 2, 0, nullptr, 16},
    {"mv_PrevMoveSamples", 220, SCR_C_Vector, 2, 1},
    {"mf_SampleStarts", 248, SCR_C_Float, 2, 1},
    {"mi_FlushInput", 264, SCR_C_Int},
    {"mf_ControlLock", 268, SCR_C_Float},
    {"mf_SampleLengths", 272, SCR_C_Float, 2, 1},
    {"mf_PressTimes", 284, SCR_C_Float, 32, 2, 0, "mt_ButtonPressTimes", 16},
    {"mf_PrevMoveLengths", 420, SCR_C_Float, 2, 1},
    {"mi_StickMovingPad0", 436, SCR_C_Int},
    {"mi_StickMovingPad1", 440, SCR_C_Int},
    {"mv_PrevMoveSticks", 444, SCR_C_Vector, 2, 1},
    {"mi_Effect14Id", 472, SCR_C_Int},
    {"mf_ClosingFadeTime", 476, SCR_C_Float, 1, 0, 0xbf800000},
    {"mi_FrameFlag", 480, SCR_C_Int},
    {"mv_MoveSticks", 484, SCR_C_Vector, 2, 1},
    {"mi_FadeEndMap", 512, SCR_C_Int},
    {"mi_ReinitCinematic", 516, SCR_C_Int, 1, 0, static_cast<uint32_t>(-1)},
    {"mi_FadeMode", 520, SCR_C_Int},
    {"mi_Trace", 524, SCR_C_Int},
    {"mi_DebugToggles", 528, SCR_C_Int},
    {"mi_FadeCountdown", 532, SCR_C_Int},
    {"mf_LookLengths", 536, SCR_C_Float, 2, 1},
    {"mi_ScriptedPathCount", 548, SCR_C_Int},
    {"mf_FadeTime", 552, SCR_C_Float, 1, 0, 0xbf800000},
    {"mo_VisibilityRoom", 556, SCR_C_Object, 1, 0, 0, "mo_CurrentVisRoom"},
    {"mi_FactoryCommitFrames", 560, SCR_C_Int, 1, 0, 0, "mi_FactoryCommitDelay"},
    {"mo_HitGenerators", 568, SCR_C_Object, 6, 0, 0, "mo_ParticleGeneratorsType1"},
    {"mi_Effect11Id", 592, SCR_C_Int},
    {"mi_ClosingDone", 596, SCR_C_Int},
    {"mv_CameraSticks", 600, SCR_C_Vector, 2, 1},
    {"mo_Kind2Generators", 632, SCR_C_Object, 5, 0, 0, "mo_ParticleGeneratorsType2"},
    {"mi_GlobalFlags", 652, SCR_C_Int},
    {"mf_MoveLengths", 656, SCR_C_Float, 2, 1},
    {"mi_FactoryClearFrames", 668, SCR_C_Int},
    {"mf_PadBlockStart", 672, SCR_C_Float},
    {"mo_FootstepGenerators", 676, SCR_C_Object, 10, 2, 0, "mo_ParticleGeneratorsType0", 5},
    {"mo_Kind3Generators", 724, SCR_C_Object, 10, 2, 0, "mo_ParticleGeneratorsType3", 5},
    {"mi_RequestStage", 772, SCR_C_Int},
    {"mf_TransitionStart", 776, SCR_C_Float, 1, 0, 0xbf800000},
    {"mi_FadeEffectId", 780, SCR_C_Int, 1, 0, static_cast<uint32_t>(-1)},
    {"mi_RequestFlag", 784, SCR_C_Int},
    // Kept by the Global's own routines only: the transition's resume marker.
    {"mi_TransitionResume", 788, SCR_C_Int},
    // Kept by the hero's routines only: the switch that makes his walk blend fast.
    {"mi_FastWalkBlend", 792, SCR_C_Int},
};
static_assert(!SCR_b_VarsOverlap(Global_Vars), "two Global variables share bytes");

// The rewind manager.
// clang-format off
inline constexpr SCR_tdst_Var VcrManager_Vars[] = {
    {"mf_LastRewindEnd", 8, SCR_C_Float},
    {"mf_Speed", 12, SCR_C_Float},
    {"mi_Finished", 16, SCR_C_Int},
    {"mi_EffectId", 20, SCR_C_Int, 1, 0, static_cast<uint32_t>(-1)},
    {"mf_RewindStart", 24, SCR_C_Float},
    {"mi_HoldMode", 28, SCR_C_Int},
    {"mf_BlockTime", 32, SCR_C_Float},
    {"mi_ClearAfter", 36, SCR_C_Int},
    {"mf_RewindEnd", 40, SCR_C_Float},
    {"mf_RequestedLength", 44, SCR_C_Float},
};
// clang-format on
static_assert(!SCR_b_VarsOverlap(VcrManager_Vars), "two rewind manager variables share bytes");

// A rewind trigger, and the object that keeps the triggers' two slots.
inline constexpr SCR_tdst_Var VcrTrigger_Vars[] = {
    {"mo_PulseSecond", 0, SCR_C_Object},
    {"mo_Told", 4, SCR_C_Object},
    {"mi_HeroMessageParam", 8, SCR_C_Int},
    {"mf_ReachedAt", 12, SCR_C_Float},
    {"mi_RelayedEvent", 16, SCR_C_Int, 1, 0, static_cast<uint32_t>(-1)},
    {"mo_ResetObject", 20, SCR_C_Object},
    {"mk_Sounds", 24, SCR_C_Int, 5, 1},
    {"mo_Destination", 48, SCR_C_Object},
    {"mi_PulseParam", 52, SCR_C_Int},
    {"mi_SoundKinds", 64, SCR_C_Int, 5},
};
static_assert(!SCR_b_VarsOverlap(VcrTrigger_Vars), "two rewind trigger variables share bytes");
inline constexpr SCR_tdst_Var VcrTriggerKeeper_Vars[] = {{"mo_TriggerSlots", 360, SCR_C_Object, 2}};

// Registers the trigger in the keeper's first free slot; out = 0 when both are taken.
void fn_RegisterVCRTrigger(OBJ_tdst_GameObject* keeper, int32_t* out, OBJ_tdst_GameObject* trigger);

// Map-exit zones, map-change volumes and start positions.
inline constexpr SCR_tdst_Var MapExitZone_Vars[] = {
    {"mi_HeroInside", 0, SCR_C_Int},
    {"mi_DestinationMap", 4, SCR_C_Int},
    {"mi_DestinationCheckpoint", 8, SCR_C_Int},
};
inline constexpr SCR_tdst_Var MapChangeVolume_Vars[] = {
    {"mi_DestinationMap", 4, SCR_C_Int},
};
inline constexpr SCR_tdst_Var StartPosition_Vars[] = {
    {"mi_Armed", 0, SCR_C_Int},
    {"mi_MainActor", 4, SCR_C_Int},
};
// The map where the hero's sword and powers stay sheathed.
inline constexpr int32_t GameFlow_C_NoSwordMap = 0x0b0044c9;

// Adds the actor to the Sector_Manager's list.
void fn_AddSectorActor(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* actor);

// Global procedures (target: the Global object).
// Clears both pads' stick and action state, flushes the input and swallows
// actions still held until all are released.
void fn_ResetPadState(OBJ_tdst_GameObject* global);
void fn_AdvanceRequestStage(OBJ_tdst_GameObject* global);
void fn_TickFactoryCommit(OBJ_tdst_GameObject* global);
void fn_TickFactoryClear(OBJ_tdst_GameObject* global);
void fn_TickControlLock(OBJ_tdst_GameObject* global);
void fn_FinishFadeSequence(OBJ_tdst_GameObject* global);
// Takes the pad from the hero for at least the given seconds.
void fn_LockPlayerControl(OBJ_tdst_GameObject* global, float seconds);
// Frames before every factory record is committed (0 or less: none).
void fn_SetFactoryCommitDelay(OBJ_tdst_GameObject* global, int32_t frames);
// 1 once the commit countdown has committed the factory records (it then
// stands below 0); 0 while one is pending and when none was asked.
void fn_bIsFactoryCommitDone(OBJ_tdst_GameObject* global, int32_t* out);
// Flag word := (word | set) & ~clear: a bit in both masks ends clear.
void fn_SetGlobalFlags(OBJ_tdst_GameObject* global, int32_t set, int32_t clear);
// 1 when any bit of the mask is set in the flag word.
int32_t fn_bTestGlobalFlags(OBJ_tdst_GameObject* global, int32_t mask);
// 1 while a scripted path plays.
int32_t fn_bIsScriptedPathActive(OBJ_tdst_GameObject* global);
void fn_OpenDeathMenu(OBJ_tdst_GameObject* global);
void fn_SavegameRequest(OBJ_tdst_GameObject* global);
// Back to the latest checkpoint: the same map re-initialises, another map is
// requested for the game-state routine to load.
void fn_GoToLatestCheckpoint(OBJ_tdst_GameObject* global);
// Map requests: the world and its start point (-1: the default entry).
void fn_ChangeMap(OBJ_tdst_GameObject* global, int32_t map, int32_t checkpoint);
void fn_ChangeMapDefaultEntry(OBJ_tdst_GameObject* global, int32_t map);

// Rewind manager procedures.
// 1 when the rewind started, 0 when one already runs.
int32_t fn_StartRewind(OBJ_tdst_GameObject* manager, float length, int32_t holdMode, int32_t clearAfter);
void fn_SetRewindBlockTime(OBJ_tdst_GameObject* manager, float seconds);
// The rewind screen effect on the rewind manager, at the manager's speed.
void fn_CreateRewindEffect(OBJ_tdst_GameObject* manager);

// The Sector_Manager's lists: actors whose entering and leaving it watches,
// sectors it tests, listeners told the sectors' event numbers. Full lists
// and duplicates are reported and change nothing.
void fn_AddSectorActor(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* actor);
void fn_RemoveSectorActor(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* actor);
void fn_AddSectorZone(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* sector);
void fn_RemoveSectorIO(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* sector);
void fn_AddSectorObject(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* listener);
void fn_RemoveSectorObject(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* listener);
// Sends the listeners the event on (350) or off (351) of the sector at the
// index, unless its event number is -1.
void fn_NotifySectorListeners(OBJ_tdst_GameObject* manager, int32_t index, int32_t id);
// The checkpoint state pair: 0 none running, 1 being taken, 2 refused.
void fn_iGetSectorStateA(OBJ_tdst_GameObject* manager, int32_t* out);
void fn_iGetSectorStateB(OBJ_tdst_GameObject* manager, int32_t* out);
void fn_SetSectorState(OBJ_tdst_GameObject* manager, int32_t value);

// Ends slow motion, keeps at least `seconds` of hold and cuts the rewind
// recorder's history.
void fn_CutRewindHistory(OBJ_tdst_GameObject* manager, float seconds);

// The hero's reset after a death (target: the hero).
void fn_ResetHeroAfterDeath(OBJ_tdst_GameObject* hero);

// The GameInterfaceManager's state value (0 after a rewind).
void fn_SetInterfaceState(OBJ_tdst_GameObject* manager, int32_t value);
// Opens the in-game menu at a death (target: the in-game menu object).
void fn_OpenInGameMenu(OBJ_tdst_GameObject* menu);
// Particles of a surface material at the point along the direction, by
// type 0-3 (footsteps, weapon hits and their kinds); the Global object's.
void fn_GenerateEnvironmentParticles(OBJ_tdst_GameObject* global, int32_t type, int32_t material,
                                     const MATH_tdst_Vector* point, const MATH_tdst_Vector* direction);
// The time of the last press of the button (0-15) of the pad; 0 for a
// button or pad the table does not hold.
float fn_fGetButtonPressTime(OBJ_tdst_GameObject* global, int32_t pad, int32_t button);
// Shows or hides the interface gauges from the hero's counters (kind 0-8).
void fn_UpdateHudGauges(OBJ_tdst_GameObject* manager, int32_t kind);
// Copies the hero's counters into the interface manager.
void fn_SyncHeroGauges(OBJ_tdst_GameObject* manager, int32_t value);
// Starts the interface's timed display unless one runs already.
void fn_StartTimedDisplay(OBJ_tdst_GameObject* manager, float duration);
