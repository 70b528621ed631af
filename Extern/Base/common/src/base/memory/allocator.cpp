// Allocator selection, the owner lookup and release through the page table,
// the hybrid main heap, the registry of the allocators' error categories and
// the global operator new and delete over the main heap.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "Allocator.h"
#include "HybridAllocator.h"
#include "MemoryReport.h"
#include "NativeAllocator.h"
#include "PackedAllocator.h"
#include "PageManager.h"
#include "PoolAllocator.h"
#include "PoolAllocatorInline.h"
#include "base/DebuggerStream.h"
#include "base/ErrorManager.h"
#include "base/Exception.h"
#include "base/InstanceManager.h"
#include "base/MessageBox.h"

namespace nok
{
Allocator* g_apst_Allocators[Allocator_TypeCount];
}

namespace
{
// Guard bits by type: set on creation, kept after destruction.
uint8_t g_uc_AllocatorGuards;
int32_t g_i_MemoryCategory = -1;
SingletonStorage<NativeAllocator> g_NativeStorage;

const char* const AllocatorSource = "Extern/Base/common/src/base/memory/allocator";

// The exit routine of a type: forget the allocator under the lock and write
// the leak report of the pool and the packed allocator. The allocator and its
// pages stay: globals built before the first allocation (standard library and
// test framework objects) are destroyed after these routines and still read
// their blocks, so unmapping them here would crash the exit. Their frees are
// ignored from then on (nok::Free once the page manager is gone).
template <uint32_t Type> void ExitAllocator()
{
    CRITICAL_SECTION* lock = InstanceManager::GetLock();
    if (lock)
        EnterCriticalSection(lock);
    Allocator* a = nok::g_apst_Allocators[Type];
    nok::g_apst_Allocators[Type] = nullptr;
    if (a && (Type == nok::Allocator_Pool || Type == nok::Allocator_Packed))
        a->DumpStatistics(Allocator::Dump_Allocations);
    if (lock)
        LeaveCriticalSection(lock);
}

Allocator* CreateAllocator(uint32_t type)
{
    switch (type)
    {
    case nok::Allocator_Pool:
        return new PoolAllocator;
    case nok::Allocator_Packed:
        return new PackedAllocator("BigAlloc", 256);
    case nok::Allocator_Main:
    {
        Allocator* pool = nok::GetAllocator(nok::Allocator_Pool);
        Allocator* packed = nok::GetAllocator(nok::Allocator_Packed);
        if (!pool || !packed)
            return nullptr;
        return new HybridAllocator(pool, false, packed, false);
    }
    case nok::Allocator_Native:
        return g_NativeStorage.Construct();
    default:
        return nullptr;
    }
}

void (*const g_apfn_Exit[nok::Allocator_TypeCount])() = {
    &ExitAllocator<0>, &ExitAllocator<1>, &ExitAllocator<2>, nullptr, &ExitAllocator<4>,
};

inline uint64_t Round16(uint32_t size)
{
    return (static_cast<uint64_t>(size) + 15) & ~static_cast<uint64_t>(15);
}
} // namespace

// ---------------------------------------------------------------------------
// Reports

namespace nok
{
void MemoryFatal(int32_t category, const char* file, uint32_t line, const char* format, ...)
{
    ErrorManager* em = ErrorManager::GetInstance();
    if (em)
    {
        EnterCriticalSection(em->GetLock());
        va_list args;
        va_start(args, format);
        const char* text = em->FormatMessageV(format, args);
        va_end(args);
        const uint32_t answer = em->Fatal(category, text, file, line);
        LeaveCriticalSection(em->GetLock());
        if (answer == nok::Answer_Yes)
            DebugBreak();
    }
    ErrorManager::Exit();
}

uint32_t MemoryWarning(int32_t category, bool* stopFlag, const char* file, uint32_t line, const char* format, ...)
{
    ErrorManager* em = ErrorManager::GetInstance();
    if (!em)
        return nok::Answer_Ignore;
    EnterCriticalSection(em->GetLock());
    va_list args;
    va_start(args, format);
    const char* text = em->FormatMessageV(format, args);
    va_end(args);
    const uint32_t answer = em->Warning(category, stopFlag, text, file, line);
    LeaveCriticalSection(em->GetLock());
    if (answer == nok::Answer_Retry)
        DebugBreak();
    return answer;
}
} // namespace nok

