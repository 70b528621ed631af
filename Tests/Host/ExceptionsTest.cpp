// Faults of any thread reach the unhandled-exception filter with their code,
// parameters and registers; the filter's verdict decides what follows.
#include "Win32.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

namespace
{
// Writes what the filter was given, the way a crash report would, and ends
// the process with the code.
LONG WINAPI ReportingFilter(EXCEPTION_POINTERS* info)
{
    const EXCEPTION_RECORD* r = info->ExceptionRecord;
    std::fprintf(stderr, "code=0x%08X params=%u p0=%u p1=0x%08X eip=%s\n", r->ExceptionCode, r->NumberParameters,
                 static_cast<unsigned>(r->ExceptionInformation[0]),
                 static_cast<unsigned>(r->ExceptionInformation[1]), info->ContextRecord->Eip != 0 ? "set" : "zero");
    return EXCEPTION_EXECUTE_HANDLER;
}

volatile int* volatile g_null = nullptr;
volatile int g_zero = 0;
// Read through a variable so the compiler cannot see the bad address.
volatile uintptr_t g_lowAddress = 0x40;
// Results kept here so that optimised builds still make the faulting calls.
volatile int g_sink = 0;

// The sanitizers would stop these before the processor faults.
__attribute__((no_sanitize("undefined"), noinline)) void WriteToNull()
{
    *g_null = 1;
}

__attribute__((no_sanitize("undefined"), noinline)) int DivideByZero()
{
    return 7 / g_zero;
}

// Deep enough for any stack: the limit is never reached before the stack ends.
volatile int g_depthLimit = 1 << 30;

__attribute__((noinline)) int Recurse(int depth)
{
    volatile char room[4096];
    room[0] = static_cast<char>(depth);
    if (depth >= g_depthLimit)
        return room[0];
    return Recurse(depth + 1) + room[0];
}

DWORD WINAPI FaultingThread(LPVOID)
{
    WriteToNull();
    return 0;
}

struct FaultCase
{
    const char* name;
    void (*fault)();
    DWORD code;
    const char* line; // what the filter must have seen
};

const FaultCase kFaults[] = {
    {"WriteToNull", [] { WriteToNull(); }, EXCEPTION_ACCESS_VIOLATION, "code=0xC0000005 params=2 p0=1 p1=0x00000000 eip=set"},
    {"ReadFromLowAddress", [] { (void)*reinterpret_cast<volatile int*>(g_lowAddress); }, EXCEPTION_ACCESS_VIOLATION,
     "code=0xC0000005 params=2 p0=0 p1=0x00000040 eip=set"},
    {"IntegerDivideByZero", [] { g_sink = DivideByZero(); }, EXCEPTION_INT_DIVIDE_BY_ZERO, "code=0xC0000094 params=0"},
    {"IllegalInstruction", [] { __builtin_trap(); }, EXCEPTION_ILLEGAL_INSTRUCTION, "code=0xC000001D params=0"},
    {"RaisedBreakpoint", [] { RaiseException(EXCEPTION_BREAKPOINT, 0, 0, nullptr); }, EXCEPTION_BREAKPOINT,
     "code=0x80000003 params=0"},
    {"StackOverflow", [] { g_sink = Recurse(0); }, EXCEPTION_STACK_OVERFLOW, "code=0xC00000FD"},
    {"FaultOnAnotherThread",
     []
     {
         HANDLE t = CreateThread(nullptr, 0, FaultingThread, nullptr, 0, nullptr);
         WaitForSingleObject(t, INFINITE);
     },
     EXCEPTION_ACCESS_VIOLATION, "code=0xC0000005 params=2 p0=1 p1=0x00000000"},
};

class FaultTest : public ::testing::TestWithParam<FaultCase>
{
};

TEST_P(FaultTest, ReachesTheFilterAndEndsWithTheCode)
{
    const FaultCase& c = GetParam();
    // Linux keeps the low 8 bits of the exit status.
    EXPECT_EXIT(
        {
            SetUnhandledExceptionFilter(ReportingFilter);
            c.fault();
        },
        ::testing::ExitedWithCode(static_cast<int>(c.code & 0xFFu)), c.line);
}

INSTANTIATE_TEST_SUITE_P(Faults, FaultTest, ::testing::ValuesIn(kFaults),
                         [](const ::testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.name); });

