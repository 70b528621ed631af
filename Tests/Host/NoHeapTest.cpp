// The engine replaces the global operator new with its own heap, which sits
// on VirtualAlloc and critical sections: those must never call back into it.
// This program's operator new counts its calls per thread to check that.
#include "Win32.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <vector>

namespace
{
thread_local int t_newCalls = 0;
}

void* operator new(std::size_t n)
{
    ++t_newCalls;
    if (void* p = std::malloc(n != 0 ? n : 1))
        return p;
    throw std::bad_alloc();
}

void operator delete(void* p) noexcept
{
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}

namespace
{
TEST(NoHeap, VirtualMemoryAndCriticalSectionsStayOffOperatorNew)
{
    t_newCalls = 0;
    SYSTEM_INFO si;
    GetSystemInfo(&si);
    CRITICAL_SECTION cs;
    InitializeCriticalSection(&cs);
    EnterCriticalSection(&cs);
    std::vector<void*> blocks;
    blocks.reserve(64);
    const int before = t_newCalls;
    for (int i = 0; i < 64; ++i)
    {
        void* p = VirtualAlloc(nullptr, 65536, MEM_RESERVE, PAGE_NOACCESS);
        ASSERT_NE(p, nullptr);
        ASSERT_EQ(VirtualAlloc(p, 4096, MEM_COMMIT, PAGE_READWRITE), p);
        MEMORY_BASIC_INFORMATION mbi;
        VirtualQuery(p, &mbi, sizeof mbi);
        VirtualFree(p, 4096, MEM_DECOMMIT);
        blocks.push_back(p);
    }
    for (void* p : blocks)
        VirtualFree(p, 0, MEM_RELEASE);
    OutputDebugStringA("");
    LeaveCriticalSection(&cs);
    DeleteCriticalSection(&cs);
    EXPECT_EQ(t_newCalls, before);
}
} // namespace