// ---------------------------------------------------------------------------
// Allocator

Allocator::Allocator()
{
    nok::DebuggerStream::GetInstance();
    GetMemoryCategory();
}

int32_t Allocator::RegisterCategory(int32_t parent, const char* name)
{
    ErrorManager* em = ErrorManager::GetInstance();
    if (!em)
        return -1;
    const int32_t category = em->AddCategory(parent, name);
    if (category >= 0)
    {
        em->AddOption(category, "Validate FreeList");
        em->AddOption(category, "Auto-Validate Allocator");
        em->AddOption(category, "Real-Time Logging");
    }
    return category;
}

int32_t Allocator::GetMemoryCategory()
{
    if (g_i_MemoryCategory < 0)
        g_i_MemoryCategory = RegisterCategory(ErrorManager::Category_Base, "Memory");
    return g_i_MemoryCategory;
}

void* Allocator::MallocOrThrow(Allocator* allocator, uint32_t size)
{
    void* p = allocator ? allocator->Malloc(size) : nullptr;
    if (!p)
        throw nok::MemoryException("There is not enough memory!");
    return p;
}

void* Allocator::ReallocOrThrow(Allocator* allocator, void* p, uint32_t size)
{
    void* q = allocator ? allocator->Realloc(p, size) : nullptr;
    if (!q)
        throw nok::MemoryException("There is not enough memory!");
    return q;
}

void* Allocator::MoveBlock(Allocator* target, void* p, uint32_t usable, uint32_t size)
{
    void* q = target ? target->Malloc(size) : nullptr;
    if (!q)
        return nullptr;
    std::memcpy(q, p, usable < size ? usable : size);
    Free(p);
    return q;
}

// ---------------------------------------------------------------------------
// Selection, owner lookup and release

Allocator* nok::SelectAllocator(uint32_t type)
{
    if (type >= Allocator_TypeCount || !g_apfn_Exit[type])
        return nullptr;
    CRITICAL_SECTION* lock = InstanceManager::GetLock();
    if (!lock)
        return nullptr;
    EnterCriticalSection(lock);
    const uint8_t guard = static_cast<uint8_t>(1u << type);
    if (!g_apst_Allocators[type] && !(g_uc_AllocatorGuards & guard))
    {
        g_uc_AllocatorGuards |= guard;
        Allocator* a = nullptr;
        try
        {
            a = CreateAllocator(type);
        }
        catch (...)
        {
            g_uc_AllocatorGuards &= static_cast<uint8_t>(~guard);
            LeaveCriticalSection(lock);
            throw;
        }
        if (a)
        {
            g_apst_Allocators[type] = a;
            std::atexit(g_apfn_Exit[type]);
        }
        else
            g_uc_AllocatorGuards &= static_cast<uint8_t>(~guard);
    }
    Allocator* result = g_apst_Allocators[type];
    LeaveCriticalSection(lock);
    return result;
}

Allocator* nok::GetAllocatorOwner(const void* p)
{
    const PageTableEntry* e = PageManager::Entry(p);
    if (!e && !PageManager::Peek() && !PageManager::IsDead())
    {
        PageManager::GetInstance();
        e = PageManager::Entry(p);
    }
    Allocator* owner = e ? e->pst_Owner.Get() : nullptr;
    if (!owner)
        nok::MemoryFatal(Allocator::GetMemoryCategory(), AllocatorSource, 179,
                         "Unable to find an allocator owner for allocation at address: 0x%08X",
                         static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p)));
    return owner;
}

