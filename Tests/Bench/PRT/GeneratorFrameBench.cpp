// One display frame of 32 particle generators of 320 live particles each (the
// whole pool): the update in 1/60 s steps with gravity and a floor, and the
// camera-facing quads written into the scratch geometry and handed to the
// geometry's draw (the display driver's placeholder table behind it). The
// reference is a plain loop that steps the same number of particles in float
// arrays and writes the same four corners and colour each.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "DISdata.h"
#include "ENGloop.h"
#include "GOBJtypes.h"
#include "Math/MATHvars.h"
#include "OBJgameobject.h"
#include "OBJstruct.h"
#include "PCClock.h"
#include "PRT/PRT.h"
#include "VISstruct.h"

namespace
{
constexpr int32_t kGenerators = 32;
constexpr uint32_t kParticles = 320;

struct Scene
{
    DISP_tdst_DisplayData* d;
    std::vector<OBJ_tdst_GameObject*> objects;
    Scene()
    {
        MATH_Init();
        GOBJ_InitTypeTable();
        GOBJ_RegisterTypes();
        DISP_InitModule();
        d = DISP_CreateDisplay();
        DISP_SetupDriverTable(d);
        d->l_Width = 640;
        d->l_Height = 480;
        DISP_gpst_Current = d;
        ENG_gi_LoopRunning = 1;
        g_PCClock.m_f_FrameSeconds = 1.0f / 60.0f;
        for (int32_t i = 0; i < kGenerators; i++)
        {
            auto* g = reinterpret_cast<PRT_tdst_Generator*>(GOBJ_CreateOfType(GOBJ_C_Type_ParticleGenerator));
            g->ul_NbPerSet = kParticles;
            g->ul_Flags = PRT_C_On | PRT_C_Floor | PRT_C_Rotation;
            g->uc_Shape = 4;
            g->uc_VelocityMode = 2;
            g->af_ShapeSize[0] = 1.0f;
            g->af_Speed[0] = 1.0f;
            g->af_Speed[1] = 3.0f;
            g->af_Spread[0] = g->af_Spread[1] = 0.5f;
            g->af_Size[0] = 0.1f;
            g->af_Size[1] = 0.2f;
            g->af_Size2[0] = g->af_Size2[1] = 0.1f;
            g->af_MainLife[0] = g->af_MainLife[1] = 1e9f;
            g->st_Gravity = {0.0f, 0.0f, -9.8f};
            g->f_FloorHeight = -2.0f;
            g->f_FloorBounce = 0.5f;
            g->af_AngularSpeed[0] = 0.01f;
            g->af_AngularSpeed[1] = 0.02f;
            g->ul_MainColour = 0xFFFFFFFFu;
            g->ul_EndColour = 0x80FFFFFFu;
            g->uc_AtlasColumns = g->uc_AtlasRows = 1;
            OBJ_tdst_GameObject* o = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_Visu);
            o->uc_DisplayLevel = 1;
            OBJ_pst_GetGlobalMatrix(o)->st_T = {static_cast<float>(i % 8) * 2.0f - 8.0f, 0.0f,
                                                static_cast<float>(i / 8) * 2.0f - 8.0f};
            OBJ_pst_GetGlobalMatrix(o)->ul_Type |= MATH_Cul_Translation;
            VIS_tdst_Visual* v = OBJ_pst_GetVisual(o);
            v->pst_Object = GOBJ_AddRef(&g->st_Header);
            PRT_tdst_Instance* in = PRT_CreateInstance(v);
            // Every particle is born before the first frame and lives on.
            PRT_Emit(o, g, in, 0.0f, static_cast<int32_t>(kParticles), 0);
            objects.push_back(o);
        }
    }
};

void BM_GeneratorFrame(benchmark::State& state)
{
    static Scene scene;
    uint64_t live = 0;
    for (auto _ : state)
    {
        DISP_BeginFrame(scene.d);
        for (OBJ_tdst_GameObject* o : scene.objects)
            PRT_Draw(o);
        benchmark::DoNotOptimize(scene.d->ul_FrameCounter);
    }
    for (OBJ_tdst_GameObject* o : scene.objects)
        live += PRT_CountLive(PRT_GetInstance(OBJ_pst_GetVisual(o)));
    state.counters["particles"] = static_cast<double>(live);
    state.SetItemsProcessed(state.iterations());
}

// The reference: the same particle count stepped in plain arrays (one 1/60 s
// step with gravity and a floor, a turn) with four corners and a colour
// written per particle.
void BM_PlainParticleLoop(benchmark::State& state)
{
    constexpr int32_t n = kGenerators * static_cast<int32_t>(kParticles);
    std::vector<float> px(n), py(n), pz(n), vx(n), vy(n), vz(n), size(n), angle(n), life(n, 1e9f);
    std::vector<uint32_t> colour(n * 4);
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
            life[i] -= x;
            const float t = life[i] / 1e9f;
            const uint32_t a = static_cast<uint32_t>(255.0f * t + 128.0f * (1.0f - t));
            px[i] += x * vx[i];
            py[i] += x * vy[i];
            pz[i] += x * vz[i] - 9.8f * x * x * 0.5f;
            if (pz[i] - 0.1f < -2.0f)
            {
                pz[i] = -2.0f;
                vz[i] *= -0.5f;
            }
            else
                vz[i] -= 9.8f * x;
            angle[i] += 0.015f;
            const float c = std::cos(angle[i]) * size[i], s = std::sin(angle[i]) * size[i];
            float* q = &corners[static_cast<size_t>(i) * 12];
            q[0] = px[i] - c - s, q[1] = py[i], q[2] = pz[i] - c + s;
            q[3] = px[i] + c - s, q[4] = py[i], q[5] = pz[i] + c + s;
            q[6] = px[i] + c + s, q[7] = py[i], q[8] = pz[i] + c - s;
            q[9] = px[i] - c + s, q[10] = py[i], q[11] = pz[i] - c - s;
            colour[4 * i] = colour[4 * i + 1] = colour[4 * i + 2] = colour[4 * i + 3] = (a << 24) | 0xFFFFFFu;
        }
        benchmark::DoNotOptimize(corners.data());
        benchmark::DoNotOptimize(colour.data());
    }
    state.SetItemsProcessed(state.iterations());
}
} // namespace

BENCHMARK(BM_GeneratorFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainParticleLoop)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
