// An allocator made of other allocators, each serving requests up to its
// maximum block size. The main heap (type 2) is the pool up to 256 bytes and
// "BigAlloc" above.
#pragma once

#include "Allocator.h"

class PackedAllocator;
class PoolAllocator;

class HybridAllocator : public Allocator
{
public:
    enum : uint32_t
    {
        EntryCount = 2,
    };
    struct Entry
    {
        Allocator* pst_Allocator;
        uint32_t ul_MaxBlockSize; // read once at construction
        uint8_t uc_Owned;
    };

    HybridAllocator(Allocator* first, bool ownsFirst, Allocator* second, bool ownsSecond);
    ~HybridAllocator() override;

    void* Malloc(uint32_t size) override;
    void Free(void* p) override;
    void Reset() override;
    void* Realloc(void* p, uint32_t size) override;
    void DumpStatistics(uint32_t flags, const uint32_t* lower = nullptr, const uint32_t* upper = nullptr,
                        BlockWriter* stream = nullptr, const char* header = nullptr) override;
    bool Validate() override;
    bool IsValid(void* p) override;
    uint32_t GetMaxBlockSize() override;
    int32_t GetCategory() override { return GetMemoryCategory(); }
    void* MallocDbg(uint32_t size, uint32_t, const char*, uint32_t) override { return Malloc(size); }
    void* ReallocDbg(void* p, uint32_t size, uint32_t, const char*, uint32_t) override { return Realloc(p, size); }
    void FreeDbg(void* p, const char*, uint32_t) override { Free(p); }
    void* MoveTo(Allocator*, void*, uint32_t) override { return nullptr; }
    void* MoveToDbg(Allocator*, void*, uint32_t, uint32_t, const char*, uint32_t) override { return nullptr; }
    void BeginTag(const char* name) override;
    void EndTag() override;
    void LoaderBegin() override;
    void LoaderEnd() override;

    const Entry& GetEntry(uint32_t i) const { return m_ast_Entries[i]; }

    static void* operator new(size_t size);
    static void operator delete(void* p);

private:
    // First entry whose maximum covers the size rounded up to 16; EntryCount when none.
    uint32_t EntryFor(uint32_t size) const;
    // Malloc of what the main pool's thread cache does not serve.
    [[gnu::noinline]] void* MallocElsewhere(uint32_t size);

    Entry m_ast_Entries[EntryCount];
    // The first entry when it is a pool (the main heap's), called without
    // going through the interface; null otherwise.
    PoolAllocator* m_pst_Pool;
    // The second entry when it is a packed allocator, likewise.
    PackedAllocator* m_pst_Packed;
};