namespace
{
// Every block but a main-pool one, out of line so that the common case
// stays a leaf without a stack frame.
[[gnu::noinline]] void FreeElsewhere(void* p, Allocator* pool)
{
    // Once the page manager is gone at exit, every page went back with it.
    if (!p || PageManager::IsDead())
        return;
    Allocator* owner = nok::GetAllocatorOwner(p);
    if (owner == pool)
        static_cast<PoolAllocator*>(owner)->CachedFree(p);
    else
        owner->Free(p);
}
} // namespace

void nok::Free(void* p)
{
    // Most blocks are the main pool's: straight to its thread cache. The
    // table's range is empty once the page manager is gone, and null lies
    // below it.
    const PageTableEntry* e = PageManager::Entry(p);
    Allocator* pool = g_apst_Allocators[Allocator_Pool];
    if (e && pool && e->pst_Owner.Get() == pool)
    {
        static_cast<PoolAllocator*>(pool)->CachedFree(p);
        return;
    }
    FreeElsewhere(p, pool);
}

// ---------------------------------------------------------------------------
// HybridAllocator

HybridAllocator::HybridAllocator(Allocator* first, bool ownsFirst, Allocator* second, bool ownsSecond)
{
    PageManager::GetInstance();
    m_ast_Entries[0] = {first, first->GetMaxBlockSize(), static_cast<uint8_t>(ownsFirst)};
    m_ast_Entries[1] = {second, second->GetMaxBlockSize(), static_cast<uint8_t>(ownsSecond)};
    // A pool in front takes every request up to its maximum: see Malloc.
    m_pst_Pool = dynamic_cast<PoolAllocator*>(first);
    m_pst_Packed = dynamic_cast<PackedAllocator*>(second);
}

HybridAllocator::~HybridAllocator()
{
    for (Entry& e : m_ast_Entries)
    {
        if (e.uc_Owned)
            delete e.pst_Allocator;
    }
}

void* HybridAllocator::operator new(size_t size)
{
    return MallocOrThrow(nok::GetAllocator(nok::Allocator_Native), static_cast<uint32_t>(size));
}

void HybridAllocator::operator delete(void* p)
{
    if (Allocator* native = nok::GetAllocator(nok::Allocator_Native))
        native->Free(p);
}

uint32_t HybridAllocator::EntryFor(uint32_t size) const
{
    const uint64_t rounded = Round16(size);
    for (uint32_t i = 0; i < EntryCount; ++i)
    {
        if (m_ast_Entries[i].ul_MaxBlockSize >= rounded)
            return i;
    }
    return EntryCount;
}

void* HybridAllocator::Malloc(uint32_t size)
{
    // The first entry's maximum is the pool's 256, and size <= 256 is the
    // same as size rounded up to 16 <= 256. The main heap's pool serves
    // through the thread's cache; everything else is out of line, so that
    // a hit needs no stack frame.
    PoolAllocator* pool = m_pst_Pool;
    if (size <= PoolAllocator::MaxBlockSize && pool && pool == nok::g_apst_Allocators[nok::Allocator_Pool])
        return pool->CachedMalloc(size);
    return MallocElsewhere(size);
}

void* HybridAllocator::MallocElsewhere(uint32_t size)
{
    if (m_pst_Pool && size <= PoolAllocator::MaxBlockSize)
        return m_pst_Pool->MallocBlock(size);
    const uint32_t i = EntryFor(size);
    return i < EntryCount ? m_ast_Entries[i].pst_Allocator->Malloc(size) : nullptr;
}

