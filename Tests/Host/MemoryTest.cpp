/*
 * Checks the Win32 virtual memory calls for Windows behaviour plus one narrower rule: the
 * addresses handed out lie below 4 GB, so they fit in 32 bits. Blocks go through reserve, commit,
 * decommit and release, and VirtualQuery shows the state between the steps. The low address range
 * is shared by the whole process, so the tests release their blocks to leave room for the next
 * one.
 */
#include "Win32.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
uintptr_t U(const void* p)
{
    return reinterpret_cast<uintptr_t>(p);
}

TEST(VirtualMemory, SystemInfoDescribesTheLowRange)
{
    SYSTEM_INFO si;
    GetSystemInfo(&si);
    // Later tests write these two sizes as plain numbers, so their arithmetic holds only if both
    // match here.
    EXPECT_EQ(si.dwPageSize, 4096u);
    EXPECT_EQ(si.dwAllocationGranularity, 65536u);
    EXPECT_GT(U(si.lpMaximumApplicationAddress), U(si.lpMinimumApplicationAddress));
    EXPECT_LT(U(si.lpMaximumApplicationAddress), 0x100000000ull);
    EXPECT_GE(si.dwNumberOfProcessors, 1u);
}

TEST(VirtualMemory, ManyReservationsAllBelow4GBOnTheGrid)
{
    SYSTEM_INFO si;
    GetSystemInfo(&si);
    std::vector<void*> blocks;
    for (int i = 0; i < 300; ++i)
    {
        // 70000 bytes fill one 64 KB slot and 4464 bytes of a second, so a block placed right
        // after it must start 131072 bytes on to stay on the grid.
        void* p = VirtualAlloc(nullptr, 70000 + static_cast<SIZE_T>(i) * 4096, MEM_RESERVE, PAGE_NOACCESS);
        ASSERT_NE(p, nullptr) << i;
        EXPECT_EQ(U(p) % 65536, 0u);
        // The maximum address is the last usable byte, so adding 1 gives the end that a block may
        // touch but not pass.
        EXPECT_LE(U(p) + 70000 + static_cast<uintptr_t>(i) * 4096, U(si.lpMaximumApplicationAddress) + 1);
        blocks.push_back(p);
    }
    for (size_t i = 1; i < blocks.size(); ++i)
        EXPECT_NE(blocks[i], blocks[i - 1]);
    for (void* p : blocks)
        EXPECT_TRUE(VirtualFree(p, 0, MEM_RELEASE));
}

TEST(VirtualMemory, CommitDecommitReleaseRoundTrip)
{
    const SIZE_T size = 16 * 65536;
    auto* base = static_cast<uint8_t*>(VirtualAlloc(nullptr, size, MEM_RESERVE, PAGE_NOACCESS));
    ASSERT_NE(base, nullptr);
    MEMORY_BASIC_INFORMATION mbi;
    ASSERT_EQ(VirtualQuery(base, &mbi, sizeof mbi), sizeof mbi);
    EXPECT_EQ(mbi.State, MEM_RESERVE);

    // Commit a middle range: rounded to pages, zero-filled.
    uint8_t* page = base + 3 * 4096;
    // Bytes 100 to 5099 touch two pages, so the start rounds down to page and the end up to page +
    // 8192.
    EXPECT_EQ(VirtualAlloc(page + 100, 5000, MEM_COMMIT, PAGE_READWRITE), page);
    for (size_t i = 0; i < 2 * 4096; ++i)
        ASSERT_EQ(page[i], 0);
    std::memset(page, 0xAB, 2 * 4096);
    ASSERT_EQ(VirtualQuery(page, &mbi, sizeof mbi), sizeof mbi);
    EXPECT_EQ(mbi.State, MEM_COMMIT);
    // The region ends after two pages because the page behind them is still only reserved.
    EXPECT_EQ(mbi.RegionSize, 2u * 4096);
    EXPECT_EQ(mbi.AllocationBase, base);

    // Committing again keeps the contents.
    EXPECT_EQ(VirtualAlloc(page, 2 * 4096, MEM_COMMIT, PAGE_READWRITE), page);
    EXPECT_EQ(page[4096 + 7], 0xAB);

    // Decommitted pages come back as zeros.
    EXPECT_TRUE(VirtualFree(page, 4096, MEM_DECOMMIT));
    ASSERT_EQ(VirtualQuery(page, &mbi, sizeof mbi), sizeof mbi);
    EXPECT_EQ(mbi.State, MEM_RESERVE);
    EXPECT_EQ(VirtualAlloc(page, 4096, MEM_COMMIT, PAGE_READWRITE), page);
    EXPECT_EQ(page[10], 0);
    EXPECT_EQ(page[4096 + 10], 0xAB);

    // Release only by the base with size 0.
    EXPECT_FALSE(VirtualFree(base, size, MEM_RELEASE));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_FALSE(VirtualFree(page, 0, MEM_RELEASE));
    EXPECT_TRUE(VirtualFree(base, 0, MEM_RELEASE));
    ASSERT_EQ(VirtualQuery(base, &mbi, sizeof mbi), sizeof mbi);
    EXPECT_EQ(mbi.State, MEM_FREE);
    // The region is gone: committing in it fails.
    EXPECT_EQ(VirtualAlloc(page, 4096, MEM_COMMIT, PAGE_READWRITE), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_ADDRESS);
}

