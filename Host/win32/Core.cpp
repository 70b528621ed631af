// Errors, critical sections, clocks, the debugger stream, message boxes and
// the C runtime's generator.
#include "Win32.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string>

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace
{
// Each thread has its own last error, so a failure in one does not overwrite another's.
thread_local DWORD t_lastError = 0;
// Each thread starts from 1 and has its own sequence; SRand reseeds only the thread that calls it.
thread_local uint32_t t_randState = 1;

// Atomic, as a hook may be replaced while other threads are printing. Null means no hook.
std::atomic<host::DebugOutputHook> g_debugHook{nullptr};
std::atomic<host::MessageBoxHook> g_messageBoxHook{nullptr};

// Where debugger output goes without a hook, from VAREK_DEBUG_OUTPUT: unset,
// empty or "none", nowhere (as on the original platform with no debugger
// attached); "stderr", standard error; anything else names a file it is
// appended to. Read once.
FILE* DebugOutputTarget()
{
    // The initialiser runs once even if several threads get here together. The file is never
    // closed, so it can be used until the process ends.
    static FILE* const s_target = []() -> FILE*
    {
        const char* setting = std::getenv("VAREK_DEBUG_OUTPUT");
        if (setting == nullptr || *setting == 0 || std::strcmp(setting, "none") == 0)
            return nullptr;
        if (std::strcmp(setting, "stderr") == 0)
            return stderr;
        FILE* file = std::fopen(setting, "a");
        if (file == nullptr)
        {
            std::fprintf(stderr, "VAREK_DEBUG_OUTPUT: cannot append to %s: %s\n", setting, std::strerror(errno));
            return nullptr;
        }
        // Unbuffered: the file is whole up to the last text if the process dies.
        std::setvbuf(file, nullptr, _IONBF, 0);
        return file;
    }();
    return s_target;
}

// Time from a clock that does not jump when the date is set; the performance counter and both tick
// counts are derived from it.
uint64_t MonotonicNs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000000000u + static_cast<uint64_t>(ts.tv_nsec);
}

void FillSystemTime(const tm& t, long nsec, LPSYSTEMTIME out)
{
    // tm counts years from 1900 and months from 0, so 124 and 0 become 2024 and 1. Days of the
    // week start with Sunday as 0 in both.
    out->wYear = static_cast<WORD>(t.tm_year + 1900);
    out->wMonth = static_cast<WORD>(t.tm_mon + 1);
    out->wDayOfWeek = static_cast<WORD>(t.tm_wday);
    out->wDay = static_cast<WORD>(t.tm_mday);
    out->wHour = static_cast<WORD>(t.tm_hour);
    out->wMinute = static_cast<WORD>(t.tm_min);
    out->wSecond = static_cast<WORD>(t.tm_sec);
    out->wMilliseconds = static_cast<WORD>(nsec / 1000000);
}
} // namespace

DWORD GetLastError()
{
    return t_lastError;
}

void SetLastError(DWORD dwErrCode)
{
    t_lastError = dwErrCode;
}

// ---------------------------------------------------------------------------

// Critical sections: a futex word for the lock, the owner's thread id for
// recursion. The common cases are inline in the header; what is here runs
// once per thread, or when another thread holds the section.

__thread DWORD host::t_ul_CsThreadId = 0;

namespace
{
constexpr DWORD DefaultSpinCount = 100;

// Zero stands for "not asked yet", which works because no thread has the id 0. After the first
// call the id comes straight from the thread's own variable.
inline DWORD CsThreadId()
{
    DWORD id = host::t_ul_CsThreadId;
    if (id == 0)
        host::t_ul_CsThreadId = id = GetCurrentThreadId();
    return id;
}

// Tells the processor that this is a spin loop; on other architectures it does nothing.
inline void CsPause()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

// Takes the lock only if the word is 0, and never waits. Both 1 and 2 mean held. Ownership is not
// recorded here, so CsTakeOwnership has to follow.
inline bool CsTryLock(LPCRITICAL_SECTION cs)
{
    // With a single thread nobody can step in between the load and the store, so the dearer atomic
    // exchange is left out.
    if (__libc_single_threaded)
    {
        if (__atomic_load_n(&cs->LockCount, __ATOMIC_ACQUIRE) != 0)
            return false;
        __atomic_store_n(&cs->LockCount, 1, __ATOMIC_RELAXED);
        return true;
    }
    LONG expected = 0;
    return __atomic_compare_exchange_n(&cs->LockCount, &expected, 1, false, __ATOMIC_ACQUIRE, __ATOMIC_RELAXED);
}

// Call only with the lock held. Relaxed order is enough for the owner: a thread can find its own
// id there only if it stored it itself, and the lock word orders the guarded data.
inline void CsTakeOwnership(LPCRITICAL_SECTION cs, DWORD self)
{
    __atomic_store_n(&cs->OwningThread, self, __ATOMIC_RELAXED);
    cs->RecursionCount = 1;
}
} // namespace

