#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <random>

#include "MemoryTestSupport.h"
#include "Win32.h"
#include "base/memory/FreeRunSet.h"

namespace
{
// Free-run sets over a low buffer of 64 KB.
class FreeRunSetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_base = static_cast<uint8_t*>(VirtualAlloc(nullptr, Size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
        ASSERT_NE(m_base, nullptr);
        m_set.Init(1);
    }
    void TearDown() override { VirtualFree(m_base, 0, MEM_RELEASE); }
    uint32_t At(uint32_t offset) const { return host::Addr32(m_base) + offset; }

    static constexpr uint32_t Size = 0x10000;
    uint8_t* m_base = nullptr;
    FreeRunSet m_set;
};

TEST_F(FreeRunSetTest, NeighboursMergeInEveryOrder)
{
    const uint32_t orders[][3] = {{0, 1, 2}, {2, 1, 0}, {1, 0, 2}, {1, 2, 0}, {0, 2, 1}};
    for (const auto& order : orders)
    {
        m_set.Init(1);
        for (uint32_t i : order)
            m_set.Insert(At(i * 100), 100);
        EXPECT_EQ(m_set.Count(), 1u);
        EXPECT_EQ(m_set.FirstRun(), At(0));
        EXPECT_EQ(m_set.Longest(), 300u);
        EXPECT_TRUE(m_set.Check());
    }
}

TEST_F(FreeRunSetTest, TakeChoosesShortestFitMostRecentFirstAndGivesSmallRests)
{
    m_set.Insert(At(0), 200);
    m_set.Insert(At(1000), 120);
    m_set.Insert(At(2000), 500);
    m_set.Insert(At(3000), 120);
    uint32_t length;
    // Shortest that fits; of two equal runs, the one inserted last.
    EXPECT_EQ(m_set.Take(100, &length), At(3000));
    EXPECT_EQ(length, 120u); // a rest of 20 bytes cannot hold a free run
    EXPECT_EQ(m_set.Take(100, &length), At(1000));
    EXPECT_EQ(length, 120u);
    EXPECT_EQ(m_set.Take(152, &length), At(0));
    EXPECT_EQ(length, 152u); // the rest of 48 bytes stays free
    EXPECT_EQ(m_set.Count(), 2u);
    EXPECT_EQ(m_set.FirstRun(), At(152));
    EXPECT_EQ(FreeRunSet::RunLength(At(152)), 48u);
    EXPECT_TRUE(m_set.Check());
}

// Random takes and gives checked against a plain map of the free bytes.
TEST_F(FreeRunSetTest, AgreesWithAPlainModelUnderRandomUse)
{
    std::mt19937 rng(1234);
    m_set.Insert(At(0), Size);
    std::vector<std::pair<uint32_t, uint32_t>> taken;
    for (int step = 0; step < 4000; ++step)
    {
        const bool give = !taken.empty() && (rng() % 2 || m_set.Longest() < 1024);
        if (!taken.empty() && rng() % 4 == 0)
        {
            // A taken block grows into the free run right after it, when there is one.
            auto& t = taken[rng() % taken.size()];
            const uint32_t n = 8 * (1 + rng() % 40);
            const uint32_t given = m_set.TakeAt(t.first + t.second, n);
            ASSERT_TRUE(given == 0 || (given >= n && given - n < 40u)) << given << " for " << n;
            t.second += given;
        }
        else if (give)
        {
            const size_t i = rng() % taken.size();
            m_set.Insert(taken[i].first, taken[i].second);
            taken[i] = taken.back();
            taken.pop_back();
        }
        else
        {
            const uint32_t n = 8 * (5 + rng() % 110); // runs stay 8-byte aligned
            if (m_set.Longest() < n)
                continue;
            uint32_t length;
            const uint32_t start = m_set.Take(n, &length);
            ASSERT_GE(length, n);
            ASSERT_LT(length - n, 40u);
            taken.push_back({start, length});
        }
        if (step % 97 == 0)
        {
            ASSERT_TRUE(m_set.Check());
            std::map<uint32_t, uint32_t> used(taken.begin(), taken.end());
            uint64_t freeBytes = 0;
            for (uint32_t r = m_set.FirstRun(); r; r = FreeRunSet::NextRun(r))
            {
                freeBytes += FreeRunSet::RunLength(r);
                // No free run overlaps a taken block.
                auto it = used.upper_bound(r);
                if (it != used.begin())
                {
                    --it;
                    ASSERT_LE(it->first + it->second, r);
                }
                it = used.lower_bound(r);
                if (it != used.end())
                {
                    ASSERT_GE(it->first, r + FreeRunSet::RunLength(r));
                }
            }
            uint64_t usedBytes = 0;
            for (auto& t : taken)
                usedBytes += t.second;
            ASSERT_EQ(freeBytes + usedBytes, Size);
        }
    }
    for (auto& t : taken)
        m_set.Insert(t.first, t.second);
    EXPECT_EQ(m_set.Count(), 1u);
    EXPECT_EQ(m_set.Longest(), Size);
}

// ---------------------------------------------------------------------------

class PageManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_owner.reset(new PoolAllocator);
        m_pm = PageManager::GetInstance();
    }
    std::unique_ptr<PoolAllocator> m_owner;
    PageManager* m_pm = nullptr;
};

