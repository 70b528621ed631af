/*
 * Checks PackedAllocator by allocating, freeing and resizing blocks, then reading what it left in
 * memory. The fixture gives each test a fresh allocator; the tests follow a block to its run with
 * RunOf and compare the run's header, its free runs and the allocator's totals with expected
 * values. Those values rest on a 128-byte header per run and a 16-byte header before each block,
 * with blocks packed one after another. Page totals drop to zero only when the last block of the
 * last run is freed, so the order of frees matters.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "MemoryTestSupport.h"
#include "base/Exception.h"
#include "base/memory/PackedAllocator.h"

namespace
{
class PackedTest : public ::testing::Test
{
protected:
    // The tests rely on 256 as the threshold for full runs: a run whose longest hole is 256 bytes
    // or less is no longer searched for space.
    void SetUp() override { m_packed = new PackedAllocator("TestPacked", 256); }
    void TearDown() override
    {
        // A failed ASSERT leaves a test at once with blocks still allocated, so the allocator is
        // reset before it is deleted.
        m_packed->Reset();
        delete m_packed;
    }
    PackedAllocator* m_packed = nullptr;
};

// Sizes round up to 16, with a floor of 32 usable bytes. A request for 100000 bytes needs 100000 +
// 16 + 128 = 100144 bytes, which takes 25 pages. The last case asks for 16208 bytes in an area of
// 16256; with its header that leaves 32 bytes, too few for a free run, so the usable size becomes
// 16240.
TEST_F(PackedTest, BlockLengthsAndRunSizes)
{
    struct Case
    {
        uint32_t size, usable, pages;
    } cases[] = {
        {1, 32, 4},
        {24, 32, 4},
        {32, 32, 4},
        {33, 48, 4},
        {257, 272, 4},
        {3937, 3952, 4},
        {100000, 100000, 25},
        // The rest of the run would be under 40 bytes: the block takes it.
        {4 * 4096 - 128 - 16 - 32, 4 * 4096 - 128 - 16, 4},
    };
    for (const Case& c : cases)
    {
        void* p = m_packed->Malloc(c.size);
        ASSERT_NE(p, nullptr) << c.size;
        EXPECT_TRUE(Below4GB(p));
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 16, 0u);
        // Four 32-bit words back is the start of the block's 16-byte header, where its guard value
        // sits.
        EXPECT_EQ(static_cast<uint32_t*>(p)[-4], 0xB123456Bu);
        EXPECT_EQ(PackedAllocator::UsableSize(p), c.usable) << c.size;
        PackedAllocatorPage* run = PackedAllocator::RunOf(p);
        EXPECT_EQ(run->ul_GuardHead, 0xBAAAAAABu);
        EXPECT_EQ(run->ul_GuardTail, 0xEAAAAAAEu);
        EXPECT_EQ(run->ul_PageCount, c.pages) << c.size;
        // Filling the whole usable size, not just the requested one, would damage whatever follows
        // the block if UsableSize reported too much.
        std::memset(p, 0xAB, c.usable);
        m_packed->Free(p);
        // Each case has to start from an empty allocator, or the page count of the next run would
        // depend on the case before it.
        EXPECT_EQ(m_packed->GetTotals().ul_Pages, 0u);
    }
}

// The blocks take 128, 224 and 320 bytes with their headers. Freeing a and b in either order must
// give a single hole of 352 bytes that starts at a's header, while c keeps the run alive for
// inspection.
TEST_F(PackedTest, NeighboursCoalesceInEitherOrderAndLastFreeReturnsTheRun)
{
    for (int order = 0; order < 2; ++order)
    {
        void* a = m_packed->Malloc(100);
        void* b = m_packed->Malloc(200);
        void* c = m_packed->Malloc(300);
        PackedAllocatorPage* run = PackedAllocator::RunOf(a);
        ASSERT_EQ(PackedAllocator::RunOf(c), run);
        const uint32_t aLength = PackedAllocator::UsableSize(a) + 16;
        const uint32_t bLength = PackedAllocator::UsableSize(b) + 16;
        m_packed->Free(order ? b : a);
        m_packed->Free(order ? a : b);
        // One run where a and b were, one after c.
        EXPECT_EQ(run->st_FreeRuns.Count(), 2u);
        const uint32_t first = run->st_FreeRuns.FirstRun();
        EXPECT_EQ(first, host::Addr32(a) - 16);
        EXPECT_EQ(FreeRunSet::RunLength(first), aLength + bLength);
        EXPECT_TRUE(run->st_FreeRuns.Check());
        // Only the address may be used after the next free, because freeing c gives the run's
        // pages back, header included.
        const void* runAddress = run;
        m_packed->Free(c);
        const PageTableEntry* e = PageManager::Entry(runAddress);
        // The page table entry may be gone altogether or belong to someone else; both show that
        // this allocator no longer owns the page.
        EXPECT_TRUE(e == nullptr || e->pst_Owner.Get() != m_packed);
        EXPECT_EQ(m_packed->GetTotals().ul_Pages, 0u);
        EXPECT_EQ(m_packed->GetTotals().ul_Allocs, 0u);
    }
}

TEST_F(PackedTest, RunsMoveBetweenSpaceAndFullSets)
{
    // A run whose longest hole drops to the threshold counts as full.
    const uint32_t area = 4 * 4096 - 128;
    // The area is 16256 bytes. This block takes 15984 plus its header, 16000 in all, so the hole
    // is exactly 256 bytes: the limit itself already counts as full.
    void* p = m_packed->Malloc(area - 16 - 256);
    PackedAllocatorPage* run = PackedAllocator::RunOf(p);
    EXPECT_EQ(run->uc_InFullSet, 1);
    EXPECT_EQ(m_packed->GetFullRuns().Count(), 1u);
    EXPECT_EQ(m_packed->GetTotals().ul_FullPages, 4u);
    // A block that fits the hole still gets a new run: full runs are not searched.
    void* q = m_packed->Malloc(64);
    EXPECT_NE(PackedAllocator::RunOf(q), run);
    void* r = m_packed->Malloc(64);
    EXPECT_EQ(PackedAllocator::RunOf(r), PackedAllocator::RunOf(q));
    m_packed->Free(q);
    // The run still holds r here, so it stays in the set; freeing r empties the run and removes
    // it.
    EXPECT_EQ(m_packed->GetRunsWithSpace().Count(), 1u);
    m_packed->Free(r);
    EXPECT_EQ(m_packed->GetRunsWithSpace().Count(), 0u);

    // A big run serves one block at a time.
    void* big = m_packed->Malloc(200000);
    PackedAllocatorPage* bigRun = PackedAllocator::RunOf(big);
    EXPECT_GT(bigRun->ul_PageCount, 25u);
    // 200000 + 16 + 128 bytes need 49 pages, which leaves at least 560 bytes over. That is above
    // the threshold, yet a run of more than 25 pages still counts as full.
    EXPECT_EQ(bigRun->uc_InFullSet, 1);
    m_packed->Free(p);
    m_packed->Free(big);
    EXPECT_EQ(m_packed->GetTotals().ul_FullPages, 0u);
    EXPECT_EQ(m_packed->GetTotals().ul_Pages, 0u);
}

TEST_F(PackedTest, BestFitTakesTheShortestHole)
{
    std::vector<void*> blocks;
    // The 32-byte blocks at odd indexes stay allocated between the larger ones, so the holes made
    // below cannot merge.
    for (int i = 0; i < 8; ++i)
        blocks.push_back(m_packed->Malloc(i % 2 ? 32 : (i == 2 ? 1000 : 500)));
    // Holes of 528 (block 0), 1024 (block 2) and 528 (block 4) bytes.
    m_packed->Free(blocks[0]);
    m_packed->Free(blocks[2]);
    m_packed->Free(blocks[4]);
    // This needs 704 + 16 = 720 bytes. The 528-byte holes are too short, and 1024 is shorter than
    // the untouched end of the run.
    void* p = m_packed->Malloc(700);
    EXPECT_EQ(p, blocks[2]);
    // This needs 416 bytes. The 304 left over from block 2 is too short, so the choice is between
    // the two holes of 528.
    void* q = m_packed->Malloc(400);
    // Equal holes: the most recently freed one.
    EXPECT_EQ(q, blocks[4]);
    m_packed->Free(p);
    m_packed->Free(q);
    for (int i = 1; i < 8; i += 2)
        m_packed->Free(blocks[i]);
    // Only block 6 is left: blocks 2 and 4 were handed out again as p and q, and block 0 was never
    // reused.
    for (int i = 6; i < 8; i += 2)
        m_packed->Free(blocks[i]);
    EXPECT_EQ(m_packed->GetTotals().ul_Pages, 0u);
}

TEST_F(PackedTest, ReallocStaysOrMoves)
{
    // A block grows in place into free space right after it (a block alone
    // in its run takes the free pages after the run), and moves when a
    // neighbour holds that space.
    struct Case
    {
        uint32_t from, to;
        bool neighbour;
        bool stays;
    } cases[] = {{257, 200, false, true},    {257, 100, false, false},   {257, 260, false, true},
                 {257, 300, true, false},    {257, 300, false, true},    {1000, 0, false, true},
                 {1000, 15000, false, true}, {1000, 20000, false, true}, {1000, 20000, true, false},
                 {16000, 17000, false, true}};
    for (const Case& c : cases)
    {
        uint8_t* p = static_cast<uint8_t*>(m_packed->Malloc(c.from));
        // Taken straight after p, this block occupies the space p would need to grow. It asks for
        // 16 bytes but counts as 32 in the totals below.
        void* after = c.neighbour ? m_packed->Malloc(16) : nullptr;
        for (uint32_t i = 0; i < c.from; ++i)
            p[i] = static_cast<uint8_t>(i * 13 + 5);
        uint8_t* q = static_cast<uint8_t*>(m_packed->Realloc(p, c.to));
        ASSERT_NE(q, nullptr);
        EXPECT_EQ(q == p, c.stays) << c.from << " -> " << c.to;
        EXPECT_GE(PackedAllocator::UsableSize(q), c.to);
        const uint32_t kept = c.from < c.to ? c.from : c.to;
        for (uint32_t i = 0; i < kept; ++i)
            ASSERT_EQ(q[i], static_cast<uint8_t>(i * 13 + 5));
        EXPECT_EQ(m_packed->GetTotals().ul_Used, PackedAllocator::UsableSize(q) + (after ? 32u : 0u));
        EXPECT_TRUE(PackedAllocator::RunOf(q)->st_FreeRuns.Check());
        if (!after)
        {
            EXPECT_EQ(m_packed->GetTotals().ul_Pages, PackedAllocator::RunOf(q)->ul_PageCount);
            // A run with room for small blocks only is full; one grown by pages has room again.
            const PackedAllocatorPage* run = PackedAllocator::RunOf(q);
            EXPECT_EQ(m_packed->GetTotals().ul_FullPages, run->uc_InFullSet ? run->ul_PageCount : 0u);
            // Fullness must be worked out again after a resize. Going from 16000 to 17000 bytes
            // turns a run of 4 pages with a 240-byte hole into one of 8 pages with plenty of room.
            // The plain comparison holds because these runs stay within 25 pages.
            EXPECT_EQ(run->uc_InFullSet != 0, run->st_FreeRuns.Longest() <= 256u);
        }
        m_packed->Free(q);
        // Without a neighbour this passes null, so the test also depends on Free accepting it.
        m_packed->Free(after);
    }
    EXPECT_EQ(m_packed->GetTotals().ul_Allocs, 0u);
    EXPECT_EQ(m_packed->GetTotals().ul_Pages, 0u);
    EXPECT_EQ(m_packed->GetTotals().ul_FullPages, 0u);
    EXPECT_TRUE(PageManager::GetInstance()->Validate());
}

TEST_F(PackedTest, ARunAloneGrowsAheadOfItsBlock)
{
    // A growing block alone in its run: the run doubles (or takes what the
    // block needs, when more), never past 25 pages unless the block needs
    // it; past 25 pages it serves the block alone and grows by half.
    struct Step
    {
        uint32_t size, pages;
    };
    struct Case
    {
        uint32_t from, fromPages;
        std::vector<Step> steps;
    } cases[] = {
        {1000, 4, {{16300, 8}, {24000, 8}}},
        {60000, 15, {{70000, 25}, {90000, 25}}},
        {100000, 25, {{110000, 27}, {120000, 40}}},
    };
    // Growing to 16300 bytes needs 5 pages, so 4 double to 8. Growing to 70000 needs 18; doubling
    // 15 would give 30, which is cut to 25. At 110000 the need is 27 pages and the run takes just
    // that, while 120000 needs 30 and 27 grows by half to 40.
    for (const Case& c : cases)
    {
        void* p = m_packed->Malloc(c.from);
        ASSERT_EQ(PackedAllocator::RunOf(p)->ul_PageCount, c.fromPages);
        for (const Step& s : c.steps)
        {
            // The block must not move: the later steps and the final free all go on using p.
            ASSERT_EQ(m_packed->Realloc(p, s.size), p) << s.size;
            const PackedAllocatorPage* run = PackedAllocator::RunOf(p);
            EXPECT_EQ(run->ul_PageCount, s.pages) << s.size;
            EXPECT_EQ(PackedAllocator::UsableSize(p), (s.size + 15) & ~15u);
            EXPECT_EQ(m_packed->GetTotals().ul_Pages, s.pages);
            EXPECT_EQ(m_packed->GetTotals().ul_Used, PackedAllocator::UsableSize(p));
            EXPECT_TRUE(run->st_FreeRuns.Check());
        }
        m_packed->Free(p);
        EXPECT_EQ(m_packed->GetTotals().ul_Pages, 0u);
    }
    EXPECT_TRUE(PageManager::GetInstance()->Validate());
}

TEST_F(PackedTest, FailuresWarnAndReallocDbgThrows)
{
    void* p = m_packed->Malloc(1000);
    {
        // The token is declared before the object that uses it, so it is destroyed after it.
        std::unique_ptr<PackedAllocator> token(new PackedAllocator("TestToken", 256));
        ExhaustedPages exhausted(token.get());
        EXPECT_EQ(m_packed->Malloc(1 << 20), nullptr);
        EXPECT_EQ(m_packed->Realloc(p, 1 << 20), nullptr);
        // A failed Realloc must leave the old block intact: 1000 bytes still round to 1008.
        EXPECT_EQ(PackedAllocator::UsableSize(p), 1008u);
        EXPECT_THROW(m_packed->ReallocDbg(p, 1 << 20, 0, __FILE__, __LINE__), nok::MemoryException);
        // Adding the 16-byte header to this size wraps to 0 in 32 bits, so the request must be
        // refused rather than treated as tiny.
        EXPECT_EQ(m_packed->Malloc(0xFFFFFFF0u), nullptr);
    }
    m_packed->Free(p);
}

TEST_F(PackedTest, StatisticsDumps)
{
    void* a = m_packed->Malloc(100);
    void* b = m_packed->Malloc(40);
    PackedAllocatorPage* run = PackedAllocator::RunOf(a);
    const std::string self = Hex8(m_packed);

    StringWriter listing;
    m_packed->DumpStatistics(Allocator::Dump_Allocations | Allocator::Dump_FreeLists, nullptr, nullptr, &listing);
    const uint32_t restStart = host::Addr32(b) + 48;
    // The run's 16384 bytes less its header, less 112 + 16 for a and 48 + 16 for b, leave 16064.
    // The free list shows where the hole starts, while the allocation list shows block addresses
    // past their headers.
    const uint32_t restLength = 4 * 4096 - 128 - 128 - 64;
    char rest[64];
    std::snprintf(rest, sizeof(rest), "0x%08X\t%16u\r\n", restStart, restLength);
    const std::string expected =
        "\r\nDumping page statistics for PackedAllocator " + self + "\r\nAddress     \t   Used size\r\n" + Hex8(a) +
        "\t           112\r\n" + Hex8(b) + "\t            48\r\nNumber of allocations: 2\r\n\r\n" +
        "\r\nFreelist PackedAllocatorPage: " + Hex8(run) +
        " PageCount: 4 PageSize: 16384\r\nAddress     \t        size\r\n" + rest + "Number of nodes: 1\r\n" +
        "\r\nEnd of page statistics for PackedAllocator " + self + "\r\n";
    EXPECT_EQ(listing.Text(), expected);

    StringWriter usage;
    m_packed->DumpStatistics(Allocator::Dump_Usage | Allocator::Dump_Tags, nullptr, nullptr, &usage);
    const std::string& u = usage.Text();
    // Searching backwards from position 0 can only match at the start, so this tests for a prefix.
    EXPECT_EQ(
        u.rfind("\r\nDumping memory usage statistics for PackedAllocator " + self + "\tOverhead per alloc: 16\r\n", 0),
        0u);
    char row[256];
    // The 160 is 112 + 48, usable sizes without headers. Nothing has been freed yet, so the second
    // half of the row repeats the first.
    std::snprintf(row, sizeof(row), "%-15s\t%15u\t%15u\t%15u\t%15u\t%15u\t%20u\t%15u\t%15u\t%15u\t%15u\t%15u\t%20u\r\n",
                  "", 2u, 160u, 160u, 4u, 16384u, 0u, 2u, 160u, 160u, 4u, 16384u, 0u);
    EXPECT_NE(u.find(row), std::string::npos) << u;
    EXPECT_NE(u.find("\r\nDumping tags statistics for PackedAllocator " + self + "\tOverhead per alloc: 16\r\n"),
              std::string::npos);
    m_packed->Free(a);
    m_packed->Free(b);

    StringWriter empty;
    // With no allocations the dump must write nothing at all, not even a heading.
    m_packed->DumpStatistics(Allocator::Dump_Allocations, nullptr, nullptr, &empty);
    EXPECT_EQ(empty.Text(), "");
}

using PackedDeathTest = PackedTest;

TEST_F(PackedDeathTest, DoubleFreeIsFatal)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // This block keeps the run in use. Without it the first free would give the run back, and the
    // second would no longer meet a freed block inside a live run.
    void* keep = m_packed->Malloc(64);
    void* p = m_packed->Malloc(64);
    m_packed->Free(p);
    // The fatal call runs in a child process, so in this process p has been freed just once and
    // keep can still be freed.
    EXPECT_EXIT(m_packed->Free(p), ::testing::ExitedWithCode(255), "already freed block");
    m_packed->Free(keep);
}
} // namespace