void HybridAllocator::Free(void* p)
{
    // The main heap frees as nok::Free does: its pool's blocks through the
    // thread cache, not the pool's locked path.
    PoolAllocator* pool = m_pst_Pool;
    if (pool && pool == nok::g_apst_Allocators[nok::Allocator_Pool])
    {
        const PageTableEntry* e = PageManager::Entry(p);
        if (e && e->pst_Owner.Get() == pool)
            pool->CachedFree(p);
        else
            FreeElsewhere(p, pool);
    }
    else if (p)
        nok::GetAllocatorOwner(p)->Free(p);
}

void* HybridAllocator::Realloc(void* p, uint32_t size)
{
    if (!p)
        return Malloc(size);
    Allocator* owner = nok::GetAllocatorOwner(p);
    const uint32_t found = EntryFor(size);
    // The main heap's own pair is called directly, without the interface.
    if (m_pst_Pool && m_pst_Packed)
    {
        if (owner == m_pst_Packed && found == 1)
            return m_pst_Packed->PackedAllocator::Realloc(p, size);
        if (owner == m_pst_Pool && found == 0)
            return m_pst_Pool->PoolAllocator::Realloc(p, size);
        // Out of the main pool: its block goes through the thread cache, as
        // any free of it does (a marked one takes the checked path).
        const uint32_t usable =
            owner == m_pst_Pool && found == 1 && m_pst_Pool == nok::g_apst_Allocators[nok::Allocator_Pool]
                ? m_pst_Pool->CachedBlockSize(p)
                : 0;
        if (usable)
        {
            void* q = m_pst_Packed->PackedAllocator::Malloc(size);
            if (!q)
                return nullptr; // the block stays valid
            std::memcpy(q, p, usable < size ? usable : size);
            m_pst_Pool->CachedFree(p);
            return q;
        }
    }
    uint32_t next = 0;
    if (found < EntryCount)
    {
        Allocator* target = m_ast_Entries[found].pst_Allocator;
        if (target == owner)
            return owner->Realloc(p, size);
        if (void* q = owner->MoveTo(target, p, size))
            return q;
        next = found + 1;
    }
    for (uint32_t i = next; i < EntryCount; ++i)
    {
        if (void* q = owner->MoveTo(m_ast_Entries[i].pst_Allocator, p, size))
            return q;
    }
    return nullptr;
}

void HybridAllocator::Reset()
{
    for (Entry& e : m_ast_Entries)
        e.pst_Allocator->Reset();
}

void HybridAllocator::DumpStatistics(uint32_t flags, const uint32_t* lower, const uint32_t* upper, BlockWriter* stream,
                                     const char* header)
{
    if (flags & 0x60)
        return;
    for (Entry& e : m_ast_Entries)
        e.pst_Allocator->DumpStatistics(flags, lower, upper, stream, header);
}

bool HybridAllocator::Validate()
{
    bool ok = true;
    for (Entry& e : m_ast_Entries)
        ok = e.pst_Allocator->Validate() && ok;
    return ok;
}

bool HybridAllocator::IsValid(void* p)
{
    return nok::GetAllocatorOwner(p)->IsValid(p);
}

uint32_t HybridAllocator::GetMaxBlockSize()
{
    const uint32_t a = m_ast_Entries[0].ul_MaxBlockSize;
    const uint32_t b = m_ast_Entries[1].ul_MaxBlockSize;
    return a > b ? a : b;
}

void HybridAllocator::BeginTag(const char* name)
{
    for (Entry& e : m_ast_Entries)
        e.pst_Allocator->BeginTag(name);
}

void HybridAllocator::EndTag()
{
    for (Entry& e : m_ast_Entries)
        e.pst_Allocator->EndTag();
}

void HybridAllocator::LoaderBegin()
{
    for (Entry& e : m_ast_Entries)
        e.pst_Allocator->LoaderBegin();
}

void HybridAllocator::LoaderEnd()
{
    for (Entry& e : m_ast_Entries)
        e.pst_Allocator->LoaderEnd();
}

// ---------------------------------------------------------------------------
// Global operator new and delete: the main heap.