void host::EnterCriticalSectionSlow(LPCRITICAL_SECTION cs)
{
    const DWORD self = CsThreadId();
    // Already ours: only the count goes up. Without this test the thread would wait for itself for
    // ever.
    if (__atomic_load_n(&cs->OwningThread, __ATOMIC_RELAXED) == self)
    {
        ++cs->RecursionCount;
        return;
    }
    if (!CsTryLock(cs))
    {
        // Another thread holds it: spin a little, then sleep on the word.
        // Word 2 tells the holder that someone may sleep and must be woken.
        const DWORD spins = cs->SpinCount ? cs->SpinCount : DefaultSpinCount;
        bool taken = false;
        for (DWORD i = 0; i < spins && !taken; ++i)
        {
            CsPause();
            // The plain read comes first so that waiting threads do not keep pulling the cache
            // line away from the holder with failed exchanges.
            taken = __atomic_load_n(&cs->LockCount, __ATOMIC_RELAXED) == 0 && CsTryLock(cs);
        }
        if (!taken)
        {
            // An old value of 0 means the lock is ours, and the word stays at 2, since others may
            // still be asleep; at worst that costs one needless wake. The wait returns at once if
            // the word is no longer 2, so a release just before it is not missed.
            while (__atomic_exchange_n(&cs->LockCount, 2, __ATOMIC_ACQUIRE) != 0)
                syscall(SYS_futex, &cs->LockCount, FUTEX_WAIT_PRIVATE, 2, nullptr, nullptr, 0);
        }
    }
    CsTakeOwnership(cs, self);
}

// Wakes one sleeper, which tries for the lock again and sets the word back to 2, so any others
// still asleep are not forgotten.
void host::WakeCriticalSection(LPCRITICAL_SECTION cs)
{
    syscall(SYS_futex, &cs->LockCount, FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
}

// A spin count of 0 selects DefaultSpinCount when the section is contended.
void InitializeCriticalSection(LPCRITICAL_SECTION cs)
{
    cs->LockCount = 0;
    cs->OwningThread = 0;
    cs->RecursionCount = 0;
    cs->SpinCount = 0;
}

BOOL InitializeCriticalSectionAndSpinCount(LPCRITICAL_SECTION cs, DWORD dwSpinCount)
{
    InitializeCriticalSection(cs);
    cs->SpinCount = dwSpinCount;
    return TRUE;
}

// Never spins or sleeps. Entering again on the owning thread succeeds and raises the count, so it
// needs a leave of its own.
BOOL TryEnterCriticalSection(LPCRITICAL_SECTION cs)
{
    const DWORD self = CsThreadId();
    if (__atomic_load_n(&cs->OwningThread, __ATOMIC_RELAXED) == self)
    {
        ++cs->RecursionCount;
        return TRUE;
    }
    if (!CsTryLock(cs))
        return FALSE;
    CsTakeOwnership(cs, self);
    return TRUE;
}

// There is no kernel object to release; the fields just go back to the unowned state.
void DeleteCriticalSection(LPCRITICAL_SECTION cs)
{
    cs->LockCount = 0;
    cs->OwningThread = 0;
    cs->RecursionCount = 0;
}

// ---------------------------------------------------------------------------
// Clocks. The performance counter ticks at 10 MHz, like current Windows.

BOOL QueryPerformanceCounter(LARGE_INTEGER* lpPerformanceCount)
{
    // Ticks of 100 ns, which must agree with the frequency reported below: 1.5 seconds is 15000000
    // ticks.
    lpPerformanceCount->QuadPart = static_cast<LONGLONG>(MonotonicNs() / 100u);
    return TRUE;
}

BOOL QueryPerformanceFrequency(LARGE_INTEGER* lpFrequency)
{
    lpFrequency->QuadPart = 10000000;
    return TRUE;
}

DWORD GetTickCount()
{
    // The cut to 32 bits wraps to 0 after 2^32 ms, about 49.7 days. Unsigned subtraction of two
    // readings still gives the right interval across one wrap.
    return static_cast<DWORD>(MonotonicNs() / 1000000u);
}

ULONGLONG GetTickCount64()
{
    return MonotonicNs() / 1000000u;
}

void GetLocalTime(LPSYSTEMTIME lpSystemTime)
{
    timespec ts{};
    // The wall clock, which can jump when the time is set; use the tick counts to measure
    // intervals.
    clock_gettime(CLOCK_REALTIME, &ts);
    tm t{};
    localtime_r(&ts.tv_sec, &t);
    FillSystemTime(t, ts.tv_nsec, lpSystemTime);
}

void GetSystemTime(LPSYSTEMTIME lpSystemTime)
{
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    tm t{};
    gmtime_r(&ts.tv_sec, &t);
    FillSystemTime(t, ts.tv_nsec, lpSystemTime);
}

void Sleep(DWORD dwMilliseconds)
{
    if (dwMilliseconds == 0)
    {
        sched_yield();
        return;
    }
    if (dwMilliseconds == INFINITE)
    {
        // A signal handler makes pause return, so it is called again for ever.
        for (;;)
            pause();
    }
    // Split into whole seconds and the rest, as nanoseconds must stay below a second: 1500 ms
    // gives 1 s and 500000000 ns.
    timespec ts{static_cast<time_t>(dwMilliseconds / 1000u), static_cast<long>(dwMilliseconds % 1000u) * 1000000L};
    // When a signal interrupts the sleep, nanosleep leaves the remaining time in ts, so the next
    // round sleeps only for the rest.
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR)
    {
    }
}

