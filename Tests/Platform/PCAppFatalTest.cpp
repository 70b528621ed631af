// A fatal error met on any thread ends the process with exit code -1 and its
// report written, even while another thread keeps allocating on the main heap:
// no exit handler or static destructor may tear shared state (the heap) down
// under it first. Each race runs many times.
#include "PCApp.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace
{
// Rounds of each race in one run; the stress runs repeat the program.
constexpr int kRounds = 20;

char* volatile g_pc_Sink = nullptr;
std::atomic<int> g_i_Allocations{0};

// Allocates and frees on the main heap (the global operator new) until the
// process ends: small blocks, and large ones that no thread cache serves.
[[noreturn]] void AllocateForever()
{
    for (uint32_t n = 0;; ++n)
    {
        g_pc_Sink = new char[n % 2 ? 48 : 96 * 1024 + n % 4096];
        delete[] g_pc_Sink;
        g_i_Allocations.fetch_add(1, std::memory_order_relaxed);
    }
}

// Shows whether the process ran its exit handlers, as a normal exit does
// before the static destructors.
void MarkExitHandlers()
{
    std::atexit([] { std::fputs("exit handlers ran\n", stderr); });
}

void WaitForAllocations()
{
    while (g_i_Allocations.load(std::memory_order_relaxed) < 100)
        std::this_thread::yield();
}

[[noreturn]] void FatalOnWorkerWhileMainAllocates()
{
    MarkExitHandlers();
    std::thread([] {
        WaitForAllocations();
        PCApp_Assert(0, "Libraries/x.c", 10, "0", "worker fatal", "0x0E000001", 1);
    }).detach();
    AllocateForever();
}

[[noreturn]] void FatalOnMainWhileWorkerAllocates()
{
    MarkExitHandlers();
    std::thread(AllocateForever).detach();
    WaitForAllocations();
    PCApp_Assert(0, "Libraries/x.c", 10, "0", "main fatal", nullptr, 1);
}

// Two threads meet a fatal error at once while a third allocates.
[[noreturn]] void FatalOnTwoThreads()
{
    MarkExitHandlers();
    std::thread(AllocateForever).detach();
    std::thread([] {
        WaitForAllocations();
        PCApp_Assert(0, "Libraries/x.c", 10, "0", "second fatal", nullptr, 1);
    }).detach();
    WaitForAllocations();
    PCApp_Assert(0, "Libraries/x.c", 10, "0", "first fatal", nullptr, 1);
}

size_t Count(const std::string& text, const std::string& what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

MATCHER(OneReport, "holds one fatal report and its answer")
{
    return Count(arg, "[Error detected] ") == 2 && Count(arg, "answered") == 1;
}

// The report, and no sign of the exit handlers.
::testing::Matcher<const std::string&> ReportOnly(const std::string& report)
{
    return ::testing::AllOf(::testing::ContainsRegex(report), ::testing::Not(::testing::HasSubstr("exit handlers ran")));
}

class PCAppFatal : public ::testing::Test
{
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "fast"); }
};

TEST_F(PCAppFatal, WorkerFatalWhileMainAllocatesExitsWithItsCodeAndReport)
{
    for (int round = 0; round < kRounds; ++round)
        ASSERT_EXIT(FatalOnWorkerWhileMainAllocates(), ::testing::ExitedWithCode(255),
                    ReportOnly("\\[Error detected\\] worker fatal \\(0x0E000001\\)\n")) << round;
}

TEST_F(PCAppFatal, MainFatalWhileWorkerAllocatesExitsWithItsCodeAndReport)
{
    for (int round = 0; round < kRounds; ++round)
        ASSERT_EXIT(FatalOnMainWhileWorkerAllocates(), ::testing::ExitedWithCode(255),
                    ReportOnly("\\[Error detected\\] main fatal\n")) << round;
}

TEST_F(PCAppFatal, TwoFatalsAtOnceGiveOneReport)
{
    for (int round = 0; round < kRounds; ++round)
        ASSERT_EXIT(FatalOnTwoThreads(), ::testing::ExitedWithCode(255),
                    ::testing::AllOf(OneReport(), ReportOnly("answered"))) << round;
}
} // namespace
