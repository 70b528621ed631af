// The sample world's frame, drawn offscreen at 800 x 600 (the game window's
// size; --frame_size=WxH for another) through the engine,
// the display driver and the Direct3D stand-in. The stand-in's device is
// wrapped by one that adds up the time spent in its calls: that is the named
// reference, the stand-in's (and GL's) own cost for the frame's draw calls.
// Reported per frame: the whole frame, the engine's render step, the time in
// the stand-in, the driver (its table's entry points less the stand-in calls
// made inside them), the engine (the rest), engine and driver together
// against the stand-in, and the draw entries called. The stand-in calls of
// the passes the engine calls directly (shadows, end of view) are stand-in
// time but lie outside the entry points: they are not taken from the
// driver's time, and are also reported alone.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include <time.h>

#include "AIobject.h"
#include "DISdata.h"
#include "ENGloop.h"
#include "ForwardingDevice.h"
#include "GameSettingsMgr.h"
#include "OBJgameobject.h"
#include "OBJstruct.h"
#include "PCRender.h"
#include "SampleFrameBoot.h"
#include "WORreset.h"
#include "WORstruct.h"
#include "WORworldlist.h"

namespace
{
// The stand-in's device with its calls timed; released with the driver's.
class TimingDevice : public ForwardingDevice
{
public:
    explicit TimingDevice(IDirect3DDevice9* inner) : ForwardingDevice(inner) { m_pll_Nanoseconds = &m_ll_Passes; }
    ULONG AddRef() override { return m_pst_Inner->AddRef(); }
    ULONG Release() override { return m_pst_Inner->Release(); }
    // Calls made while a driver table entry runs count apart from the others.
    void Enter() { m_pll_Nanoseconds = ++m_l_Depth > 0 ? &m_ll_InEntries : &m_ll_Passes; }
    void Leave() { m_pll_Nanoseconds = --m_l_Depth > 0 ? &m_ll_InEntries : &m_ll_Passes; }
    int64_t TakeInEntries() { return std::exchange(m_ll_InEntries, 0); }
    int64_t TakePasses() { return std::exchange(m_ll_Passes, 0); }

    // With --pass_times, every draw, copy and present is finished on its own
    // and timed, by its place in the frame.
    bool m_b_PassTimes = false;
    bool m_b_Measuring = false;
    struct Pass
    {
        std::string label;
        std::vector<int64_t> times;
    };
    std::vector<Pass> m_ast_Passes;
    HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, UINT start, UINT count) override
    {
        return Timed("draw", [&] { return ForwardingDevice::DrawPrimitive(type, start, count); });
    }
    HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, INT base, UINT first, UINT vertices, UINT start,
                                 UINT count) override
    {
        return Timed("draw", [&]
                     { return ForwardingDevice::DrawIndexedPrimitive(type, base, first, vertices, start, count); });
    }
    HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT count, const void* data, UINT stride) override
    {
        return Timed("draw", [&] { return ForwardingDevice::DrawPrimitiveUP(type, count, data, stride); });
    }
    HRESULT DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT first, UINT vertices, UINT count, const void* indices,
                                   D3DFORMAT format, const void* data, UINT stride) override
    {
        return Timed("draw", [&] {
            return ForwardingDevice::DrawIndexedPrimitiveUP(type, first, vertices, count, indices, format, data,
                                                            stride);
        });
    }
    HRESULT StretchRect(IDirect3DSurface9* from, const RECT* fromRect, IDirect3DSurface9* to, const RECT* toRect,
                        D3DTEXTUREFILTERTYPE filter) override
    {
        return Timed("copy", [&] { return ForwardingDevice::StretchRect(from, fromRect, to, toRect, filter); });
    }
    HRESULT Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR colour, float z, DWORD stencil) override
    {
        return Timed("clear", [&] { return ForwardingDevice::Clear(count, rects, flags, colour, z, stencil); });
    }
    // Pictures read back (the bloom's levels): their time apart too.
    int64_t m_ll_ReadBack = 0;
    HRESULT GetRenderTargetData(IDirect3DSurface9* target, IDirect3DSurface9* copy) override
    {
        const CallTimer timer(&m_ll_ReadBack);
        return ForwardingDevice::GetRenderTargetData(target, copy);
    }
    HRESULT Present(const RECT* from, const RECT* to, HWND window, const void* region) override
    {
        const HRESULT hr = Timed("present", [&] { return ForwardingDevice::Present(from, to, window, region); });
        m_l_PassIndex = 0;
        return hr;
    }

