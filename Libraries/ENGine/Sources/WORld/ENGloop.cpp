// The engine's main loop and one frame. A frame is a fixed list of steps,
// one function each, run in order on the main thread.
#include "ENGloop.h"

#include "AIbuiltins.h"
#include "AIfactory.h"
#include "AIinterp.h"
#include "AImain.h"
#include "AIobject.h"
#include "AItime.h"
#include "BIGdefs.h"
#include "BIGfiles.h"
#include "BIGio.h"
#include "CVCRManager.h"
#include "DISdata.h"
#include "DISpending.h"
#include "INOjoy.h"
#include "MNUmenus.h"
#include "PCApp.h"
#include "PCClock.h"
#include "PCMovie.h"
#include "PROC/PROC.h"
#include "SOUNDbinding.h"
#include "TXOfont.h"
#include "WORdisplay.h"
#include "WORfile.h"
#include "WORloading.h"
#include "WORportal.h"
#include "WORreset.h"
#include "WORstruct.h"
#include "WORworldlist.h"
#include "Win32.h"
#include "cLoader.h"

#include "Math/TABles.h"

#include <cstring>

// Each pass of ENG_MainLoop serves a pending world request, then ENG_Frame walks the step table.
// The steps take no arguments and talk through globals: the clock step sets the frame time that
// the update step reads, and the message pump may change the inactive flag that the pause and
// resume steps act on. Rendering goes through a callback to ENG_Render, which first brings the
// display's world up to date and then draws the world and the menus. The table order matters,
// since several steps rely on what an earlier one left behind.
int32_t ENG_gi_QuitRequest = 0;
int32_t ENG_gi_AppInactive = 0;
uint8_t ENG_guc_PausedByDeactivation = 0;
int32_t ENG_gi_RecorderPausedByDeactivation = 0;
int64_t ENG_gll_NextCompaction = 60000000;
void* ENG_gh_Window = nullptr;
DISP_tdst_DisplayData* ENG_gpst_DisplayData = nullptr;
int32_t ENG_gi_AfterLoad = 0;
int32_t ENG_gi_LoopRunning = 0;
int32_t WOR_gi_DisplayRefresh = 0;
ENG_tdst_FrameCallbacks ENG_FrameCallbacks = {};
void (*ENG_gpfn_FrameStepObserver)(const char* step) = nullptr;

