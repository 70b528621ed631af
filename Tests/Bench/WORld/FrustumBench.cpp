// Culls the boxes of 2 000 objects (500 in view) against the view's frustum
// each frame, against a plain reference: the distance of each box centre to
// the same five planes, the least work any box test must do.
#include "Math/MATHvars.h"
#include "Math/MATHvector.h"
#include "VIEWcamera.h"
#include "WORfrustum.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
constexpr int NumObjects = 2000;

struct Box
{
    MATH_tdst_Vector min, max;
};

// A grid in front of and beside the default camera; one in four in view.
std::vector<Box> Boxes()
{
    std::vector<Box> boxes;
    for (int i = 0; i < NumObjects; i++)
    {
        const float y = static_cast<float>(i % 50) - 10.0f;
        const float x = (i % 4 == 0) ? static_cast<float>((i / 4) % 5) - 2.0f : 200.0f + static_cast<float>(i);
        boxes.push_back({{x - 0.5f, y - 0.5f, 1.0f}, {x + 0.5f, y + 0.5f, 3.0f}});
    }
    return boxes;
}

VIEW_tdst_Camera* Camera()
{
    static VIEW_tdst_Camera cam;
    MATH_Init();
    VIEW_InitCamera(&cam);
    OBJ_SetupFrustum(&cam);
    return &cam;
}

void BM_FrustumCull(benchmark::State& state)
{
    Camera();
    const std::vector<Box> boxes = Boxes();
    int visible = 0;
    for (auto _ : state)
    {
        visible = 0;
        for (const Box& b : boxes)
        {
            uint8_t clip = 0;
            visible += OBJ_FrustumTestBox(&b.min, &b.max, &clip) == 0;
        }
        benchmark::DoNotOptimize(visible);
    }
    state.counters["visible"] = visible;
}

void BM_PlainCentreDistance(benchmark::State& state)
{
    Camera();
    const std::vector<Box> boxes = Boxes();
    const OBJ_tdst_Frustum& f = OBJ_gst_Frustum;
    for (auto _ : state)
    {
        int visible = 0;
        for (const Box& b : boxes)
        {
            MATH_tdst_Vector c = {(b.min.x + b.max.x) * 0.5f - f.st_Position.x,
                                  (b.min.y + b.max.y) * 0.5f - f.st_Position.y,
                                  (b.min.z + b.max.z) * 0.5f - f.st_Position.z};
            bool in = true;
            for (const OBJ_tdst_FrustumPlane& p : f.ast_Plane)
                in = in && VEC_Dot(&p.st_Normal, &c) >= 0.0f;
            visible += in;
        }
        benchmark::DoNotOptimize(visible);
    }
}
} // namespace

BENCHMARK(BM_FrustumCull)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainCentreDistance)->Unit(benchmark::kMicrosecond);
