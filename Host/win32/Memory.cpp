// Virtual memory below 4 GB. Engine records keep addresses in 4-byte fields,
// so every reservation is placed by hand in the low 4 GB: mmap with
// MAP_FIXED_NOREPLACE at a moving cursor, and a look at /proc/self/maps for a
// gap when the cursor's place is taken. Reservations are PROT_NONE and
// MAP_NORESERVE; committing makes pages accessible, decommitting drops them.
#include "Kernel.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <map>
#include <mutex>
#include <new>
#include <vector>

#include <sys/mman.h>
#include <sys/sysinfo.h>

#ifndef MAP_FIXED_NOREPLACE
// Headers that predate the flag still compile with this. A running kernel that ignores it is
// caught by the address comparison in TryMapAt.
#define MAP_FIXED_NOREPLACE 0x100000
#endif

#if defined(__SANITIZE_ADDRESS__)
#define VAREK_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// The test sits in its own nested #if because a compiler without __has_feature could not parse the
// call in a combined condition.
#define VAREK_ASAN 1
#endif
#endif

namespace
{
constexpr uintptr_t kPage = 4096;
// Like kPage a power of two, which the masks in RoundUp and VirtualAlloc rely on.
constexpr uintptr_t kGranularity = 65536;
constexpr uintptr_t kLowest = 0x10000000;
#ifdef VAREK_ASAN
// Above 0x7fff8000 lies the sanitizer's shadow memory.
constexpr uintptr_t kHighest = 0x7FFF0000;
#else
// Exclusive upper bound. Even the end address of the last possible reservation still fits in 32
// bits.
constexpr uintptr_t kHighest = 0xFFFF0000;
#endif

// The engine's own heap sits on VirtualAlloc and replaces the global
// operator new: the bookkeeping here takes its memory from malloc.
using host::kernel::MallocAllocator;

// One entry per VirtualAlloc region. The size is a whole number of pages and protect has exactly
// size / kPage elements, so an address inside the region always has a valid index.
struct Reservation
{
    uintptr_t size = 0;
    // Per page: 0 = reserved only, else the PAGE_* value it is committed with.
    std::vector<uint8_t, MallocAllocator<uint8_t>> protect;
};

using ReservationMap =
    std::map<uintptr_t, Reservation, std::less<uintptr_t>, MallocAllocator<std::pair<const uintptr_t, Reservation>>>;

std::mutex g_lock; // constant-initialised: usable from any static constructor

// By base address. Built on first use and never destroyed, since static
// constructors and destructors of the engine reserve and release too.
ReservationMap& Reservations()
{
    // Placement new into static storage keeps the map object itself off the global operator new,
    // and the map's allocator does the same for its nodes. Callers hold g_lock, as the map has no
    // locking of its own.
    alignas(ReservationMap) static unsigned char s_storage[sizeof(ReservationMap)];
    static ReservationMap* s_map = new (s_storage) ReservationMap();
    return *s_map;
}
// Where the next reservation without a wished address is tried first. Guarded by g_lock and kept
// on a 64 KB boundary.
uintptr_t g_cursor = kLowest;

// Works only when to is a power of two: 5000 rounded to 4096 gives 8192, while 4096 stays 4096.
uintptr_t RoundUp(uintptr_t v, uintptr_t to)
{
    return (v + to - 1) & ~(to - 1);
}

// Looks at the low byte only, so modifier flags in the higher bits are ignored. The result -1
// marks a value that is not supported; VirtualAlloc and VirtualProtect test for it before they
// change anything, which is why Commit does not.
int ProtFrom(DWORD protect)
{
    switch (protect & 0xFFu)
    {
    case PAGE_NOACCESS:
        return PROT_NONE;
    case PAGE_READONLY:
        return PROT_READ;
    case PAGE_READWRITE:
    // The mappings are private and anonymous, so write-copy needs nothing beyond ordinary read and
    // write access.
    case PAGE_WRITECOPY:
        return PROT_READ | PROT_WRITE;
    case PAGE_EXECUTE:
        return PROT_EXEC;
    case PAGE_EXECUTE_READ:
        return PROT_READ | PROT_EXEC;
    case PAGE_EXECUTE_READWRITE:
        return PROT_READ | PROT_WRITE | PROT_EXEC;
    default:
        return -1;
    }
}

bool TryMapAt(uintptr_t at, uintptr_t size)
{
    // The last test catches a sum that wraps around and would otherwise look like a low end
    // address.
    if (at < kLowest || at + size > kHighest || at + size < at)
        return false;
    // With this flag the kernel refuses a range that overlaps an existing mapping, whereas plain
    // MAP_FIXED would silently replace memory that belongs to someone else.
    void* p = mmap(reinterpret_cast<void*>(at), size, PROT_NONE,
                   MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_FIXED_NOREPLACE, -1, 0);
    if (p == MAP_FAILED)
        return false;
    if (reinterpret_cast<uintptr_t>(p) != at)
    {
        // A kernel without MAP_FIXED_NOREPLACE took it as a hint only.
        munmap(p, size);
        return false;
    }
    return true;
}

// First granular gap of the size between from and to, from the process map.
uintptr_t FindGap(uintptr_t from, uintptr_t to, uintptr_t size)
{
    FILE* f = std::fopen("/proc/self/maps", "r");
    if (f == nullptr)
        return 0;
    uintptr_t candidate = RoundUp(from, kGranularity);
    char line[512];
    while (std::fgets(line, sizeof line, f) != nullptr)
    {
        unsigned long long lo = 0, hi = 0;
        if (std::sscanf(line, "%llx-%llx", &lo, &hi) != 2)
            continue;
        if (hi <= candidate)
            continue;
        // The gap before this mapping is large enough. Otherwise the candidate moves past the
        // mapping: with 0x10000000-0x10005000 in use, the next one is 0x10010000.
        if (lo >= candidate + size)
            break;
        candidate = RoundUp(static_cast<uintptr_t>(hi), kGranularity);
        if (candidate + size > to)
            break;
    }
    std::fclose(f);
    return candidate + size <= to ? candidate : 0;
}

// Returns the base or 0, and leaves moving the cursor to VirtualAlloc. Freed space below the
// cursor is used again only when nothing fits from the cursor upwards.
uintptr_t ReserveAnywhere(uintptr_t size)
{
    if (TryMapAt(g_cursor, size))
        return g_cursor;
    // Other code in the process can map memory without taking g_lock, so a gap may be gone between
    // reading the process map and claiming it. Each attempt reads the map afresh, and the limit
    // keeps the loop finite.
    for (int attempt = 0; attempt < 8; ++attempt)
    {
        uintptr_t at = FindGap(g_cursor, kHighest, size);
        if (at == 0)
            at = FindGap(kLowest, kHighest, size);
        if (at == 0)
            return 0;
        if (TryMapAt(at, size))
            return at;
    }
    return 0;
}

// The reservation holding [p, p + size), or end().
ReservationMap::iterator FindReservation(uintptr_t p, uintptr_t size)
{
    // upper_bound gives the first base above p, so the entry before it is the only one that can
    // hold p. With bases 0x10000000 and 0x10020000, p = 0x10021000 leads to the second. A range
    // that runs on into a neighbouring reservation is refused.
    auto it = Reservations().upper_bound(p);
    if (it == Reservations().begin())
        return Reservations().end();
    --it;
    if (p < it->first || p + size > it->first + it->second.size || p + size < p)
        return Reservations().end();
    return it;
}

// Also serves VirtualProtect. Bounds must be page-aligned and inside r. The table is written only
// after mprotect succeeds, so a failure leaves the recorded values as they were.
bool Commit(Reservation& r, uintptr_t base, uintptr_t from, uintptr_t to, DWORD protect)
{
    const int prot = ProtFrom(protect);
    if (mprotect(reinterpret_cast<void*>(from), to - from, prot) != 0)
        return false;
    for (uintptr_t p = from; p < to; p += kPage)
        r.protect[(p - base) / kPage] = static_cast<uint8_t>(protect & 0xFFu);
    return true;
}

void Decommit(Reservation& r, uintptr_t base, uintptr_t from, uintptr_t to)
{
    // Dropping private anonymous pages discards their contents; if they are committed again, they
    // read as zero.
    madvise(reinterpret_cast<void*>(from), to - from, MADV_DONTNEED);
    mprotect(reinterpret_cast<void*>(from), to - from, PROT_NONE);
    for (uintptr_t p = from; p < to; p += kPage)
        r.protect[(p - base) / kPage] = 0;
}
} // namespace