private:
    void Finish()
    {
        IDirect3DQuery9* q = nullptr;
        if (SUCCEEDED(m_pst_Inner->CreateQuery(D3DQUERYTYPE_EVENT, &q)))
        {
            q->Issue(D3DISSUE_END);
            BOOL done = FALSE;
            q->GetData(&done, sizeof(done), D3DGETDATA_FLUSH);
            q->Release();
        }
    }
    // "draw 800x600 b1 wF": the call, its target's size, blending and colour writes.
    std::string Label(const char* call)
    {
        IDirect3DSurface9* target = nullptr;
        D3DSURFACE_DESC desc{};
        if (SUCCEEDED(m_pst_Inner->GetRenderTarget(0, &target)) && target)
        {
            target->GetDesc(&desc);
            target->Release();
        }
        DWORD blend = 0, write = 0;
        m_pst_Inner->GetRenderState(D3DRS_ALPHABLENDENABLE, &blend);
        m_pst_Inner->GetRenderState(D3DRS_COLORWRITEENABLE, &write);
        char text[64];
        std::snprintf(text, sizeof(text), "%s %ux%u b%u w%X", call, desc.Width, desc.Height,
                      static_cast<unsigned>(blend), static_cast<unsigned>(write));
        return text;
    }
    template <typename F> HRESULT Timed(const char* call, F f)
    {
        if (!m_b_PassTimes || !m_b_Measuring)
            return f();
        Finish();
        const auto start = std::chrono::steady_clock::now();
        const HRESULT hr = f();
        Finish();
        const int64_t ns =
            std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count();
        const size_t i = static_cast<size_t>(m_l_PassIndex++);
        if (m_ast_Passes.size() <= i)
            m_ast_Passes.push_back({Label(call), {}});
        m_ast_Passes[i].times.push_back(ns);
        return hr;
    }
    int64_t m_ll_InEntries = 0, m_ll_Passes = 0;
    int32_t m_l_Depth = 0;
    int32_t m_l_PassIndex = 0;
};
TimingDevice* g_pst_Timing = nullptr;

// A driver table entry running: timed, and its stand-in calls told apart.
class EntryTimer
{
public:
    explicit EntryTimer(int64_t* total) : m_st_Timer(total) { g_pst_Timing->Enter(); }
    ~EntryTimer() { g_pst_Timing->Leave(); }
    EntryTimer(const EntryTimer&) = delete;
    EntryTimer& operator=(const EntryTimer&) = delete;

private:
    const CallTimer m_st_Timer;
};

