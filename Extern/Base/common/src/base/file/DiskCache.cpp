/*
 * Hands out a fixed set of equal-sized buffers keyed by file and block index, and reuses them in
 * least recently used order. Configure carves them out of one allocation; Find and Allocate look a
 * key up in the index, move the block to the recent end of the list and take a reference, which
 * Release drops. Index, list and keys change only under the cache's lock, while the counts are
 * atomic. An unreferenced block keeps its data until Allocate needs it for another key.
 */
#include "base/file/DiskCache.h"

#include <new>

#include "base/InstanceManager.h"
#include "base/memory/Allocator.h"

namespace nok
{
uint32_t g_ul_DiskCacheBlockSize = 0;
uint32_t g_ul_DiskCacheTotalSize = 0;

DiskCache* DiskCache::ms_pInstance = nullptr;

namespace
{
SingletonSlot<DiskCache> s_st_Slot;
} // namespace

DiskCache* DiskCache::GetInstance()
{
    DiskCache* instance = Singleton_Acquire(
        s_st_Slot, "nok::DiskCache", [] { return new DiskCache; }, &DiskCache::Exit);
    ms_pInstance = instance;
    return instance;
}

void DiskCache::Exit()
{
    ms_pInstance = nullptr;
    Singleton_Release(s_st_Slot, [](DiskCache* cache) { delete cache; });
}

DiskCache::DiskCache()
{
    InitializeCriticalSection(&m_st_Lock);
}

DiskCache::~DiskCache()
{
    // Configure takes the lock, so it has to run before the lock is deleted.
    Configure(0, 0);
    DeleteCriticalSection(&m_st_Lock);
}

// Callers must hold no block across this call: the blocks and their data are freed whatever their
// counts.
void DiskCache::Configure(uint32_t totalSize, uint32_t blockSize)
{
    EnterCriticalSection(&m_st_Lock);
    g_ul_DiskCacheTotalSize = totalSize;
    g_ul_DiskCacheBlockSize = blockSize;

    m_Index.clear();
    m_pFirst = m_pLast = nullptr;
    for (uint32_t i = 0; i < m_ul_BlockCount; ++i)
        m_ast_Blocks[i].~CacheBlock();
    nok::Free(m_ast_Blocks);
    nok::Free(m_pArea);
    m_ast_Blocks = nullptr;
    m_pArea = nullptr;
    m_ul_BlockCount = 0;

    // A block size of 0 gives no blocks instead of a division by zero. The defaults give 0x400000
    // / 0x40000 = 16.
    const uint32_t count = blockSize ? totalSize / blockSize : 0;
    if (totalSize && count >= 1)
    {
        try
        {
            Allocator* heap = nok::GetMainAllocator();
            m_pArea = static_cast<uint8_t*>(
                Allocator::MallocOrThrow(heap, static_cast<uint32_t>(uint64_t(count) * blockSize + DataAlignment)));
            m_ast_Blocks =
                static_cast<CacheBlock*>(Allocator::MallocOrThrow(heap, count * uint32_t(sizeof(CacheBlock))));
        }
        catch (...)
        {
            // The block count is still 0 and the block array null here, so the cache is left
            // empty: Find and Allocate return null.
            nok::Free(m_pArea);
            m_pArea = nullptr;
            LeaveCriticalSection(&m_st_Lock);
            throw;
        }
        const uintptr_t area = reinterpret_cast<uintptr_t>(m_pArea);
        for (uint32_t i = 0; i < count; ++i)
        {
            const uintptr_t start = area + uintptr_t(i) * blockSize;
            // Rounds up to a multiple of 64: a start of 0x1008 becomes 0x1040. The shift is at
            // most 63 bytes, which the extra DataAlignment bytes of the area make room for.
            const uintptr_t aligned = (start + DataAlignment - 1) & ~uintptr_t(DataAlignment - 1);
            CacheBlock* block = ::new (&m_ast_Blocks[i]) CacheBlock;
            block->m_pFile = nullptr;
            block->m_ul_Index = 0;
            block->m_pData = reinterpret_cast<uint8_t*>(aligned);
            block->m_ul_RefCount.store(0, std::memory_order_relaxed);
            block->m_ul_ValidBytes = 0;
            LinkLast(block);
        }
        m_ul_BlockCount = count;
    }
    LeaveCriticalSection(&m_st_Lock);
}

// Without a neighbour on one side, m_pFirst or m_pLast is changed instead. The block's own links
// stay stale until LinkLast sets them.
void DiskCache::Unlink(CacheBlock* block)
{
    (block->m_pPrev ? block->m_pPrev->m_pNext : m_pFirst) = block->m_pNext;
    (block->m_pNext ? block->m_pNext->m_pPrev : m_pLast) = block->m_pPrev;
}

void DiskCache::LinkLast(CacheBlock* block)
{
    block->m_pPrev = m_pLast;
    block->m_pNext = nullptr;
    (m_pLast ? m_pLast->m_pNext : m_pFirst) = block;
    m_pLast = block;
}

CacheBlock* DiskCache::Find(FileObject* file, uint32_t index)
{
    EnterCriticalSection(&m_st_Lock);
    CacheBlock* block = nullptr;
    auto it = m_Index.find({file, index});
    if (it != m_Index.end())
    {
        block = it->second;
        Unlink(block);
        LinkLast(block);
        // Counted before the lock is left, or Allocate could give the block to another key in
        // between.
        block->m_ul_RefCount.fetch_add(1, std::memory_order_acq_rel);
    }
    LeaveCriticalSection(&m_st_Lock);
    return block;
}

CacheBlock* DiskCache::Allocate(FileObject* file, uint32_t index)
{
    EnterCriticalSection(&m_st_Lock);
    const std::pair<FileObject*, uint32_t> key(file, index);
    // One search serves both the hit and the insertion of a miss.
    auto at = m_Index.lower_bound(key);
    CacheBlock* block = nullptr;
    if (at != m_Index.end() && at->first == key)
        block = at->second;
    else
    {
        // With A referenced and B and C free, in that order, B is taken.
        for (CacheBlock* b = m_pFirst; b; b = b->m_pNext)
            if (b->m_ul_RefCount.load(std::memory_order_acquire) == 0)
            {
                block = b;
                break;
            }
        if (block)
        {
            // A forgotten block keeps its stale key; the key may since name
            // another block, which must stay indexed. The entry's node is
            // reused for the new key: no allocation per block read.
            auto old = m_Index.find({block->m_pFile, block->m_ul_Index});
            if (old != m_Index.end() && old->second == block)
            {
                // The hint must not name the node about to be extracted. With blocks 3 and 7 of a
                // file indexed, a request for 5 has its hint at 7; if 7's block is the one reused,
                // the hint moves on to the entry after it.
                if (old == at)
                    ++at;
                auto node = m_Index.extract(old);
                node.key() = key;
                node.mapped() = block;
                m_Index.insert(at, std::move(node));
            }
            else
                m_Index.emplace_hint(at, key, block);
            block->m_pFile = file;
            block->m_ul_Index = index;
            // The buffer still holds the old key's bytes; 0 marks them as not valid for the new
            // one.
            block->m_ul_ValidBytes = 0;
        }
    }
    if (block)
    {
        Unlink(block);
        LinkLast(block);
        block->m_ul_RefCount.fetch_add(1, std::memory_order_acq_rel);
    }
    LeaveCriticalSection(&m_st_Lock);
    return block;
}

void DiskCache::Release(CacheBlock* block)
{
    if (!block)
        return;
    if (block->m_ul_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
    {
        // Orders the last release after any Find or Allocate still running.
        EnterCriticalSection(&m_st_Lock);
        LeaveCriticalSection(&m_st_Lock);
    }
}

void DiskCache::AddReference(CacheBlock* block)
{
    // The caller's own reference keeps the block from being reused: the
    // count never passes through 0 here, so the lock is not needed.
    block->m_ul_RefCount.fetch_add(1, std::memory_order_acq_rel);
}

void DiskCache::Forget(FileObject* file)
{
    EnterCriticalSection(&m_st_Lock);
    // Keys sort by file first, so the file's entries lie together from index 0 on. The blocks stay
    // in the list, and references to them still count.
    auto it = m_Index.lower_bound({file, 0});
    while (it != m_Index.end() && it->first.first == file)
        it = m_Index.erase(it);
    LeaveCriticalSection(&m_st_Lock);
}

uint32_t DiskCache::CountReferenced()
{
    EnterCriticalSection(&m_st_Lock);
    uint32_t n = 0;
    for (uint32_t i = 0; i < m_ul_BlockCount; ++i)
        n += m_ast_Blocks[i].m_ul_RefCount.load(std::memory_order_acquire) != 0;
    LeaveCriticalSection(&m_st_Lock);
    return n;
}
} // namespace nok
