// Scripted runs, set by environment variables: the game quits as a player
// would after a set time (always headless, where nobody could close it), and
// saves screenshots at set times.
#include "PCAppMain.h"

#include "DInput.h"
#include <SDL.h>
#include "PCClock.h"
#include "PCClockHooks.h"
#include "PCHD.h"
#include "PCInputManager.h"
#include "AIfunctions_sav.h"
#include "PCLog.h"
#include "PCRender.h"
#include "PCWatchdog.h"
#include "WORworldlist.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
constexpr UINT_PTR kQuitTimer = 0x5100;
constexpr UINT_PTR kFirstScreenshotTimer = 0x5200;
constexpr UINT_PTR kFrameRateTimer = 0x5300;
constexpr UINT_PTR kFrameClockTimer = 0x5400;
// How often the frame clock's run looks whether a time has come.
constexpr UINT kFrameClockPollMs = 5;
constexpr int32_t kMaxScreenshots = 32;
// Headless and no time set: long enough to see the game run.
constexpr double kHeadlessSeconds = 10.0;
// Timers take whole milliseconds in 32 bits.
constexpr double kMaxSeconds = 1000000.0;

double s_af_ScreenshotTimes[kMaxScreenshots];
// The run counted by the game's frame clock: its start, its length (0:
// none) and the screenshots not taken yet.
struct FrameClockRun
{
    int64_t StartMicroseconds = 0;
    double Seconds = 0.0;
    int32_t Shots = 0;
    bool Taken[kMaxScreenshots] = {};
};
FrameClockRun s_FrameClockRun;

uint64_t FrameClockMilliseconds()
{
    return static_cast<uint64_t>(g_PCClock.m_ll_FrameClockMicroseconds / 1000);
}

bool FrameClockWanted()
{
    const char* text = std::getenv("VAREK_SCRIPT_CLOCK");
    if (!text || !*text || std::strcmp(text, "wall") == 0)
        return false;
    if (std::strcmp(text, "frames") == 0)
        return true;
    std::fprintf(stderr, "Varek: VAREK_SCRIPT_CLOCK=\"%s\" is neither wall nor frames: ignored\n", text);
    return false;
}

bool Headless()
{
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (driver && *driver)
        return std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0;
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (!x || !*x) && (!wayland || !*wayland);
}

UINT Milliseconds(double seconds)
{
    return static_cast<UINT>(std::lround(seconds * 1000.0));
}

void CloseAtRunEnd(HWND window)
{
    PCLog_Printf("Run time over: closing the window\n");
    PostMessageA(window, WM_CLOSE, 0, 0);
}

void CALLBACK QuitTimerProc(HWND window, UINT, UINT_PTR id, DWORD)
{
    KillTimer(window, id);
    CloseAtRunEnd(window);
}

// VAREK_DRAW_FRAMES=shots: headless, only the frames a screenshot shows are
// drawn. A shot asked for while the picture shown is an undrawn frame's waits
// for the next frame, which is drawn, and is taken once that one is shown.
bool s_b_DrawOnlyShots = false;
bool s_b_KeyShotWaits = false;             // a Print Screen shot
bool s_ab_TimedShotWaits[kMaxScreenshots]; // timed shots
void (*s_pfnv_KeyShot)() = nullptr;        // the Print Screen hook it wraps

void TakeTimedShot(double when);

void KeyShotOrWait()
{
    if (!s_b_DrawOnlyShots || D3D9_LastFrameDrawn())
    {
        if (s_pfnv_KeyShot)
            s_pfnv_KeyShot();
        return;
    }
    s_b_KeyShotWaits = true;
}

// VAREK_GAME_PACE: at most this many game seconds a wall second, counted
// from the first frame asked about (0: as fast as it goes); a game behind
// that pace by more than a moment takes it up from where it is.
double s_d_GamePace = 0.0;
int64_t s_ll_PaceGameStart = -1;
uint64_t s_ull_PaceWallStart = 0;

// Undrawn frames cost little: a run that listens to the game's sound, which
// plays on the wall clock, keeps the game behind it.
void KeepPace()
{
    if (s_d_GamePace <= 0.0)
        return;
    const uint64_t wallNow = SDL_GetTicks64();
    if (s_ll_PaceGameStart < 0)
    {
        s_ll_PaceGameStart = g_PCClock.m_ll_FrameClockMicroseconds;
        s_ull_PaceWallStart = wallNow;
        return;
    }
    const double game = static_cast<double>(g_PCClock.m_ll_FrameClockMicroseconds - s_ll_PaceGameStart) * 0.000001;
    const double wall = static_cast<double>(wallNow - s_ull_PaceWallStart) * 0.001;
    const double ahead = game / s_d_GamePace - wall;
    if (ahead > 0.001)
        SDL_Delay(static_cast<Uint32>(ahead * 1000.0));
    // Time lost to a slow frame is not made up in a burst: a burst runs the
    // sound's clock past what its mixer, timed by the wall, has written.
    constexpr double kMostBehind = 0.05;
    if (ahead < -kMostBehind)
        s_ull_PaceWallStart += static_cast<uint64_t>((-ahead - kMostBehind) * 1000.0);
}