// The time spent in the display-driver table's entry points (the driver and
// the stand-in under it) and the number of draw entries called.
int64_t g_ll_DriverNanoseconds = 0, g_ll_DrawCalls = 0;
template <int Slot, typename R, typename... A> R (*Timed(R (*original)(A...)))(A...)
{
    static R (*s_original)(A...) = original;
    return [](A... a) -> R
    {
        const EntryTimer timer(&g_ll_DriverNanoseconds);
        return s_original(a...);
    };
}
template <int Slot, typename R, typename... A> R (*Counted(R (*original)(A...)))(A...)
{
    static R (*s_original)(A...) = original;
    return [](A... a) -> R
    {
        ++g_ll_DrawCalls;
        const EntryTimer timer(&g_ll_DriverNanoseconds);
        return s_original(a...);
    };
}
void TimeDriverTable(DISP_tdst_DriverTable& t)
{
    t.pfnl_Clear = Timed<5>(t.pfnl_Clear);
    t.pfnl_DrawRectangle = Counted<6>(t.pfnl_DrawRectangle);
    t.pfnv_Flip = Timed<7>(t.pfnv_Flip);
    t.pfnl_SetWorldMatrix = Timed<8>(t.pfnl_SetWorldMatrix);
    t.pfnv_SetCamera = Timed<9>(t.pfnv_SetCamera);
    t.pfnl_DrawElement = Counted<10>(t.pfnl_DrawElement);
    t.pfnl_Request = Timed<11>(t.pfnl_Request);
    t.pfnv_SetRenderState = Timed<12>(t.pfnv_SetRenderState);
    t.pfnl_DrawSprites = Counted<13>(t.pfnl_DrawSprites);
}

int64_t g_ll_RenderStart = 0, g_ll_RenderNanoseconds = 0;
int64_t Now()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
// The engine names each step of the frame as it starts: the render step is
// the time from "Render" to the next one.
void ObserveStep(const char* step)
{
    const int64_t now = Now();
    if (g_ll_RenderStart)
        g_ll_RenderNanoseconds += now - g_ll_RenderStart;
    g_ll_RenderStart = std::string(step) == "Render" ? now : 0;
}

// The game step of each frame: the first loads the sample's courtyard list
// (as the universe's script would), a few more settle the loads and the
// textures, then every frame is one iteration of the benchmark.
benchmark::State* g_pst_State = nullptr;
int g_l_WarmFrames = 10;
bool g_b_Measuring = false, g_b_Loaded = false;
int64_t g_ll_Start = 0, g_ll_End = 0, g_ll_CpuStart = 0, g_ll_CpuEnd = 0;

// The processor time of every thread of the process (the rasteriser's
// included): unlike the frame's wall time, it does not grow when other
// programs share the cores.
int64_t ProcessCpuNow()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

void GameStep()
{
    if (!g_b_Loaded)
    {
        g_b_Loaded = true;
        if (!SampleFrame_LoadCourtyardList())
        {
            g_pst_State->SkipWithError("the courtyard's world list did not load");
            ENG_gi_QuitRequest = 1;
            return;
        }
    }
    SampleFrame_GameUpdate();
    SampleFrame_PlaceCamera();
    if (g_l_WarmFrames > 0)
    {
        --g_l_WarmFrames;
        return;
    }
    if (!g_b_Measuring)
    {
        g_b_Measuring = true;
        g_pst_Timing->TakeInEntries();
        g_pst_Timing->TakePasses();
        g_ll_RenderNanoseconds = g_ll_DriverNanoseconds = g_ll_DrawCalls = 0;
        g_pst_Timing->m_b_Measuring = true;
        g_pst_Timing->m_ll_ReadBack = 0;
        ENG_gpfn_FrameStepObserver = ObserveStep;
        g_ll_Start = Now();
        g_ll_CpuStart = ProcessCpuNow();
    }
    if (!g_pst_State->KeepRunning())
    {
        g_ll_End = Now();
        g_ll_CpuEnd = ProcessCpuNow();
        ENG_gpfn_FrameStepObserver = nullptr;
        ENG_gi_QuitRequest = 1;
    }
}

uint32_t g_ul_Width = 800, g_ul_Height = 600;
bool g_b_PassTimes = false;

// Boots the engine on the sample data with a display of the frame's size
// whose device calls are timed. False when any of it fails.
bool Boot()
{
    DISP_tdst_DisplayData* display = SampleFrame_Boot("sample-frame-bench", g_ul_Width, g_ul_Height,
                                                      [](IDirect3DDevice9* created) -> IDirect3DDevice9*
                                                      {
                                                          g_pst_Timing = new TimingDevice(created);
                                                          g_pst_Timing->m_b_PassTimes = g_b_PassTimes;
                                                          return g_pst_Timing;
                                                      });
    if (!display)
        return false;
    TimeDriverTable(display->st_Driver);
    return true;
}