namespace
{
void* HeapNew(size_t size)
{
    if (size > 0xFFFFFFFFu)
        throw std::bad_alloc();
    Allocator* heap = nok::GetMainAllocator();
    void* p = heap ? heap->Malloc(static_cast<uint32_t>(size)) : nullptr;
    if (!p)
        throw std::bad_alloc();
    return p;
}

void* HeapNewNoThrow(size_t size) noexcept
{
    try
    {
        return HeapNew(size);
    }
    catch (...)
    {
        return nullptr;
    }
}

// Main-heap blocks are 16-byte aligned; a stricter alignment over-allocates
// and keeps the block's start just before the aligned address.
void* HeapNewAligned(size_t size, std::align_val_t align)
{
    const size_t a = static_cast<size_t>(align);
    if (a <= 16)
        return HeapNew(size);
    if (size > 0xFFFFFFFFu - a - 16)
        throw std::bad_alloc();
    uint8_t* raw = static_cast<uint8_t*>(HeapNew(size + a + 16));
    uintptr_t aligned = (reinterpret_cast<uintptr_t>(raw) + 16 + a - 1) & ~(static_cast<uintptr_t>(a) - 1);
    reinterpret_cast<void**>(aligned)[-1] = raw;
    return reinterpret_cast<void*>(aligned);
}

void HeapDeleteAligned(void* p, std::align_val_t align) noexcept
{
    if (!p)
        return;
    if (static_cast<size_t>(align) <= 16)
        nok::Free(p);
    else
        nok::Free(reinterpret_cast<void**>(p)[-1]);
}
} // namespace

void* operator new(size_t size)
{
    return HeapNew(size);
}

void* operator new[](size_t size)
{
    return HeapNew(size);
}

void* operator new(size_t size, const std::nothrow_t&) noexcept
{
    return HeapNewNoThrow(size);
}

void* operator new[](size_t size, const std::nothrow_t&) noexcept
{
    return HeapNewNoThrow(size);
}

void* operator new(size_t size, std::align_val_t align)
{
    return HeapNewAligned(size, align);
}

void* operator new[](size_t size, std::align_val_t align)
{
    return HeapNewAligned(size, align);
}

void* operator new(size_t size, std::align_val_t align, const std::nothrow_t&) noexcept
{
    try
    {
        return HeapNewAligned(size, align);
    }
    catch (...)
    {
        return nullptr;
    }
}

void* operator new[](size_t size, std::align_val_t align, const std::nothrow_t&) noexcept
{
    try
    {
        return HeapNewAligned(size, align);
    }
    catch (...)
    {
        return nullptr;
    }
}

void operator delete(void* p) noexcept
{
    nok::Free(p);
}

void operator delete[](void* p) noexcept
{
    nok::Free(p);
}

void operator delete(void* p, size_t) noexcept
{
    nok::Free(p);
}

void operator delete[](void* p, size_t) noexcept
{
    nok::Free(p);
}

void operator delete(void* p, const std::nothrow_t&) noexcept
{
    nok::Free(p);
}

void operator delete[](void* p, const std::nothrow_t&) noexcept
{
    nok::Free(p);
}

void operator delete(void* p, std::align_val_t align) noexcept
{
    HeapDeleteAligned(p, align);
}

void operator delete[](void* p, std::align_val_t align) noexcept
{
    HeapDeleteAligned(p, align);
}

void operator delete(void* p, size_t, std::align_val_t align) noexcept
{
    HeapDeleteAligned(p, align);
}

void operator delete[](void* p, size_t, std::align_val_t align) noexcept
{
    HeapDeleteAligned(p, align);
}

void operator delete(void* p, std::align_val_t align, const std::nothrow_t&) noexcept
{
    HeapDeleteAligned(p, align);
}

void operator delete[](void* p, std::align_val_t align, const std::nothrow_t&) noexcept
{
    HeapDeleteAligned(p, align);
}
