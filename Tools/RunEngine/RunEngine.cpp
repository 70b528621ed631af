// Runs the engine headless on the sample data: starts the engine modules as
// the PC layer does (streamed loading allowed, so the dynamic loader runs),
// opens "Varek.BF", and runs the main loop at 60 frames a second for a few
// hundred frames. The universe has no script yet: this tool does what its
// scripts would, loading the first world list, opening the sample's two
// load portals and walking a main actor through them, so that the loader
// streams the second and the third world list in. Each second it prints a
// summary: frames, worlds loaded, objects active, loader slices.
//
//   RunEngine [--display [--plain]] [folder] [frames]   (default "SampleData", 300 frames)
//
// With --display the frames are drawn through the display driver on a window
// (offscreen where no display exists) with the folder's "Hardware.INI", and
// the last frame is saved as a screenshot in the folder; --plain draws it
// without shadows, halos, water passes and screen effects.
//
// Exit codes: 0 the actor reached the third world list; 1 a failure, told in
// one line on standard error; 2 a wrong command line.

#include "PCApp.h"
#include "AIobject.h"
#include "BIGdefs.h"
#include "BIGfat.h"
#include "BIGio.h"
#include "BIGopen.h"
#include "DISdata.h"
#include "GameSettingsMgr.h"
#include "PCRender.h"
#include "ENGloop.h"
#include "LOAdefs.h"
#include "OBJBoundingvolume.h"
#include "OBJgameobject.h"
#include "OBJstruct.h"
#include "PCClock.h"
#include "PCDataArchive.h"
#include "PCLocalSettings.h"
#include "PCMenuManager.h"
#include "SamplePath.h"
#include "ToolDisplay.h"
#include "ToolOutput.h"
#include "UniverseWriter.h"
#include "Math/MATHmatrix.h"
#include "WORfile.h"
#include "WORportal.h"
#include "WORreset.h"
#include "WORstruct.h"
#include "WORworldlist.h"
#include "Win32.h"
#include "base/Exception.h"
#include "cLoader.h"

#include <cstdint>
#include <cstdio>
#include <charconv>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
const char kUsage[] = "usage: RunEngine [--display [--plain]] [folder] [frames]\n"
                      "Runs the engine headless on <folder>/Varek.BF (default folder \"SampleData\", as written by\n"
                      "MakeSampleData) for <frames> frames at 60 a second (default 300), walking a main actor\n"
                      "through the sample's load portals; prints a summary each second.\n"
                      "--display: draws every frame through the display driver on a 640x480 window (offscreen\n"
                      "without DISPLAY or WAYLAND_DISPLAY), with <folder>/Hardware.INI, and saves the last frame\n"
                      "as <folder>/ScreenshotNNNN.BMP.\n"
                      "--plain: with --display, no shadows, occlusion-tested halos, water pass or screen effects.\n";

bool g_b_Display = false;
bool g_b_Plain = false;
const MATH_tdst_Vector kCameraPosition = {7.0f, 6.0f, 1.0f};
constexpr float kCameraFocal = 1.2f; // radians, the whole vertical angle

constexpr float kWalkSpeed = 8.0f; // units a second along +y
constexpr int64_t kFrameMicroseconds = 16667;
constexpr float kGateRadius = 6.0f;

struct Gate
{
    uint32_t ObjectKey;
    uint32_t WorldKey;
    uint32_t ListKey;
    bool Open;
};

struct Run
{
    int32_t Frames = 0;
    int32_t FramesWanted = 300;
    int32_t FramesThisSecond = 0;
    int32_t Second = 0;
    int64_t NextSummary = 1000000;
    int64_t NextFrame = 0;
    uint32_t Loads = 0;
    bool EngineRunning = false; // between the engine's start-up and its close
    const WOR_tdst_World* ActorWorld = nullptr;
    OBJ_tdst_GameObject* Actor = nullptr;
    Gate Gates[2] = {{fix::kStreamingTowerGate, fix::kStreamingGarden, fix::kStreamingSecondList, false},
                     {fix::kStreamingGardenGate, fix::kStreamingCellar, fix::kStreamingThirdList, false}};
};
Run g_Run;

