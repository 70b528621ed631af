// 100 000 vertices lit by 4 omni lights, against a plain loop doing the same
// arithmetic on float arrays (the reference).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "CLRops.h"
#include "LIGHTvertex.h"
#include "Math/MATHvars.h"

namespace
{
// The grid rows hold 316 points, so 100 000 vertices fill rows 0 to 315 and leave row 316 partly
// filled.
constexpr uint32_t kVertices = 100000;
constexpr int kLights = 4;
constexpr float kLightPos[kLights][3] = {{0, 0, 0}, {20, 5, 0}, {-10, -10, 5}, {5, 30, -5}};
// Each byte lane sums to 0xA0 over the four lights. On top of the 0x10 start colour that makes at
// most 0xB0 = 176, so the plain loop stays below its clamp at 255.
constexpr uint32_t kLightColour[kLights] = {0x00402010u, 0x00104020u, 0x00201040u, 0x00303030u};

struct Mesh
{
    std::vector<MATH_tdst_Vector> points, normals;
    Mesh()
    {
        // The set-up calls live here so that they run once, on the first TheMesh() call, ahead of
        // the first LIGHT_OmniVertices().
        MATH_Init();
        LGT_InitWeightTables();
        for (uint32_t i = 0; i < kVertices; i++)
        {
            // A grid of 316 x 317 points over 60 x 60 units, normals tilted by position.
            const float x = static_cast<float>(i % 316) * 0.19f - 30.0f;
            const float y = static_cast<float>(i / 316) * 0.19f - 30.0f;
            points.push_back({x, y, 0.5f * std::sin(x * 0.3f)});
            const float nx = 0.3f * std::sin(y * 0.2f), ny = 0.3f * std::cos(x * 0.2f);
            // Scales (nx, ny, 1) to unit length. The plain loop relies on this when it reads a dot
            // product as a cosine.
            const float l = 1.0f / std::sqrt(nx * nx + ny * ny + 1.0f);
            normals.push_back({nx * l, ny * l, l});
        }
    }
};

const Mesh& TheMesh()
{
    // Built on first use and shared by both benchmarks, which fetch it before their timed loops.
    static const Mesh m;
    return m;
}

void BM_OmniLighting(benchmark::State& state)
{
    const Mesh& m = TheMesh();
    std::vector<uint32_t> colours(kVertices);
    for (auto _ : state)
    {
        // Without this refill the light would pile up from one iteration to the next. Both
        // benchmarks pay for it inside the timed loop.
        std::fill(colours.begin(), colours.end(), 0x00101010u);
        for (int l = 0; l < kLights; l++)
        {
            // Clears what the previous light left, so the fields not set below are zero for each
            // light.
            std::memset(&LIGHT_gst_Context, 0, sizeof LIGHT_gst_Context);
            LIGHT_gst_Context.dst_Points = m.points.data();
            LIGHT_gst_Context.ul_NbPoints = kVertices;
            LIGHT_gst_Context.ul_Color = kLightColour[l];
            LIGHT_gst_Context.f_Near = 2.0f;
            LIGHT_gst_Context.f_Far = 25.0f;
            LIGHT_gst_Context.f_RadiusScale = 1.0f;
            LIGHT_gst_Context.st_Light.st_T = {kLightPos[l][0], kLightPos[l][1], kLightPos[l][2] + 3.0f};
            LIGHT_OmniVertices(colours.data(), m.normals.data());
        }
        benchmark::DoNotOptimize(colours[kVertices / 2]);
    }
    state.SetItemsProcessed(state.iterations() * kVertices);
}

// The reference: the same fall-off with a square root and a division, and the
// colour scaled channel by channel in floats.
void BM_PlainOmniLoop(benchmark::State& state)
{
    const Mesh& m = TheMesh();
    std::vector<uint32_t> colours(kVertices);
    const float nearR = 2.0f, farR = 25.0f;
    // Squared radii let the range test run without a square root.
    const float near2 = nearR * nearR, far2 = farR * farR;
    for (auto _ : state)
    {
        std::fill(colours.begin(), colours.end(), 0x00101010u);
        for (int l = 0; l < kLights; l++)
        {
            const float lx = kLightPos[l][0], ly = kLightPos[l][1], lz = kLightPos[l][2] + 3.0f;
            for (uint32_t i = 0; i < kVertices; i++)
            {
                const float dx = m.points[i].x - lx, dy = m.points[i].y - ly, dz = m.points[i].z - lz;
                const float d2 = dx * dx + dy * dy + dz * dz;
                if (d2 > far2)
                    continue;
                // dx, dy, dz run from light to vertex, hence the minus sign. dn is the distance
                // times the cosine at the vertex, and zero or less means it faces away. A vertex
                // exactly at the light gives 0 and leaves here, before the division by its
                // distance.
                const float dn = -(dx * m.normals[i].x + dy * m.normals[i].y + dz * m.normals[i].z);
                if (dn <= 0.0f)
                    continue;
                float f = dn / std::sqrt(d2);
                // Full strength up to the near radius, then linear in the squared distance down to
                // 0 at the far one: at distance 15 the factor is (625 - 225) / (625 - 4), about
                // 0.64.
                if (d2 > near2)
                    f *= (far2 - d2) / (far2 - near2);
                uint32_t out = 0;
                for (uint32_t sh = 0; sh < 32; sh += 8)
                {
                    const float c = static_cast<float>((colours[i] >> sh) & 0xFFu) +
                                    f * static_cast<float>((kLightColour[l] >> sh) & 0xFFu);
                    out |= static_cast<uint32_t>(std::min(c, 255.0f)) << sh;
                }
                colours[i] = out;
            }
        }
        benchmark::DoNotOptimize(colours[kVertices / 2]);
    }
    state.SetItemsProcessed(state.iterations() * kVertices);
}
} // namespace

BENCHMARK(BM_OmniLighting)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainOmniLoop)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
