// The entry point, the start-up sequence and the shutdown, in their fixed
// order. Start-up ends at the first failure with the error code set;
// shutdown releases whatever start-up reached.
#include "PCAppMain.h"

#include "BIGfat.h"
#include "BIGio.h"
#include "BIGopen.h"
#include "ENGloop.h"
#include "GameSettingsMgr.h"
#include "Movie.h"
#include "PCApp.h"
#include "PCDataArchive.h"
#include "PCHD.h"
#include "PCLocalSettings.h"
#include "PCLog.h"
#include "PCMovie.h"
#include "PCWatchdog.h"
#include "SOUNDbinding.h"
#include "WORreset.h"
#include "WORworldlist.h"
#include "base/file/FileManager.h"
#include "sndwin.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
constexpr const char* kCaption = "Quillmoor";
constexpr const char* kBigFile = "Varek.BF";

// How far start-up went, so that shutdown undoes only that.
bool s_b_EngineStarted = false;
bool s_b_GameStarted = false;
bool s_b_BigFileOpen = false;

void Failed(int32_t code)
{
    PCApp_SetErrorCode(code);
}

// A data file must be a regular file that can be read: a folder, a device or
// an unreadable file in its place counts as missing, with a line that says
// why (a FIFO would block the first read, a folder would be read as a file).
bool DataFileUsable(const char* name)
{
    const char* why = nullptr;
    char reason[160] = {};
    char native[MAX_PATH];
    struct stat st
    {
    };
    if (!FileManager::Get()->Exists(name) || !host::ToLinuxPath(name, native, sizeof native) || stat(native, &st) != 0)
    {
        // A folder on the way that cannot be entered, or a file in a
        // folder's place, is not a missing file.
        const char* path = host::ToLinuxPath(name, native, sizeof native) ? native : name;
        if (stat(path, &st) != 0 && errno != ENOENT)
        {
            std::snprintf(reason, sizeof reason, "cannot be read: %s", std::strerror(errno));
            why = reason;
        }
        else
            why = "is missing";
    }
    else if (S_ISDIR(st.st_mode))
        why = "is a folder, not a file";
    else if (!S_ISREG(st.st_mode))
        why = "is not a regular file";
    else
    {
        const int fd = open(native, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
        {
            std::snprintf(reason, sizeof reason, "cannot be read: %s", std::strerror(errno));
            why = reason;
        }
        else
            close(fd);
    }
    if (!why)
        return true;
    PCLog_Printf("[Error] Data file \"%s\" %s\n", name, why);
    std::fprintf(stderr, "Varek: %s\\%s %s\n", PCApp_GetWorkDir(), name, why);
    return false;
}

void LogBanner()
{
    SYSTEMTIME t;
    GetLocalTime(&t);
    PCLog_Printf("-----------------------------------------------------------------------\n"
                 "- Quillmoor : Velmorrow started on %hu-%02hu-%02hu at %hu:%02hu:%02hu\n"
                 "-----------------------------------------------------------------------\n",
                 t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond);
    PCLog_Printf("\n");
}

// Whether an argument after the program's path is "-safe": the path itself
// may hold the word (a folder "my-safe-copy").
bool SafeModeAsked(const char* line)
{
    const char* p = line;
    bool first = true;
    while (*p)
    {
        while (*p == ' ' || *p == '\t')
            ++p;
        if (!*p)
            break;
        std::string argument;
        bool quoted = false;
        for (; *p && (quoted || (*p != ' ' && *p != '\t')); ++p)
            if (*p == '"')
                quoted = !quoted;
            else
                argument += *p;
        if (!first && strcasecmp(argument.c_str(), "-safe") == 0)
            return true;
        first = false;
    }
    return false;
}

// The sound engine reports its errors through a hook: they go to the log,
// up to a number, so that a report repeated every frame cannot fill it.
void LogSoundError(int32_t code, const char* text)
{
    constexpr uint32_t c_ul_MaxLines = 64;
    static std::atomic<uint32_t> s_ul_Lines{0};
    const uint32_t line = s_ul_Lines++;
    if (line < c_ul_MaxLines)
        PCLog_Printf("[Error] Sound engine (%d): %s\n", code, text);
    else if (line == c_ul_MaxLines)
        PCLog_Printf("[Error] Sound engine: further errors are not logged\n");
}

void DecideSafeMode()
{
    if (SafeModeAsked(GetCommandLineA()))
    {
        PCLog_Printf("Running with the -safe command line\n");
        PCApp_SetSafeMode();
    }
    else if (PCApp_LastRunCrashed())
    {
        PCLog_Printf("Last execution crashed: ");
        const char* question = PCLocalSettings::Get().GetText("Messages", "SafeMode");
        if (MessageBoxA(nullptr, question, kCaption, MB_YESNO | MB_ICONQUESTION | MB_TASKMODAL) == IDYES)
        {
            PCLog_Printf("User choosed to load the safe mode profile\n");
            PCApp_SetSafeMode();
        }
        else
            PCLog_Printf("User choosed not to load the safe mode profile\n");
    }
    HANDLE marker =
        CreateFileA(PCApp_CrashMarkerName, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (marker != INVALID_HANDLE_VALUE)
        CloseHandle(marker);
}

void LoadProfiles()
{
    PCHD_LoadDefaultProfile();
    if (PCApp_IsSafeMode())
        PCHD_LoadSafeProfile();
}

// The rest of start-up, under the game's mutex, which it holds only while it runs.
void StartUnderGameMutex()
{
    SingleApp game(PCApp_GameMutexName);
    if (game.AlreadyExisted())
    {
        MessageBoxA(nullptr, "The game is already running", kCaption, MB_OK | MB_ICONERROR);
        Failed(PCApp_C_AlreadyRunning);
        return;
    }
    {
        SingleApp launcher(PCApp_LauncherMutexName);
        if (!launcher.AlreadyExisted())
        {
            MessageBoxA(nullptr, "You must start the game with Quillmoor.EXE", kCaption, MB_OK | MB_ICONERROR);
            Failed(PCApp_C_NoLauncher);
            return;
        }
    }

    SND_fn_vSetErrorHookSnd(LogSoundError);
    SOUND_gb_SoundDisabled = 0;
    BIG_gb_SpeedModeAllowed = 1;
    if (!PCLocalSettings::Get().Load())
    {
        PCLog_Printf("Unable to initialize the local settings manager\n");
        // A damaged archive entry keeps the archive's own code.
        if (!PCApp_ErrorCode)
            Failed(PCApp_C_NoLocalSettings);
        return;
    }

    s_b_EngineStarted = true;
    ENG_Init();
    if (PCApp_ErrorCode)
        return;

    GameSettingsMgr::Get().ReadHardwareIni(".");
    DecideSafeMode();

    if (!DataFileUsable(kBigFile))
    {
        Failed(PCApp_C_NoBigFile);
        return;
    }
    LOA_SetVariantIndex(4);
    BIG_Open(kBigFile);
    s_b_BigFileOpen = true;
    PCApp_ReadStartList();

    // The display settings are needed before the window exists.
    LoadProfiles();
    PCApp_CreateWindow();
    if (PCApp_ErrorCode)
        return;

    // A start list goes straight into its world, without the logo.
    if (PCMoviePlayer* movies = PCMoviePlayer::GetInstance(); movies && !WOR_gul_StartList)
        movies->QueueStartMovies();
    else if (movies)
        movies->SkipLogo();

    s_b_GameStarted = true;
    ENG_InitGame();
    if (PCApp_ErrorCode)
        return;
    // Again, now that menus, input and sound can take their chunks.
    LoadProfiles();
    PCApp_SelectStartProfile();
    PCApp_LoadStartSave();

    SetTimer(PCApp_gh_MainWindow, PCApp_WatchdogTimerId, PCApp_WatchdogPeriod, PCApp_WatchdogTimerProc);
    PCWatchdog_Get().Resume();
}
} // namespace

void PCApp_CheckDataFiles()
{
    struct Needed
    {
        const char* Name;
        int32_t Code;
    };
    static const Needed needed[] = {
        {"KVTData.BF", PCApp_C_NoArchive},
        {"Sound/Sound.BIG", PCApp_C_NoSound},
        {"Sound/Sound.FAT", PCApp_C_NoSound},
        {"Sound/SoundLocal.BIG", PCApp_C_NoSoundLocal},
        {"Sound/SoundLocal.FAT", PCApp_C_NoSoundLocal},
    };
    for (const Needed& file : needed)
        if (!DataFileUsable(file.Name))
        {
            Failed(file.Code);
            return;
        }
    PCApp_gpo_DataArchive = new PCDataArchive("KVTData", true);
}

void PCApp_Startup()
{
    if (!PCWatchdog_Get().IsPaused())
        PCWatchdog_Get().Pause();

    DeleteFileA("KVT.LOG");
    DeleteFileA(PCApp_ErrorFileName);
    VIDEO_SetFolder("Video\\");
    PCApp_SetVideoEngineHooks();
    PCLog_Open();
    LogBanner();
    // The movie libraries load at the first movie; the log tells when, or that they are missing.
    host::movie::SetLibraryNote([](const char* line) { PCLog_Printf("%s", line); });

    PCApp_CheckDataFiles();
    if (PCApp_ErrorCode)
        return;
    StartUnderGameMutex();
}

void PCApp_Shutdown()
{
    PCWatchdog_Get().Pause();
    if (PCApp_gh_MainWindow)
        KillTimer(PCApp_gh_MainWindow, PCApp_WatchdogTimerId);

    if (PCApp_ErrorCode == 0)
        PCHD_SaveDefaultProfile();
    delete PCMoviePlayer_gpo_Instance;
    PCMoviePlayer_gpo_Instance = nullptr;
    // The settings manager and the local settings live as long as the
    // process: the graphics library reads the screen size from the former.

    if (s_b_EngineStarted)
        ENG_Close();
    if (s_b_GameStarted)
        ENG_CloseGame();
    s_b_EngineStarted = s_b_GameStarted = false;

    if (PCApp_gpo_DataArchive)
    {
        PCApp_gpo_DataArchive->Close();
        delete PCApp_gpo_DataArchive;
        PCApp_gpo_DataArchive = nullptr;
    }
    if (s_b_BigFileOpen)
    {
        BIG_Close();
        s_b_BigFileOpen = false;
    }
    if (PCApp_gh_MainWindow)
        DestroyWindow(PCApp_gh_MainWindow);
    DeleteFileA(PCApp_CrashMarkerName);
}

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    // The program's folder is the working folder: the data sits beside it.
    char path[MAX_PATH];
    const DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
    if (n > 0 && n < sizeof path)
        if (char* cut = std::strrchr(path, '\\'))
        {
            *cut = '\0';
            SetCurrentDirectoryA(path);
        }

    PCApp_Startup();
    if (PCApp_ErrorCode == 0)
    {
        PCApp_StartHostRun(PCApp_gh_MainWindow);
        ENG_MainLoop();
    }
    PCApp_Shutdown();
    return PCApp_ErrorCode;
}