void Report(const std::filesystem::path& bigfile, const std::string& failure)
{
    std::fflush(stdout);
    std::fprintf(stderr, "RunEngine: %s: %s\n", bigfile.string().c_str(), failure.c_str());
}

template <typename T> T* Loaded(uint32_t key)
{
    const uint32_t position = BIG_KeyToPos(key);
    const uint32_t address = position == BIG_NoPosition ? LOA_C_NotLoaded : LOA_GetLoadedAddress(position);
    return address == LOA_C_NotLoaded ? nullptr : host::FromAddr32<T>(address);
}

uint32_t LiveCount(const TAB_tdst_Table* t)
{
    uint32_t n = 0;
    for (const TAB_tdst_PairElem* e = TAB_PairTable_First(t); t->p_Table && e < TAB_PairTable_End(t); ++e)
        n += TAB_IsFreeOrEmpty(e->ul_Ptr) ? 0 : 1;
    return n;
}

// What the portal built-in does: the gate's volume becomes a sphere.
void OpenGates()
{
    for (Gate& g : g_Run.Gates)
    {
        OBJ_tdst_GameObject* gate = g.Open ? nullptr : Loaded<OBJ_tdst_GameObject>(g.ObjectKey);
        if (!gate || !gate->pst_World)
            continue;
        gate->pst_BV->st_Min = {0.0f, 0.0f, 0.0f};
        gate->pst_BV->st_Max = {kGateRadius, 0.0f, 0.0f};
        OBJ_BV_SetMarker(gate->pst_BV, OBJ_C_BV_SphereMarker);
        WOR_AddPortal(gate, g.WorldKey, g.ListKey, nullptr, 0, 1);
        g.Open = true;
    }
}

// The universe script asks for the first world list; the level's script
// makes the main actor.
void StartLevel()
{
    uint32_t list = WOR_ul_UniverseWorldList();
    if (!list && WOR_gst_WorldListIndex.ul_Count)
        list = WOR_gst_WorldListIndex.p_Pairs.Get()[0].ul_Key;
    WOR_tdst_World* super = WOR_LoadWOL(list, 0);
    // The universe script's own first request (the boot's list) is answered
    // with this list, as the program's start list answers it.
    WOR_gul_StartList = list;
    WOR_gi_FirstListPending = 1;
    g_Run.Actor = OBJ_GameObject_Create(0);
    g_Run.Actor->pst_World = Loaded<WOR_tdst_World>(WOR_gul_MainWorldKey);
    g_Run.ActorWorld = g_Run.Actor->pst_World;
    AI_gapst_MainActors[0] = g_Run.Actor;
    std::printf("Frame 1: loaded world list 0x%08X into \"%s\"; the main actor starts in \"%s\"\n", list,
                super ? super->sz_Name : "(none)",
                g_Run.Actor->pst_World ? g_Run.Actor->pst_World->sz_Name : "(no world)");
}

void Summary()
{
    const cLoader* loader = cLoader::GetCurrent();
    const WOR_tdst_World* super = WOR_GetSuperWorld();
    const WOR_tdst_World* w = g_Run.Actor ? g_Run.Actor->pst_World.Get() : nullptr;
    std::printf("Second %d: %d frames, %zu worlds loaded, %u objects active, %u loader slices; main actor in "
                "\"%s\" at y %.1f\n",
                ++g_Run.Second, g_Run.FramesThisSecond, loader ? loader->GetLoadedWorlds().size() : size_t(0),
                super ? LiveCount(&super->st_ActivObjects) : 0u, loader ? loader->GetSliceCount() : 0u,
                w ? w->sz_Name : "(no world)", g_Run.Actor ? OBJ_pst_GetGlobalMatrix(g_Run.Actor)->st_T.y : 0.0f);
    g_Run.FramesThisSecond = 0;
}

