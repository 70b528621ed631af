/*
 * Checks the host layer's versions of Win32 and C runtime calls: random numbers, message boxes,
 * debug output, clocks and the last error. State that must be kept per thread is tested by
 * starting a second thread and reading what it returns as its exit code. Hooks and environment
 * variables belong to the whole process, so a test that sets them in its own process clears them
 * again before it ends. The debug output setting is tried in child processes instead.
 */
#include "Win32.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace
{
TEST(Rand, IsTheCRuntimeGenerator)
{
    host::SRand(1);
    const int expected[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358, 26962, 24464};
    for (int e : expected)
        EXPECT_EQ(host::Rand(), e);
    // By the formula for another seed, and always 15 bits.
    host::SRand(12345);
    // The state wraps at 32 bits and the result is its bits 16 to 30. With seed 1 the first state
    // is 214013 + 2531011 = 2745024, and shifted right by 16 that is 41, the first number in the
    // table above.
    uint32_t state = 12345;
    for (int i = 0; i < 1000; ++i)
    {
        state = state * 214013u + 2531011u;
        const int r = host::Rand();
        ASSERT_EQ(r, static_cast<int>((state >> 16) & 0x7FFF));
        ASSERT_LE(r, 0x7FFF);
    }
}

TEST(Rand, EachThreadStartsWithSeedOne)
{
    // Seeds this thread only. If the state were shared, the new thread would continue from 777
    // instead of giving 41, the first number for seed 1.
    host::SRand(777);
    HANDLE t = CreateThread(
        nullptr, 0, [](LPVOID) -> DWORD { return static_cast<DWORD>(host::Rand()); }, nullptr, 0, nullptr);
    // The exit code is the thread's result only once it has ended, so the wait comes first.
    WaitForSingleObject(t, INFINITE);
    DWORD first = 0;
    GetExitCodeThread(t, &first);
    CloseHandle(t);
    EXPECT_EQ(first, 41u);
}

struct SeenBox
{
    std::string caption, text;
    UINT type = 0;
};
// Global because the hook is a lambda without captures. The strings are copied, so they stay valid
// after the call.
SeenBox g_seen;

TEST(MessageBox, DefaultsEnvironmentAndHook)
{
    // A value inherited from the shell would change the defaults tested next.
    unsetenv("VAREK_MSGBOX_ANSWER");
    struct Case
    {
        UINT type;
        int answer;
    };
    // Default: the default button, but "no" to a question.
    const Case defaults[] = {
        {MB_OK | MB_ICONERROR, IDOK},
        {MB_OKCANCEL, IDOK},
        {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
        {MB_ABORTRETRYIGNORE, IDABORT},
        {MB_ABORTRETRYIGNORE | MB_DEFBUTTON3, IDIGNORE},
        {MB_YESNO | MB_TASKMODAL, IDNO},
        {MB_YESNOCANCEL, IDNO},
        {MB_RETRYCANCEL, IDRETRY},
    };
    for (const Case& c : defaults)
        EXPECT_EQ(MessageBoxA(nullptr, "text", "caption", c.type), c.answer) << c.type;

    // Read at each call, so setting it between calls takes effect. An answer may be a button's
    // name or its number: 5 is IDIGNORE.
    setenv("VAREK_MSGBOX_ANSWER", "yes", 1);
    EXPECT_EQ(MessageBoxA(nullptr, "Load safe mode?", "Quillmoor", MB_YESNO), IDYES);
    // An answer the box does not offer falls back to the default.
    EXPECT_EQ(MessageBoxA(nullptr, "x", "y", MB_OK), IDOK);
    setenv("VAREK_MSGBOX_ANSWER", "Retry", 1);
    EXPECT_EQ(MessageBoxA(nullptr, "x", "y", MB_ABORTRETRYIGNORE), IDRETRY);
    setenv("VAREK_MSGBOX_ANSWER", "5", 1);
    EXPECT_EQ(MessageBoxA(nullptr, "x", "y", MB_ABORTRETRYIGNORE), IDIGNORE);
    unsetenv("VAREK_MSGBOX_ANSWER");

    host::SetMessageBoxHook(
        [](const char* caption, const char* text, UINT type)
        {
            g_seen = SeenBox{caption, text, type};
            return IDCANCEL;
        });
    // The hook's answer is returned as it is, even one that an OK box does not offer.
    EXPECT_EQ(MessageBoxA(nullptr, "The game is already running", "Quillmoor", MB_OK | MB_ICONERROR), IDCANCEL);
    EXPECT_EQ(g_seen.caption, "Quillmoor");
    EXPECT_EQ(g_seen.text, "The game is already running");
    EXPECT_EQ(g_seen.type, MB_OK | MB_ICONERROR);
    host::SetMessageBoxHook(nullptr);
}

std::string g_debugText;

TEST(DebugOutput, GoesToTheHook)
{
    g_debugText.clear();
    host::SetDebugOutputHook([](const char* t) { g_debugText += t; });
    OutputDebugStringA("one ");
    OutputDebugStringA("two\n");
    // Null adds nothing to the text.
    OutputDebugStringA(nullptr);
    host::SetDebugOutputHook(nullptr);
    EXPECT_EQ(g_debugText, "one two\n");
}

// The setting is read once a process: each case runs in a child.
TEST(DebugOutput, GoesNowhereByDefaultAndWhereTheSettingSays)
{
    // The pattern has to match all the child wrote to standard error, so "^$" means nothing was
    // written. The exit code 3 shows that the child got past the call.
    EXPECT_EXIT(
        {
            unsetenv("VAREK_DEBUG_OUTPUT");
            OutputDebugStringA("unseen\n");
            std::_Exit(3);
        },
        ::testing::ExitedWithCode(3), "^$");
    EXPECT_EXIT(
        {
            setenv("VAREK_DEBUG_OUTPUT", "stderr", 1);
            OutputDebugStringA("to standard error\n");
            std::_Exit(3);
        },
        ::testing::ExitedWithCode(3), "^to standard error\n$");

    // An array and not a pointer to a literal, because mkdtemp writes the final name over the X's.
    char folder[] = "/tmp/varek-debug-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string file = std::string(folder) + "/debug.txt";
    // _Exit runs no destructors or exit handlers, so the text must have reached the file by the
    // end of each call. The second call must also add to the first.
    EXPECT_EXIT(
        {
            setenv("VAREK_DEBUG_OUTPUT", file.c_str(), 1);
            OutputDebugStringA("one ");
            OutputDebugStringA("two\n");
            std::_Exit(3);
        },
        ::testing::ExitedWithCode(3), "^$");
    std::ifstream in(file);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "one two\n");
    std::filesystem::remove_all(folder);
}

TEST(Clocks, CounterFrequencyTicksAndLocalTime)
{
    LARGE_INTEGER f, a, b;
    ASSERT_TRUE(QueryPerformanceFrequency(&f));
    EXPECT_EQ(f.QuadPart, 10000000);
    QueryPerformanceCounter(&a);
    const DWORD t0 = GetTickCount();
    Sleep(15);
    QueryPerformanceCounter(&b);
    // 14 ms are 140000 ticks at this frequency. The sleep is 15 ms; the one less allows for
    // rounding in the clocks.
    EXPECT_GE(b.QuadPart - a.QuadPart, 14 * f.QuadPart / 1000);
    EXPECT_GE(GetTickCount() - t0, 14u);

    SYSTEMTIME st;
    GetLocalTime(&st);
    EXPECT_GE(st.wYear, 2020);
    EXPECT_TRUE(st.wMonth >= 1 && st.wMonth <= 12);
    EXPECT_TRUE(st.wDay >= 1 && st.wDay <= 31);
    EXPECT_LE(st.wHour, 23);
    EXPECT_LE(st.wDayOfWeek, 6);
}

TEST(LastError, IsPerThread)
{
    SetLastError(1234);
    HANDLE t = CreateThread(
        nullptr, 0,
        [](LPVOID) -> DWORD
        {
            const DWORD seen = GetLastError();
            SetLastError(5);
            return seen;
        },
        nullptr, 0, nullptr);
    WaitForSingleObject(t, INFINITE);
    // Starts at a value neither thread uses, so a 0 can only come from the thread: its own last
    // error before it set 5.
    DWORD seen = 99;
    GetExitCodeThread(t, &seen);
    CloseHandle(t);
    EXPECT_EQ(seen, 0u);
    EXPECT_EQ(GetLastError(), 1234u);
}
} // namespace
