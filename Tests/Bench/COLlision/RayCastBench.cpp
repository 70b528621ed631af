// Ray casts into the collision maps of a world holding a partitioned ground
// mesh of 20 000 triangles, against a plain loop testing every ray against
// every triangle (the reference). Both report rays per second.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "COLinter.h"
#include "COLraycast.h"
#include "ColBenchWorld.h"

namespace
{
using namespace colbench;

constexpr int NbRays = 100000;
constexpr float MaxDistance = 30.0f;

struct Ray
{
    MATH_tdst_Vector origin, direction;
};

// From above the ground, downwards and slanted, some of them too short to
// reach it.
const std::vector<Ray>& Rays()
{
    static const std::vector<Ray> rays = []
    {
        std::mt19937 rng(3);
        std::uniform_real_distribution<float> across(0.0f, Cells * CellSize), u(-1.0f, 1.0f), up(2.0f, 40.0f);
        std::vector<Ray> r;
        for (int i = 0; i < NbRays; i++)
        {
            MATH_tdst_Vector d = {u(rng), u(rng), -1.0f};
            const float l = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
            r.push_back({{across(rng), across(rng), up(rng)}, {d.x / l, d.y / l, d.z / l}});
        }
        return r;
    }();
    return rays;
}

void BM_RayCastColMaps(benchmark::State& state)
{
    GroundWorld w(4);
    const std::vector<Ray>& rays = Rays();
    // Kind 10 with an empty mask passes every object (kind 0 would pass none).
    const COL_tdst_RayFilter all = {10, 0, 0};
    size_t i = 0;
    int64_t hits = 0;
    for (auto _ : state)
    {
        const Ray& r = rays[i++ % rays.size()];
        hits += COL_RayCastColMaps(w.world, nullptr, &r.origin, &r.direction, MaxDistance, all, nullptr, 1,
                                   {0, 0, 0}) != nullptr;
    }
    if (hits == 0)
        state.SkipWithError("no ray hit the ground: the product did none of the reference's work");
    state.SetItemsProcessed(state.iterations());
    state.counters["hits/ray"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_RayCastColMaps)->Iterations(NbRays);

// Every ray against every triangle facing it.
void BM_PlainRayTriangleLoop(benchmark::State& state)
{
    const Ground g;
    std::vector<MATH_tdst_Vector> normals;
    for (size_t t = 0; t < g.indices.size(); t += 3)
    {
        const MATH_tdst_Vector &a = g.points[g.indices[t]], &b = g.points[g.indices[t + 1]],
                               &c = g.points[g.indices[t + 2]];
        const MATH_tdst_Vector e1 = {b.x - a.x, b.y - a.y, b.z - a.z}, e2 = {c.x - a.x, c.y - a.y, c.z - a.z};
        normals.push_back({e1.y * e2.z - e1.z * e2.y, e1.z * e2.x - e1.x * e2.z, e1.x * e2.y - e1.y * e2.x});
    }
    const std::vector<Ray>& rays = Rays();
    size_t i = 0;
    int64_t hits = 0;
    for (auto _ : state)
    {
        const Ray& r = rays[i++ % rays.size()];
        float best = MaxDistance;
        bool hit = false;
        for (size_t t = 0; t < g.indices.size(); t += 3)
        {
            const MATH_tdst_Vector& n = normals[t / 3];
            if (n.x * r.direction.x + n.y * r.direction.y + n.z * r.direction.z > 0.0f)
                continue;
            float d = 0.0f;
            MATH_tdst_Vector p;
            if (COL_RayIntersectTriangle(&r.origin, &r.direction, &g.points[g.indices[t]], &g.points[g.indices[t + 1]],
                                         &g.points[g.indices[t + 2]], &d, &p, 0) &&
                d < best)
            {
                best = d;
                hit = true;
            }
        }
        hits += hit;
        benchmark::DoNotOptimize(best);
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["hits/ray"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_PlainRayTriangleLoop)->Iterations(2000);
} // namespace