// The frame's calls that take at least a tenth of a millisecond (medians
// over the frames), in the frame's order, and their sum.
void PrintPassTimes()
{
    if (!g_b_PassTimes)
        return;
    double sum = 0.0, shown = 0.0;
    for (size_t i = 0; i < g_pst_Timing->m_ast_Passes.size(); i++)
    {
        std::vector<int64_t> t = g_pst_Timing->m_ast_Passes[i].times;
        if (t.empty())
            continue;
        std::nth_element(t.begin(), t.begin() + static_cast<std::ptrdiff_t>(t.size() / 2), t.end());
        const double ms = static_cast<double>(t[t.size() / 2]) / 1e6;
        sum += ms;
        if (ms >= 0.1)
        {
            shown += ms;
            std::printf("pass %3zu %-28s %6.2f ms\n", i, g_pst_Timing->m_ast_Passes[i].label.c_str(), ms);
        }
    }
    std::printf("passes: %.2f ms in all, %.2f ms in those shown\n", sum, shown);
}

void BM_SampleFrame(benchmark::State& state)
{
    if (!Boot())
    {
        state.SkipWithError("the sample data or the display could not be set up");
        return;
    }
    g_pst_State = &state;
    ENG_FrameCallbacks.pfn_Game = GameStep;
    ENG_MainLoop();
    const auto frames = static_cast<double>(state.iterations());
    if (!g_b_Measuring || frames <= 0)
        return;
    const double total = static_cast<double>(g_ll_End - g_ll_Start) / 1e6 / frames;
    const double standInEntries = static_cast<double>(g_pst_Timing->TakeInEntries()) / 1e6 / frames;
    const double standInPasses = static_cast<double>(g_pst_Timing->TakePasses()) / 1e6 / frames;
    const double standIn = standInEntries + standInPasses;
    const double render = static_cast<double>(g_ll_RenderNanoseconds) / 1e6 / frames;
    const double driver = static_cast<double>(g_ll_DriverNanoseconds) / 1e6 / frames - standInEntries;
    state.counters["fps"] = 1000.0 / total;
    state.counters["draws"] = static_cast<double>(g_ll_DrawCalls) / frames;
    state.counters["frame_ms"] = total;
    state.counters["process_cpu_ms"] = static_cast<double>(g_ll_CpuEnd - g_ll_CpuStart) / 1e6 / frames;
    state.counters["render_step_ms"] = render;
    state.counters["engine_ms"] = total - driver - standIn;
    state.counters["driver_ms"] = driver;
    state.counters["standin_ms"] = standIn;
    state.counters["passes_standin_ms"] = standInPasses;
    state.counters["readback_ms"] = static_cast<double>(g_pst_Timing->m_ll_ReadBack) / 1e6 / frames;
    state.counters["engine_driver_ms"] = total - standIn;
    state.counters["engine_driver_per_standin"] = standIn > 0 ? (total - standIn) / standIn : 0.0;
    PrintPassTimes();
}
// The engine boots once a process: one run of a fixed number of frames.
BENCHMARK(BM_SampleFrame)->Unit(benchmark::kMillisecond)->Iterations(300);
} // namespace

int main(int argc, char** argv)
{
    // --frame_size=WxH is ours: taken out before the benchmark library reads the rest.
    int kept = 1;
    for (int i = 1; i < argc; i++)
    {
        unsigned w = 0, h = 0;
        if (std::sscanf(argv[i], "--frame_size=%ux%u", &w, &h) == 2 && w >= 64 && h >= 64 && w <= 4096 && h <= 4096)
        {
            g_ul_Width = w;
            g_ul_Height = h;
        }
        else if (std::string(argv[i]) == "--pass_times")
            g_b_PassTimes = true;
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    return SampleFrame_RunBenchmarks(argc, argv);
}
