// The edge searches of one frame of the hero in the air: the line events
// within 5 m of him, the ledge below him to drop onto and the ledge his
// hands could take, over a world holding 40 line events around him (ten
// ledges stacked below his way, thirty on a ring about him, all within the
// 5 m). The reference is a plain loop over the same segments doing the
// same geometry: the sphere test keeping the first ten, the two boxes'
// segment tests, and the line-plane point of each ledge below, keeping the
// highest that faces him and lies within reach ahead. Like the searches,
// it builds the two boxes from his matrix, brings each shape into the axes
// of the segments' owner and the ledges' ends out of them, tests the
// segments in the boxes' axes, keeps up to ten results a query and
// measures "ahead" in his axes.
// The ratio is the cost of the searches around that work: the query slots,
// the script variables and the procedures' own steps.
//
// The procedures run as the game runs them, with no script log and no
// recorder of built-in calls.
#include "AIcontext.h"
#include "AIfunctions_col.h"
#include "AIfunctions_obj.h"
#include "AIhook.h"
#include "AIlog.h"
#include "AIobject.h"
#include "COLlineevt.h"
#include "COLstruct.h"
#include "GameFlowManagers.h"
#include "HeroEdges.h"
#include "HeroKeys.h"
#include "HeroVars.h"
#include "LOAdefs.h"
#include "OBJgameobject.h"
#include "OBJstruct.h"
#include "SCRkeys.h"
#include "ScriptBench.h"
#include "WORobjects.h"
#include "WORstruct.h"
#include "Math/MATHmatrix.h"
#include "base/memory/Allocator.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr int NbSegments = 40;
constexpr float Radius = 5.0f;
constexpr uint32_t Grabbable = 0x1;

struct Segment
{
    MATH_tdst_Vector A, B, Direction;
};

// Ten ledges across his way below him (2 m long, 0.5 m ahead, every 0.8 m
// down), their direction pointing back at him; thirty 1 m ledges on rings
// of 1.5 to 3.9 m about him, from 3 m below to 3 m above, facing him.
std::vector<Segment> Ledges()
{
    std::vector<Segment> s;
    for (int k = 0; k < 10; k++)
    {
        const float z = -0.4f - 0.8f * static_cast<float>(k);
        s.push_back({{-1.0f, -0.5f, z}, {1.0f, -0.5f, z}, {0, 1, 0}});
    }
    for (int i = 0; s.size() < NbSegments; i++)
    {
        const float a = 0.2094395f * static_cast<float>(i), r = 1.5f + 0.8f * static_cast<float>(i % 4);
        const float z = -3.0f + 0.2f * static_cast<float>(i);
        const MATH_tdst_Vector out = {std::cos(a), std::sin(a), 0.0f}, along = {-out.y, out.x, 0.0f};
        const MATH_tdst_Vector mid = {r * out.x, r * out.y, z};
        s.push_back({{mid.x - 0.5f * along.x, mid.y - 0.5f * along.y, z},
                     {mid.x + 0.5f * along.x, mid.y + 0.5f * along.y, z},
                     {-out.x, -out.y, 0.0f}});
    }
    return s;
}

// The line-event block of a cob file holding the segments.
std::vector<char> Block(const std::vector<Segment>& segments)
{
    std::vector<char> b;
    auto word = [&b](uint32_t v) { b.insert(b.end(), reinterpret_cast<const char*>(&v), reinterpret_cast<const char*>(&v) + 4); };
    auto real = [&](float f)
    {
        uint32_t v;
        std::memcpy(&v, &f, 4);
        word(v);
    };
    auto vec = [&](const MATH_tdst_Vector& v) { real(v.x), real(v.y), real(v.z); };
    word(static_cast<uint32_t>(segments.size()));
    for (const Segment& s : segments)
    {
        word(1);
        word(Grabbable);
        vec(s.A);
        vec(s.B);
        vec(s.Direction);
        real(std::hypot(s.B.x - s.A.x, s.B.y - s.A.y));
    }
    return b;
}

