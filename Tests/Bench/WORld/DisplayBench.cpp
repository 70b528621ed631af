// A frame of a world of 2 000 geometry objects, 500 of them in view: culled,
// levelled, sorted and submitted through a driver table that does nothing.
// Reference: a plain loop doing the least any such frame must do, a box test
// per object and, per visible object, its matrix times the view handed to
// the driver with one render state and one draw.
#include <benchmark/benchmark.h>

#include <vector>

#include "DISdata.h"
#include "DisplayWorld.h"
#include "GEOstruct.h"
#include "GOBJtypes.h"
#include "MATstruct.h"
#include "Math/MATHmatrix.h"
#include "Math/MATHvars.h"
#include "Math/TABles.h"
#include "OBJgameobject.h"
#include "OBJstruct.h"
#include "TEXlist.h"
#include "TEXprivate.h"
#include "VISstruct.h"
#include "WORdisplay.h"
#include "WORfrustum.h"
#include "WORobjects.h"
#include "WORstruct.h"

namespace
{
constexpr int NumObjects = 2000;
constexpr int NumPoints = 24;

struct BenchWorld : fix::DisplayWorld
{
    GEO_tdst_Object* g;

    BenchWorld()
    {
        Open(NumObjects + 10);
        g = Strip(NumPoints);
        // Layers name textures of the list, as loaded materials do.
        MTL_tdst_Material* m = Textured(TEX_AddTexture(0x0E000520, 0, 0));
        // One in four in front of the camera, the others far to the side.
        for (int i = 0; i < NumObjects; i++)
        {
            const float x = (i % 4 == 0) ? static_cast<float>((i / 4) % 5) - 2.0f : 500.0f + static_cast<float>(i);
            OBJ_tdst_GameObject* o = AddGeometry({x, -static_cast<float>((i / 20) % 40), 0.0f}, g, &m->st_Header);
            o->pst_BV->st_Min = {-0.5f, -0.5f, -0.5f};
            o->pst_BV->st_Max = {0.5f, 0.5f, 0.5f};
        }
    }
    ~BenchWorld() { Close(); }
    int Visible() const
    {
        int n = 0;
        for (const OBJ_tdst_GameObject* o : objects)
            n += !(o->ul_StatusFlags & OBJ_C_StatusFlag_Culled);
        return n;
    }
};

void BM_WorldFrameCullAndSubmit(benchmark::State& state)
{
    BenchWorld b;
    for (auto _ : state)
    {
        DISP_BeginFrame(b.d);
        WOR_DisplayWorld(b.w, b.d);
        DISP_EndFrame(b.d);
        benchmark::ClobberMemory();
    }
    const int visible = b.Visible();
    state.counters["visible"] = visible;
    state.counters["us/visible"] = benchmark::Counter(static_cast<double>(state.iterations()) * visible,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_PlainCullAndSubmit(benchmark::State& state)
{
    BenchWorld b;
    DISP_BeginFrame(b.d);
    WOR_DisplayWorld(b.w, b.d);
    const DISP_tdst_DriverTable& t = b.d->st_Driver;
    const MATH_tdst_Matrix* view = &b.d->st_Camera.st_ViewMatrix;
    int visible = 0;
    for (auto _ : state)
    {
        visible = 0;
        for (OBJ_tdst_GameObject* o : b.objects)
        {
            const MATH_tdst_Vector& p = OBJ_pst_GetGlobalMatrix(o)->st_T;
            const MATH_tdst_Vector lo = {p.x - 0.5f, p.y - 0.5f, p.z - 0.5f}, hi = {p.x + 0.5f, p.y + 0.5f, p.z + 0.5f};
            if (OBJ_FrustumTestBox(&lo, &hi, nullptr))
                continue;
            MATH_tdst_Matrix top;
            MATH_MulMatrix(&top, OBJ_pst_GetGlobalMatrix(o), view);
            t.pfnl_SetWorldMatrix(&top);
            t.pfnv_SetRenderState(0, 0, 0);
            t.pfnl_DrawElement(&b.g->dst_Element[0], b.g->dst_Point, b.g->dst_UV, b.g->l_NbPoints);
            visible++;
        }
        benchmark::DoNotOptimize(visible);
    }
    state.counters["visible"] = visible;
}
} // namespace

BENCHMARK(BM_WorldFrameCullAndSubmit)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainCullAndSubmit)->Unit(benchmark::kMicrosecond);
