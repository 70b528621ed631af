// The cost of the driver's effects on the sample world's frame, drawn
// offscreen at 800 x 600 through the engine, the driver and the Direct3D
// stand-in. The named reference is the same frame with every effect off
// ("off"); each effect is then switched on alone, and all together.
//
// The frame carries what each effect works on, built here on the sample's
// objects: the cube casts a shadow onto the quad and the tiles beside it, the
// quad's material marks it as glowing (for the glow mask), the cube carries a
// glow whose halo is occlusion-tested, and a wave-grid water sheet of 4 x 4
// cells with random drops stands in front of them. The camera turns a little
// every frame, so that MotionSmooth has a motion to follow.
//
// A frame's time is the main thread's processor time, with Mesa's software
// rasteriser drawing on that thread. Each configuration runs in blocks of
// frames right after a block of the reference, round after round, so that a
// change in the machine's load falls on both; the first frames of each block
// (an effect's first frame, a halo's first queries) are left out. Each
// configuration is then reported as a benchmark whose iterations are its
// measured frames (the time is their mean), with its median frame, its cost
// (over the rounds, the median of its block's quickest frame less the
// reference block's) and the ratio of reference plus cost to the reference.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <time.h>

#include "BIGfat.h"
#include "BIGio.h"
#include "DISdata.h"
#include "DISwork.h"
#include "DRVservices.h"
#include "ENGloop.h"
#include "GEOstruct.h"
#include "GameSettingsMgr.h"
#include "LOAdefs.h"
#include "MATerial/MATstruct.h"
#include "MDFglow.h"
#include "MDFmodifier.h"
#include "MDFwavegrid.h"
#include "Math/MATHmatrix.h"
#include "OBJgameobject.h"
#include "OBJstruct.h"
#include "PCGlowMaskRecorder.h"
#include "PCHaloOcclusionMgr.h"
#include "SampleFrameBoot.h"
#include "VISstruct.h"
#include "WORstruct.h"
#include "Ptr32.h"

