// The engine's main loop and frame, and the state of it that other
// subsystems read.
#pragma once

#include <cstdint>

struct DISP_tdst_DisplayData;
struct VIS_tdst_Visual;

// Non-zero once the program is to end; the bigfile reader frees its read
// buffers only then.
extern int32_t ENG_gi_QuitRequest;
// 1 while the application is inactive (written by the window procedure).
extern int32_t ENG_gi_AppInactive;
// 1 from the frame that paused the game for inactivity until the resume.
extern uint8_t ENG_guc_PausedByDeactivation;
// That pause also paused a recording rewind recorder.
extern int32_t ENG_gi_RecorderPausedByDeactivation;
// Engine time (microseconds) at which the tables are next compacted.
extern int64_t ENG_gll_NextCompaction;
// The main window and the display made by the PC layer; none headless.
extern void* ENG_gh_Window;
extern DISP_tdst_DisplayData* ENG_gpst_DisplayData;

// The three callbacks a frame calls, each null when unset.
struct ENG_tdst_FrameCallbacks
{
    void (*pfn_Input)();
    void (*pfn_Game)();
    void (*pfn_Render)(void* window, DISP_tdst_DisplayData* display);
};
extern ENG_tdst_FrameCallbacks ENG_FrameCallbacks;

// The steps of a frame, in their order.
struct ENG_tdst_FrameStep
{
    const char* sz_Name;
    void (*pfn_Run)();
};
extern const ENG_tdst_FrameStep ENG_gast_FrameSteps[];
extern const uint32_t ENG_gul_NbFrameSteps;
// Told the name of each step before it runs (profiling, tests); null: none.
extern void (*ENG_gpfn_FrameStepObserver)(const char* step);

// Raised by every world-list load: the render brings the display's world up
// to date even when it looks the same.
extern int32_t WOR_gi_DisplayRefresh;

// Runs frames until the program is to end.
void ENG_MainLoop();
// One frame; called only by the loop.
void ENG_Frame();
void ENG_Render(void* window, DISP_tdst_DisplayData* display);
// Points the display at the displayed world when it shows another one (or
// a refresh was asked for).
void ENG_RefreshDisplayWorld(DISP_tdst_DisplayData* display);
// Dispatches every queued window message.
void ENG_PumpMessages();
void ENG_InputCallback();
// Every game action enabled again.
void ENG_ReenableGameActions();
// 1 for pad 0, the only active pad.
int32_t ENG_IsActivePad(int32_t pad);

// While set, object removal may hand visuals to the deferred-release ring.
extern int32_t ENG_gi_DeferredReleaseOn;
inline constexpr uint32_t ENG_C_DeferredReleaseSize = 512;
struct ENG_tdst_DeferredRelease
{
    VIS_tdst_Visual* pst_Visual;
    uint32_t ul_ReleaseFrame;
};
// The ring itself; at most 511 visuals wait at a time.
extern ENG_tdst_DeferredRelease ENG_gast_DeferredRelease[ENG_C_DeferredReleaseSize];
// Queues the visual until four more frames are presented; 0 when it is not
// queued (ring full, or no display that could still use it): the caller then
// frees it at once.
int32_t ENG_DeferVisualRelease(VIS_tdst_Visual* visual);
// Frees the visuals whose frame has come; with force, every waiting one.
void ENG_FlushDeferredReleases(int32_t force);
void ENG_SetDeferredRelease(int32_t on);
// Visuals waiting in the ring.
uint32_t ENG_ul_DeferredReleaseCount();

// Set from a world load or reset until the game update that follows ends.
extern int32_t ENG_gi_AfterLoad;

// Set while the engine loop runs frames; callbacks on all objects wait for it.
extern int32_t ENG_gi_LoopRunning;

// 1 while the universe instance or a world's script pass runs.
extern int32_t ENG_gi_InScriptPass;
// 1 while a world's event-track pass runs.
extern int32_t ENG_gi_InEventPass;
// Set by loads and resets: the next world updates re-sort their broad phase.
extern int32_t ENG_gi_BroadPhaseResort;
// The game callback of a frame: universe script, pending world operations,
// then every world of the world table flagged for update.
void ENG_GameUpdate();
