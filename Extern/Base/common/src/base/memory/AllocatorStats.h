// The usage counters shared by the pool and packed allocators.
#pragma once

#include <cstdint>

struct AllocatorStats
{
    uint32_t ul_PeakFullPages;
    uint32_t ul_PeakPages;
    uint32_t ul_PeakAllocs;
    uint32_t ul_PeakRequested;
    uint32_t ul_PeakUsed;
    uint32_t ul_FullPages;
    uint32_t ul_Pages;
    uint32_t ul_Allocs;
    uint32_t ul_Requested;
    uint32_t ul_Used;

    static void Raise(uint32_t& peak, uint32_t value)
    {
        if (value > peak)
            peak = value;
    }
    void AddFullPages(uint32_t n)
    {
        ul_FullPages += n;
        Raise(ul_PeakFullPages, ul_FullPages);
    }
    void AddPages(uint32_t n)
    {
        ul_Pages += n;
        Raise(ul_PeakPages, ul_Pages);
    }
    void AddAlloc(uint32_t requested, uint32_t used)
    {
        ++ul_Allocs;
        ul_Requested += requested;
        ul_Used += used;
        Raise(ul_PeakAllocs, ul_Allocs);
        Raise(ul_PeakRequested, ul_Requested);
        Raise(ul_PeakUsed, ul_Used);
    }
    // As AddAlloc, the peaks left to the caller.
    void AddOut(uint32_t requested, uint32_t used)
    {
        ++ul_Allocs;
        ul_Requested += requested;
        ul_Used += used;
    }
    void RaisePeaks(uint32_t allocs, uint32_t requested, uint32_t used)
    {
        Raise(ul_PeakAllocs, allocs);
        Raise(ul_PeakRequested, requested);
        Raise(ul_PeakUsed, used);
    }
    void RemoveAlloc(uint32_t requested, uint32_t used)
    {
        --ul_Allocs;
        ul_Requested -= requested;
        ul_Used -= used;
    }
    // n blocks of `bytes` each at once (a thread cache's batch); the peaks
    // are left to the caller.
    void AddOutMany(uint32_t n, uint32_t bytes)
    {
        ul_Allocs += n;
        ul_Requested += n * bytes;
        ul_Used += n * bytes;
    }
    void RemoveMany(uint32_t n, uint32_t bytes)
    {
        ul_Allocs -= n;
        ul_Requested -= n * bytes;
        ul_Used -= n * bytes;
    }
    // Requested bytes change by a signed amount (in-place reallocation).
    void ChangeRequested(uint32_t delta)
    {
        ul_Requested += delta;
        Raise(ul_PeakRequested, ul_Requested);
    }
    // A block grew in place by delta bytes.
    void Grow(uint32_t delta)
    {
        ul_Requested += delta;
        ul_Used += delta;
        Raise(ul_PeakRequested, ul_Requested);
        Raise(ul_PeakUsed, ul_Used);
    }
    void ClearCurrent() { ul_FullPages = ul_Pages = ul_Allocs = ul_Requested = ul_Used = 0; }
};
static_assert(sizeof(AllocatorStats) == 40);