LPVOID VirtualAlloc(LPVOID lpAddress, SIZE_T dwSize, DWORD flAllocationType, DWORD flProtect)
{
    const bool reserve = (flAllocationType & MEM_RESERVE) != 0;
    const bool commit = (flAllocationType & MEM_COMMIT) != 0;
    if (dwSize == 0 || (!reserve && !commit) || ProtFrom(flProtect) < 0)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (dwSize > kHighest)
    {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    // Held to the end, so that choosing a place, moving the cursor and recording the region form
    // one step for all callers.
    std::lock_guard<std::mutex> guard(g_lock);
    const uintptr_t wanted = reinterpret_cast<uintptr_t>(lpAddress);

    // A commit without an address has no region to refer to, so it reserves one as well.
    if (reserve || wanted == 0)
    {
        // A new region: the base on the 64 KB grid, the size in whole pages.
        const uintptr_t base = wanted & ~(kGranularity - 1);
        // Measured from the rounded-down base, so the whole requested range is covered: 0x1800
        // bytes at 0x20011000 give base 0x20010000, end 0x20013000 and size 0x3000.
        const uintptr_t size = RoundUp(wanted + dwSize, kPage) - base;
        uintptr_t at = 0;
        if (wanted != 0)
            at = TryMapAt(base, size) ? base : 0;
        else
        {
            // Whole 64 KB units are claimed and the unneeded tail is given back. For 5000 bytes
            // the size is 8192, so 65536 bytes are mapped and the last 57344 unmapped.
            at = ReserveAnywhere(RoundUp(size, kGranularity));
            if (at != 0 && RoundUp(size, kGranularity) != size)
                munmap(reinterpret_cast<void*>(at + size), RoundUp(size, kGranularity) - size);
        }
        if (at == 0)
        {
            SetLastError(wanted != 0 ? ERROR_INVALID_ADDRESS : ERROR_NOT_ENOUGH_MEMORY);
            return nullptr;
        }
        // Rounding up keeps the next base on the 64 KB grid: 8192 bytes at 0x10000000 move the
        // cursor to 0x10010000.
        if (wanted == 0)
            g_cursor = RoundUp(at + size, kGranularity);
        Reservation& r = Reservations()[at];
        r.size = size;
        // Must come before Commit, which writes into this table by page index.
        r.protect.assign(size / kPage, 0);
        if (commit && !Commit(r, at, at, at + size, flProtect))
        {
            // Undoes the reservation, so that a failed call leaves neither a mapping nor an entry
            // behind.
            munmap(reinterpret_cast<void*>(at), size);
            Reservations().erase(at);
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return nullptr;
        }
        return reinterpret_cast<LPVOID>(wanted != 0 ? (wanted & ~(kPage - 1)) : at);
    }

    // Commit inside an existing reservation; committed pages keep their contents.
    const uintptr_t from = wanted & ~(kPage - 1);
    // Every page touched by the range is committed: two bytes at 0x10000FFF cover the pages at
    // 0x10000000 and 0x10001000.
    const uintptr_t to = RoundUp(wanted + dwSize, kPage);
    auto it = FindReservation(from, to - from);
    if (it == Reservations().end())
    {
        SetLastError(ERROR_INVALID_ADDRESS);
        return nullptr;
    }
    if (!Commit(it->second, it->first, from, to, flProtect))
    {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    return reinterpret_cast<LPVOID>(from);
}

BOOL VirtualFree(LPVOID lpAddress, SIZE_T dwSize, DWORD dwFreeType)
{
    const uintptr_t p = reinterpret_cast<uintptr_t>(lpAddress);
    std::lock_guard<std::mutex> guard(g_lock);
    // Compared for equality, so a combination of release and decommit matches neither branch and
    // ends as an invalid parameter.
    if (dwFreeType == MEM_RELEASE)
    {
        // Only a whole region, named by its base, with size 0.
        auto it = Reservations().find(p);
        if (it == Reservations().end() || dwSize != 0)
        {
            SetLastError(it == Reservations().end() ? ERROR_INVALID_ADDRESS : ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        // The size is read from the entry, so unmapping has to come before the erase.
        munmap(reinterpret_cast<void*>(p), it->second.size);
        Reservations().erase(it);
        return TRUE;
    }
    if (dwFreeType == MEM_DECOMMIT)
    {
        // Size 0 means the whole region and is accepted only at its base; the 1 merely asks which
        // reservation holds p.
        auto it = FindReservation(p, dwSize == 0 ? 1 : dwSize);
        if (it == Reservations().end() || (dwSize == 0 && p != it->first))
        {
            SetLastError(ERROR_INVALID_ADDRESS);
            return FALSE;
        }
        const uintptr_t from = p & ~(kPage - 1);
        // Rounding outwards cannot leave the reservation, because its base and size are both
        // page-aligned.
        const uintptr_t to = dwSize == 0 ? it->first + it->second.size : RoundUp(p + dwSize, kPage);
        Decommit(it->second, it->first, from, to);
        return TRUE;
    }
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
}

BOOL VirtualProtect(LPVOID lpAddress, SIZE_T dwSize, DWORD flNewProtect, PDWORD lpflOldProtect)
{
    const uintptr_t p = reinterpret_cast<uintptr_t>(lpAddress);
    const uintptr_t from = p & ~(kPage - 1);
    const uintptr_t to = RoundUp(p + dwSize, kPage);
    std::lock_guard<std::mutex> guard(g_lock);
    auto it = FindReservation(from, to - from);
    if (it == Reservations().end() || ProtFrom(flNewProtect) < 0)
    {
        SetLastError(it == Reservations().end() ? ERROR_INVALID_ADDRESS : ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    Reservation& r = it->second;
    // All pages are checked before any is changed, so one uncommitted page makes the call fail
    // without partial effect.
    for (uintptr_t q = from; q < to; q += kPage)
        if (r.protect[(q - it->first) / kPage] == 0)
        {
            SetLastError(ERROR_INVALID_ADDRESS);
            return FALSE;
        }
    // Reports the first page only, even if later pages differ, and has to be read before Commit
    // overwrites the table.
    if (lpflOldProtect != nullptr)
        *lpflOldProtect = r.protect[(from - it->first) / kPage];
    if (!Commit(r, it->first, from, to, flNewProtect))
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return TRUE;
}

SIZE_T VirtualQuery(LPCVOID lpAddress, PMEMORY_BASIC_INFORMATION lpBuffer, SIZE_T dwLength)
{
    if (dwLength < sizeof(MEMORY_BASIC_INFORMATION))
    {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    const uintptr_t p = reinterpret_cast<uintptr_t>(lpAddress) & ~(kPage - 1);
    std::lock_guard<std::mutex> guard(g_lock);
    std::memset(lpBuffer, 0, sizeof *lpBuffer);
    lpBuffer->BaseAddress = reinterpret_cast<PVOID>(p);
    auto it = FindReservation(p, 1);
    if (it == Reservations().end())
    {
        // Free space up to the next reservation (or the top).
        auto next = Reservations().upper_bound(p);
        const uintptr_t end = next == Reservations().end() ? kHighest : next->first;
        // At or above kHighest there is no distance left to report, so a single page is given.
        lpBuffer->RegionSize = end > p ? end - p : kPage;
        lpBuffer->State = MEM_FREE;
        lpBuffer->Protect = PAGE_NOACCESS;
        return sizeof *lpBuffer;
    }
    const Reservation& r = it->second;
    size_t index = (p - it->first) / kPage;
    const uint8_t protect = r.protect[index];
    // Counts equal pages from the queried one onwards, not backwards. With page values 4, 4, 4, 0,
    // a query in the second page finds a run of 2 and a RegionSize of 8192. Reserved and committed
    // pages never share a run, since 0 stands for reserved.
    size_t run = 0;
    while (index + run < r.protect.size() && r.protect[index + run] == protect)
        ++run;
    lpBuffer->AllocationBase = reinterpret_cast<PVOID>(it->first);
    lpBuffer->AllocationProtect = PAGE_READWRITE;
    lpBuffer->RegionSize = run * kPage;
    lpBuffer->State = protect != 0 ? MEM_COMMIT : MEM_RESERVE;
    lpBuffer->Protect = protect;
    lpBuffer->Type = MEM_PRIVATE;
    return sizeof *lpBuffer;
}

void GetSystemInfo(LPSYSTEM_INFO lpSystemInfo)
{
    std::memset(lpSystemInfo, 0, sizeof *lpSystemInfo);
    lpSystemInfo->wProcessorArchitecture = PROCESSOR_ARCHITECTURE_INTEL;
    lpSystemInfo->dwPageSize = static_cast<DWORD>(kPage);
    // The range VirtualAlloc hands out from: all of it below 4 GB.
    lpSystemInfo->lpMinimumApplicationAddress = reinterpret_cast<LPVOID>(kGranularity);
    // The last usable address is inclusive here, while kHighest is exclusive.
    lpSystemInfo->lpMaximumApplicationAddress = reinterpret_cast<LPVOID>(kHighest - 1);
    const int cpus = get_nprocs();
    lpSystemInfo->dwNumberOfProcessors = static_cast<DWORD>(cpus > 0 ? cpus : 1);
    // Shifting a 32-bit value by 32 or more is undefined, hence the separate case. Eight
    // processors give 0xFF.
    lpSystemInfo->dwActiveProcessorMask =
        lpSystemInfo->dwNumberOfProcessors >= 32 ? 0xFFFFFFFFu : ((1u << lpSystemInfo->dwNumberOfProcessors) - 1u);
    lpSystemInfo->dwProcessorType = PROCESSOR_INTEL_PENTIUM;
    lpSystemInfo->dwAllocationGranularity = static_cast<DWORD>(kGranularity);
    lpSystemInfo->wProcessorLevel = 6;
}

namespace
{
// Fills everything except dwLength for both status calls. It takes g_lock itself, and since that
// mutex is not recursive, callers must not hold it.
void ReadMemoryStatus(MEMORYSTATUSEX* out)
{
    struct sysinfo si
    {
    };
    sysinfo(&si);
    // sysinfo counts memory in units of mem_unit bytes; a zero is treated as single bytes.
    const uint64_t unit = si.mem_unit != 0 ? si.mem_unit : 1;
    out->ullTotalPhys = si.totalram * unit;
    out->ullAvailPhys = (si.freeram + si.bufferram) * unit;
    out->ullTotalPageFile = (si.totalram + si.totalswap) * unit;
    out->ullAvailPageFile = (si.freeram + si.bufferram + si.freeswap) * unit;
    // With 16 GB in total and 4 GB available this is 100 - 25 = 75. The test for zero avoids a
    // division by zero.
    out->dwMemoryLoad =
        out->ullTotalPhys != 0 ? static_cast<DWORD>(100 - (out->ullAvailPhys * 100) / out->ullTotalPhys) : 0;
    uint64_t reserved = 0;
    {
        std::lock_guard<std::mutex> guard(g_lock);
        for (const auto& r : Reservations())
            reserved += r.second.size;
    }
    // Virtual figures describe the window reservations are placed in, not the address space of the
    // process. Reserved regions count in full, committed or not.
    out->ullTotalVirtual = kHighest - kLowest;
    out->ullAvailVirtual = out->ullTotalVirtual > reserved ? out->ullTotalVirtual - reserved : 0;
    out->ullAvailExtendedVirtual = 0;
}
} // namespace

BOOL GlobalMemoryStatusEx(LPMEMORYSTATUSEX lpBuffer)
{
    // The caller has to set dwLength beforehand; any other value is refused and the buffer stays
    // untouched.
    if (lpBuffer->dwLength != sizeof(MEMORYSTATUSEX))
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    ReadMemoryStatus(lpBuffer);
    return TRUE;
}

// The old call saturates at 4 GB, as a 32-bit program saw it.
void GlobalMemoryStatus(LPMEMORYSTATUS lpBuffer)
{
    MEMORYSTATUSEX ex{};
    ex.dwLength = sizeof ex;
    ReadMemoryStatus(&ex);
    // A value of 5 GB becomes 0xFFFFFFFF instead of wrapping to 1 GB.
    auto clamp = [](uint64_t v) { return static_cast<SIZE_T>(v > 0xFFFFFFFFu ? 0xFFFFFFFFu : v); };
    lpBuffer->dwLength = sizeof(MEMORYSTATUS);
    lpBuffer->dwMemoryLoad = ex.dwMemoryLoad;
    lpBuffer->dwTotalPhys = clamp(ex.ullTotalPhys);
    lpBuffer->dwAvailPhys = clamp(ex.ullAvailPhys);
    lpBuffer->dwTotalPageFile = clamp(ex.ullTotalPageFile);
    lpBuffer->dwAvailPageFile = clamp(ex.ullAvailPageFile);
    lpBuffer->dwTotalVirtual = clamp(ex.ullTotalVirtual);
    lpBuffer->dwAvailVirtual = clamp(ex.ullAvailVirtual);
}
