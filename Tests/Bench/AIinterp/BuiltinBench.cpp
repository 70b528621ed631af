// A compiled routine calling 1 000 math built-ins through their direct forms
// against the same arithmetic written inline.
#include <benchmark/benchmark.h>

#include <cmath>

#include "AIfunctions_math.h"
#include "AIinterp.h"

namespace
{
constexpr int32_t Turns = 125; // 8 built-ins a turn

// Collects the results of each turn, so that none of the work can be dropped as unused.
struct Sums
{
    float f;
    MATH_tdst_Vector v;
};

// The routine as a compiled script writes it.
Sums ByDirectForms(float seed)
{
    Sums s = {0.0f, {0.0f, 0.0f, 0.0f}};
    MATH_tdst_Vector u = {1.0f, seed, 0.5f}, v = {-0.5f, 2.0f, seed}, c, n, w, p;
    for (int32_t i = 0; i < Turns; i++)
    {
        // Runs from 0 to 124/125 = 0.992 and never reaches 1.
        const float t = static_cast<float>(i) * (1.0f / Turns);
        float f = AI_MATHLerp(seed, 3.0f, t);
        // With seed 0.25 the lerp gives 0.25 + 2.75t, so the upper bound takes effect from turn
        // 103, where t = 0.824 gives 2.516.
        f = AI_MATHClamp(f, -1.0f, 2.5f);
        AI_MATHVecCross(&u, &v, &c);
        AI_MATHVecNormalize(&c, &n);
        AI_MATHVecLerp(&u, &n, t, &w);
        const float angle = AI_MATHVecAngle(&u, &w);
        AI_MATHVecProject(&w, &n, &p);
        const float r = AI_MATHRoundTo(f * 10.0f, 0.5f);
        s.f += f + angle + r;
        s.v = {s.v.x + p.x, s.v.y + p.y, s.v.z + p.z};
        // Changing the inputs each turn keeps the vector work from being computed once for the
        // whole loop; Inline must take the same steps.
        u.y += 0.01f;
        v.z -= 0.02f;
    }
    return s;
}

// The same arithmetic inline.
Sums Inline(float seed)
{
    Sums s = {0.0f, {0.0f, 0.0f, 0.0f}};
    MATH_tdst_Vector u = {1.0f, seed, 0.5f}, v = {-0.5f, 2.0f, seed};
    for (int32_t i = 0; i < Turns; i++)
    {
        const float t = static_cast<float>(i) * (1.0f / Turns);
        const float tc = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
        float f = (1.0f - tc) * seed + tc * 3.0f;
        f = f > 2.5f ? 2.5f : (f < -1.0f ? -1.0f : f);
        const MATH_tdst_Vector c = {u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
        const float cl = c.x * c.x + c.y * c.y + c.z * c.z;
        // A zero-length vector gets factor 0 and so stays zero, with no division by zero.
        const float ci = cl > 0.0f ? 1.0f / std::sqrt(cl) : 0.0f;
        const MATH_tdst_Vector n = {c.x * ci, c.y * ci, c.z * ci};
        MATH_tdst_Vector w;
        if (t <= 0.0f)
            w = u;
        else if (t >= 1.0f)
            w = n;
        else
            w = {u.x + (n.x - u.x) * t, u.y + (n.y - u.y) * t, u.z + (n.z - u.z) * t};
        const float ul = u.x * u.x + u.y * u.y + u.z * u.z, wl = w.x * w.x + w.y * w.y + w.z * w.z;
        const float ui = ul > 0.0f ? 1.0f / std::sqrt(ul) : 0.0f, wi = wl > 0.0f ? 1.0f / std::sqrt(wl) : 0.0f;
        const float cosine = (u.x * ui) * (w.x * wi) + (u.y * ui) * (w.y * wi) + (u.z * ui) * (w.z * wi);
        // Rounding can push the cosine just past 1 or -1, where acos would return NaN.
        const float angle = cosine >= 1.0f ? 0.0f : (cosine <= -1.0f ? 3.1415927f : std::acos(cosine));
        // n has length one or zero, so the projection needs no division by its squared length.
        const float d = w.x * n.x + w.y * n.y + w.z * n.z;
        const MATH_tdst_Vector p = {n.x * d, n.y * d, n.z * d};
        // Scales to steps, rounds, scales back: f = 0.25 gives 2.5, then 5 steps, then 2.5 again.
        const float r = 0.5f * static_cast<float>(AI_MATHRoundHalfEven(f * 10.0f * (1.0f / 0.5f)));
        s.f += f + angle + r;
        s.v = {s.v.x + p.x, s.v.y + p.y, s.v.z + p.z};
        u.y += 0.01f;
        v.z -= 0.02f;
    }
    return s;
}

template <Sums (*Routine)(float)> void RunRoutine(benchmark::State& state)
{
    float seed = 0.25f;
    for (auto _ : state)
    {
        // Makes the compiler assume seed may have changed, so the routine can't be folded to a
        // constant or moved out of the loop.
        benchmark::DoNotOptimize(seed);
        Sums s = Routine(seed);
        benchmark::DoNotOptimize(s);
    }
    // Both forms count 125 * 8 = 1000 items an iteration, so their rates compare directly.
    state.SetItemsProcessed(state.iterations() * Turns * 8);
}

void BM_MathBuiltinsDirect(benchmark::State& state)
{
    RunRoutine<ByDirectForms>(state);
}
BENCHMARK(BM_MathBuiltinsDirect);

void BM_MathBuiltinsInline(benchmark::State& state)
{
    RunRoutine<Inline>(state);
}
BENCHMARK(BM_MathBuiltinsInline);
} // namespace
