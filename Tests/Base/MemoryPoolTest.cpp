/*
 * Checks PoolAllocator, which serves blocks of 16 to 256 bytes from 4096-byte pages, each page
 * holding blocks of one size. The tests allocate and free in a fixed order and compare the
 * addresses returned, the page headers and the lists and counters of each size class with expected
 * values. A page goes back to the page manager as soon as its last block is freed, so tests that
 * go on using a page keep another of its blocks alive. To see allocation fail, a test first uses
 * up the manager's pages.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "MemoryTestSupport.h"
#include "base/memory/PoolAllocator.h"

namespace
{
// Each test has a pool of its own, so that the main heap's blocks stay out of the counts.
class PoolTest : public ::testing::Test
{
protected:
    void SetUp() override { m_pool = new PoolAllocator; }
    void TearDown() override
    {
        // Tests may end with blocks still allocated, after a failed ASSERT for example, so the
        // pool is reset before it is deleted.
        m_pool->Reset();
        delete m_pool;
    }
    // Classes are 16 bytes apart: 16 maps to index 0 and 256 to index 15. The argument must be a
    // multiple of 16 in that range; 0 would wrap to a huge index.
    const PoolAllocator::PoolClass& Class(uint32_t blockSize) { return m_pool->GetClass(blockSize / 16 - 1); }
    PoolAllocator* m_pool = nullptr;
};

// 254 blocks of 16 bytes fill 4064 of a page's 4096 bytes, leaving 32 for the header. The other
// capacities are 4064 divided by the block size, rounded down: 4064 / 112 gives 36 and 4064 / 256
// gives 15.
TEST_F(PoolTest, SizesMapToClassesAndPagesHoldTheirCapacity)
{
    struct Case
    {
        uint32_t size, blockSize, capacity;
    } cases[] = {{1, 16, 254}, {16, 16, 254}, {17, 32, 127}, {100, 112, 36}, {241, 256, 15}, {256, 256, 15}};
    for (const Case& c : cases)
    {
        void* p = m_pool->Malloc(c.size);
        ASSERT_NE(p, nullptr) << c.size;
        EXPECT_TRUE(Below4GB(p));
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 16, 0u);
        PoolAllocatorPage* page = PoolAllocator::PageOf(p);
        EXPECT_EQ(page->ul_GuardHead, 0xBAAAAAABu);
        EXPECT_EQ(page->ul_GuardTail, 0xEAAAAAAEu);
        EXPECT_EQ(page->ul_BlockSize, c.blockSize) << c.size;
        EXPECT_EQ(page->ul_Capacity, c.capacity) << c.size;
        EXPECT_EQ(PageManager::Entry(p)->pst_Owner.Get(), m_pool);
        m_pool->Free(p);
    }
    // One byte over the largest class is refused with null instead of being passed on to another
    // allocator.
    EXPECT_EQ(m_pool->Malloc(257), nullptr);
}

TEST_F(PoolTest, EmptyPageGoesBackAtOnceAndPeakStays)
{
    void* p = m_pool->Malloc(16);
    EXPECT_EQ(Class(16).st_Stats.ul_Pages, 1u);
    EXPECT_EQ(Class(16).st_Stats.ul_Allocs, 1u);
    m_pool->Free(p);
    EXPECT_EQ(Class(16).st_Stats.ul_Pages, 0u);
    // Peaks record the highest value reached, so they must survive the page's return.
    EXPECT_EQ(Class(16).st_Stats.ul_PeakPages, 1u);
    EXPECT_EQ(Class(16).st_Stats.ul_Allocs, 0u);
    EXPECT_EQ(m_pool->GetTotals().ul_Pages, 0u);
    const PageTableEntry* e = PageManager::Entry(p);
    // The entry may no longer exist or may have another owner; both mean that the pool gave the
    // page back.
    EXPECT_TRUE(e == nullptr || e->pst_Owner.Get() != m_pool);
}

TEST_F(PoolTest, FullPagesMoveBetweenListsAndBlocksComeBackLastFreedFirst)
{
    std::vector<void*> blocks;
    // Requests of 10 bytes use the 16-byte class, whose pages hold 254 blocks, so this loop fills
    // exactly one page.
    for (int i = 0; i < 254; ++i)
        blocks.push_back(m_pool->Malloc(10));
    PoolAllocatorPage* first = PoolAllocator::PageOf(blocks[0]);
    EXPECT_EQ(PoolAllocator::PageOf(blocks[253]), first);
    EXPECT_EQ(Class(16).ul_FullHead, host::Addr32(first));
    // A head of 0 marks an empty list: the only page is full and has moved to the other one.
    EXPECT_EQ(Class(16).ul_FreeHead, 0u);
    EXPECT_EQ(Class(16).st_Stats.ul_FullPages, 1u);

    // A new page joins the free-block list; the full page comes back at its tail.
    void* other = m_pool->Malloc(10);
    PoolAllocatorPage* second = PoolAllocator::PageOf(other);
    EXPECT_NE(second, first);
    m_pool->Free(blocks[7]);
    // The second page stays at the head, so it goes on serving requests before the page that has
    // just regained a block.
    EXPECT_EQ(Class(16).ul_FreeHead, host::Addr32(second));
    EXPECT_EQ(Class(16).ul_FreeTail, host::Addr32(first));
    EXPECT_EQ(Class(16).st_Stats.ul_FullPages, 0u);
    EXPECT_EQ(Class(16).st_Stats.ul_PeakFullPages, 1u);

    // Within a page, last freed is first served.
    m_pool->Free(blocks[3]);
    m_pool->Free(blocks[5]);
    // The head page serves first, although the other page has three freed blocks. Its next unused
    // block lies 16 bytes after the first.
    EXPECT_EQ(m_pool->Malloc(16), static_cast<void*>(static_cast<uint8_t*>(other) + 16));
    m_pool->Free(static_cast<uint8_t*>(other) + 16);
    m_pool->Free(other);
    EXPECT_EQ(Class(16).ul_FreeHead, host::Addr32(first)); // second page went back
    // The first page's blocks were freed in the order 7, 3, 5, so they come back as 5, 3, 7. After
    // that each entry in the vector is live again and can be freed once.
    EXPECT_EQ(m_pool->Malloc(16), blocks[5]);
    EXPECT_EQ(m_pool->Malloc(16), blocks[3]);
    EXPECT_EQ(m_pool->Malloc(16), blocks[7]);
    for (void* b : blocks)
        m_pool->Free(b);
    EXPECT_EQ(m_pool->GetTotals().ul_Pages, 0u);
}

TEST_F(PoolTest, ReallocStaysOrMovesByClass)
{
    struct Case
    {
        uint32_t from, to;
        bool stays;
        uint32_t blockAfter;
    } cases[] = {
        {64, 40, true, 64}, {64, 20, true, 64},    {64, 16, false, 16},    {64, 65, false, 80}, {16, 1, true, 16},
        {16, 16, true, 16}, {256, 128, true, 256}, {256, 112, false, 112}, {32, 0, false, 16},
    };
    // The cases fit one rule: a block stays while the new size, rounded up to 16, fits it and is
    // at least half of it. From 64, a size of 20 rounds to 32 and stays, while 16 moves. From 256,
    // 128 stays and 112 moves. A size of 0 still yields a block, of 16 bytes.
    for (const Case& c : cases)
    {
        uint8_t* p = static_cast<uint8_t*>(m_pool->Malloc(c.from));
        for (uint32_t i = 0; i < c.from; ++i)
            p[i] = static_cast<uint8_t>(i * 7 + 1);
        uint8_t* q = static_cast<uint8_t*>(m_pool->Realloc(p, c.to));
        ASSERT_NE(q, nullptr);
        EXPECT_EQ(q == p, c.stays) << c.from << " -> " << c.to;
        EXPECT_EQ(PoolAllocator::BlockSizeOf(q), c.blockAfter) << c.from << " -> " << c.to;
        // Only the shorter of the two lengths has to survive a move; for a new size of 0 nothing
        // is compared.
        const uint32_t kept = c.from < c.to ? c.from : c.to;
        for (uint32_t i = 0; i < kept; ++i)
            ASSERT_EQ(q[i], static_cast<uint8_t>(i * 7 + 1)) << c.from << " -> " << c.to;
        m_pool->Free(q);
    }
    EXPECT_EQ(m_pool->GetTotals().ul_Allocs, 0u);
    EXPECT_EQ(m_pool->GetTotals().ul_Pages, 0u);
}

TEST_F(PoolTest, WithoutPagesALargerClassServesOrNullComes)
{
    void* big = m_pool->Malloc(48); // a 48-byte page with free blocks
    {
        // The token comes first so that it outlives the object that holds pages in its name.
        std::unique_ptr<PoolAllocator> token(new PoolAllocator);
        ExhaustedPages exhausted(token.get());
        void* p = m_pool->Malloc(16);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(PoolAllocator::BlockSizeOf(p), 48u);
        // A block served by a larger class counts there, not in the class its size would map to.
        EXPECT_EQ(Class(48).st_Stats.ul_Allocs, 2u);
        EXPECT_EQ(Class(16).st_Stats.ul_Allocs, 0u);
        EXPECT_EQ(m_pool->Malloc(64), nullptr); // no larger class with free blocks
        // A growing realloc that cannot allocate leaves the block as it was.
        EXPECT_EQ(m_pool->Realloc(p, 200), nullptr);
        EXPECT_EQ(PoolAllocator::BlockSizeOf(p), 48u);
        // The block is freed into the 48-byte class that served it; big still keeps that page in
        // use.
        m_pool->Free(p);
    }
    m_pool->Free(big);
}

TEST_F(PoolTest, StatisticsDumps)
{
    void* a = m_pool->Malloc(20);
    void* b = m_pool->Malloc(32);
    void* c = m_pool->Malloc(30);
    // Freeing the middle block leaves a gap between a and c, so the free list below has two
    // separate entries.
    m_pool->Free(b);
    const std::string self = Hex8(m_pool);

    StringWriter usage;
    m_pool->DumpStatistics(Allocator::Dump_Usage, nullptr, nullptr, &usage, "HEAD");
    const std::string& u = usage.Text();
    EXPECT_EQ(u.rfind("HEAD\r\nDumping usage statistics for PoolAllocator " + self + "\tOverhead per alloc: 0\r\n", 0),
              0u);
    EXPECT_NE(u.find("Pool Size      \tCurr. nbr alloc\t Curr. req size\t"), std::string::npos);
    char row[256];
    // Sizes are counted as whole blocks: requests of 20 and 30 bytes show as 64. The second half
    // holds the peaks, from when three blocks were live.
    std::snprintf(row, sizeof(row), "%-15s\t%15u\t%15u\t%15u\t%15u\t%15u\t%20u\t%15u\t%15u\t%15u\t%15u\t%15u\t%20u\r\n",
                  "32", 2u, 64u, 64u, 1u, 4096u, 0u, 3u, 96u, 96u, 1u, 4096u, 0u);
    EXPECT_NE(u.find(row), std::string::npos) << u;
    EXPECT_NE(u.find("TOTAL          \t"), std::string::npos);

    StringWriter listing;
    m_pool->DumpStatistics(Allocator::Dump_Allocations | Allocator::Dump_FreeLists, nullptr, nullptr, &listing);
    const std::string& l = listing.Text();
    const std::string page = Hex8(PoolAllocator::PageOf(a));
    // In the free list the size column counts neighbouring free blocks, not bytes: 1 for b, then
    // the 124 blocks after c. With the two live blocks that makes the page's 127.
    const std::string expected =
        "\r\nDumping allocations for PoolAllocator " + self + "\r\nPool: 32 bytes\r\nAddress     \t   Used size\r\n" +
        Hex8(a) + "\t            32\r\n" + Hex8(c) + "\t            32\r\n" +
        "Number of allocations: 2\tMax number of allocations: 127\r\n\r\n" +
        "\r\nEnd of allocations for PoolAllocator " + self + "\r\n" + "\r\nDumping freelists for PoolAllocator " +
        self + "\r\n" + "\r\nFreelist PoolAllocatorPage: " + page +
        "(max alloc size: 32 bytes)\r\nAddress     \t        size\r\n" + Hex8(b) + "\t             1\r\n" +
        Hex8(static_cast<uint8_t*>(c) + 32) + "\t           124\r\nNumber of nodes: 2\r\n" +
        "\r\nEnd of freelists for PoolAllocator " + self + "\r\n";
    EXPECT_EQ(l, expected);

    StringWriter tags;
    m_pool->DumpStatistics(Allocator::Dump_Tags, nullptr, nullptr, &tags);
    EXPECT_EQ(tags.Text(), "\r\nDumping tags statistics for PoolAllocator " + self + "\tOverhead per alloc: 0\r\n");
    m_pool->Free(a);
    m_pool->Free(c);
}

TEST_F(PoolTest, ResetGivesEveryPageBackAndKeepsPeaks)
{
    // The first 256 sizes put 16 blocks in each class. A 256-byte page holds only 15, so that
    // class needs a second page, making 17 in all. The pointers are dropped, which leaves Reset as
    // the only way to release them.
    for (int i = 0; i < 300; ++i)
        m_pool->Malloc(1 + i % 256);
    EXPECT_GT(m_pool->GetTotals().ul_Pages, 16u);
    const uint32_t peak = m_pool->GetTotals().ul_PeakAllocs;
    m_pool->Reset();
    EXPECT_EQ(m_pool->GetTotals().ul_Pages, 0u);
    EXPECT_EQ(m_pool->GetTotals().ul_Allocs, 0u);
    EXPECT_EQ(m_pool->GetTotals().ul_PeakAllocs, peak);
    EXPECT_TRUE(PageManager::GetInstance()->Validate());
}

using PoolDeathTest = PoolTest;

TEST_F(PoolDeathTest, DoubleFreeAndForeignPointersAreFatal)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The second block keeps the page in the pool after p is freed, so the double free is caught
    // by the page's own bookkeeping.
    void* p = m_pool->Malloc(64);
    void* q = m_pool->Malloc(64);
    m_pool->Free(p);
    EXPECT_EXIT(m_pool->Free(p), ::testing::ExitedWithCode(255), "is already free");
    // An offset of 8 breaks the 16-byte alignment that block addresses have.
    EXPECT_EXIT(m_pool->Free(static_cast<uint8_t*>(q) + 8), ::testing::ExitedWithCode(255), "Invalid block");
    m_pool->Free(q);
}

// Aligned pointers that are no block's start: inside a block of a size that
// is not a power of two, and past the page's last block.
TEST_F(PoolDeathTest, AlignedPointersBetweenBlockStartsAreFatal)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    void* p = m_pool->Malloc(48);
    void* q = m_pool->Malloc(256);
    // This is the address just past the fifteenth and last block. It is aligned and still inside
    // the page, so only a check against the capacity can reject it.
    uint8_t* lastEnd = reinterpret_cast<uint8_t*>(PoolAllocator::PageOf(q)) + sizeof(PoolAllocatorPage) + 15 * 256;
    // An offset of 16 keeps the alignment but falls inside a 48-byte block, so rejecting it takes
    // a check against the block size.
    EXPECT_EXIT(m_pool->Free(static_cast<uint8_t*>(p) + 16), ::testing::ExitedWithCode(255), "Invalid block");
    EXPECT_EXIT(m_pool->Free(lastEnd), ::testing::ExitedWithCode(255), "Invalid block");
    m_pool->Free(q);
    m_pool->Free(p);
}
} // namespace
