// The native allocator (type 4): the process heap, which holds the allocator
// objects and the page manager's records. Its blocks are not in the page
// table and are released through it, never through nok::Free.
#pragma once

#include "Allocator.h"
#include "Win32.h"

class NativeAllocator : public Allocator
{
public:
    NativeAllocator();
    ~NativeAllocator() override;

    void* Malloc(uint32_t size) override;
    void Free(void* p) override;
    void Reset() override {}
    void* Realloc(void* p, uint32_t size) override;
    void DumpStatistics(uint32_t, const uint32_t*, const uint32_t*, BlockWriter*, const char*) override {}
    bool Validate() override;
    bool IsValid(void* p) override;
    uint32_t GetMaxBlockSize() override { return 0xFFFFFFFFu; }
    int32_t GetCategory() override { return GetMemoryCategory(); }
    void* MallocDbg(uint32_t size, uint32_t, const char*, uint32_t) override { return Malloc(size); }
    void* ReallocDbg(void* p, uint32_t size, uint32_t, const char*, uint32_t) override { return Realloc(p, size); }
    void FreeDbg(void* p, const char*, uint32_t) override { Free(p); }
    void* MoveTo(Allocator*, void*, uint32_t) override { return nullptr; }
    void* MoveToDbg(Allocator*, void*, uint32_t, uint32_t, const char*, uint32_t) override { return nullptr; }

    // Usable size of a block of this allocator.
    static uint32_t UsableSize(const void* p);

private:
    enum : uint32_t
    {
        ClassCount = 12, // blocks of 32 << k bytes, header included
        ArenaSize = 0x100000,
    };
    void* MallocLocked(uint32_t size);
    void FreeLocked(void* p);

    CRITICAL_SECTION m_st_Lock;
    uint32_t m_aul_FreeList[ClassCount];
    uint8_t* m_puc_Arena;
    uint8_t* m_puc_ArenaEnd;
};
