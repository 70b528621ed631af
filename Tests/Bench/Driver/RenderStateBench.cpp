// A frame of 10 000 render-state changes through the cache (Set, then Apply
// before each draw), against the plain loop that sends every state of the
// word to the device each time (the reference: the same mapping with every
// group marked changed), and against the plain loop that sends every state
// only when the material differs from the one before. All run on the display
// stand-in's device, offscreen.
// The device calls of one frame are counted on a recording device and
// reported as counters.
#include <benchmark/benchmark.h>

#include <vector>

#include "GameSettingsMgr.h"
#include "PCRenderStateCache.h"
#include "RecordingDevice.h"
#include "Win32.h"
#include "d3d9.h"

namespace
{
constexpr int c_l_Sets = 10000;
constexpr uint32_t c_ul_Flags = 0x1000000; // Z test, clockwise culling

// Materials as a frame meets them: most elements repeat the previous word,
// one in four changes to another of eight materials.
struct Change
{
    uint32_t ul_Word, ul_Reference;
    int32_t l_Texture;
};

std::vector<Change> Frame()
{
    const Change materials[8] = {{0x00000007, 0, 1},   {0x00010017, 0x80, 2}, {0x00040007, 0, 3},
                                 {0x00000207, 0, 4},   {0x00011007, 0x40, 5}, {0x00024407, 0, 6},
                                 {0x00070087, 0, 7},   {0x00200003, 0, -1}};
    std::vector<Change> f;
    f.reserve(c_l_Sets);
    for (int i = 0; i < c_l_Sets; ++i)
        f.push_back(materials[(i / 4 * 3) % 8]);
    return f;
}

LRESULT CALLBACK Proc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    return DefWindowProcA(h, m, w, l);
}

IDirect3DDevice9* Device()
{
    static IDirect3DDevice9* s_device = nullptr;
    if (s_device)
        return s_device;
    WNDCLASSA wc{};
    wc.lpfnWndProc = Proc;
    wc.lpszClassName = "RenderStateBench";
    RegisterClassA(&wc);
    HWND window = CreateWindowExA(0, "RenderStateBench", "bench", 0, 0, 0, 64, 64, nullptr, nullptr, nullptr, nullptr);
    IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
    D3DPRESENT_PARAMETERS pp{};
    pp.BackBufferWidth = pp.BackBufferHeight = 64;
    pp.BackBufferFormat = D3DFMT_A8R8G8B8;
    pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
    pp.hDeviceWindow = window;
    pp.Windowed = TRUE;
    if (d3d->CreateDevice(0, D3DDEVTYPE_HAL, window, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &s_device) != D3D_OK)
        s_device = nullptr;
    return s_device;
}

enum class Send
{
    Cached,        // the cache sends the groups that changed
    EveryState,    // every state each time
    OnNewMaterial, // every state, only when the material differs from the last
};

void RunFrame(const std::vector<Change>& frame, Send send)
{
    const Change* last = nullptr;
    for (const Change& c : frame)
    {
        if (send == Send::OnNewMaterial && last && last->ul_Word == c.ul_Word && last->ul_Reference == c.ul_Reference &&
            last->l_Texture == c.l_Texture)
            continue;
        last = &c;
        PCRenderStateCache::Set(c.ul_Word, c.ul_Reference, c.l_Texture);
        if (send != Send::Cached)
            PCRenderStateCache::Invalidate();
        PCRenderStateCache::Apply(c_ul_Flags);
    }
}

// Device calls of one frame.
double CallsPerFrame(const std::vector<Change>& frame, Send send)
{
    RecordingDevice counter;
    PCRenderStateCache::Init(&counter);
    RunFrame(frame, send);
    PCRenderStateCache::Init(nullptr);
    return static_cast<double>(counter.m_as_Log.size());
}

void Run(benchmark::State& state, Send send)
{
    GameSettingsMgr::Get().SetHardwareCaps(c_ul_CapPixelFog | 0x200000);
    IDirect3DDevice9* d = Device();
    if (!d)
    {
        state.SkipWithError("no device");
        return;
    }
    const std::vector<Change> frame = Frame();
    const double calls = CallsPerFrame(frame, send);
    PCRenderStateCache::Init(d);
    for (auto _ : state)
        RunFrame(frame, send);
    state.counters["device_calls_per_frame"] = calls;
    state.counters["sets_per_frame"] = c_l_Sets;
    PCRenderStateCache::Init(nullptr);
}

void BM_RenderStateCache(benchmark::State& state)
{
    Run(state, Send::Cached);
}
void BM_EveryStateEachTime(benchmark::State& state)
{
    Run(state, Send::EveryState);
}
// The plain program's own saving: a repeated material sends nothing.
void BM_EveryStateOnNewMaterial(benchmark::State& state)
{
    Run(state, Send::OnNewMaterial);
}
BENCHMARK(BM_RenderStateCache)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EveryStateEachTime)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EveryStateOnNewMaterial)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