// The run shows no menus: the front end's packages (in the PC layer's
// archive, which is not opened here) are missing, and the error that their
// absence sets (at start and when the game's script asks for its main menu)
// must not end the loop.
void IgnoreMenuErrors()
{
    if (PCApp_ErrorCode == PCApp_C_NoMenu)
        PCApp_ErrorCode = 0;
}

// The game callback: the scripts' part, then the engine's game update; the
// frame is paced to 60 a second.
void GameFrame()
{
    ++g_Run.Frames;
    ++g_Run.FramesThisSecond;
    if (g_Run.Frames == 1)
        StartLevel();
    OpenGates();
    if (g_Run.Actor)
        OBJ_pst_GetGlobalMatrix(g_Run.Actor)->st_T.y += kWalkSpeed * g_PCClock.m_f_FrameSeconds;
    ENG_GameUpdate();
    IgnoreMenuErrors();
    // The run watches the game, not the front end the sample's flow asks for.
    if (PCMenuManager::m_pInstance)
        PCMenuManager::m_pInstance->CloseAll();
    // The camera script's part: the view stands 6 units in front of the
    // courtyard's two objects and looks at them.
    if (WOR_tdst_World* shown = WOR_gpst_DisplayedWorld; g_b_Display && shown && shown->pst_View)
    {
        MTX_SetIdentity(&shown->pst_View->st_CameraMatrix);
        shown->pst_View->st_CameraMatrix.st_T = kCameraPosition;
        shown->pst_View->f_Focal = kCameraFocal;
    }

    if (const cLoader* loader = cLoader::GetCurrent(); loader && loader->GetLoadCount() != g_Run.Loads)
    {
        g_Run.Loads = loader->GetLoadCount();
        std::printf("Frame %d: world list 0x%08X streamed in (%u loader slices so far)\n", g_Run.Frames,
                    loader->GetLoadingKey(), loader->GetSliceCount());
    }
    if (g_Run.Actor && g_Run.Actor->pst_World.Get() != g_Run.ActorWorld)
    {
        g_Run.ActorWorld = g_Run.Actor->pst_World;
        const cLoader* loader = cLoader::GetCurrent();
        std::printf("Frame %d: the main actor went through a gate into \"%s\"; world list 0x%08X is current\n",
                    g_Run.Frames, g_Run.ActorWorld ? g_Run.ActorWorld->sz_Name : "(none)",
                    loader ? loader->GetCurrentKey() : 0u);
    }
    const int64_t now = g_PCClock.m_ll_TotalMicroseconds;
    if (now >= g_Run.NextSummary)
    {
        Summary();
        g_Run.NextSummary += 1000000;
    }
    if (g_Run.Frames >= g_Run.FramesWanted)
        ENG_gi_QuitRequest = 1;

    // Paced on the real clock: a headless frame takes far less than 1/60 s.
    g_Run.NextFrame += kFrameMicroseconds;
    const int64_t real = static_cast<int64_t>(PCClock_GetRealSeconds() * 1e6);
    if (g_Run.NextFrame > real)
        Sleep(static_cast<DWORD>((g_Run.NextFrame - real) / 1000));
}

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM w, LPARAM l)
{
    if (message == WM_CLOSE)
    {
        ENG_gi_QuitRequest = 1;
        return 0;
    }
    return DefWindowProcA(window, message, w, l);
}