namespace
{
// The sample's objects (Tests/Fixtures/SampleGraphics.cpp): the quad, the
// cube and the three tiles.
constexpr uint32_t c_ul_QuadKey = 0x0E000400, c_ul_CubeKey = 0x0E000401;
constexpr uint32_t c_aul_TileKeys[3] = {0x0E000402, 0x0E000403, 0x0E000404};

// Video options (the settings' effect switches) and capability bits.
enum Option : int32_t
{
    c_l_Pinch = 0,
    c_l_SmartBlur = 1,
    c_l_ColorDiffusion = 2,
    c_l_MotionSmooth = 3,
    c_l_MotionBlur = 4,
    c_l_HaloOcclusion = 6,
    c_l_Water = 7,
};
constexpr uint32_t c_ul_EffectCaps =
    c_ul_CapPixelShader | c_ul_CapVertexShader | c_ul_CapOcclusion | c_ul_CapColorDiffusion;
constexpr uint32_t c_ul_LayerAlphaWrite = 0x8;

enum Effect : uint32_t
{
    e_Shadows = 1u << 0,
    e_Glow = 1u << 1,
    e_Water = 1u << 2,
    e_Halos = 1u << 3,
    e_MotionBlur = 1u << 4,
    e_MotionSmooth = 1u << 5,
    e_Pinch = 1u << 6,
    e_ColorDiffusion = 1u << 7,
    e_SmartBlur = 1u << 8,
};

struct Config
{
    const char* name;
    uint32_t effects;
};
const Config c_ast_Configs[] = {
    {"off", 0},
    {"shadows", e_Shadows},
    {"glow", e_Glow},
    {"water", e_Water},
    {"halos", e_Halos},
    {"MotionBlur", e_MotionBlur},
    {"MotionSmooth", e_MotionSmooth},
    {"Pinch", e_Pinch},
    {"ColorDiffusion", e_ColorDiffusion},
    {"SmartBlur", e_SmartBlur},
    {"all", 0x1FF},
};
constexpr int c_l_Configs = sizeof c_ast_Configs / sizeof c_ast_Configs[0];
constexpr int c_l_Rounds = 10, c_l_BlockFrames = 10, c_l_SkippedFrames = 3, c_l_WarmFrames = 10;
// A round: each configuration but the reference after a block of the reference.
constexpr int c_l_BlocksPerRound = 2 * (c_l_Configs - 1);
constexpr int c_l_Blocks = c_l_Rounds * c_l_BlocksPerRound;

// The water sheet: an object of our own (engine records hold 4-byte
// addresses, so it lives on the heap), its grid built from a 5 x 5 mesh.
struct WaterSheet
{
    MATH_tdst_Matrix matrix{};
    OBJ_tdst_GameObject owner{};
    MDF_tdst_Modifier modifier{};
    MATH_tdst_Matrix drawn{};
    GEO_tdst_Object* mesh = nullptr;
    MDF_tdst_WaveGrid* grid = nullptr;
};

struct Run
{
    bool booted = false;
    std::string problem;
    OBJ_tdst_GameObject* quad = nullptr;
    OBJ_tdst_GameObject* cube = nullptr;
    MTL_tdst_Layer* glowLayer = nullptr;
    MDF_tdst_Modifier* halo = nullptr;
    WaterSheet* water = nullptr;
    uint32_t effects = 0;
    int frame = 0;
    int64_t lastStep = 0;
    int lastConfig = -1, lastBlock = -1;
    bool lastMeasured = false;
    // The measured frames of each configuration, and of each block.
    std::vector<double> frames[c_l_Configs];
    std::vector<double> blocks[c_l_Blocks];
    // What each effect found to work on, checked once the run is over.
    int32_t receivers = 0, waterObjects = 0;
    uint32_t glowRecords = 0;
    float haloFraction = 0.0f;
} g_st_Run;

// The main thread's processor time: with Mesa's software rasteriser drawing
// on that thread (no rasteriser threads), the frame's whole work, and little
// of what other programs on the machine do.
int64_t Now()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

template <typename T> T* Loaded(uint32_t key)
{
    const uint32_t position = BIG_KeyToPos(key);
    const uint32_t address = position == BIG_NoPosition ? LOA_C_NotLoaded : LOA_GetLoadedAddress(position);
    return address == LOA_C_NotLoaded ? nullptr : host::FromAddr32<T>(address);
}

MTL_tdst_Material* SingleMaterialOf(OBJ_tdst_GameObject* o)
{
    VIS_tdst_Visual* v = o ? OBJ_pst_GetVisual(o) : nullptr;
    GOBJ_tdst_Object* m = v ? v->pst_Material.Get() : nullptr;
    return m && GOBJ_ul_GetType(m) == GOBJ_C_Type_Material ? reinterpret_cast<MTL_tdst_Material*>(m) : nullptr;
}

// A vertical sheet of 4 x 4 cells, 4 wide and 2 high, one unit in front of
// the quad and the cube; random drops keep its cells moving.
WaterSheet* MakeWater()
{
    auto* w = new WaterSheet;
    w->matrix.st_X = {1, 0, 0};
    w->matrix.st_Y = {0, 0, 1};
    w->matrix.st_Z = {0, -1, 0};
    w->matrix.st_T = {7.0f, 1.0f, 0.0f};
    w->matrix.f_W = 1;
    w->matrix.ul_Type = MATH_Cul_Rotation | MATH_Cul_Translation;
    w->owner.ul_IdentityFlags = OBJ_C_IdentityFlag_BaseObject;
    w->owner.ul_StatusFlags = OBJ_C_StatusFlag_Visible | OBJ_C_StatusFlag_Active;
    w->owner.pst_Matrices = &w->matrix;
    constexpr int n = 5;
    w->mesh = GEO_Create(n * n, 0, 0, 0);
    for (int i = 0; i < n * n; i++)
        w->mesh->dst_Point[i] = {-2.0f + float(i % n), 0.5f * float(i / n), 0.0f};
    MDF_WaveGrid_Create(&w->owner, &w->modifier, nullptr);
    w->grid = static_cast<MDF_tdst_WaveGrid*>(w->modifier.p_Data);
    w->grid->l_Density = 300;
    w->grid->l_RandomDrops = 8;
    w->grid->f_RandomAmplitude = -0.2f;
    MDF_WaveGrid_Build(w->grid, w->mesh);
    return w->grid->l_CellsAcross * w->grid->l_CellsDown == 16 ? w : nullptr;
}

// The objects the effects work on, made once on the loaded world.
bool MakeEffectObjects(Run& r)
{
    r.quad = Loaded<OBJ_tdst_GameObject>(c_ul_QuadKey);
    r.cube = Loaded<OBJ_tdst_GameObject>(c_ul_CubeKey);
    MTL_tdst_Material* stone = SingleMaterialOf(r.quad);
    if (!r.quad || !r.cube || !stone || !stone->pst_FirstLayer)
        return false;
    r.glowLayer = stone->pst_FirstLayer.Get();
    // Shadows: the cube casts, the quad and the tiles receive.
    MDF_CreateModifier(r.cube, 6, nullptr);
    for (uint32_t key : {c_ul_QuadKey, c_aul_TileKeys[0], c_aul_TileKeys[1], c_aul_TileKeys[2]})
        if (OBJ_tdst_GameObject* o = Loaded<OBJ_tdst_GameObject>(key); o && OBJ_pst_GetVisual(o))
            OBJ_pst_GetVisual(o)->ul_DrawMask |= DISP_C_Mask_ShadowReceiver;
    // A glow above the cube, in the stone material.
    if (!r.cube->pst_Extended)
        OBJ_AllocExtended(r.cube);
    r.halo = MDF_CreateModifier(r.cube, 32, nullptr);
    if (!r.halo)
        return false;
    auto* glow = static_cast<MDF_tdst_Glow*>(r.halo->p_Data);
    glow->st_Centre = {0.0f, 0.0f, 2.2f};
    glow->f_Size = 1.0f;
    glow->f_ProbeSize = 0.4f;
    glow->f_CameraOffset = 0.5f;
    glow->pst_Material = &stone->st_Header;
    MDF_AppendModifier(r.cube, r.halo);
    r.water = MakeWater();
    return r.water != nullptr;
}

// The settings' switches and the screen-effect slots for a configuration.
void Configure(Run& r, uint32_t effects)
{
    r.effects = effects;
    GameSettingsMgr& s = GameSettingsMgr::Get();
    s.SetHardwareCaps(s.GetHardwareCaps() | c_ul_EffectCaps);
    PCVideoSettings v = s.GetVideoSettings();
    const std::pair<int32_t, uint32_t> options[] = {
        {c_l_Pinch, e_Pinch},
        {c_l_SmartBlur, e_SmartBlur},
        {c_l_ColorDiffusion, e_ColorDiffusion | e_Glow},
        {c_l_MotionSmooth, e_MotionSmooth},
        {c_l_MotionBlur, e_MotionBlur},
        {c_l_HaloOcclusion, e_Halos},
        {c_l_Water, e_Water},
    };
    for (auto [option, on] : options)
        v.aul_Effect[option] = (effects & on) ? 1 : 0;
    v.aul_Level[c_l_LevelShadows] = (effects & e_Shadows) ? 2 : 0;
    s.ApplyVideoSettings(v);
    for (ScreenEffectId slot : {1, 4, 17, 22})
        PCAfterEffectsMgr::Enable(slot, true);
    PCAfterEffectsMgr::SetParam(1, 0, 0.5f);
    for (auto [n, value] : {std::pair{0, 10.0f},
                            {1, 0.0f},
                            {2, 0.0f},
                            {3, 0.0f},
                            {4, 0.0f},
                            {5, 0.5f},
                            {6, 0.5f},
                            {7, 1.0f},
                            {9, 255.0f},
                            {10, 0.0f}})
        PCAfterEffectsMgr::SetParam(17, n, value);
    // The glow mask feeds ColorDiffusion: with the glow, only what glows
    // blooms; without it, the whole picture.
    PCAfterEffectsMgr::SetParam(21, 0, (effects & e_Glow) ? 1.0f : 0.0f);
    if (effects & e_Glow)
        r.glowLayer->ul_Flags |= c_ul_LayerAlphaWrite;
    else
        r.glowLayer->ul_Flags &= ~c_ul_LayerAlphaWrite;
}

// The graphics library registers a water object while it draws the world;
// the sheet is ours, so it is stepped and registered at the first draw of
// each view, after the wave grids' list was emptied.
int32_t (*g_pfn_SetWorldMatrix)(const MATH_tdst_Matrix*) = nullptr;
int32_t SetWorldMatrixWithWater(const MATH_tdst_Matrix* m)
{
    Run& r = g_st_Run;
    DISP_tdst_DisplayData* d = DISP_gpst_Current;
    if ((r.effects & e_Water) && r.water && d && d->ul_Drawing && PCWaterRenderer::GetCount() == 0)
    {
        MDF_WaveGrid_Step(r.water->grid);
        MATH_MulMatrix(&r.water->drawn, &r.water->matrix, &d->st_Camera.st_ViewMatrix);
        PCWaterRenderer::Register(&r.water->owner, &r.water->drawn);
        r.waterObjects = PCWaterRenderer::GetCount();
    }
    r.glowRecords = std::max(r.glowRecords, PCGlowMaskRecorder::GetCount());
    r.receivers = std::max(r.receivers, ShadowMgr::GetReceiverCount());
    return g_pfn_SetWorldMatrix(m);
}

// Which block and configuration a frame belongs to, and whether it is measured.
void Schedule(int frame, int* block, int* config, bool* measured)
{
    const int f = frame - c_l_WarmFrames;
    *block = f < 0 ? -1 : f / c_l_BlockFrames;
    const int inRound = *block < 0 ? 0 : *block % c_l_BlocksPerRound;
    *config = inRound % 2 == 0 ? 0 : 1 + inRound / 2;
    *measured = *block >= 0 && *block < c_l_Blocks && f % c_l_BlockFrames >= c_l_SkippedFrames;
}

void GameStep()
{
    Run& r = g_st_Run;
    if (r.frame == 0 && (!SampleFrame_LoadCourtyardList() || !MakeEffectObjects(r)))
    {
        r.problem = "the courtyard's world list or the effect objects could not be made";
        ENG_gi_QuitRequest = 1;
        return;
    }
    // The previous frame, from its game step to this one, and what its
    // halo measured.
    const int64_t now = Now();
    if (r.lastMeasured)
    {
        const double seconds = static_cast<double>(now - r.lastStep) / 1e9;
        r.frames[r.lastConfig].push_back(seconds);
        r.blocks[r.lastBlock].push_back(seconds);
        if (r.effects & e_Halos)
            r.haloFraction = std::max(r.haloFraction, PCHaloOcclusionMgr::GetFraction(r.halo));
    }
    if (r.frame >= c_l_WarmFrames + c_l_Blocks * c_l_BlockFrames)
    {
        ENG_gi_QuitRequest = 1;
        return;
    }
    int block, config;
    bool measured;
    Schedule(r.frame, &block, &config, &measured);
    if (config != r.lastConfig)
        Configure(r, c_ast_Configs[config].effects);
    SampleFrame_GameUpdate();
    SampleFrame_PlaceCamera(0.05f * std::sin(0.2f * static_cast<float>(r.frame)));
    r.lastConfig = config;
    r.lastBlock = block;
    r.lastMeasured = measured;
    r.lastStep = now;
    r.frame++;
}

// The whole run, once a process: boot, the frames of every configuration.
void RunOnce()
{
    Run& r = g_st_Run;
    if (r.booted)
        return;
    r.booted = true;
    DISP_tdst_DisplayData* display = SampleFrame_Boot("effects-frame-bench", 800, 600, nullptr);
    if (!display)
    {
        r.problem = "the sample data or the display could not be set up";
        return;
    }
    g_pfn_SetWorldMatrix = display->st_Driver.pfnl_SetWorldMatrix;
    display->st_Driver.pfnl_SetWorldMatrix = SetWorldMatrixWithWater;
    ENG_FrameCallbacks.pfn_Game = GameStep;
    ENG_MainLoop();
    std::fprintf(stderr,
                 "bench_EffectsFrame: worked on: %d shadow receivers, %u glow-mask records, %d water objects, "
                 "a halo seen at %.2f (%d frames)\n",
                 r.receivers, r.glowRecords, r.waterObjects, static_cast<double>(r.haloFraction), r.frame);
    if (r.problem.empty() && (r.receivers == 0 || r.glowRecords == 0 || r.waterObjects == 0 || r.haloFraction <= 0.0f))
        r.problem = "an effect found nothing to work on";
}

// The median frame: a frame slowed by another program on the machine moves it little.
double Median(std::vector<double> v)
{
    if (v.empty())
        return 0.0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void BM_EffectsFrame(benchmark::State& state)
{
    RunOnce();
    Run& r = g_st_Run;
    const auto config = static_cast<size_t>(state.range(0));
    const std::vector<double>& frames = r.frames[config];
    if (!r.problem.empty() || frames.empty())
    {
        state.SkipWithError(r.problem.empty() ? "no frame measured" : r.problem.c_str());
        return;
    }
    size_t i = 0;
    for (auto _ : state)
        state.SetIterationTime(frames[i++ % frames.size()]);
    // The cost: the median, over the rounds, of the block's quickest frame
    // less that of the reference block just before it (a busy machine only
    // ever slows a frame down).
    std::vector<double> costs;
    auto quickest = [](const std::vector<double>& v)
    { return v.empty() ? 0.0 : *std::min_element(v.begin(), v.end()); };
    for (int b = 1; config > 0 && b < c_l_Blocks; b += 2)
        if (1 + (b % c_l_BlocksPerRound) / 2 == static_cast<int>(config))
            costs.push_back(quickest(r.blocks[b]) - quickest(r.blocks[b - 1]));
    const double reference = Median(r.frames[0]), cost = Median(costs);
    state.counters["median_ms"] = Median(frames) * 1e3;
    state.counters["cost_ms"] = cost * 1e3;
    state.counters["per_reference"] = reference > 0 ? (reference + cost) / reference : 0.0;
    state.SetLabel(c_ast_Configs[config].name);
}

void Register()
{
    for (int c = 0; c < c_l_Configs; c++)
        benchmark::RegisterBenchmark((std::string("BM_EffectsFrame/") + c_ast_Configs[c].name).c_str(), BM_EffectsFrame)
            ->Arg(c)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations((c_l_BlockFrames - c_l_SkippedFrames) * c_l_Rounds * (c == 0 ? c_l_Configs - 1 : 1));
}
} // namespace

int main(int argc, char** argv)
{
    // Mesa's software rasteriser draws on the calling thread, and the sound
    // goes nowhere (unless told otherwise).
    setenv("LP_NUM_THREADS", "0", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    Register();
    return SampleFrame_RunBenchmarks(argc, argv);
}