bool FrameWanted()
{
    PCApp_MixSoundToFrameClock();
    KeepPace();
    if (!s_b_DrawOnlyShots || s_b_KeyShotWaits)
        return true;
    for (bool waits : s_ab_TimedShotWaits)
        if (waits)
            return true;
    return false;
}

void FrameDrawn()
{
    if (s_b_KeyShotWaits)
    {
        s_b_KeyShotWaits = false;
        if (s_pfnv_KeyShot)
            s_pfnv_KeyShot();
    }
    for (int32_t i = 0; i < kMaxScreenshots; ++i)
        if (s_ab_TimedShotWaits[i])
        {
            s_ab_TimedShotWaits[i] = false;
            TakeTimedShot(s_af_ScreenshotTimes[i]);
        }
}

// The frame clock's shots are taken once their frame is shown, so the
// frames are looked at as they are drawn, every one of them or only those shot.
void StartDrawingOnlyShots(bool frameClock)
{
    if (frameClock)
        D3D9_SetFrameFilter(FrameWanted, FrameDrawn);
    const char* text = std::getenv("VAREK_DRAW_FRAMES");
    if (!text || !*text || std::strcmp(text, "all") == 0)
        return;
    if (std::strcmp(text, "shots") != 0)
    {
        std::fprintf(stderr, "Varek: VAREK_DRAW_FRAMES=\"%s\" is neither all nor shots: ignored\n", text);
        return;
    }
    // With a window somebody watches every frame.
    if (!Headless())
        return;
    s_b_DrawOnlyShots = true;
    if (const char* pace = std::getenv("VAREK_GAME_PACE"); pace && *pace)
    {
        double value = 0.0;
        if (PCApp_ParseSeconds(pace, &value) && value > 0.0)
            s_d_GamePace = value;
        else
            std::fprintf(stderr, "Varek: VAREK_GAME_PACE=\"%s\" is not a number above 0: ignored\n", pace);
    }
    PCInputHooks& hooks = InputManagerPC::Get().Hooks();
    if (hooks.pfnv_SaveScreenshot != KeyShotOrWait)
    {
        s_pfnv_KeyShot = hooks.pfnv_SaveScreenshot;
        hooks.pfnv_SaveScreenshot = KeyShotOrWait;
    }
    D3D9_SetFrameFilter(FrameWanted, FrameDrawn);
    std::printf("Varek: drawing only the frames shot\n");
    std::fflush(stdout);
}

void TakeTimedShot(double when)
{
    PCRender::Get().SaveBackBufferToFile();
    PCLog_Printf("Screenshot at %.3f s\n", when);
    std::printf("Varek: screenshot at %.3f s\n", when);
    std::fflush(stdout);
    PCApp_TraceMainActor();
}

void SaveScreenshot(int32_t index)
{
    if (s_b_DrawOnlyShots && !D3D9_LastFrameDrawn())
        s_ab_TimedShotWaits[index] = true;
    else
        TakeTimedShot(s_af_ScreenshotTimes[index]);
}

void CALLBACK ScreenshotTimerProc(HWND window, UINT, UINT_PTR id, DWORD)
{
    KillTimer(window, id);
    SaveScreenshot(static_cast<int32_t>(id - kFirstScreenshotTimer));
}

// The frame clock's run, as each frame's clock is ticked: a screenshot whose
// time has come is of this frame (drawn, and taken once it is shown), and
// the run ends after the frame that reaches its length.
HWND s_h_FrameClockWindow = nullptr;

void FrameClockTicked()
{
    FrameClockRun& run = s_FrameClockRun;
    const double now =
        static_cast<double>(g_PCClock.m_ll_FrameClockMicroseconds - run.StartMicroseconds) * 0.000001;
    for (int32_t i = 0; i < run.Shots; ++i)
        if (!run.Taken[i] && s_af_ScreenshotTimes[i] <= now)
        {
            run.Taken[i] = true;
            s_ab_TimedShotWaits[i] = true;
        }
    if (run.Seconds > 0.0 && run.Seconds <= now && s_h_FrameClockWindow)
    {
        CloseAtRunEnd(s_h_FrameClockWindow);
        s_h_FrameClockWindow = nullptr;
    }
}