// The settings as start-up has them: "Hardware.INI", then the default
// profile's video chunk (here a 640x480 window).
bool StartDisplay(const std::filesystem::path& folder)
{
    tools::UseWindowSettings(folder, 640, 480);

    WNDCLASSA wc{};
    wc.lpfnWndProc = WindowProc;
    wc.lpszClassName = "RunEngine";
    RegisterClassA(&wc);
    HWND hwnd = CreateWindowExA(0, "RunEngine", "RunEngine", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, nullptr, nullptr,
                                nullptr, nullptr);
    DISP_tdst_DisplayData* display = hwnd ? DISP_CreateDisplay() : nullptr;
    if (!display)
        return false;
    DISP_SetupDriverTable(display);
    if (display->st_Driver.pfnl_Init(hwnd, display) < 0)
    {
        DISP_DestroyDisplay(display);
        DestroyWindow(hwnd);
        return false;
    }
    ENG_gh_Window = hwnd;
    ENG_gpst_DisplayData = display;
    if (g_b_Plain)
    {
        // No shadows (the settings take a shadow level only once the device
        // exists); then the video options: pinch, smart blur, colour
        // diffusion, motion smoothing, motion blur, halo occlusion, water.
        GameSettingsMgr& settings = GameSettingsMgr::Get();
        PCVideoSettings video = settings.GetVideoSettings();
        video.aul_Level[c_l_LevelShadows] = 0;
        settings.ApplyVideoSettings(video);
        for (int32_t option : {0, 1, 2, 3, 4, 6, 7})
            settings.SetEffectSwitch(option, false);
    }
    return true;
}

int32_t CountScreenshots(const std::filesystem::path& folder)
{
    int32_t n = 0;
    char name[32];
    for (;; ++n)
    {
        std::snprintf(name, sizeof name, "Screenshot%04d.BMP", n);
        if (n >= 1000 || !std::filesystem::exists(folder / name))
            return n;
    }
}

bool StopDisplay(const std::filesystem::path& folder, const std::string& windowsFolder)
{
    DISP_tdst_DisplayData* display = ENG_gpst_DisplayData;
    if (!display)
        return false;
    const int32_t before = CountScreenshots(folder);
    PCRender::Get().SetScreenshotFolder(windowsFolder);
    PCRender::Get().SaveBackBufferToFile();
    const bool saved = CountScreenshots(folder) > before;
    if (saved)
    {
        char name[32];
        std::snprintf(name, sizeof name, "Screenshot%04d.BMP", before);
        std::printf("Saved the last frame (%ux%u) as %s\n", PCRender::Get().GetScreenWidth(),
                    PCRender::Get().GetScreenHeight(), (folder / name).string().c_str());
    }
    else
        std::printf("No screenshot saved: %s holds 1000 already\n", folder.string().c_str());
    display->st_Driver.pfnl_Close(display);
    DISP_DestroyDisplay(display);
    DestroyWindow(static_cast<HWND>(ENG_gh_Window));
    ENG_gpst_DisplayData = nullptr;
    ENG_gh_Window = nullptr;
    return saved;
}

