// The main heap against the C library's malloc on the same mixes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

#include "base/memory/Allocator.h"

namespace
{
struct MainHeap
{
    static void* Alloc(uint32_t size) { return nok::GetMainAllocator()->Malloc(size); }
    static void* Realloc(void* p, uint32_t size) { return nok::GetMainAllocator()->Realloc(p, size); }
    static void Free(void* p) { nok::Free(p); }
};

struct CLibrary
{
    static void* Alloc(uint32_t size) { return std::malloc(size); }
    static void* Realloc(void* p, uint32_t size) { return std::realloc(p, size); }
    static void Free(void* p) { std::free(p); }
};

constexpr int BlockCount = 10000;

// Sizes of 16 to 256 bytes and a random order of release, the same for both heaps.
struct SmallMix
{
    SmallMix(uint32_t seed)
    {
        std::mt19937 rng(seed);
        for (int i = 0; i < BlockCount; ++i)
            sizes.push_back(16 + rng() % 241);
        order.resize(BlockCount);
        for (int i = 0; i < BlockCount; ++i)
            order[i] = i;
        std::shuffle(order.begin(), order.end(), rng);
    }
    std::vector<uint32_t> sizes;
    std::vector<int> order;
};

template <class Heap> void SmallBlocksRandomOrder(benchmark::State& state)
{
    static const SmallMix mix(7);
    std::vector<void*> blocks(BlockCount);
    for (auto _ : state)
    {
        for (int i = 0; i < BlockCount; ++i)
        {
            blocks[i] = Heap::Alloc(mix.sizes[i]);
            static_cast<uint8_t*>(blocks[i])[0] = 1;
        }
        for (int i : mix.order)
            Heap::Free(blocks[i]);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * BlockCount);
}

// Blocks live for a while: each step frees a random live block and allocates a new one.
template <class Heap> void SmallBlocksChurn(benchmark::State& state)
{
    static const SmallMix mix(11);
    std::vector<void*> live(1000);
    for (int i = 0; i < 1000; ++i)
        live[i] = Heap::Alloc(mix.sizes[i]);
    for (auto _ : state)
    {
        for (int i = 0; i < BlockCount; ++i)
        {
            const int slot = mix.order[i] % 1000;
            Heap::Free(live[slot]);
            live[slot] = Heap::Alloc(mix.sizes[i]);
        }
        benchmark::ClobberMemory();
    }
    for (void* p : live)
        Heap::Free(p);
    state.SetItemsProcessed(state.iterations() * BlockCount);
}

// A buffer grown step by step to 64 KB, as a text or array builder does.
template <class Heap> void ReallocGrowth(benchmark::State& state)
{
    for (auto _ : state)
    {
        void* p = nullptr;
        int steps = 0;
        for (uint32_t size = 16; size <= 65536; size += size / 4 + 16, ++steps)
        {
            p = Heap::Realloc(p, size);
            static_cast<uint8_t*>(p)[size - 1] = 1;
        }
        Heap::Free(p);
        benchmark::DoNotOptimize(steps);
    }
}

// Blocks allocated here and freed by another thread.
template <class Heap> void FreedByAnotherThread(benchmark::State& state)
{
    static const SmallMix mix(13);
    std::vector<void*> blocks(BlockCount);
    for (auto _ : state)
    {
        for (int i = 0; i < BlockCount; ++i)
            blocks[i] = Heap::Alloc(mix.sizes[i]);
        std::thread worker(
            [&blocks]
            {
                for (void* p : blocks)
                    Heap::Free(p);
            });
        worker.join();
    }
    state.SetItemsProcessed(state.iterations() * BlockCount);
}
} // namespace

BENCHMARK_TEMPLATE(SmallBlocksRandomOrder, MainHeap);
BENCHMARK_TEMPLATE(SmallBlocksRandomOrder, CLibrary);
BENCHMARK_TEMPLATE(SmallBlocksChurn, MainHeap);
BENCHMARK_TEMPLATE(SmallBlocksChurn, CLibrary);
BENCHMARK_TEMPLATE(ReallocGrowth, MainHeap);
BENCHMARK_TEMPLATE(ReallocGrowth, CLibrary);
BENCHMARK_TEMPLATE(FreedByAnotherThread, MainHeap)->UseRealTime();
BENCHMARK_TEMPLATE(FreedByAnotherThread, CLibrary)->UseRealTime();

BENCHMARK_MAIN();