BOOL SwitchToThread()
{
    sched_yield();
    // Reported as TRUE whether or not another thread really ran.
    return TRUE;
}

DWORD GetCurrentThreadId()
{
    // The system call is made once per thread and its result is kept.
    thread_local DWORD t_id = static_cast<DWORD>(syscall(SYS_gettid));
    return t_id;
}

DWORD GetCurrentProcessId()
{
    return static_cast<DWORD>(getpid());
}

void ExitProcess(UINT uExitCode)
{
    // _exit skips exit handlers and static destructors, and also the flushing of streams, so
    // buffered output is written out first.
    std::fflush(nullptr);
    _exit(static_cast<int>(uExitCode));
}

BOOL TerminateProcess(HANDLE hProcess, UINT uExitCode)
{
    // Only the calling process can be ended this way; any other handle fails with
    // ERROR_INVALID_HANDLE.
    if (hProcess != GetCurrentProcess())
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    ExitProcess(uExitCode);
}

// ---------------------------------------------------------------------------

void OutputDebugStringA(LPCSTR lpOutputString)
{
    if (lpOutputString == nullptr)
        return;
    // Loaded once into a local, so a hook cleared meanwhile cannot turn null between the test and
    // the call. A hook replaces the normal target.
    if (host::DebugOutputHook hook = g_debugHook.load())
    {
        hook(lpOutputString);
        return;
    }
    if (FILE* target = DebugOutputTarget())
        std::fputs(lpOutputString, target);
}

BOOL IsDebuggerPresent()
{
    FILE* f = std::fopen("/proc/self/status", "r");
    if (f == nullptr)
        return FALSE;
    char line[256];
    BOOL traced = FALSE;
    while (std::fgets(line, sizeof line, f) != nullptr)
    {
        // The kernel gives the tracer's process id here, or 0 for none; the number starts after
        // the 10 characters of the label. The file is read on each call, so a debugger attached
        // later is noticed.
        if (std::strncmp(line, "TracerPid:", 10) == 0)
        {
            traced = std::atoi(line + 10) != 0 ? TRUE : FALSE;
            break;
        }
    }
    std::fclose(f);
    return traced;
}

// Without a debugger a break would only kill the process; say so and go on.
void DebugBreak()
{
    if (IsDebuggerPresent())
        std::raise(SIGTRAP);
    else
        std::fputs("DebugBreak: no debugger attached, going on\n", stderr);
}

// Builds the line once from the process's arguments and returns the same buffer to every caller.
// It is empty if the arguments cannot be read.
LPSTR GetCommandLineA()
{
    static std::string s_line;
    static std::once_flag s_once;
    std::call_once(s_once,
                   []
                   {
                       FILE* f = std::fopen("/proc/self/cmdline", "rb");
                       if (f == nullptr)
                           return;
                       std::string raw;
                       char buf[1024];
                       size_t n = 0;
                       // Files under /proc do not report their length, so read until nothing more
                       // comes.
                       while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
                           raw.append(buf, n);
                       std::fclose(f);
                       size_t start = 0;
                       while (start < raw.size())
                       {
                           size_t end = raw.find('\0', start);
                           // Covers a last argument with no closing zero byte.
                           if (end == std::string::npos)
                               end = raw.size();
                           std::string arg = raw.substr(start, end - start);
                           if (!s_line.empty())
                               s_line += ' ';
                           // Arguments "game", "-x" and "a b" become: game -x "a b". An empty
                           // argument is written as a pair of quotes, or it would vanish from the
                           // line.
                           if (arg.find(' ') != std::string::npos || arg.empty())
                               s_line += '"' + arg + '"';
                           else
                               s_line += arg;
                           start = end + 1;
                       }
                   });
    return s_line.data();
}