int RunEngine(const std::filesystem::path& bigfile)
{
    std::string windows;
    const std::string problem = tools::BigfileProblem(bigfile, &windows);
    if (!problem.empty())
    {
        Report(bigfile, problem);
        return 1;
    }
    // The PC layer's start-up: streamed loading allowed, the engine modules,
    // the data bigfile, then the game (no display: headless).
    tools::OpenEngineLog();
    BIG_gb_SpeedModeAllowed = 1;
    g_Run.EngineRunning = true;
    ENG_Init();
    LOA_SetVariantIndex(4);
    BIG_Open(windows.c_str());
    // The front end reads its menu packages from the data archive and their
    // texts from the local settings, as the program does.
    const std::filesystem::path folder = bigfile.parent_path().empty() ? "." : bigfile.parent_path();
    PCDataArchive archive((folder / "KVTData").string().c_str(), true);
    PCLocalSettings settings;
    settings.Load();
    // The device comes before the game, whose menus make their textures on it.
    if (g_b_Display && !StartDisplay(folder))
    {
        Report(folder / "Hardware.INI", "no display device could be created");
        ENG_Close();
        BIG_Close();
        return 1;
    }
    ENG_InitGame();
    ENG_FrameCallbacks.pfn_Game = GameFrame;
    if (g_b_Display)
        std::printf("Running %s for %d frames, drawn through the display driver at %ux%u\n",
                    bigfile.string().c_str(), g_Run.FramesWanted, PCRender::Get().GetScreenWidth(),
                    PCRender::Get().GetScreenHeight());
    else
        std::printf("Running %s headless for %d frames\n", bigfile.string().c_str(), g_Run.FramesWanted);

    ENG_MainLoop();

    if (g_Run.FramesThisSecond)
        Summary();
    bool shown = true;
    if (g_b_Display)
    {
        const size_t cut = windows.find_last_of("\\/");
        shown = StopDisplay(folder, cut == std::string::npos ? std::string(".") : windows.substr(0, cut));
    }
    const cLoader* loader = cLoader::GetCurrent();
    const bool reached = loader && loader->GetCurrentKey() == fix::kStreamingThirdList && g_Run.ActorWorld &&
                         g_Run.ActorWorld->ul_Key == fix::kStreamingCellar;
    if (g_Run.Actor)
    {
        AI_gapst_MainActors[0] = nullptr;
        g_Run.Actor->pst_World = nullptr;
        OBJ_GameObject_Remove(g_Run.Actor, 0);
    }
    ENG_Close();
    ENG_CloseGame();
    WOR_FreeWorldListIndex();
    BIG_Close();
    g_Run.EngineRunning = false;
    if (!shown)
    {
        Report(folder, "no screenshot of the last frame was saved");
        return 1;
    }
    if (!reached)
        Report(bigfile,
               "the main actor did not reach the third world list in " + std::to_string(g_Run.Frames) + " frames");
    else
        std::printf("Done: %d frames; the main actor walked through both gates\n", g_Run.Frames);
    // What failed to load on the way is told in the engine's log.
    // Headless there is no device: the menus' textures and fonts cannot be made.
    std::vector<std::string> expected;
    if (!g_b_Display)
        expected = {"[Error] MNU_CMaterialKesh::LoadTexture()", "[Error] FNT_CPixmapFontKesh::Load()"};
    const int logged = tools::ReportEngineLogErrors("RunEngine", bigfile, expected);
    return reached && logged == 0 ? 0 : 1;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc >= 2 && std::string(argv[1]) == "--display")
    {
        g_b_Display = true;
        --argc;
        ++argv;
        if (argc >= 2 && std::string(argv[1]) == "--plain")
        {
            g_b_Plain = true;
            --argc;
            ++argv;
        }
    }
    const std::string first = argc >= 2 ? argv[1] : "";
    if (first == "-h" || first == "--help")
    {
        std::fputs(kUsage, stdout);
        return tools::FinishOutput("RunEngine") ? 0 : 1;
    }
    int32_t frames = 300;
    bool framesOk = true;
    if (argc == 3)
    {
        const std::string text = argv[2];
        const auto [at, error] = std::from_chars(text.data(), text.data() + text.size(), frames);
        framesOk = error == std::errc() && at == text.data() + text.size() && frames >= 1 && frames <= 100000;
    }
    if (argc > 3 || (!first.empty() && first[0] == '-') || !framesOk)
    {
        std::fputs(kUsage, stderr);
        return 2;
    }
    g_Run.FramesWanted = frames;
    const std::filesystem::path bigfile = std::filesystem::path(argc >= 2 ? argv[1] : "SampleData") / "Varek.BF";
    int code = 1;
    try
    {
        code = RunEngine(bigfile);
    }
    catch (const nok::Exception& e)
    {
        Report(bigfile, e.GetMessage());
        tools::ReportEngineLogErrors("RunEngine", bigfile);
    }
    catch (const std::exception& e)
    {
        Report(bigfile, e.what());
        tools::ReportEngineLogErrors("RunEngine", bigfile);
    }
    if (g_Run.EngineRunning)
    {
        // Thrown out of the running engine: its threads may still run, so the
        // process ends without the static teardown under them.
        tools::FinishOutput("RunEngine");
        ExitProcess(1);
    }
    return tools::FinishOutput("RunEngine") ? code : 1;
}