namespace
{
constexpr int64_t CompactionPeriod = 60000000;
// The request byte holds 255 when nothing is asked and 254 to load the universe; other values are
// handed to WOR_ResetWorld unchanged.
constexpr uint8_t NoRequest = 255;
constexpr uint8_t BootRequest = 254;

// The world the display data last took, by address and by name: a freed
// world's address may come back for another one.
WOR_tdst_World* s_pst_ShownWorld = nullptr;
// strncpy leaves no terminator when a name fills all 60 bytes, so this must be compared with a
// bounded strncmp.
char s_sz_ShownName[60] = {};

bool MovieActive()
{
    return VIDEO_IsActive();
}

// ENG_guc_PausedByDeactivation latches the pause, so a long inactive spell pauses once and not on
// every frame. Sound stops in every case, while objects and recorder are touched only when
// AI_TIMEPause returns 1; StepResume mirrors this with a result of 0.
void StepPause()
{
    if (!ENG_gi_AppInactive || ENG_guc_PausedByDeactivation)
        return;
    SOUND_PauseAll();
    SOUND_Synchronize();
    if (AI_TIMEPause() == 1)
    {
        AI_WORDisableObjects(0, -1);
        // A recorder that was already paused is left alone and not marked, so the resume does not
        // restart it.
        if (CVCRManager::IsRecording() && !CVCRManager::IsPaused())
        {
            CVCRManager::Pause();
            ENG_gi_RecorderPausedByDeactivation = 1;
        }
    }
    ENG_guc_PausedByDeactivation = 1;
}

void StepClock()
{
    PCClock_Tick();
    // The scripts read the frame time and their own clock, which stands
    // still while it is paused.
    AI_gf_FrameTime = g_PCClock.m_f_FrameSeconds;
    // The test for a positive frame time matters because a negative one cast to unsigned would
    // throw the script clock far ahead.
    if (g_PCClock.m_i_PauseNesting <= 0 && g_PCClock.m_ll_FrameMicroseconds > 0)
        AI_gull_ScriptTime += static_cast<uint64_t>(g_PCClock.m_ll_FrameMicroseconds);
}

void StepResetAll()
{
    if (WOR_gi_ResetAllPending)
        WOR_ResetAllWorlds();
    WOR_gi_ResetAllPending = 0;
}

void StepInput()
{
    if (ENG_FrameCallbacks.pfn_Input)
        ENG_FrameCallbacks.pfn_Input();
}

// A movie that no thread drives takes the whole step: menus, GUI and game stand still while it
// plays. With a threaded movie they go on as usual.
void StepUpdate()
{
    if (MovieActive() && !VIDEO_IsDrivenByThread())
    {
        VIDEO_Update();
        return;
    }
    if (ENG_gpo_MenuSystem)
        ENG_gpo_MenuSystem->GetPageStack()->Update(g_PCClock.m_f_FrameSeconds);
    // Pages are released after the page stack has finished its update, not while it is running.
    if (ENG_gpo_MenuManager && ENG_gpo_MenuManager->HasPendingReleases())
        ENG_gpo_MenuManager->ReleasePendingPages();
    if (ENG_gpo_GUIManager)
        ENG_gpo_GUIManager->Update();
    // Inactivity stops the game callback from the very frame whose messages reported it, although
    // StepPause acts one frame later. Menus and GUI keep updating.
    if (!ENG_gi_AppInactive && ENG_FrameCallbacks.pfn_Game)
        ENG_FrameCallbacks.pfn_Game();
}

void StepRender()
{
    if (ENG_FrameCallbacks.pfn_Render && ENG_gpst_DisplayData && !MovieActive())
        ENG_FrameCallbacks.pfn_Render(ENG_gh_Window, ENG_gpst_DisplayData);
}

void StepRecord()
{
    if (CVCRManager::IsRecording())
        CVCRManager::RecordFrame();
}

// Music, voices and fades advance here, so they too wait while a movie is active or no display
// exists.
void StepSoundAndTextures()
{
    if (!ENG_gpst_DisplayData || MovieActive())
        return;
    if (SOUND_gb_SoundOn)
    {
        SOUND_UpdateMusic();
        SOUND_UpdateVoices();
        SOUND_AdvanceLevelFade();
        SOUND_Synchronize();
        SOUND_TrimHistory();
    }
    PROC_UpdateAll(ENG_gpst_DisplayData);
    TEX_UpdateAnimated(g_PCClock.m_f_FrameSeconds);
}

void StepLoadZones()
{
    if (OBJ_tdst_GameObject* hero = AI_gapst_MainActors[0])
        WOR_CheckLoadZones(hero);
}

void StepSoundBanks()
{
    SOUND_ProgressBankSets();
}

void StepDeferredReleases()
{
    ENG_FlushDeferredReleases(0);
}

void StepCompaction()
{
    cLoader* loader = cLoader::GetCurrent();
    if (!BIG_gb_SpeedModeAllowed || !loader || !loader->HasNothingToDo())
        return;
    // The deadline stays in the past while the loader is busy, so the compaction runs on the first
    // later frame that passes the test above.
    if (g_PCClock.m_ll_TotalMicroseconds < ENG_gll_NextCompaction)
        return;
    TAB_CompactAll();
    // Counted from now and not from the old deadline: a compaction at 75000000 sets the next to
    // 135000000, and missed periods are not caught up.
    ENG_gll_NextCompaction = g_PCClock.m_ll_TotalMicroseconds + CompactionPeriod;
}

// Being last, this step sees a reactivation pumped in the same frame, so the next frame starts
// with the game resumed.
void StepResume()
{
    if (ENG_gi_AppInactive || !ENG_guc_PausedByDeactivation)
        return;
    if (AI_TIMEResume() == 0)
    {
        AI_WOREnableObjects(0, -1);
        if (ENG_gi_RecorderPausedByDeactivation)
        {
            CVCRManager::ResumeRecording();
            ENG_gi_RecorderPausedByDeactivation = 0;
        }
    }
    SOUND_Synchronize();
    SOUND_ResumeAll();
    ENG_guc_PausedByDeactivation = 0;
}

void WorldRequest(uint8_t request)
{
    if (request == BootRequest)
    {
        AI_ResetContext();
        WOR_LoadUniverse(BIG_gst.st_ToSave.ul_UniverseKey);
    }
    else
    {
        // The universe instance is reinitialised before the world is reset, and the request value
        // goes on as the reset's parameter.
        if (AI_gpst_UniverseInstance)
            AI_ReinitInstance(AI_gpst_UniverseInstance, 0);
        WOR_ResetWorld(WOR_gpst_DisplayedWorld, request);
    }
}
} // namespace