struct World
{
    std::unique_ptr<fix::ScriptBench> bench;
    OBJ_tdst_GameObject* hero = nullptr;
    OBJ_tdst_GameObject* scenery = nullptr;
    std::vector<Segment> segments = Ledges();

    World()
    {
        LOA_Init();
        const SCR_tdst_KeyList list = Hero_KeyList();
        SCR_InstallAtStartUp(&list, 1);
        bench = std::make_unique<fix::ScriptBench>();
        AI_gpfv_ScriptLogHook = nullptr;
        AI_gpfv_BuiltinHook = nullptr;
        bench->Object(GameFlow_C_GlobalKey, Global_Vars);
        hero = bench->Object(Hero_C_Object, Hero_Vars);
        bench->Plain(Hero_C_RayTestObject);
        const MATH_tdst_Vector at = {0, 0, 0}, sight = {0, -1, 0};
        AI_OBJSetPos(hero, &at);
        AI_OBJSetSight(hero, &sight);
        // Long past his last release: the grab from the air searches.
        *SCR_pVar<float>(fix::ScriptBench::Vars(hero), SCR_Var(Hero_Vars, "mt_LastRelease")) = -100.0f;
        AddScenery();
        AI_gul_WorldLoadCounter++;
    }

    // An object of the collision-map table whose cob carries the segments.
    void AddScenery()
    {
        WOR_tdst_World* world = bench->World();
        WOR_gpst_CurrentWorld = world;
        OBJ_tdst_GameObject* o = OBJ_GameObject_Create(0x1000 | 0x2000 | 0x100);
        o->pst_World = world;
        WOR_AddObjectToTables(world, o, o->ul_IdentityFlags);
        COL_tdst_ColMap* map = COL_AllocColMap(o);
        auto* cob = static_cast<COL_tdst_Cob*>(Allocator::MallocOrThrow(nok::GetMainAllocator(), sizeof(COL_tdst_Cob)));
        *cob = {};
        cob->uc_Kind = COL_C_Sphere;
        const std::vector<char> b = Block(segments);
        COL_LoadLineEvtList(&cob->pst_LineEvts, b.data(), static_cast<uint32_t>(b.size()));
        map->uc_NbCobs = 1;
        map->uc_ActiveMask = 0xFF;
        auto* slots = static_cast<Ptr32<COL_tdst_Cob>*>(Allocator::MallocOrThrow(nok::GetMainAllocator(), 4));
        slots[0] = cob;
        map->ppst_Cobs = slots;
        o->pst_BV->st_Min = o->pst_BV->st_RefMin = {-10, -10, -10};
        o->pst_BV->st_Max = o->pst_BV->st_RefMax = {10, 10, 10};
        scenery = o;
    }
};

World& Shared()
{
    static World w;
    return w;
}

void BM_AirFrameEdgeSearches(benchmark::State& state)
{
    World& w = Shared();
    AI_gpst_CurrentGameObject = AI_gpst_TargetGameObject = w.hero;
    AI_gpst_CurrentInstance = AI_gpst_TargetInstance = fix::ScriptBench::Instance(w.hero);
    MATH_tdst_Vector centre = {0, 0, 0};
    int32_t found = 0;
    for (auto _ : state)
    {
        found += AI_COLLineEvtFindInSphereWorld(w.hero, 1, &centre, Radius);
        int32_t below = 0, grabbed = 0;
        found += fn_iFindLedgeBelow(w.hero, &below);
        found += fn_bGrabEdgeInAir(w.hero, &grabbed);
        benchmark::DoNotOptimize(found);
    }
    if (AI_COLLineEvtGetCount(w.hero, 1) != 10 || found == 0)
    {
        const std::string why = "the searches did not find the ledges: " +
                                std::to_string(AI_COLLineEvtGetCount(w.hero, 1)) + " in the sphere, " +
                                std::to_string(found) + " found";
        state.SkipWithError(why.c_str());
    }
    state.SetItemsProcessed(state.iterations() * NbSegments);
}
BENCHMARK(BM_AirFrameEdgeSearches);
// A fixed count for instruction counts (callgrind, each case filtered alone).
BENCHMARK(BM_AirFrameEdgeSearches)->Iterations(1000);