TEST(VirtualMemory, ReserveAndCommitAtOnceAndCommitBeyondTheRegionFails)
{
    auto* p = static_cast<uint8_t*>(VirtualAlloc(nullptr, 10000, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
    ASSERT_NE(p, nullptr);
    EXPECT_LT(U(p), 0x100000000ull);
    p[0] = 1;
    p[10000 - 1] = 2; // within the rounded-up pages
    // 10000 bytes were rounded up to three pages, 12288 bytes. Four pages need 16384, so the call
    // fails although the first three are already committed.
    EXPECT_EQ(VirtualAlloc(p, 4 * 4096, MEM_COMMIT, PAGE_READWRITE), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_ADDRESS);
    // MEM_COMMIT alone without an address reserves too, as on Windows.
    auto* q = static_cast<uint8_t*>(VirtualAlloc(nullptr, 4096, MEM_COMMIT, PAGE_READWRITE));
    ASSERT_NE(q, nullptr);
    q[4095] = 3;
    EXPECT_TRUE(VirtualFree(p, 0, MEM_RELEASE));
    EXPECT_TRUE(VirtualFree(q, 0, MEM_RELEASE));
}

TEST(VirtualMemory, RunningOutOfLowSpaceReturnsNull)
{
    // Too big for the low range at all.
    EXPECT_EQ(VirtualAlloc(nullptr, SIZE_T(5) << 30, MEM_RESERVE, PAGE_NOACCESS), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_NOT_ENOUGH_MEMORY);

    // Fill the low range with 256 MB reservations until it says no.
    std::vector<void*> blocks;
    // 64 blocks of 256 MB would need 16 GB, while at most 16 fit below 4 GB, so the loop has to
    // leave through the break.
    for (int i = 0; i < 64; ++i)
    {
        void* p = VirtualAlloc(nullptr, SIZE_T(256) << 20, MEM_RESERVE, PAGE_NOACCESS);
        if (p == nullptr)
            break;
        EXPECT_LT(U(p) + (uintptr_t(256) << 20), 0x100000000ull + 1);
        blocks.push_back(p);
    }
    EXPECT_LT(blocks.size(), 64u);
    EXPECT_FALSE(blocks.empty());
    for (void* p : blocks)
        EXPECT_TRUE(VirtualFree(p, 0, MEM_RELEASE));
    // And space freed is found again.
    void* again = VirtualAlloc(nullptr, SIZE_T(256) << 20, MEM_RESERVE, PAGE_NOACCESS);
    EXPECT_NE(again, nullptr);
    VirtualFree(again, 0, MEM_RELEASE);
}

TEST(VirtualMemory, MemoryStatusReportsSomething)
{
    MEMORYSTATUSEX ex{};
    // The structure's size must be filled in before the call, which uses it to check what it was
    // given.
    ex.dwLength = sizeof ex;
    ASSERT_TRUE(GlobalMemoryStatusEx(&ex));
    EXPECT_GT(ex.ullTotalPhys, 0u);
    EXPECT_LE(ex.ullAvailPhys, ex.ullTotalPhys);
    EXPECT_LE(ex.ullTotalVirtual, 0x100000000ull);
    MEMORYSTATUS old{};
    GlobalMemoryStatus(&old);
    EXPECT_LE(old.dwTotalPhys, 0xFFFFFFFFu);
}
} // namespace