// Messages must come before Clock and Update so that the game sees the current inactive flag, and
// Clock before Update, which passes on the frame seconds.
const ENG_tdst_FrameStep ENG_gast_FrameSteps[] = {
    {"Pause", StepPause},           {"Messages", ENG_PumpMessages}, {"Clock", StepClock},
    {"ResetAll", StepResetAll},     {"Input", StepInput},           {"Update", StepUpdate},
    {"Render", StepRender},         {"Record", StepRecord},         {"SoundAndTextures", StepSoundAndTextures},
    {"LoadZones", StepLoadZones},   {"SoundBanks", StepSoundBanks}, {"DeferredReleases", StepDeferredReleases},
    {"Compaction", StepCompaction}, {"Resume", StepResume},
};
// The header declares the table without a bound, so code elsewhere cannot compute this count
// itself.
const uint32_t ENG_gul_NbFrameSteps = sizeof ENG_gast_FrameSteps / sizeof ENG_gast_FrameSteps[0];

void ENG_Frame()
{
    for (const ENG_tdst_FrameStep& step : ENG_gast_FrameSteps)
    {
        if (ENG_gpfn_FrameStepObserver)
            ENG_gpfn_FrameStepObserver(step.sz_Name);
        step.pfn_Run();
    }
}

// The end conditions are tested between frames, so a frame that raises the quit request still runs
// all its steps.
void ENG_MainLoop()
{
    ENG_gi_LoopRunning = 1;
    ENG_gi_QuitRequest = 0;
    ENG_gi_AppInactive = 0;
    while (!ENG_gi_QuitRequest && !PCApp_ErrorCode)
    {
        const uint8_t request = WOR_guc_WorldRequest;
        // Set again on each pass, so a replacement of either callback lasts one frame at most. The
        // game callback is not touched here.
        ENG_FrameCallbacks.pfn_Render = ENG_Render;
        ENG_FrameCallbacks.pfn_Input = ENG_InputCallback;
        if (request != NoRequest)
        {
            WorldRequest(request);
            WOR_guc_WorldRequest = NoRequest;
        }
        ENG_Frame();
    }
    SOUND_StopAll();
    AI_FactoryRestoreAll();
    ENG_gi_LoopRunning = 0;
}

void ENG_RefreshDisplayWorld(DISP_tdst_DisplayData* display)
{
    WOR_tdst_World* world = WOR_gpst_DisplayedWorld;
    // With no displayed world the function leaves before clearing WOR_gi_DisplayRefresh, so the
    // refresh stays pending until there is a world to show.
    if (!world || (display->pst_World.Get() == world && s_pst_ShownWorld == world &&
                   std::strncmp(s_sz_ShownName, world->sz_Name, sizeof s_sz_ShownName) == 0 && !WOR_gi_DisplayRefresh))
        return;
    WOR_gi_DisplayRefresh = 0;
    std::strncpy(s_sz_ShownName, world->sz_Name, sizeof s_sz_ShownName);
    s_pst_ShownWorld = world;
    DISP_SetWorld(display, world);
    display->pst_World = world;
}

void ENG_Render(void*, DISP_tdst_DisplayData* display)
{
    WOR_tdst_World* world = WOR_gpst_DisplayedWorld;
    ENG_RefreshDisplayWorld(display);
    DISP_BeginFrame(display);
    // The refresh returns early on a null world; this line then clears the display's pointer,
    // which could otherwise still name a closed world.
    display->pst_World = world;
    if (world)
    {
        // WOR_DisplayWorld skips views tied to another display, so the first view is bound to this
        // one before the call.
        if (world->pst_View)
            world->pst_View->pst_DisplayData = display;
        WOR_DisplayWorld(world, display);
    }
    // The menus, once a frame over whatever the views drew (or over nothing
    // before a world is shown).
    if (ENG_gpo_MenuSystem)
        ENG_gpo_MenuSystem->GetPageStack()->Draw();
    DISP_EndFrame(display);
}

void ENG_PumpMessages()
{
    MSG message;
    // The null window takes messages for every window of this thread. A WM_QUIT gets no special
    // handling: the loop ends by ENG_gi_QuitRequest or PCApp_ErrorCode.
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
    {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

void ENG_InputCallback()
{
    INO_JoyUpdate();
}

void ENG_ReenableGameActions()
{
    JoyEnableMask = 0xFFFFFFFF;
}

int32_t ENG_IsActivePad(int32_t pad)
{
    // Only the low byte counts: 0 and 0x100 give 1, while 1 gives 0.
    return (pad & 0xFF) == 0 ? 1 : 0;
}

DISP_tdst_DisplayData* WOR_GetMainDisplayData()
{
    return ENG_gpst_DisplayData;
}