// Whether the segment crosses the box (slabs).
bool CrossesBox(const Segment& s, const MATH_tdst_Vector& lo, const MATH_tdst_Vector& hi)
{
    const float a[3] = {s.A.x, s.A.y, s.A.z}, b[3] = {s.B.x, s.B.y, s.B.z};
    const float l[3] = {lo.x, lo.y, lo.z}, h[3] = {hi.x, hi.y, hi.z};
    float t0 = 0.0f, t1 = 1.0f;
    for (int k = 0; k < 3; k++)
    {
        const float d = b[k] - a[k];
        if (std::fabs(d) < 1e-9f)
        {
            if (a[k] < l[k] || a[k] > h[k])
                return false;
            continue;
        }
        float u = (l[k] - a[k]) / d, v = (h[k] - a[k]) / d;
        if (u > v)
            std::swap(u, v);
        t0 = std::max(t0, u);
        t1 = std::min(t1, v);
        if (t0 > t1)
            return false;
    }
    return true;
}

float DistanceToSegment(const Segment& s, const MATH_tdst_Vector& p)
{
    const MATH_tdst_Vector d = {s.B.x - s.A.x, s.B.y - s.A.y, s.B.z - s.A.z};
    const float dd = d.x * d.x + d.y * d.y + d.z * d.z;
    float t = dd > 0.0f ? ((p.x - s.A.x) * d.x + (p.y - s.A.y) * d.y + (p.z - s.A.z) * d.z) / dd : 0.0f;
    t = std::clamp(t, 0.0f, 1.0f);
    const float x = s.A.x + t * d.x - p.x, y = s.A.y + t * d.y - p.y, z = s.A.z + t * d.z - p.z;
    return std::sqrt(x * x + y * y + z * z);
}

// A box in the hero's axes, from two corners in his space: the searches
// build theirs from his matrix every call, and so does the reference.
struct HeroBox
{
    MATH_tdst_Vector centre, axis[3];
    float half[3];

    HeroBox(const MATH_tdst_Matrix* m, const MATH_tdst_Vector& lo, const MATH_tdst_Vector& hi)
    {
        const MATH_tdst_Vector mid = {(lo.x + hi.x) * 0.5f, (lo.y + hi.y) * 0.5f, (lo.z + hi.z) * 0.5f};
        centre = {m->st_T.x + mid.x * m->st_X.x + mid.y * m->st_Y.x + mid.z * m->st_Z.x,
                  m->st_T.y + mid.x * m->st_X.y + mid.y * m->st_Y.y + mid.z * m->st_Z.y,
                  m->st_T.z + mid.x * m->st_X.z + mid.y * m->st_Y.z + mid.z * m->st_Z.z};
        axis[0] = m->st_X, axis[1] = m->st_Y, axis[2] = m->st_Z;
        half[0] = (hi.x - lo.x) * 0.5f, half[1] = (hi.y - lo.y) * 0.5f, half[2] = (hi.z - lo.z) * 0.5f;
    }

    // The point in the box's axes, from its centre.
    MATH_tdst_Vector Local(const MATH_tdst_Vector& p) const
    {
        const MATH_tdst_Vector d = {p.x - centre.x, p.y - centre.y, p.z - centre.z};
        return {Dot(d, axis[0]), Dot(d, axis[1]), Dot(d, axis[2])};
    }

    // The box in the axes of the segments' owner.
    void ToOwner(const MATH_tdst_Matrix* inverse)
    {
        const MATH_tdst_Vector c = centre;
        MATH_TransformPoint(&centre, inverse, &c);
        for (MATH_tdst_Vector& a : axis)
        {
            const MATH_tdst_Vector v = a;
            MATH_TransformVector(&a, inverse, &v);
        }
    }

