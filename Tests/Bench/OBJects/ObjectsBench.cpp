// The hierarchy pass and object-table walks of a world of 2 000 objects, a
// third of them children, against plain loops over arrays of matrices doing
// the same multiplications and reads.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "BenchWorld.h"
#include "Math/MATHmatrix.h"
#include "OBJgameobject.h"
#include "OBJtables.h"
#include "WORobjects.h"
#include "WORstruct.h"
#include "base/memory/Allocator.h"

namespace
{
constexpr int NbObjects = 2000;

using bench::RandomPlacement;

// The world: two of every three objects stand alone or are fathers, the third has a father.
struct BenchWorld
{
    WOR_tdst_World* world;
    std::vector<OBJ_tdst_GameObject*> objects;

    BenchWorld()
    {
        TAB_Registry_Init();
        world = WOR_AllocWorld();
        WOR_InitWorld(world, NbObjects, 1);
        WOR_gpst_CurrentWorld = world;
        objects = bench::FillWorld(world, NbObjects, 0);
    }
    ~BenchWorld()
    {
        for (OBJ_tdst_GameObject* o : objects)
            OBJ_GameObject_Remove(o, 0);
        WOR_DestroyTables(world);
        nok::Free(world);
        WOR_gpst_CurrentWorld = nullptr;
        TAB_Registry_Free();
    }
};

// The same data as plain arrays: the fathers' global matrices, the children's locals and globals.
struct PlainWorld
{
    std::vector<MATH_tdst_Matrix> fathers, locals, globals;
    std::vector<int> fatherOf;

    PlainWorld()
    {
        std::mt19937 rng(7);
        const int nbChildren = NbObjects / 3;
        fathers.resize(NbObjects - nbChildren);
        locals.resize(nbChildren);
        globals.resize(nbChildren);
        for (MATH_tdst_Matrix& m : fathers)
            RandomPlacement(&m, rng);
        for (int i = 0; i < nbChildren; i++)
        {
            RandomPlacement(&locals[i], rng);
            fatherOf.push_back(static_cast<int>((i * 7) % fathers.size()));
        }
    }
};

void BM_HierarchyPass(benchmark::State& state)
{
    BenchWorld w;
    for (auto _ : state)
    {
        WOR_UpdateHierarchy(w.world);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * (NbObjects / 3));
}
BENCHMARK(BM_HierarchyPass)->Unit(benchmark::kMicrosecond);

void BM_PlainHierarchyLoop(benchmark::State& state)
{
    PlainWorld p;
    for (auto _ : state)
    {
        for (size_t i = 0; i < p.locals.size(); i++)
            MATH_MulMatrix(&p.globals[i], &p.locals[i], &p.fathers[p.fatherOf[i]]);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * (NbObjects / 3));
}
BENCHMARK(BM_PlainHierarchyLoop)->Unit(benchmark::kMicrosecond);

// A walk of the active table reading each object's position.
void BM_ActiveTableWalk(benchmark::State& state)
{
    BenchWorld w;
    for (auto _ : state)
    {
        float sum = 0.0f;
        const TAB_tdst_Table* t = &w.world->st_ActivObjects;
        for (const TAB_tdst_PairElem *e = TAB_PairTable_First(t), *end = TAB_PairTable_End(t); e < end; e++)
        {
            if (TAB_IsFreeOrEmpty(e->ul_Ptr))
                continue;
            sum += OBJ_pst_GetGlobalMatrix(host::FromAddr32<OBJ_tdst_GameObject>(e->ul_Ptr))->st_T.x;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * NbObjects);
}
BENCHMARK(BM_ActiveTableWalk)->Unit(benchmark::kMicrosecond);

void BM_PlainMatrixArrayWalk(benchmark::State& state)
{
    std::vector<MATH_tdst_Matrix> matrices(NbObjects);
    std::mt19937 rng(7);
    for (MATH_tdst_Matrix& m : matrices)
        RandomPlacement(&m, rng);
    for (auto _ : state)
    {
        float sum = 0.0f;
        for (const MATH_tdst_Matrix& m : matrices)
            sum += m.st_T.x;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * NbObjects);
}
BENCHMARK(BM_PlainMatrixArrayWalk)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
