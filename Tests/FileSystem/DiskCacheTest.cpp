#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "base/file/DiskCache.h"
#include "base/file/FileDevice.h"
#include "base/file/FileManager.h"

namespace
{
// A file object that is only a key.
class KeyFile : public FileObject
{
public:
    FileRequest* ReadBlocks(uint32_t, uint32_t) override { return nullptr; }
    FileRequest* ReadBlocksNotify(uint32_t, uint32_t, FileCallback, uintptr_t) override { return nullptr; }
    FileRequest* WriteBlocks(CacheBlock* const*, uint32_t) override { return nullptr; }
    uint64_t GetSize() override { return 0; }
    void SetSize(uint64_t) override {}
};

class DiskCacheTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The file manager configures the cache: 16 blocks of 256 KB.
        ASSERT_NE(FileManager::Get(), nullptr);
        m_pCache = nok::DiskCache::Get();
        ASSERT_EQ(m_pCache->GetBlockCount(), 16u);
        ASSERT_EQ(m_pCache->CountReferenced(), 0u);
    }
    void TearDown() override
    {
        for (CacheBlock* block : m_Held)
            m_pCache->Release(block);
        EXPECT_EQ(m_pCache->CountReferenced(), 0u);
    }

    CacheBlock* Hold(CacheBlock* block)
    {
        if (block)
            m_Held.push_back(block);
        return block;
    }
    void ReleaseAll()
    {
        for (CacheBlock* block : m_Held)
            m_pCache->Release(block);
        m_Held.clear();
    }

    nok::DiskCache* m_pCache = nullptr;
    std::vector<CacheBlock*> m_Held;
    KeyFile m_A, m_B;
};

TEST_F(DiskCacheTest, SixteenAlignedDisjointBlocks)
{
    EXPECT_EQ(nok::g_ul_DiskCacheTotalSize, 0x400000u);
    EXPECT_EQ(nok::g_ul_DiskCacheBlockSize, 0x40000u);
    std::set<uintptr_t> starts;
    for (uint32_t i = 0; i < 16; ++i)
    {
        CacheBlock* block = Hold(m_pCache->Allocate(&m_A, i));
        ASSERT_NE(block, nullptr) << i;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block->m_pData) % 64, 0u);
        EXPECT_LT(reinterpret_cast<uintptr_t>(block->m_pData), 0x100000000ull);
        starts.insert(reinterpret_cast<uintptr_t>(block->m_pData));
    }
    ASSERT_EQ(starts.size(), 16u);
    for (auto it = std::next(starts.begin()); it != starts.end(); ++it)
        EXPECT_GE(*it - *std::prev(it), 0x40000u);

    // Every block referenced: nothing to give, but a held key is still found.
    EXPECT_EQ(m_pCache->Allocate(&m_B, 0), nullptr);
    CacheBlock* again = Hold(m_pCache->Allocate(&m_A, 3));
    EXPECT_EQ(again, m_Held[3]);
    EXPECT_EQ(again->m_ul_RefCount.load(), 2u);
}

TEST_F(DiskCacheTest, TheLeastRecentlyUsedFreeBlockIsReusedFirst)
{
    for (uint32_t i = 0; i < 16; ++i)
        Hold(m_pCache->Allocate(&m_A, i));
    const std::vector<CacheBlock*> blocks = m_Held;
    ReleaseAll();

    // Block 0 becomes recent again; block 1 is now the oldest.
    m_pCache->Release(m_pCache->Find(&m_A, 0));
    CacheBlock* reused = Hold(m_pCache->Allocate(&m_B, 0));
    EXPECT_EQ(reused, blocks[1]);
    EXPECT_EQ(m_pCache->Find(&m_A, 1), nullptr);
    EXPECT_EQ(Hold(m_pCache->Find(&m_A, 0)), blocks[0]);

    // A referenced block is skipped.
    CacheBlock* next = Hold(m_pCache->Allocate(&m_B, 1));
    EXPECT_EQ(next, blocks[2]);
}

TEST_F(DiskCacheTest, ForgetDropsEveryBlockOfTheFile)
{
    for (uint32_t i = 0; i < 4; ++i)
    {
        Hold(m_pCache->Allocate(&m_A, i));
        Hold(m_pCache->Allocate(&m_B, i));
    }
    ReleaseAll();
    m_pCache->Forget(&m_A);
    for (uint32_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(m_pCache->Find(&m_A, i), nullptr) << i;
        EXPECT_NE(Hold(m_pCache->Find(&m_B, i)), nullptr) << i;
    }
}

TEST_F(DiskCacheTest, AStaleKeyDoesNotUnindexItsSuccessor)
{
    // Fill the cache so that the recency order is known.
    for (uint32_t i = 0; i < 16; ++i)
        Hold(m_pCache->Allocate(&m_B, 100 + i));
    ReleaseAll();
    CacheBlock* stale = m_pCache->Allocate(&m_A, 7);
    m_pCache->Release(stale);
    m_pCache->Forget(&m_A);

    // The same key again goes to another block (the oldest), while the old
    // block keeps its stale key.
    CacheBlock* fresh = Hold(m_pCache->Allocate(&m_A, 7));
    ASSERT_NE(fresh, stale);
    // Reusing the stale block must not drop the fresh block's index entry.
    for (uint32_t i = 0; i < 15; ++i)
        Hold(m_pCache->Allocate(&m_B, 200 + i));
    ASSERT_NE(std::find(m_Held.begin(), m_Held.end(), stale), m_Held.end());
    CacheBlock* found = Hold(m_pCache->Find(&m_A, 7));
    EXPECT_EQ(found, fresh);
}

// Reusing a block for the key right below or above its old one, and for
// keys of another file, keeps every other entry indexed.
TEST_F(DiskCacheTest, ReusedBlocksKeepTheIndexWhole)
{
    for (uint32_t i = 0; i < 16; ++i)
        Hold(m_pCache->Allocate(&m_A, 2 * i + 1)); // odd keys 1..31
    ReleaseAll();
    // Oldest first: (A,1) -> (A,0) (neighbour below), (A,3) -> (A,4) (above),
    // (A,5) -> (B,5), (A,7) -> (A,7) is a hit.
    struct Case
    {
        FileObject* file;
        uint32_t index;
        uint32_t oldIndex;
        bool hit;
    } cases[] = {{&m_A, 0, 1, false}, {&m_A, 4, 3, false}, {&m_B, 5, 5, false}, {&m_A, 7, 7, true}};
    std::set<uint32_t> gone;
    for (const Case& c : cases)
    {
        CacheBlock* before = m_pCache->Find(c.file, c.index);
        if (before)
            m_pCache->Release(before);
        EXPECT_EQ(before != nullptr, c.hit);
        CacheBlock* block = Hold(m_pCache->Allocate(c.file, c.index));
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(block->m_pFile, c.file);
        EXPECT_EQ(block->m_ul_Index, c.index);
        if (!c.hit)
            gone.insert(c.oldIndex);
    }
    for (const Case& c : cases)
    {
        CacheBlock* found = Hold(m_pCache->Find(c.file, c.index));
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->m_ul_Index, c.index);
    }
    for (uint32_t i = 1; i < 32; i += 2)
    {
        CacheBlock* found = Hold(m_pCache->Find(&m_A, i));
        EXPECT_EQ(found != nullptr, !gone.count(i)) << i;
    }
}
} // namespace
