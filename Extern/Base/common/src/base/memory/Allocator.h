// The allocator interface of the Base library and the allocator selection.
//
// Every block of engine memory comes from an Allocator. Code names an
// allocator by a small type number (0 pool, 1 "BigAlloc", 2 main heap,
// 4 native heap) and releases any page-table block with nok::Free, which finds
// the owner of the block's 4 KB page without knowing who allocated it.
#pragma once

#include <cstddef>
#include <cstdint>

class BlockWriter;

class Allocator
{
public:
    // Flags of DumpStatistics.
    enum : uint32_t
    {
        Dump_Usage = 1,
        Dump_Allocations = 2,
        Dump_Tags = 4,
        Dump_FreeLists = 8,
    };

    virtual ~Allocator() = default;
    virtual void* Malloc(uint32_t size) = 0;
    virtual void Free(void* p) = 0;
    virtual void Reset() = 0;
    virtual void* Realloc(void* p, uint32_t size) = 0;
    // lower and upper bounds are accepted and not applied; a null stream is the debugger stream.
    virtual void DumpStatistics(uint32_t flags, const uint32_t* lower = nullptr, const uint32_t* upper = nullptr,
                                BlockWriter* stream = nullptr, const char* header = nullptr) = 0;
    virtual void Reserved6(uint32_t) {}
    virtual bool Validate() { return true; }
    virtual bool IsValid(void*) { return true; }
    virtual uint32_t GetMaxBlockSize() = 0;
    virtual int32_t GetCategory() = 0;
    virtual void* MallocDbg(uint32_t size, uint32_t reserved, const char* file, uint32_t line) = 0;
    virtual void* ReallocDbg(void* p, uint32_t size, uint32_t reserved, const char* file, uint32_t line) = 0;
    virtual void FreeDbg(void* p, const char* file, uint32_t line) = 0;
    virtual void* MoveTo(Allocator* target, void* p, uint32_t size) = 0;
    virtual void* MoveToDbg(Allocator* target, void* p, uint32_t size, uint32_t reserved, const char* file,
                            uint32_t line) = 0;
    virtual void BeginTag(const char*) {}
    virtual void EndTag() {}
    virtual void LoaderBegin() {}
    virtual void LoaderEnd() {}
    virtual void Reserved20(uint32_t, uint32_t) {}

    // Malloc / Realloc of the allocator, raising nok::MemoryException
    // ("There is not enough memory!") instead of returning null.
    static void* MallocOrThrow(Allocator* allocator, uint32_t size);
    static void* ReallocOrThrow(Allocator* allocator, void* p, uint32_t size);

    // The "Memory" category of the error manager (registered on first use).
    static int32_t GetMemoryCategory();

protected:
    // Common construction: ensures the debugger stream and the "Memory" category.
    Allocator();
    // Adds a category under parent with the three allocator option names.
    static int32_t RegisterCategory(int32_t parent, const char* name);
    // Moves a block to target: the target allocates size, the smaller of usable and size is copied.
    void* MoveBlock(Allocator* target, void* p, uint32_t usable, uint32_t size);
};

namespace nok
{
enum : uint32_t
{
    Allocator_Pool = 0,
    Allocator_Packed = 1,
    Allocator_Main = 2,
    Allocator_Native = 4,
    Allocator_TypeCount = 5,
};

// Cached allocators by type; an entry is null until the type is first selected.
extern Allocator* g_apst_Allocators[Allocator_TypeCount];

// The allocator of a type, created on first use; null for types 3 and above 4,
// and after the allocator was destroyed at exit.
Allocator* SelectAllocator(uint32_t type);

inline Allocator* GetAllocator(uint32_t type)
{
    Allocator* a = type < Allocator_TypeCount ? g_apst_Allocators[type] : nullptr;
    return a ? a : SelectAllocator(type);
}

inline Allocator* GetMainAllocator()
{
    return GetAllocator(Allocator_Main);
}

// The allocator that owns the 4 KB page holding p. Reads the page table without
// a lock. A page without owner is a fatal error: it never returns null.
Allocator* GetAllocatorOwner(const void* p);

// Releases a block of any page-table allocator; null is ignored.
void Free(void* p);
} // namespace nok
