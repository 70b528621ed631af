// The shared block cache: fixed-size, 64-byte aligned buffers that remember
// which block of which file they hold; the least recently used buffer that
// nobody references is reused first.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <utility>

#include "Win32.h"

class FileObject;

struct CacheBlock
{
    // The key: file object and block index.
    FileObject* m_pFile;
    uint32_t m_ul_Index;
    uint8_t* m_pData;
    std::atomic<uint32_t> m_ul_RefCount;
    // What the last read returned.
    uint32_t m_ul_ValidBytes;

    // Place in the recency list.
    CacheBlock* m_pPrev;
    CacheBlock* m_pNext;
};

namespace nok
{
// The cache configuration, read by the file device (its block size) and the
// stream manager (its budget).
extern uint32_t g_ul_DiskCacheBlockSize;
extern uint32_t g_ul_DiskCacheTotalSize;

class DiskCache
{
public:
    enum : uint32_t
    {
        DefaultTotalSize = 0x400000,
        DefaultBlockSize = 0x40000,
        DataAlignment = 64,
    };

    static DiskCache* GetInstance();
    static DiskCache* Get() { return ms_pInstance ? ms_pInstance : GetInstance(); }
    static DiskCache* ms_pInstance;

    // Stores the configuration, frees every block and, when total / block is
    // at least 1, makes that many empty blocks over one data area.
    void Configure(uint32_t totalSize, uint32_t blockSize);

    // The block of the key, moved to the recently used end with one more
    // reference; null when the cache does not hold it.
    CacheBlock* Find(FileObject* file, uint32_t index);
    // Find, or else the least recently used unreferenced block under the new
    // key (its data not read); null when every block is referenced.
    CacheBlock* Allocate(FileObject* file, uint32_t index);
    // Drops one reference; null is ignored.
    void Release(CacheBlock* block);
    // One more reference to a block the caller already holds one to.
    void AddReference(CacheBlock* block);
    // Drops every index entry of the file.
    void Forget(FileObject* file);

    uint32_t GetBlockCount() const { return m_ul_BlockCount; }
    // Blocks with a reference, for checks.
    uint32_t CountReferenced();

private:
    DiskCache();
    ~DiskCache();
    static void Exit();

    void Unlink(CacheBlock* block);
    void LinkLast(CacheBlock* block);

    CRITICAL_SECTION m_st_Lock;
    CacheBlock* m_pFirst = nullptr; // least recently used
    CacheBlock* m_pLast = nullptr;
    std::map<std::pair<FileObject*, uint32_t>, CacheBlock*> m_Index;
    CacheBlock* m_ast_Blocks = nullptr;
    uint32_t m_ul_BlockCount = 0;
    uint8_t* m_pArea = nullptr;
};
} // namespace nok
