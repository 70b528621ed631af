// Matrix products, point transforms and slerps against the plain computation.
// Each case runs over a ring of varied inputs so nothing folds to a constant.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "Math/MATHmatrix.h"
#include "Math/MATHquat.h"
#include "Math/MATHvars.h"
#include "PlainMath.h"

namespace
{
// Must be a power of two, because the loops wrap their index with a mask: (255 + 1) & 255 is 0.
constexpr int Ring = 256;

// Matrices that agree with their flags (2 translation, 4 rotation, 8 scale).
std::vector<MATH_tdst_Matrix> Matrices(uint32_t flags, uint32_t seed)
{
    // The fixed seed gives the engine and the plain variant of a case the same inputs, run after
    // run.
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    std::vector<MATH_tdst_Matrix> v(Ring);
    for (MATH_tdst_Matrix& m : v)
    {
        m = MATH_gst_IdentityMatrix;
        // Drops the identity's own type bits, so that only the parts added below leave flags. With
        // flags 0 the type stays 0.
        m.ul_Type = 0;
        if (flags & MATH_Cul_Rotation)
        {
            // The second rotation, about another axis, keeps the result from being a plain turn
            // around Z.
            MATH_MakeRotationZ(&m, 3.0f * u(rng), false);
            MATH_RotateGlobalX(&m, 3.0f * u(rng));
        }
        if (flags & MATH_Cul_Scale)
        {
            // Factors lie between 0.5 and 2.5, so no axis is flattened or mirrored.
            const MATH_tdst_Vector s = {1.5f + u(rng), 1.5f + u(rng), 1.5f + u(rng)};
            MATH_SetScale(&m, &s);
        }
        if (flags & MATH_Cul_Translation)
        {
            // The vector is written directly, so its flag has to be set by hand on the next line.
            m.st_T = {10 * u(rng), 10 * u(rng), 10 * u(rng)};
            m.ul_Type |= MATH_Cul_Translation;
        }
    }
    return v;
}

void Setup()
{
    // The library may call a benchmark function several times while it settles the iteration
    // count, so the set-up is guarded to run once.
    static bool done = false;
    if (!done)
        MATH_Init();
    done = true;
}

// Plain is a compile-time choice, so the timed loop holds one call and no branch between the two.
template <bool Plain> void BM_MulMatrix(benchmark::State& state)
{
    Setup();
    // The two arguments are the flag sets of A and B. Different seeds keep the two sides of a pair
    // from being the same matrix.
    const auto A = Matrices(uint32_t(state.range(0)), 1), B = Matrices(uint32_t(state.range(1)), 2);
    MATH_tdst_Matrix out;
    int i = 0;
    for (auto _ : state)
    {
        if constexpr (Plain)
            Plain_MulMatrix(&out, &A[i], &B[i]);
        else
            MATH_MulMatrix(&out, &A[i], &B[i]);
        benchmark::DoNotOptimize(out);
        i = (i + 1) & (Ring - 1);
    }
    state.SetItemsProcessed(state.iterations());
}

template <bool Plain> void BM_TransformPoints(benchmark::State& state)
{
    Setup();
    const auto M = Matrices(uint32_t(state.range(0)), 3);
    std::mt19937 rng(4);
    std::uniform_real_distribution<float> u(-5.0f, 5.0f);
    constexpr int N = 1024;
    std::vector<MATH_tdst_Vector> in(N), out(N);
    for (MATH_tdst_Vector& p : in)
        p = {u(rng), u(rng), u(rng)};
    int i = 0;
    for (auto _ : state)
    {
        // One matrix serves a whole run of 1024 points, and the next iteration moves on to
        // another. Items are counted in points.
        const MATH_tdst_Matrix* m = &M[i];
        for (int k = 0; k < N; k++)
        {
            if constexpr (Plain)
                Plain_TransformPoint(&out[k], m, &in[k]);
            else
                MATH_TransformPoint(&out[k], m, &in[k]);
        }
        benchmark::DoNotOptimize(out.data());
        // Together with the escaped pointer above, this forces the 1024 results to be really
        // written to memory.
        benchmark::ClobberMemory();
        i = (i + 1) & (Ring - 1);
    }
    state.SetItemsProcessed(state.iterations() * N);
}

std::vector<MATH_tdst_Quaternion> Quats(uint32_t seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    std::vector<MATH_tdst_Quaternion> v(Ring);
    for (MATH_tdst_Quaternion& q : v)
    {
        q = {u(rng), u(rng), u(rng), u(rng)};
        // Slerp works on unit quaternions, so the random components are normalised.
        const float n = 1.0f / std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
        q = {q.x * n, q.y * n, q.z * n, q.w * n};
    }
    return v;
}

template <bool Plain> void BM_QuatSlerp(benchmark::State& state)
{
    Setup();
    const auto A = Quats(5);
    auto B = Quats(6);
    MATH_tdst_Quaternion out;
    int i = 0;
    float t = 0.0f;
    for (auto _ : state)
    {
        if constexpr (Plain)
            Plain_QuatSlerp(&out, &A[i], &B[i], t);
        else
            MATH_QuatSlerp(&out, &A[i], &B[i], t, true);
        benchmark::DoNotOptimize(out);
        i = (i + 1) & (Ring - 1);
        // A sweep of t takes about a hundred steps while the pairs wrap at 256, so the same pair
        // meets different weights over time.
        t = t > 1.0f ? 0.0f : t + 0.01f;
    }
    state.SetItemsProcessed(state.iterations());
}

// A pair of matrices interpolated over 16 steps of t: the engine recomputes once per pair.
template <bool Plain> void BM_MatrixSlerp(benchmark::State& state)
{
    Setup();
    const auto A = Matrices(MATH_Cul_Rotation, 7), B = Matrices(MATH_Cul_Rotation, 8);
    // Must start as a valid matrix: Plain_MatrixSlerp() writes only the axes and ORs one flag into
    // the type.
    MATH_tdst_Matrix out = MATH_gst_IdentityMatrix;
    int i = 0;
    for (auto _ : state)
    {
        for (int step = 0; step < 16; step++)
        {
            // Covers both ends: step 0 gives 0 and step 15 gives 1.
            const float t = step / 15.0f;
            // The engine's last argument is true only at step 0, when i has just moved to a new
            // pair. The plain version converts both matrices at each of the 16 steps.
            if constexpr (Plain)
                Plain_MatrixSlerp(&out, &A[i], &B[i], t);
            else
                MATH_MatrixSlerp(&out, &A[i], &B[i], t, step == 0);
            benchmark::DoNotOptimize(out);
        }
        i = (i + 1) & (Ring - 1);
    }
    state.SetItemsProcessed(state.iterations() * 16);
}

// Flag pairs: both plain translations, translation x rotation, rotation x translation,
// rotation x rotation, and with scale on one side.
void MulArgs(benchmark::internal::Benchmark* b)
{
    // The first value reaches A and the second B. The values are sums of flags: 6 = 2 + 4 and 14 =
    // 2 + 4 + 8.
    b->Args({0, 0})->Args({2, 2})->Args({2, 6})->Args({6, 2})->Args({6, 6})->Args({14, 6});
}
void TransformArgs(benchmark::internal::Benchmark* b)
{
    b->Arg(2)->Arg(6)->Arg(14);
}
} // namespace

// Both variants take the same argument list, so each flags row in the report has a plain row to
// compare with.
BENCHMARK(BM_MulMatrix<false>)->Name("MulMatrix/flags")->Apply(MulArgs);
BENCHMARK(BM_MulMatrix<true>)->Name("MulMatrix/plain")->Apply(MulArgs);
BENCHMARK(BM_TransformPoints<false>)->Name("TransformPoint/flags")->Apply(TransformArgs);
BENCHMARK(BM_TransformPoints<true>)->Name("TransformPoint/plain")->Apply(TransformArgs);
BENCHMARK(BM_QuatSlerp<false>)->Name("QuatSlerp/engine");
BENCHMARK(BM_QuatSlerp<true>)->Name("QuatSlerp/plain");
BENCHMARK(BM_MatrixSlerp<false>)->Name("MatrixSlerp/cached");
BENCHMARK(BM_MatrixSlerp<true>)->Name("MatrixSlerp/plain");

BENCHMARK_MAIN();
