// The main heap against the C library's malloc on the same mixes. Each case
// runs in a fresh process per heap (so that what one case leaves in a heap
// cannot change another's time); the small-block cases run once with this
// thread alone and once after a worker thread has existed, as in the game.
// Prints glibc time / main-heap time per case: above 1 the main heap is faster.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <random>
#include <regex>
#include <thread>
#include <vector>

#include "BenchProcess.h"
#include "base/memory/Allocator.h"

namespace
{
struct MainHeap
{
    static void* Alloc(uint32_t size) { return nok::GetMainAllocator()->Malloc(size); }
    static void* Realloc(void* p, uint32_t size) { return nok::GetMainAllocator()->Realloc(p, size); }
    static void Free(void* p) { nok::Free(p); }
};

// The main heap as a library user or a container sees it: every call through
// the allocator interface, frees included.
struct MainHeapInterface
{
    static void* Alloc(uint32_t size) { return nok::GetMainAllocator()->Malloc(size); }
    static void* Realloc(void* p, uint32_t size) { return nok::GetMainAllocator()->Realloc(p, size); }
    static void Free(void* p) { nok::GetMainAllocator()->Free(p); }
};

struct CLibrary
{
    static void* Alloc(uint32_t size) { return std::malloc(size); }
    static void* Realloc(void* p, uint32_t size) { return std::realloc(p, size); }
    static void Free(void* p) { std::free(p); }
};

constexpr int BlockCount = 10000;

// Argument 1: a worker thread has existed before the case (the C library
// and the host's locks take their multi-threaded paths from then on).
void StartedThreads(const benchmark::State& state)
{
    if (state.range(0))
        std::thread([] {}).join();
}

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
    StartedThreads(state);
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
    StartedThreads(state);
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
    int64_t steps = 0;
    for (auto _ : state)
    {
        void* p = nullptr;
        for (uint32_t size = 16; size <= 65536; size += size / 4 + 16, ++steps)
        {
            p = Heap::Realloc(p, size);
            static_cast<uint8_t*>(p)[size - 1] = 1;
        }
        Heap::Free(p);
    }
    state.SetItemsProcessed(steps);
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

struct Case
{
    const char* name; // the benchmark's name without the heap
    const char* arguments;
    const char* label;
    double target;                   // 0: none
    const char* heap = "<MainHeap>"; // the heap set against the C library's
};
const Case g_Cases[] = {
    {"SmallBlocksRandomOrder", "/0", "small blocks, random order, one thread", 1.5},
    {"SmallBlocksRandomOrder", "/1", "small blocks, random order, after a worker thread", 1.5},
    {"SmallBlocksChurn", "/0", "churn (1 000 live), one thread", 0},
    {"SmallBlocksChurn", "/1", "churn (1 000 live), after a worker thread", 1.5},
    {"SmallBlocksChurn", "/1", "churn through the interface, after a worker thread", 1.5, "<MainHeapInterface>"},
    {"ReallocGrowth", "", "realloc growth 16 B-64 KB", 1.0},
    {"FreedByAnotherThread", "", "blocks freed by another thread", 0},
};
} // namespace

BENCHMARK_TEMPLATE(SmallBlocksRandomOrder, MainHeap)->Arg(0)->Arg(1);
BENCHMARK_TEMPLATE(SmallBlocksRandomOrder, CLibrary)->Arg(0)->Arg(1);
BENCHMARK_TEMPLATE(SmallBlocksChurn, MainHeap)->Arg(0)->Arg(1);
BENCHMARK_TEMPLATE(SmallBlocksChurn, CLibrary)->Arg(0)->Arg(1);
BENCHMARK_TEMPLATE(SmallBlocksChurn, MainHeapInterface)->Arg(1);
BENCHMARK_TEMPLATE(ReallocGrowth, MainHeap);
BENCHMARK_TEMPLATE(ReallocGrowth, CLibrary);
BENCHMARK_TEMPLATE(FreedByAnotherThread, MainHeap)->UseRealTime();
BENCHMARK_TEMPLATE(FreedByAnotherThread, CLibrary)->UseRealTime();

int main(int argc, char** argv)
{
    if (bench::ChildMain(argc, argv))
        return 0;
    const std::regex only(bench::TakeFilter(argc, argv));
    struct Row
    {
        const Case* c;
        double ratio;
    };
    std::vector<Row> rows;
    for (const Case& c : g_Cases)
    {
        if (!std::regex_search(std::string(c.name) + c.arguments, only))
            continue;
        double ns[2] = {};
        const char* heaps[2] = {c.heap, "<CLibrary>"};
        for (int h = 0; h < 2; ++h)
        {
            const std::string name = std::string(c.name) + heaps[h] + c.arguments;
            ns[h] = bench::Pick(bench::RunChild("^" + name + "(/|$)", name, 0, argc, argv));
        }
        rows.push_back({&c, ns[0] > 0 && ns[1] > 0 ? ns[1] / ns[0] : 0});
    }
    std::printf("\nglibc time / main-heap time, each case in fresh processes (above 1: the main heap is faster)\n");
    for (const Row& row : rows)
    {
        std::printf("%-55s %6.2f", row.c->label, row.ratio);
        if (row.c->target > 0)
            std::printf("   (target: at least %.1f)", row.c->target);
        std::printf("\n");
    }
    return 0;
}
