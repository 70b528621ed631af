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
#include "Win32.h"
#include "base/memory/Allocator.h"
#include "base/memory/PoolThreadCache.h"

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

// A block size that only the test below uses.
constexpr uint32_t Size224 = 224;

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

// A host thread frees blocks of this one and ends; the moment the wait for
// it returns, this thread works on the same pages (no lock on its fast
// path) and a third thread, still running, frees blocks of them too. The
// ended thread's blocks must already be home, and the page counts it
// changed on its way out must be safe to read without the lock.
DWORD WINAPI FreeAllAndEnd(LPVOID blocks)
{
    for (void* p : *static_cast<std::vector<void*>*>(blocks))
        nok::Free(p);
    // Some traffic of its own through the cache before it ends.
    for (int i = 0; i < 8; ++i)
        nok::Free(Heap()->Malloc(Size224));
    return 0;
}

DWORD WINAPI FreeWhenTold(LPVOID arg)
{
    auto* work = static_cast<std::pair<HANDLE, std::vector<void*>*>*>(arg);
    WaitForSingleObject(work->first, INFINITE);
    for (void* p : *work->second)
        nok::Free(p);
    return 0;
}

TEST(MemoryThreadCache, AnEndedHostThreadsBlocksAreHomeWhenItsWaitReturns)
{
    constexpr uint32_t Class = Size224 / 16 - 1;
    PoolAllocator* pool = MainPool();
    for (int round = 0; round < 20; ++round)
    {
        const AllocatorStats before = pool->GetClass(Class).st_Stats;
        std::vector<void*> ending(24), running(24), mine(24);
        for (size_t i = 0; i < ending.size(); ++i)
        {
            ending[i] = Heap()->Malloc(Size224);
            running[i] = Heap()->Malloc(Size224);
            mine[i] = Heap()->Malloc(Size224);
        }
        HANDLE go = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        std::pair<HANDLE, std::vector<void*>*> work{go, &running};
        HANDLE other = CreateThread(nullptr, 0, &FreeWhenTold, &work, 0, nullptr);
        HANDLE worker = CreateThread(nullptr, 0, &FreeAllAndEnd, &ending, 0, nullptr);
        ASSERT_TRUE(go && other && worker);
        SetEvent(go);
        ASSERT_EQ(WaitForSingleObject(worker, INFINITE), WAIT_OBJECT_0);
        // At once, on the pages the ended thread gave back.
        for (void* p : mine)
            nok::Free(p);
        for (void*& p : mine)
            p = Heap()->Malloc(Size224);
        for (void* p : mine)
            nok::Free(p);
        ASSERT_EQ(WaitForSingleObject(other, INFINITE), WAIT_OBJECT_0);
        CloseHandle(worker);
        CloseHandle(other);
        CloseHandle(go);
        // Both threads have ended: nothing of the class is held anywhere,
        // and the pages went back with the blocks.
        const AllocatorStats after = pool->GetClass(Class).st_Stats;
        EXPECT_EQ(after.ul_Allocs, before.ul_Allocs) << "round " << round;
        EXPECT_EQ(after.ul_Pages, before.ul_Pages) << "round " << round;
    }
    EXPECT_TRUE(PageManager::GetInstance()->Validate());
}

uint32_t BlocksCachedHere()
{
    uint32_t n = 0;
    for (const PoolCacheClass& c : PoolCacheOfThread().ast_Classes)
        n += c.ul_Count;
    return n;
}

// A free through the allocator interface, as a container makes it, lands in
// the thread's cache as nok::Free does; a packed block still goes home.
TEST(MemoryThreadCache, FreeThroughTheInterfaceUsesTheCache)
{
    std::thread(
        []
        {
            void* small[2] = {Heap()->Malloc(48), Heap()->Malloc(200)};
            void* big = Heap()->Malloc(5000);
            const uint32_t cached = BlocksCachedHere();
            Heap()->Free(small[0]);
            EXPECT_EQ(BlocksCachedHere(), cached + 1);
            Heap()->FreeDbg(small[1], __FILE__, __LINE__);
            EXPECT_EQ(BlocksCachedHere(), cached + 2);
            // Served again from the cache.
            EXPECT_EQ(Heap()->Malloc(48), small[0]);
            Heap()->Free(small[0]);
            auto* packed = static_cast<PackedAllocator*>(nok::GetAllocator(nok::Allocator_Packed));
            const uint32_t packedBlocks = packed->GetTotals().ul_Allocs;
            Heap()->Free(big);
            EXPECT_EQ(BlocksCachedHere(), cached + 2);
            EXPECT_EQ(packed->GetTotals().ul_Allocs, packedBlocks - 1);
        })
        .join();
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