int g_filterCalls = 0;
LONG WINAPI ContinueFilter(EXCEPTION_POINTERS* info)
{
    ++g_filterCalls;
    EXPECT_EQ(info->ExceptionRecord->ExceptionCode, 0xE0001234u);
    EXPECT_EQ(info->ExceptionRecord->NumberParameters, 2u);
    EXPECT_EQ(info->ExceptionRecord->ExceptionInformation[1], 77u);
    return EXCEPTION_CONTINUE_EXECUTION;
}

LONG WINAPI SearchOnFilter(EXCEPTION_POINTERS*)
{
    std::fputs("filter looked\n", stderr);
    return EXCEPTION_CONTINUE_SEARCH;
}

void EarlierHandler(int)
{
    std::fputs("earlier handler\n", stderr);
    _exit(42);
}

void RaiseAndContinue()
{
    const LPTOP_LEVEL_EXCEPTION_FILTER none = SetUnhandledExceptionFilter(ContinueFilter);
    const LPTOP_LEVEL_EXCEPTION_FILTER was = SetUnhandledExceptionFilter(ReportingFilter);
    if (none != nullptr || was != ContinueFilter)
        _exit(1);
    SetUnhandledExceptionFilter(ContinueFilter);
    const ULONG_PTR args[] = {5, 77};
    RaiseException(0xE0001234u, 0, 2, args);
    _exit(g_filterCalls == 1 && !::testing::Test::HasFailure() ? 9 : 2);
}

TEST(UnhandledExceptionFilter, ReturnsThePreviousFilterAndCanContinue)
{
    EXPECT_EXIT(RaiseAndContinue(), ::testing::ExitedWithCode(9), "");
}

TEST(UnhandledExceptionFilter, ContinuingTheSearchReachesTheEarlierHandler)
{
    EXPECT_EXIT(
        {
            struct sigaction earlier;
            std::memset(&earlier, 0, sizeof earlier);
            earlier.sa_handler = EarlierHandler;
            sigaction(SIGSEGV, &earlier, nullptr);
            SetUnhandledExceptionFilter(SearchOnFilter);
            WriteToNull();
        },
        ::testing::ExitedWithCode(42), "filter looked\nearlier handler");
}

TEST(UnhandledExceptionFilter, WithoutAFilterARaisedExceptionEndsWithItsCode)
{
    EXPECT_EXIT(RaiseException(0xE0000017u, 0, 0, nullptr), ::testing::ExitedWithCode(0x17),
                "Unhandled exception 0xE0000017");
}
// What a crash report lists: the program itself with its load address and
// the span holding its code, and the libraries; then the end of the list.
TEST(ModuleSnapshot, ListsTheProgramAndItsLibraries)
{
    HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, 0);
    ASSERT_NE(snap, INVALID_HANDLE_VALUE);
    char self[MAX_PATH];
    ASSERT_GT(GetModuleFileNameA(nullptr, self, sizeof self), 0u);
    const uintptr_t code = reinterpret_cast<uintptr_t>(&CreateToolhelp32Snapshot);

    MODULEENTRY32 me;
    std::memset(&me, 0, sizeof me);
    me.dwSize = sizeof me;
    bool sawProgram = false, sawLibC = false;
    int count = 0;
    for (BOOL more = Module32First(snap, &me); more; more = Module32Next(snap, &me))
    {
        ++count;
        const uintptr_t base = reinterpret_cast<uintptr_t>(me.modBaseAddr);
        if (std::strcmp(me.szExePath, self) == 0)
        {
            sawProgram = true;
            EXPECT_EQ(me.hModule, GetModuleHandleA(nullptr));
            EXPECT_LE(base, code);
            EXPECT_LT(code, base + me.modBaseSize);
            EXPECT_EQ(std::strrchr(self, '\\') + 1, std::string(me.szModule));
        }
        sawLibC = sawLibC || std::strncmp(me.szModule, "libc.so", 7) == 0 || std::strncmp(me.szModule, "libc-", 5) == 0;
    }
    EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
    EXPECT_TRUE(sawProgram);
    EXPECT_TRUE(sawLibC);
    // Starting again gives the first module again.
    MODULEENTRY32 again;
    std::memset(&again, 0, sizeof again);
    again.dwSize = sizeof again;
    ASSERT_TRUE(Module32First(snap, &again));
    EXPECT_GT(count, 1);
    EXPECT_TRUE(CloseHandle(snap));
    EXPECT_FALSE(Module32First(snap, &again));
    EXPECT_EQ(CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, GetCurrentProcessId() + 1), INVALID_HANDLE_VALUE);
}
} // namespace
