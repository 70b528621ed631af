#include "SampleFrameBoot.h"

#include <benchmark/benchmark.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include <signal.h>
#include <unistd.h>

#include "BIGfat.h"
#include "BIGio.h"
#include "BIGopen.h"
#include "DISdata.h"
#include "ENGloop.h"
#include "LOAdefs.h"
#include "Math/MATHmatrix.h"
#include "PCApp.h"
#include "PCRender.h"
#include "SamplePath.h"
#include "ToolDisplay.h"
#include "ToolOutput.h"
#include "WORfile.h"
#include "WORreset.h"
#include "WORstruct.h"
#include "WORworldlist.h"
#include "Win32.h"

namespace
{
LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM w, LPARAM l)
{
    return DefWindowProcA(window, message, w, l);
}

// A folder of the process's own: two runs at once (of one benchmark or of
// both) must not write and delete each other's sample data. The engine's
// threads still use it when the process ends, so it stays until a later run
// finds its process gone and removes it.
std::filesystem::path SampleFolder(const char* name)
{
    namespace fs = std::filesystem;
    const std::string prefix = std::string("varek-") + name + "-";
    std::error_code ec;
    const fs::path temp = fs::temp_directory_path(ec);
    for (fs::directory_iterator it(temp, ec), end; !ec && it != end; it.increment(ec))
    {
        const std::string leaf = it->path().filename().string();
        if (leaf.rfind(prefix, 0) != 0)
            continue;
        char* rest = nullptr;
        const long pid = std::strtol(leaf.c_str() + prefix.size(), &rest, 10);
        std::error_code ignored;
        if (pid > 0 && *rest == '\0' && kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
            fs::remove_all(it->path(), ignored);
    }
    const fs::path folder = temp / (prefix + std::to_string(getpid()));
    fs::remove_all(folder, ec);
    return folder;
}

DISP_tdst_DisplayData* Fail(const char* name, const char* what)
{
    std::fprintf(stderr, "%s: %s\n", name, what);
    return nullptr;
}
} // namespace

DISP_tdst_DisplayData* SampleFrame_Boot(const char* name, uint32_t width, uint32_t height,
                                        IDirect3DDevice9* (*wrapper)(IDirect3DDevice9* created))
{
    const std::filesystem::path folder = SampleFolder(name);
    const std::string make = std::string(VAREK_MAKE_SAMPLE_DATA) + " '" + folder.string() + "' >/dev/null";
    if (std::system(make.c_str()) != 0)
        return Fail(name, "the sample data could not be written");
    std::string windows;
    if (!tools::BigfileProblem(folder / "Varek.BF", &windows).empty())
        return Fail(name, "the sample bigfile cannot be read");
    tools::OpenEngineLog();
    BIG_gb_SpeedModeAllowed = 1;
    ENG_Init();
    LOA_SetVariantIndex(4);
    BIG_Open(windows.c_str());
    ENG_InitGame();
    if (PCApp_ErrorCode == PCApp_C_NoMenu)
        PCApp_ErrorCode = 0;

    tools::UseWindowSettings(folder, width, height);
    WNDCLASSA wc{};
    wc.lpfnWndProc = WindowProc;
    wc.lpszClassName = name;
    RegisterClassA(&wc);
    HWND hwnd = CreateWindowExA(0, name, "bench", WS_POPUP | WS_VISIBLE, 0, 0, static_cast<int>(width),
                                static_cast<int>(height), nullptr, nullptr, nullptr, nullptr);
    DISP_tdst_DisplayData* display = hwnd ? DISP_CreateDisplay() : nullptr;
    if (!display)
        return Fail(name, "no window or display record");
    DISP_SetupDriverTable(display);
    if (wrapper)
        PCRender::Get().SetDeviceWrapper(wrapper);
    if (display->st_Driver.pfnl_Init(hwnd, display) < 0)
        return Fail(name, "no display device");
    ENG_gh_Window = hwnd;
    ENG_gpst_DisplayData = display;
    return display;
}

bool SampleFrame_LoadCourtyardList()
{
    // The index's table is sorted by key, and the boot's, title's and
    // credits' lists sort before the courtyard's: ask for the file's first.
    const uint32_t list = WOR_ul_UniverseWorldList();
    if (!list || !WOR_LoadWOL(list, 0))
        return false;
    // The universe script's own first request (the boot's list) is answered
    // with this one, as the program's start list answers it.
    WOR_gul_StartList = list;
    WOR_gi_FirstListPending = 1;
    return true;
}

void SampleFrame_GameUpdate()
{
    ENG_GameUpdate();
    if (PCApp_ErrorCode == PCApp_C_NoMenu)
        PCApp_ErrorCode = 0;
}

void SampleFrame_PlaceCamera(float yaw)
{
    if (WOR_tdst_World* shown = WOR_gpst_DisplayedWorld; shown && shown->pst_View)
    {
        MATH_tdst_Matrix& m = shown->pst_View->st_CameraMatrix;
        MTX_SetIdentity(&m);
        if (yaw != 0.0f)
            MATH_MakeRotationZ(&m, yaw, true);
        m.st_T = {7.0f, 6.0f, 1.0f};
        shown->pst_View->f_Focal = 1.2f;
    }
}

namespace
{
// The console's report, noting whether any benchmark stopped with an error:
// a frame that measured nothing must not pass as a run.
class ErrorNotingReporter : public benchmark::ConsoleReporter
{
public:
    // Counters as name=value, coloured only on a terminal, as the library's
    // own console report.
    ErrorNotingReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Color : OO_None) {}
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            m_b_Error = m_b_Error || run.error_occurred;
        ConsoleReporter::ReportRuns(runs);
    }
    bool AnyError() const { return m_b_Error; }

private:
    bool m_b_Error = false;
};
} // namespace

int SampleFrame_RunBenchmarks(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    ErrorNotingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(reporter.AnyError() ? 1 : 0);
}
