// The main heap's per-thread cache: counters, peaks and listings read as if
// every cached block were free, blocks freed on another thread go back, and
// a second free of a cached block is caught.
#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "MemoryTestSupport.h"
#include "base/memory/Allocator.h"

namespace
{
PoolAllocator* MainPool()
{
    return static_cast<PoolAllocator*>(nok::GetAllocator(nok::Allocator_Pool));
}

Allocator* Heap()
{
    return nok::GetMainAllocator();
}

TEST(MemoryThreadCache, CountersAndPeaksAreExactWhenRead)
{
    PoolAllocator* pool = MainPool();
    const AllocatorStats before = pool->GetTotals();
    const AllocatorStats class64 = pool->GetClass(3).st_Stats;
    // Past the peaks by 50 blocks of 64 bytes.
    const uint32_t count = before.ul_PeakAllocs - before.ul_Allocs + 50;
    std::vector<void*> blocks(count);
    for (void*& p : blocks)
        p = Heap()->Malloc(64);
    for (void* p : blocks)
        nok::Free(p);
    // Again: the first ones come from the cache, the peak must not move.
    for (void*& p : blocks)
        p = Heap()->Malloc(64);
    AllocatorStats now = pool->GetTotals();
    EXPECT_EQ(now.ul_Allocs, before.ul_Allocs + count);
    EXPECT_EQ(now.ul_PeakAllocs, before.ul_Allocs + count);
    EXPECT_EQ(now.ul_Used, before.ul_Used + count * 64);
    EXPECT_EQ(pool->GetClass(3).st_Stats.ul_Allocs, class64.ul_Allocs + count);

    // At the peak: a 64-byte block into the cache, a 128-byte block from
    // the pages (back at the peak), then the cached block again: a new peak,
    // though neither class passed its own.
    nok::Free(blocks.back());
    void* other = Heap()->Malloc(128);
    blocks.back() = Heap()->Malloc(64);
    now = pool->GetTotals();
    EXPECT_EQ(now.ul_Allocs, before.ul_Allocs + count + 1);
    EXPECT_EQ(now.ul_PeakAllocs, before.ul_Allocs + count + 1);
    // Earlier blocks in this process may have set a higher byte peak.
    EXPECT_EQ(now.ul_PeakUsed, std::max(before.ul_PeakUsed, before.ul_Used + count * 64 + 128));

    nok::Free(other);
    for (void* p : blocks)
        nok::Free(p);
    now = pool->GetTotals();
    EXPECT_EQ(now.ul_Allocs, before.ul_Allocs);
    EXPECT_EQ(now.ul_Used, before.ul_Used);
    EXPECT_EQ(now.ul_PeakAllocs, before.ul_Allocs + count + 1);
    // Read, the cache went back to the pages: those of the blocks are free again.
    EXPECT_EQ(now.ul_Pages, before.ul_Pages);
}

// A thread frees blocks of this one, holds them in its cache while it lives
// and gives them back when it ends.
TEST(MemoryThreadCache, BlocksFreedByAnotherThreadGoBack)
{
    // Blocks of a class that nothing else here uses (the thread's own state
    // and the listing's text come from the main heap too).
    constexpr uint32_t Size = 208;
    constexpr uint32_t Class = Size / 16 - 1;
    PoolAllocator* pool = MainPool();
    const AllocatorStats before = pool->GetClass(Class).st_Stats;
    std::vector<void*> blocks(20);
    for (void*& p : blocks)
        p = Heap()->Malloc(Size);

    std::mutex lock;
    std::condition_variable changed;
    bool freed = false, done = false;
    std::thread worker(
        [&]
        {
            for (void* p : blocks)
                nok::Free(p);
            std::unique_lock<std::mutex> hold(lock);
            freed = true;
            changed.notify_all();
            changed.wait(hold, [&] { return done; });
        });
    {
        std::unique_lock<std::mutex> hold(lock);
        changed.wait(hold, [&] { return freed; });
    }
    // The worker's cache holds them: they count as free and are no allocations.
    EXPECT_EQ(pool->GetClass(Class).st_Stats.ul_Allocs, before.ul_Allocs);
    {
        StringWriter out;
        pool->DumpStatistics(Allocator::Dump_Allocations, nullptr, nullptr, &out);
        for (void* p : blocks)
            EXPECT_EQ(out.Text().find(Hex8(p)), std::string::npos) << Hex8(p);
    }
    {
        std::lock_guard<std::mutex> hold(lock);
        done = true;
    }
    changed.notify_all();
    worker.join();
    // Gone with the thread: back on their pages, and the pages back too.
    const AllocatorStats after = pool->GetClass(Class).st_Stats;
    EXPECT_EQ(after.ul_Allocs, before.ul_Allocs);
    EXPECT_EQ(after.ul_Pages, before.ul_Pages);
    EXPECT_TRUE(PageManager::GetInstance()->Validate());
}

TEST(MemoryThreadCacheDeathTest, SecondFreeOfACachedBlockIsFatal)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    void* p = Heap()->Malloc(48);
    nok::Free(p);
    EXPECT_EXIT(nok::Free(p), ::testing::ExitedWithCode(255), "is already free");
    EXPECT_EXIT(MainPool()->Free(p), ::testing::ExitedWithCode(255), "is already free");
}
} // namespace