    static float Dot(const MATH_tdst_Vector& a, const MATH_tdst_Vector& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

    bool Crosses(const Segment& s) const
    {
        const Segment local = {Local(s.A), Local(s.B), s.Direction};
        return CrossesBox(local, {-half[0], -half[1], -half[2]}, {half[0], half[1], half[2]});
    }
};

void BM_PlainLoopOverTheSegments(benchmark::State& state)
{
    World& w = Shared();
    const MATH_tdst_Vector centre = {0, 0, 0};
    const MATH_tdst_Vector belowLo = {-0.1f, -0.7f, -9.5f}, belowHi = {0.1f, 0.5f, 0.5f};
    const MATH_tdst_Vector grabLo = {-0.3f, -0.7f, -0.1f}, grabHi = {0.3f, 0.5f, 2.5f};
    int32_t found = 0;
    for (auto _ : state)
    {
        benchmark::ClobberMemory();
        // The searches keep ten results a query; so does the reference.
        // The segments lie in their owner's axes: each query brings its
        // shape into them, as the searches do, and the ledges' ends back out.
        const MATH_tdst_Matrix* owner = OBJ_pst_GetGlobalMatrix(w.scenery);
        MATH_tdst_Matrix inverse;
        const Segment* kept[3][10];
        MATH_InvertMatrix(&inverse, owner);
        MATH_tdst_Vector local;
        MATH_TransformPoint(&local, &inverse, &centre);
        int32_t inSphere = 0;
        for (const Segment& s : w.segments)
            if (inSphere < 10 && DistanceToSegment(s, local) < Radius)
                kept[0][inSphere++] = &s;
        const MATH_tdst_Matrix* m = OBJ_pst_GetGlobalMatrix(w.hero);
        const MATH_tdst_Vector pos = m->st_T, axis = m->st_X;
        HeroBox below(m, belowLo, belowHi);
        MATH_InvertMatrix(&inverse, owner);
        below.ToOwner(&inverse);
        int32_t nbBelow = 0;
        for (const Segment& s : w.segments)
            if (nbBelow < 10 && below.Crosses(s))
                kept[1][nbBelow++] = &s;
        float best = -1e9f;
        for (int32_t k = 0; k < nbBelow; k++)
        {
            Segment s = *kept[1][k];
            MATH_TransformPoint(&s.A, owner, &kept[1][k]->A);
            MATH_TransformPoint(&s.B, owner, &kept[1][k]->B);
            const float d = (s.B.x - s.A.x) * axis.x + (s.B.y - s.A.y) * axis.y + (s.B.z - s.A.z) * axis.z;
            if (d == 0.0f)
                continue;
            const float t = -((s.A.x - pos.x) * axis.x + (s.A.y - pos.y) * axis.y + (s.A.z - pos.z) * axis.z) / d;
            const MATH_tdst_Vector p = {s.A.x + t * (s.B.x - s.A.x), s.A.y + t * (s.B.y - s.A.y),
                                        s.A.z + t * (s.B.z - s.A.z)};
            // Below his feet, higher than the best, facing him, and no
            // farther ahead (in his axes) than a grabbable edge may be.
            if (p.z - pos.z >= 0.5f || pos.z - p.z > 9.0f || p.z <= best || HeroBox::Dot(s.Direction, m->st_Y) <= 0.0f)
                continue;
            const MATH_tdst_Vector offset = {p.x - pos.x, p.y - pos.y, p.z - pos.z};
            const float ahead = HeroBox::Dot(offset, m->st_Y);
            if (ahead >= -0.7f && ahead <= 0.3f)
                best = p.z;
        }
        HeroBox grab(m, grabLo, grabHi);
        MATH_InvertMatrix(&inverse, owner);
        grab.ToOwner(&inverse);
        int32_t nbGrab = 0;
        for (const Segment& s : w.segments)
            if (nbGrab < 10 && grab.Crosses(s))
                kept[2][nbGrab++] = &s;
        benchmark::DoNotOptimize(kept);
        found += inSphere + (best > -1e9f ? 1 : 0) + nbGrab;
        benchmark::DoNotOptimize(found);
    }
    if (found == 0)
        state.SkipWithError("the reference found no ledge");
    state.SetItemsProcessed(state.iterations() * NbSegments);
}
BENCHMARK(BM_PlainLoopOverTheSegments);
BENCHMARK(BM_PlainLoopOverTheSegments)->Iterations(1000);
} // namespace

BENCHMARK_MAIN();