TEST_F(PageManagerTest, TableCoversLowMemoryAndMarksItsOwnPages)
{
    const PageTableEntry* self = nullptr;
    // The table's own pages are state 2; find one through any entry of a run.
    void* run = m_pm->AllocPages(m_owner.get(), 1);
    ASSERT_NE(run, nullptr);
    EXPECT_TRUE(Below4GB(run));
    self = PageManager::Entry(PageManager::Entry(run));
    ASSERT_NE(self, nullptr);
    EXPECT_EQ(self->GetState(), PageTableEntry::State_PageTable);
    EXPECT_EQ(PageManager::Entry(reinterpret_cast<void*>(uintptr_t{1} << 33)), nullptr);
    m_pm->FreePages(m_owner.get(), run, 1);
}

TEST_F(PageManagerTest, LargeRunsCommitTheirOwnMetapageAndGiveItBack)
{
    struct Case
    {
        uint32_t pages, committed;
    } cases[] = {{1, 0x10000}, {17, 0x20000}, {20, 0x20000}, {32, 0x20000}, {33, 0x30000}};
    // With every free page of the existing metapages taken, each run needs a metapage of its own.
    std::unique_ptr<PoolAllocator> token(new PoolAllocator);
    ExhaustedPages exhausted(token.get());
    exhausted.AllowGrowth();
    for (const Case& c : cases)
    {
        const uint32_t reserved = m_pm->GetReservedBytes();
        const uint32_t metapages = m_pm->GetMetapageCount();
        const uint32_t pagesOut = m_pm->GetPagesOut();
        uint8_t* run = static_cast<uint8_t*>(m_pm->AllocPages(m_owner.get(), c.pages));
        ASSERT_NE(run, nullptr);
        EXPECT_EQ(m_pm->GetReservedBytes() - reserved, c.committed) << c.pages;
        EXPECT_EQ(m_pm->GetMetapageCount(), metapages + 1);
        EXPECT_EQ(m_pm->GetPagesOut(), pagesOut + c.pages);
        const Metapage* m = m_pm->FindMetapage(run);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->ul_FirstPage, host::Addr32(run)); // the first pages of the new metapage
        for (uint32_t i = 0; i < c.pages; ++i)
        {
            const PageTableEntry* e = PageManager::Entry(run + i * 4096);
            ASSERT_EQ(e->pst_Owner.Get(), m_owner.get());
            ASSERT_EQ(e->GetState(), PageTableEntry::State_Run);
            ASSERT_EQ(PageManager::RunStart(e), reinterpret_cast<uintptr_t>(run));
        }
        EXPECT_TRUE(m_pm->Validate());
        m_pm->FreePages(m_owner.get(), run, c.pages);
        EXPECT_EQ(m_pm->GetReservedBytes(), reserved);
        EXPECT_EQ(m_pm->GetMetapageCount(), metapages);
        EXPECT_EQ(m_pm->FindMetapage(run), nullptr);
        EXPECT_EQ(PageManager::Entry(run)->GetState(), PageTableEntry::State_None);
    }
}