// The sound written up to the frame clock between frames too.
void CALLBACK FrameClockTimerProc(HWND, UINT, UINT_PTR, DWORD)
{
    PCApp_MixSoundToFrameClock();
}

// Headless nobody sees the game: its log tells how fast it draws.
void CALLBACK FrameRateTimerProc(HWND, UINT, UINT_PTR, DWORD)
{
    PCLog_Printf("Frame rate: %u frames a second\n", PCRender::Get().TakeShownFrames());
}

// A game standing at its input script's wait beats no more: it tells the
// launcher it is paused meanwhile, as it does while it starts and stops.
void StandingForScript(bool standing)
{
    if (standing)
        PCWatchdog_Get().Pause();
    else
        PCWatchdog_Get().Resume();
}

void Warn(const char* name, const char* text)
{
    std::fprintf(stderr, "Varek: %s=\"%s\" is not a number of seconds (or a list of them): ignored\n", name, text);
}
} // namespace

uint32_t PCApp_StartListOf(const char* text)
{
    if (!text || !*text)
        return 0;
    if (text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
    {
        char* end = nullptr;
        errno = 0;
        const unsigned long key = std::strtoul(text + 2, &end, 16);
        if (errno || end == text + 2 || *end || key > 0xFFFFFFFFul)
            return 0;
        return WOR_FindWorldListIndex(static_cast<uint32_t>(key)) ? static_cast<uint32_t>(key) : 0;
    }
    return WOR_ul_FindWorldListByName(text);
}

bool PCApp_ReadStartList()
{
    const char* text = std::getenv("VAREK_START_LIST");
    if (!text || !*text)
        return true;
    WOR_gul_StartList = PCApp_StartListOf(text);
    if (!WOR_gul_StartList)
    {
        std::fprintf(stderr, "Varek: VAREK_START_LIST=\"%s\" names no world list of the data: ignored\n", text);
        return false;
    }
    PCLog_Printf("Start list 0x%08X (\"%s\")\n", WOR_gul_StartList, text);
    std::printf("Varek: starting in world list 0x%08X\n", WOR_gul_StartList);
    std::fflush(stdout);
    return true;
}

bool PCApp_SelectStartProfile()
{
    const char* text = std::getenv("VAREK_PROFILE");
    if (!text || !*text || !WOR_gul_StartList)
        return true;
    char16_t name[PCHD_C_MaxNameLength + 1] = {};
    const size_t length = std::strlen(text);
    for (size_t i = 0; i < length && i < PCHD_C_MaxNameLength; i++)
        name[i] = static_cast<unsigned char>(text[i]);
    // The front end's own checks: a name it would take, a profile it can
    // make and load.
    const bool valid = length <= static_cast<size_t>(PCHD_C_MaxNameLength) && PCHD_IsValidProfileName(name);
    const int32_t made = valid ? PCHD_CreateProfile(name) : -1;
    if ((made != 0 && made != 1) || !PCHD_LoadProfile(name))
    {
        std::fprintf(stderr, "Varek: VAREK_PROFILE=\"%s\" is no profile the game can make or load: ignored\n", text);
        return false;
    }
    PCHD_SetCurrentProfile(nullptr);
    PCHD_SetCurrentProfile(name);
    PCLog_Printf("Start profile \"%s\"%s\n", text, made == 0 ? " (made)" : "");
    std::printf("Varek: playing as profile \"%s\"\n", text);
    std::fflush(stdout);
    return true;
}

bool PCApp_LoadStartSave()
{
    const char* text = std::getenv("VAREK_LOAD_SAVE");
    if (!text || !*text || !WOR_gul_StartList)
        return true;
    char* end = nullptr;
    errno = 0;
    const long n = std::strtol(text, &end, 10);
    bool loaded = false;
    if (!errno && end != text && !*end && n >= 0 && PCHD_GetCurrentProfile())
    {
        PCHD_FreeSaveList();
        PCHD_EnumSaves();
        if (n < PCHD_GetSaveCount())
        {
            // As the title's load does: the file into the save buffer, the
            // universe's variables and the factory's records from it; the
            // worlds then start again from their data and read them.
            AI_SAVLoadGame(static_cast<int32_t>(n));
            loaded = AI_SAVGetStatus(3) == 1;
        }
    }
    if (!loaded)
    {
        std::fprintf(stderr, "Varek: VAREK_LOAD_SAVE=\"%s\" names no save of the run's profile that loads: ignored\n",
                     text);
        return false;
    }
    AI_SAVRestoreUniverseVars();
    WOR_gi_ResetAllPending = 1;
    PCLog_Printf("Start save %ld loaded\n", n);
    std::printf("Varek: loaded save %ld\n", n);
    std::fflush(stdout);
    return true;
}

bool PCApp_ParseSeconds(const char* text, double* seconds)
{
    if (!text || !*text || std::strchr(" \t\n+-", *text))
        return false;
    char* end = nullptr;
    errno = 0;
    const double value = std::strtod(text, &end);
    if (errno != 0 || end == text || *end != '\0' || !std::isfinite(value) || value < 0.0 || value > kMaxSeconds)
        return false;
    *seconds = value;
    return true;
}

bool PCApp_ParseSecondsList(const char* text, double* out, int32_t capacity, int32_t* count)
{
    *count = 0;
    if (!text)
        return false;
    const char* p = text;
    for (;;)
    {
        const char* comma = std::strchr(p, ',');
        const size_t length = comma ? static_cast<size_t>(comma - p) : std::strlen(p);
        char item[64];
        if (length == 0 || length >= sizeof item || *count >= capacity)
            return false;
        std::memcpy(item, p, length);
        item[length] = '\0';
        if (!PCApp_ParseSeconds(item, &out[*count]))
            return false;
        ++*count;
        if (!comma)
            return true;
        p = comma + 1;
    }
}

void PCApp_StartHostRun(HWND window)
{
    if (!window)
        return;
    double runSeconds = Headless() ? kHeadlessSeconds : 0.0;
    if (const char* text = std::getenv("VAREK_RUN_SECONDS"); text && *text)
    {
        if (!PCApp_ParseSeconds(text, &runSeconds))
            Warn("VAREK_RUN_SECONDS", text);
    }
    // The input script counts from here too: an input at 0.5 s comes after
    // a screenshot at 0.4 s, however long the start took.
    const bool frameClock = FrameClockWanted();
    if (const char* text = std::getenv("VAREK_FRAME_STEP"); text && *text)
    {
        double step = 0.0;
        if (PCApp_ParseSeconds(text, &step) && step > 0.0 && step <= 0.1)
            g_PCClock.m_ll_FixedFrameMicroseconds = std::llround(step * 1000000.0);
        else
            std::fprintf(stderr, "Varek: VAREK_FRAME_STEP=\"%s\" is not a frame time above 0 and at most 0.1 s: ignored\n",
                         text);
    }
    if (frameClock)
    {
        HostDInput_SetScriptClock(FrameClockMilliseconds);
        s_FrameClockRun.StartMicroseconds = g_PCClock.m_ll_FrameClockMicroseconds;
    }
    else
        HostDInput_RestartScriptClock();
    HostDInput_SetStandingHook(StandingForScript);
    PCApp_StartMainActorTrace();
    if (frameClock)
        PCApp_StartSoundByFrames();
    else if (const char* sound = std::getenv("VAREK_SOUND_FILE"); sound && *sound)
        std::fprintf(stderr, "Varek: VAREK_SOUND_FILE needs VAREK_SCRIPT_CLOCK=frames: ignored\n");
    StartDrawingOnlyShots(frameClock);
    if (Headless())
    {
        PCRender::Get().TakeShownFrames();
        SetTimer(window, kFrameRateTimer, 1000, FrameRateTimerProc);
    }
    if (runSeconds > 0.0)
    {
        if (frameClock)
            s_FrameClockRun.Seconds = runSeconds;
        else
            SetTimer(window, kQuitTimer, Milliseconds(runSeconds), QuitTimerProc);
        std::printf("Varek: running for %.3f s\n", runSeconds);
        std::fflush(stdout);
    }

    int32_t count = 0;
    if (const char* text = std::getenv("VAREK_SCREENSHOTS"); text && *text)
        if (!PCApp_ParseSecondsList(text, s_af_ScreenshotTimes, kMaxScreenshots, &count))
        {
            Warn("VAREK_SCREENSHOTS", text);
            count = 0;
        }
    if (frameClock)
    {
        s_FrameClockRun.Shots = count;
        s_h_FrameClockWindow = window;
        PCClock_SetTickObserver(FrameClockTicked);
        SetTimer(window, kFrameClockTimer, kFrameClockPollMs, FrameClockTimerProc);
        return;
    }
    for (int32_t i = 0; i < count; ++i)
        SetTimer(window, kFirstScreenshotTimer + static_cast<UINT_PTR>(i), Milliseconds(s_af_ScreenshotTimes[i]),
                 ScreenshotTimerProc);
}
