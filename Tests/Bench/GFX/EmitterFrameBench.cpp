// One frame of 64 particle emitters of 200 live particles each: simulation,
// the camera-facing quads written into the shared geometry and the draw
// handed to the geometry's draw callback (the display driver's placeholder
// table behind it). The reference is a plain loop that steps the same number
// of particles in float arrays and writes the same four corners each.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "DISdata.h"
#include "ENGloop.h"
#include "GFX/GFX.h"
#include "GOBJtypes.h"
#include "Math/MATHvars.h"
#include "PCClock.h"

namespace
{
constexpr int32_t kEmitters = 64;
constexpr int32_t kParticles = 200;

struct Scene
{
    DISP_tdst_DisplayData* d;
    GFX_tdst_List list{};
    Scene()
    {
        MATH_Init();
        DISP_InitModule();
        d = DISP_CreateDisplay();
        DISP_SetupDriverTable(d);
        d->l_Width = 640;
        d->l_Height = 480;
        DISP_gpst_Current = d;
        DISP_BeginFrame(d);
        ENG_gi_LoopRunning = 1;
        g_PCClock.m_f_FrameSeconds = 1.0f / 60.0f;
        for (int32_t i = 0; i < kEmitters; i++)
        {
            const int32_t id = GFX_CreateDynamic(&list, GFX_C_Emitter, nullptr);
            GFX_SetFlagBit(&list, id, 0, 1);
            GFX_SetIntParam(&list, id, 13100, kParticles);
            GFX_SetIntParam(&list, id, 13106, 1 << 30);
            GFX_SetIntParam(&list, id, 13103, -1);
            GFX_SetIntParam(&list, id, 13104, 0x80FFFFFF);
            GFX_SetFloatParam(&list, id, 13003, 5.0f);
            GFX_SetFloatParam(&list, id, 13004, 5.0f);
            GFX_SetFloatParam(&list, id, 13005, 0.1f);
            GFX_SetFloatParam(&list, id, 13006, 0.2f);
            GFX_SetFloatParam(&list, id, 13007, -9.8f);
            GFX_SetFloatParam(&list, id, 13009, 1.0f);
            GFX_SetFloatParam(&list, id, 13010, 3.0f);
            GFX_SetFloatParam(&list, id, 13011, -2.0f);
            const MATH_tdst_Vector at = {static_cast<float>(i % 8) * 2.0f - 8.0f, 0.0f,
                                         static_cast<float>(i / 8) * 2.0f - 8.0f};
            const MATH_tdst_Vector lo = {-1, -1, 0}, hi = {1, 1, 2};
            GFX_SetVectorParam(&list, id, 13200, &at);
            GFX_SetVectorParam(&list, id, 13201, &lo);
            GFX_SetVectorParam(&list, id, 13202, &hi);
        }
        // Every particle is born in the first frame and lives on.
        GFX_RenderList(&list, 0);
    }
};

void BM_EmitterFrame(benchmark::State& state)
{
    static Scene scene;
    for (auto _ : state)
    {
        GFX_RenderList(&scene.list, 0);
        benchmark::DoNotOptimize(GFX_gpst_SharedGeometry);
    }
    state.SetItemsProcessed(state.iterations());
}

// The reference: the same particle count stepped in plain arrays (Euler step,
// floor test, colour blend) with four corners written per particle.
void BM_PlainParticleLoop(benchmark::State& state)
{
    constexpr int32_t n = kEmitters * kParticles;
    std::vector<float> px(n), py(n), pz(n), vx(n), vy(n), vz(n), fall(n), size(n), age(n);
    std::vector<uint32_t> colour(n);
    std::vector<float> corners(static_cast<size_t>(n) * 12);
    for (int32_t i = 0; i < n; i++)
    {
        vx[i] = std::sin(static_cast<float>(i));
        vy[i] = std::cos(static_cast<float>(i));
        vz[i] = 2.0f;
        size[i] = 0.15f;
    }
    const float x = 1.0f / 60.0f;
    for (auto _ : state)
    {
        for (int32_t i = 0; i < n; i++)
        {
            const float t = age[i] / 5.0f;
            const uint32_t a = static_cast<uint32_t>(255.0f * (1.0f - t) + 128.0f * t);
            colour[i] = (a << 24) | 0xFFFFFFu;
            px[i] += x * vx[i];
            py[i] += x * vy[i];
            pz[i] += x * (vz[i] + fall[i]);
            if (pz[i] <= -2.0f)
            {
                pz[i] = -2.0f;
                fall[i] *= -0.1f;
                vx[i] *= 0.5f;
                vy[i] *= 0.5f;
                vz[i] *= 0.5f;
            }
            fall[i] += x * -9.8f;
            age[i] += x;
            float* c = &corners[static_cast<size_t>(i) * 12];
            const float s = size[i];
            c[0] = px[i] + s, c[1] = py[i], c[2] = pz[i] + s;
            c[3] = px[i] + s, c[4] = py[i], c[5] = pz[i] - s;
            c[6] = px[i] - s, c[7] = py[i], c[8] = pz[i] - s;
            c[9] = px[i] - s, c[10] = py[i], c[11] = pz[i] + s;
        }
        benchmark::DoNotOptimize(corners.data());
        benchmark::DoNotOptimize(colour.data());
    }
    state.SetItemsProcessed(state.iterations());
}
} // namespace

BENCHMARK(BM_EmitterFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainParticleLoop)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