// ---------------------------------------------------------------------------
// Message boxes: no desktop here. The text goes to standard error and the
// answer comes from a hook, from VAREK_MSGBOX_ANSWER, or is the default:
// the default button, except that a yes/no question is answered "no" so that
// nothing destructive happens unattended.

namespace
{
// Accepts a button name in any case, or a whole number from 1 to 99. Anything else, such as "6x",
// gives 0, which is no button's id.
int ParseAnswer(const char* s)
{
    struct Name
    {
        const char* text;
        int id;
    };
    static const Name names[] = {{"ok", IDOK},       {"cancel", IDCANCEL},     {"abort", IDABORT},
                                 {"retry", IDRETRY}, {"ignore", IDIGNORE},     {"yes", IDYES},
                                 {"no", IDNO},       {"tryagain", IDTRYAGAIN}, {"continue", IDCONTINUE}};
    for (const Name& n : names)
        if (strcasecmp(s, n.text) == 0)
            return n.id;
    char* end = nullptr;
    long v = std::strtol(s, &end, 10);
    if (end != s && *end == '\0' && v > 0 && v < 100)
        return static_cast<int>(v);
    return 0;
}

// The buttons of each box type, in order.
int ButtonsOf(UINT type, int out[3])
{
    switch (type & MB_TYPEMASK)
    {
    case MB_OK:
        out[0] = IDOK;
        return 1;
    case MB_OKCANCEL:
        out[0] = IDOK;
        out[1] = IDCANCEL;
        return 2;
    case MB_ABORTRETRYIGNORE:
        out[0] = IDABORT;
        out[1] = IDRETRY;
        out[2] = IDIGNORE;
        return 3;
    case MB_YESNOCANCEL:
        out[0] = IDYES;
        out[1] = IDNO;
        out[2] = IDCANCEL;
        return 3;
    case MB_YESNO:
        out[0] = IDYES;
        out[1] = IDNO;
        return 2;
    case MB_RETRYCANCEL:
        out[0] = IDRETRY;
        out[1] = IDCANCEL;
        return 2;
    case MB_CANCELTRYCONTINUE:
        out[0] = IDCANCEL;
        out[1] = IDTRYAGAIN;
        out[2] = IDCONTINUE;
        return 3;
    default:
        return 0;
    }
}
} // namespace

// Finds the answer in stages: an unknown box type fails with 0, then a hook decides alone, then
// the environment variable, then the default rules.
int MessageBoxA(HWND, LPCSTR lpText, LPCSTR lpCaption, UINT uType)
{
    const char* caption = lpCaption != nullptr ? lpCaption : "Error";
    const char* text = lpText != nullptr ? lpText : "";
    int buttons[3] = {};
    const int count = ButtonsOf(uType, buttons);
    if (count == 0)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // The hook's answer is returned as it is, without a check against the box's buttons.
    if (host::MessageBoxHook hook = g_messageBoxHook.load())
        return hook(caption, text, uType);

    std::fprintf(stderr, "[%s] %s\n", caption, text);
    int answer = 0;
    if (const char* env = std::getenv("VAREK_MSGBOX_ANSWER"))
    {
        const int wanted = ParseAnswer(env);
        // The variable counts only if this box has that button: "yes" is ignored by a plain OK
        // box, which then gets its default.
        for (int i = 0; i < count; ++i)
            if (buttons[i] == wanted)
                answer = wanted;
    }
    if (answer == 0)
    {
        const UINT kind = uType & MB_TYPEMASK;
        if (kind == MB_YESNO || kind == MB_YESNOCANCEL)
            answer = IDNO;
        else
        {
            // The default button's number sits in bits 8 to 11: MB_DEFBUTTON2 is 0x100 and gives
            // index 1, so Cancel in a retry/cancel box. An index past the last button falls back
            // to the first.
            int index = static_cast<int>((uType & MB_DEFMASK) >> 8);
            answer = buttons[index < count ? index : 0];
        }
    }
    std::fprintf(stderr, "[%s] answered %d\n", caption, answer);
    return answer;
}

// ---------------------------------------------------------------------------

namespace host
{
int Rand()
{
    // Unsigned arithmetic wraps modulo 2^32 by design. Only bits 16 to 30 are returned, so results
    // run from 0 to 32767: from state 1 the new state is 2745024 and the result is 41.
    t_randState = t_randState * 214013u + 2531011u;
    return static_cast<int>((t_randState >> 16) & 0x7FFFu);
}

void SRand(uint32_t seed)
{
    t_randState = seed;
}

void SetDebugOutputHook(DebugOutputHook hook)
{
    g_debugHook.store(hook);
}

void SetMessageBoxHook(MessageBoxHook hook)
{
    g_messageBoxHook.store(hook);
}
} // namespace host
