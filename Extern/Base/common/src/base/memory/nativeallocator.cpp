// The native allocator. The host's C library heap may hand out addresses
// above 4 GB (always so under the address sanitizer), so the process heap is
// kept here over the host's low virtual memory: size classes carved from 1 MB
// arenas, and a mapping of its own for every block above 64 KB.
#include "NativeAllocator.h"

#include <cstring>

#include "MemoryReport.h"
#include "Ptr32.h"

namespace
{
struct NativeHeader
{
    uint32_t ul_Magic;
    uint32_t ul_Class; // LargeClass: a mapping of its own
    uint32_t ul_Usable;
    uint32_t ul_Pad;
};
static_assert(sizeof(NativeHeader) == 16);

constexpr uint32_t NativeMagic = 0x4E415456u;
constexpr uint32_t LargeClass = 0xFFu;
constexpr uint32_t MinBlock = 32;

NativeHeader* HeaderOf(const void* p)
{
    return reinterpret_cast<NativeHeader*>(const_cast<uint8_t*>(static_cast<const uint8_t*>(p)) - sizeof(NativeHeader));
}
} // namespace

NativeAllocator::NativeAllocator()
{
    InitializeCriticalSection(&m_st_Lock);
    std::memset(m_aul_FreeList, 0, sizeof(m_aul_FreeList));
    m_puc_Arena = m_puc_ArenaEnd = nullptr;
}

NativeAllocator::~NativeAllocator()
{
    // The heap's memory stays mapped: blocks may still be in use by code that
    // runs after the allocators are gone.
    DeleteCriticalSection(&m_st_Lock);
}

void* NativeAllocator::MallocLocked(uint32_t size)
{
    const uint64_t need = static_cast<uint64_t>(size) + sizeof(NativeHeader);
    uint32_t k = 0;
    while (k < ClassCount && (static_cast<uint64_t>(MinBlock) << k) < need)
        ++k;
    NativeHeader* h;
    if (k == ClassCount)
    {
        const uint64_t bytes = (need + 0xFFF) & ~static_cast<uint64_t>(0xFFF);
        if (bytes > 0xFFFFF000u)
            return nullptr;
        h = static_cast<NativeHeader*>(VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
        if (!h)
            return nullptr;
        h->ul_Class = LargeClass;
        h->ul_Usable = static_cast<uint32_t>(bytes - sizeof(NativeHeader));
    }
    else
    {
        const uint32_t block = MinBlock << k;
        if (m_aul_FreeList[k])
        {
            h = reinterpret_cast<NativeHeader*>(static_cast<uintptr_t>(m_aul_FreeList[k]));
            m_aul_FreeList[k] = *reinterpret_cast<uint32_t*>(h + 1);
        }
        else
        {
            if (!m_puc_Arena || static_cast<uint32_t>(m_puc_ArenaEnd - m_puc_Arena) < block)
            {
                // The rest of the old arena is left unused.
                void* arena = VirtualAlloc(nullptr, ArenaSize, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
                if (!arena)
                    return nullptr;
                m_puc_Arena = static_cast<uint8_t*>(arena);
                m_puc_ArenaEnd = m_puc_Arena + ArenaSize;
            }
            h = reinterpret_cast<NativeHeader*>(m_puc_Arena);
            m_puc_Arena += block;
        }
        h->ul_Class = k;
        h->ul_Usable = block - sizeof(NativeHeader);
    }
    h->ul_Magic = NativeMagic;
    h->ul_Pad = 0;
    return h + 1;
}

void NativeAllocator::FreeLocked(void* p)
{
    NativeHeader* h = HeaderOf(p);
    if (h->ul_Magic != NativeMagic || (h->ul_Class >= ClassCount && h->ul_Class != LargeClass))
        nok::MemoryFatal(GetMemoryCategory(), "Extern/Base/common/src/base/memory/nativeallocator", __LINE__,
                         "NativeAllocator::Free(): Invalid block at address: 0x%08X", host::Addr32(p));
    h->ul_Magic = 0;
    if (h->ul_Class == LargeClass)
    {
        VirtualFree(h, 0, MEM_RELEASE);
        return;
    }
    *reinterpret_cast<uint32_t*>(h + 1) = m_aul_FreeList[h->ul_Class];
    m_aul_FreeList[h->ul_Class] = host::Addr32(h);
}

void* NativeAllocator::Malloc(uint32_t size)
{
    EnterCriticalSection(&m_st_Lock);
    void* p = MallocLocked(size);
    LeaveCriticalSection(&m_st_Lock);
    return p;
}

void NativeAllocator::Free(void* p)
{
    if (!p)
        return;
    EnterCriticalSection(&m_st_Lock);
    FreeLocked(p);
    LeaveCriticalSection(&m_st_Lock);
}

void* NativeAllocator::Realloc(void* p, uint32_t size)
{
    if (!p)
        return Malloc(size);
    EnterCriticalSection(&m_st_Lock);
    void* result = p;
    const uint32_t usable = HeaderOf(p)->ul_Usable;
    if (size > usable)
    {
        result = MallocLocked(size);
        if (result)
        {
            std::memcpy(result, p, usable);
            FreeLocked(p);
        }
    }
    LeaveCriticalSection(&m_st_Lock);
    return result;
}

bool NativeAllocator::Validate()
{
    EnterCriticalSection(&m_st_Lock);
    LeaveCriticalSection(&m_st_Lock);
    return true;
}

bool NativeAllocator::IsValid(void*)
{
    EnterCriticalSection(&m_st_Lock);
    LeaveCriticalSection(&m_st_Lock);
    return true;
}

uint32_t NativeAllocator::UsableSize(const void* p)
{
    return HeaderOf(p)->ul_Usable;
}
