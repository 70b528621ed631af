// The collision world pass: 200 moving spheres over a ground mesh of 20 000
// triangles, against a plain loop testing every sphere against every
// triangle without the broad phase or the mesh partition.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "ColBenchWorld.h"
#include "COLbroadphase.h"
#include "COLcontext.h"
#include "COLinit.h"
#include "COLinter.h"
#include "COLpass.h"
#include "GEOcollision.h"
#include "Math/TABles.h"
#include "OBJgameobject.h"
#include "PCClock.h"
#include "WORobjects.h"
#include "WORstruct.h"
#include "base/memory/Allocator.h"

namespace
{
constexpr int NbMovers = 200;
using namespace colbench;
constexpr float Radius = 0.5f;

// The seed is fixed, so both benchmarks start from the same 200 spheres. Positions stay 4 units
// inside the ground's edges, which leaves room for the sideways swing of the movers.
std::vector<MATH_tdst_Vector> Starts()
{
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> u(4.0f, Cells * CellSize - 4.0f);
    std::vector<MATH_tdst_Vector> s;
    for (int i = 0; i < NbMovers; i++)
        s.push_back({u(rng), u(rng), 0.6f});
    return s;
}

struct BenchWorld : GroundWorld
{
    std::vector<OBJ_tdst_GameObject*> movers;

    // NbMovers sizes the ground world for the objects added here. The broad phase axes are sorted
    // once, after the last mover has been added.
    BenchWorld() : GroundWorld(NbMovers)
    {
        for (const MATH_tdst_Vector& p : Starts())
            movers.push_back(Mover(p));
        COL_BroadPhase_SortAxes(world->pst_BroadPhase);
    }

    // Builds one object whose detection zone set holds a single sphere zone, then places it at p.
    // The slot array, the zone counts and the active mask all describe that one zone, so a second
    // zone would mean changing each of them.
    OBJ_tdst_GameObject* Mover(const MATH_tdst_Vector& p)
    {
        OBJ_tdst_GameObject* o = Add(0x1000 | 0x2000 | 0x200);
        COL_tdst_DetectionZoneSet* set = COL_AllocZoneSet(o);
        COL_tdst_ZoneSet* d = COL_AllocZoneDescriptor();
        auto* sphere = HeapNew<COL_tdst_Sphere>();
        sphere->f_Radius = Radius;
        d->uc_NbZones = 1;
        d->pst_Zones = HeapNew<COL_tdst_DetectionZone>();
        *d->pst_Zones.Get() = {COL_C_Zone_CollidesMaps, COL_C_Sphere, 0, 0, reinterpret_cast<uint8_t*>(sphere)};
        set->pst_Descriptor = d;
        set->uc_NbZones = set->uc_NbShared = 1;
        set->ppst_Slots = HeapNew<Ptr32<COL_tdst_DetectionZone>>();
        set->ppst_Slots.Get()[0] = host::FromAddr32<COL_tdst_DetectionZone>(0);
        set->uw_ActiveMask = 1;
        OBJ_pst_GetGlobalMatrix(o)->st_T = p;
        COL_ColMap_Init(o);
        d->puc_IdTable.Get()[0] = 0;
        o->ul_StatusFlags |= OBJ_C_StatusFlag_Present | OBJ_C_StatusFlag_Active | OBJ_C_StatusFlag_AI;
        COL_AllocOverlapList(o);
        // The box is the sphere's extent around the object's origin. Current and reference bounds
        // start out equal, and both must follow Radius if it changes.
        o->pst_BV->st_Min = o->pst_BV->st_RefMin = {-Radius, -Radius, -Radius};
        o->pst_BV->st_Max = o->pst_BV->st_RefMax = {Radius, Radius, Radius};
        return o;
    }
};

// Each frame every mover steps sideways and sinks a little, so that it meets
// the ground again.
void Step(std::vector<OBJ_tdst_GameObject*>& movers, int frame)
{
    // The direction flips every 50 frames: frames 0 to 49 add 0.05 each, 2.5 units in all, and
    // frames 50 to 99 take them back. The swing therefore stays within the 4 unit margin left by
    // Starts.
    const float dx = (frame / 50) % 2 ? -0.05f : 0.05f;
    for (OBJ_tdst_GameObject* o : movers)
    {
        MATH_tdst_Vector& t = OBJ_pst_GetGlobalMatrix(o)->st_T;
        t.x += dx;
        t.z -= 0.05f;
    }
}

void BM_CollisionWorldPass(benchmark::State& state)
{
    // The world is built outside the timed loop and keeps its state from one iteration to the
    // next, so each pass works on the positions the previous one left.
    BenchWorld w;
    g_PCClock.m_f_FrameSeconds = 1.0f / 60.0f;
    int frame = 0;
    int64_t reports = 0;
    for (auto _ : state)
    {
        Step(w.movers, frame++);
        COL_WorldPass(w.world);
        reports += w.world->st_Collision.ul_NbReports;
        benchmark::ClobberMemory();
    }
    state.counters["reports/frame"] = static_cast<double>(reports) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_CollisionWorldPass)->Unit(benchmark::kMicrosecond);

// Every sphere against every triangle, no broad phase, no partition.
void BM_PlainSphereTriangleLoop(benchmark::State& state)
{
    const Ground g;
    std::vector<MATH_tdst_Vector> spheres = Starts();
    int frame = 0;
    int64_t hits = 0;
    for (auto _ : state)
    {
        // The same swing as in Step, advanced once per iteration; the height stays at its start
        // value.
        const float dx = (frame++ / 50) % 2 ? -0.05f : 0.05f;
        for (MATH_tdst_Vector& c : spheres)
        {
            c.x += dx;
            for (size_t t = 0; t < g.indices.size(); t += 3)
                hits += COL_SphereOverlapsTriangle(&c, Radius, &g.points[g.indices[t]], &g.points[g.indices[t + 1]],
                                                   &g.points[g.indices[t + 2]]);
        }
        // Keeps the hit count observable, so that the compiler cannot drop the tests.
        benchmark::DoNotOptimize(hits);
    }
}
BENCHMARK(BM_PlainSphereTriangleLoop)->Unit(benchmark::kMicrosecond);
} // namespace