// With an initial reservation, a wholly free metapage stays mapped for the
// next large run, up to a bound; short of room, kept ones go back first.
TEST_F(PageManagerTest, FreeLargeRunsStayMappedUpToABoundAndGoBackUnderPressure)
{
    constexpr uint32_t Large = 3000; // beyond the initial reservation: a metapage of its own
    const auto tight = [this](uint32_t room)
    { m_pm->SetLimits(PageManager::InitialReservation, m_pm->GetReservedBytes() + room, PageManager::GrowthSize); };
    const auto loose = [this]
    { m_pm->SetLimits(PageManager::InitialReservation, 0xFFFFFFFFu, PageManager::GrowthSize); };
    // No room for this run: whatever earlier tests left kept goes back.
    tight(0);
    EXPECT_EQ(m_pm->AllocPages(m_owner.get(), 0x20000), nullptr);
    loose();
    const uint32_t reserved = m_pm->GetReservedBytes();

    uint8_t* a = static_cast<uint8_t*>(m_pm->AllocPages(m_owner.get(), Large));
    ASSERT_NE(a, nullptr);
    const uint32_t withA = m_pm->GetReservedBytes();
    EXPECT_GT(withA, reserved);
    m_pm->FreePages(m_owner.get(), a, Large);
    // Kept: mapped, every page free, and taken again without a new commit.
    ASSERT_NE(m_pm->FindMetapage(a), nullptr);
    EXPECT_EQ(m_pm->FindMetapage(a)->ul_PagesInUse, 0u);
    EXPECT_EQ(PageManager::Entry(a)->GetState(), PageTableEntry::State_Free);
    EXPECT_EQ(m_pm->GetReservedBytes(), withA);
    EXPECT_TRUE(m_pm->Validate());
    EXPECT_EQ(m_pm->AllocPages(m_owner.get(), Large), a);
    EXPECT_EQ(m_pm->GetReservedBytes(), withA);

    // Two kept would pass the bound: the second goes back at once.
    uint8_t* b = static_cast<uint8_t*>(m_pm->AllocPages(m_owner.get(), Large));
    ASSERT_NE(b, nullptr);
    m_pm->FreePages(m_owner.get(), a, Large);
    m_pm->FreePages(m_owner.get(), b, Large);
    EXPECT_NE(m_pm->FindMetapage(a), nullptr);
    EXPECT_EQ(m_pm->FindMetapage(b), nullptr);
    EXPECT_EQ(m_pm->GetReservedBytes(), withA);

    // A larger run that fits only once the kept metapage is given back.
    tight(0x400000);
    uint8_t* c = static_cast<uint8_t*>(m_pm->AllocPages(m_owner.get(), Large + 500));
    loose();
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(m_pm->Validate());
    m_pm->FreePages(m_owner.get(), c, Large + 500);
    EXPECT_TRUE(m_pm->Validate());
}

TEST_F(PageManagerTest, AdjacentRunsCoalesceInEitherOrder)
{
    // With every free page of the older metapages taken, all three runs come
    // from one new metapage of 48 pages, in order.
    std::unique_ptr<PoolAllocator> token(new PoolAllocator);
    ExhaustedPages exhausted(token.get());
    exhausted.AllowGrowth();
    for (int order = 0; order < 2; ++order)
    {
        uint8_t* a = static_cast<uint8_t*>(m_pm->AllocPages(m_owner.get(), 40));
        uint8_t* b = static_cast<uint8_t*>(m_pm->AllocPages(m_owner.get(), 3));
        uint8_t* c = static_cast<uint8_t*>(m_pm->AllocPages(m_owner.get(), 5));
        ASSERT_NE(a, nullptr);
        const Metapage* m = m_pm->FindMetapage(a);
        ASSERT_EQ(m->ul_PageCount, 48u);
        EXPECT_EQ(b, a + 40 * 4096);
        EXPECT_EQ(c, b + 3 * 4096);
        EXPECT_EQ(m->ul_FreePages, 0u);
        m_pm->FreePages(m_owner.get(), order ? c : b, order ? 5 : 3);
        m_pm->FreePages(m_owner.get(), order ? b : c, order ? 3 : 5);
        EXPECT_EQ(m->st_FreePages.Count(), 1u);
        EXPECT_EQ(m->st_FreePages.Longest(), 8u);
        EXPECT_EQ(m->st_FreePages.FirstRun(), host::Addr32(b));
        EXPECT_TRUE(m_pm->Validate());
        m_pm->FreePages(m_owner.get(), a, 40);
        EXPECT_EQ(m_pm->FindMetapage(a), nullptr);
    }
}

TEST_F(PageManagerTest, MaximumSizeRefusesNewMetapages)
{
    std::unique_ptr<PoolAllocator> token(new PoolAllocator);
    {
        ExhaustedPages exhausted(token.get());
        const uint32_t reserved = m_pm->GetReservedBytes();
        EXPECT_EQ(m_pm->AllocPages(m_owner.get(), 1), nullptr);
        EXPECT_EQ(m_pm->GetReservedBytes(), reserved);
    }
    EXPECT_TRUE(m_pm->Validate());
}

using PageManagerDeathTest = PageManagerTest;

TEST_F(PageManagerDeathTest, GivingBackAForeignRunIsFatal)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    void* low = VirtualAlloc(nullptr, 0x10000, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    EXPECT_EXIT(m_pm->FreePages(m_owner.get(), low, 2), ::testing::ExitedWithCode(255),
                "Unable to find the metapage containing page 0x[0-9A-F]{8} \\[Length: 2\\] in the metapage manager!");
    // A run handed to another owner is not this owner's to give back.
    std::unique_ptr<PoolAllocator> other(new PoolAllocator);
    void* run = m_pm->AllocPages(other.get(), 1);
    EXPECT_EXIT(m_pm->FreePages(m_owner.get(), run, 1), ::testing::ExitedWithCode(255),
                "Unable to find the metapage containing page");
    m_pm->FreePages(other.get(), run, 1);
    VirtualFree(low, 0, MEM_RELEASE);
}
} // namespace
