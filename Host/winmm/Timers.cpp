// Multimedia timers: a fixed table of timers served by one thread that
// sleeps until the earliest is due and runs its callback there.
#include <ctime>

#include <pthread.h>

#include "WinMM.h"

namespace
{
constexpr int kSlots = 64;

struct Timer
{
    UINT m_ul_Id = 0; // 0: free slot
    UINT m_ul_Period = 0;
    UINT m_ul_Flags = 0;
    LPTIMECALLBACK m_pCallback = nullptr;
    DWORD_PTR m_User = 0;
    uint64_t m_ull_Due = 0; // monotonic ns
};

// Plain POSIX objects without destructors: the timer thread may still wait on
// them while the process exits.
pthread_mutex_t g_Lock = PTHREAD_MUTEX_INITIALIZER;
pthread_cond_t g_Wake;
pthread_cond_t g_Done;
pthread_once_t g_Once = PTHREAD_ONCE_INIT;
bool g_b_ThreadStarted = false;
Timer g_Timers[kSlots];
UINT g_ul_NextId = 1;
// The timer whose callback runs now, and the thread that runs it.
UINT g_ul_Running = 0;
DWORD g_ul_TimerThread = 0;

uint64_t NowNs()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return uint64_t(ts.tv_sec) * 1000000000ull + uint64_t(ts.tv_nsec);
}

void InitOnce()
{
    pthread_condattr_t attr;
    pthread_condattr_init(&attr);
    // Due times come from NowNs, so the timed wait has to read the same clock; with the default
    // realtime clock its deadlines would not match.
    pthread_condattr_setclock(&attr, CLOCK_MONOTONIC);
    pthread_cond_init(&g_Wake, &attr);
    pthread_cond_init(&g_Done, &attr);
    pthread_condattr_destroy(&attr);
}

DWORD WINAPI TimerThread(LPVOID)
{
    pthread_mutex_lock(&g_Lock);
    g_ul_TimerThread = GetCurrentThreadId();
    for (;;)
    {
        Timer* next = nullptr;
        for (Timer& t : g_Timers)
            if (t.m_ul_Id && (!next || t.m_ull_Due < next->m_ull_Due))
                next = &t;
        if (!next)
        {
            pthread_cond_wait(&g_Wake, &g_Lock);
            continue;
        }
        const uint64_t now = NowNs();
        if (next->m_ull_Due > now)
        {
            // The deadline is absolute: a due time of 2500000000 ns becomes 2 s and 500000000 ns.
            // Whether the wait expires, is signalled or wakes early, the loop picks the earliest
            // timer anew.
            timespec until;
            until.tv_sec = time_t(next->m_ull_Due / 1000000000ull);
            until.tv_nsec = long(next->m_ull_Due % 1000000000ull);
            pthread_cond_timedwait(&g_Wake, &g_Lock, &until);
            continue;
        }
        // A copy, because the slot can be killed and reused once the lock is dropped for the
        // callback.
        const Timer fired = *next;
        if (fired.m_ul_Flags & TIME_PERIODIC)
        {
            // Keep the rhythm; a thread that fell behind does not queue up calls.
            next->m_ull_Due += uint64_t(fired.m_ul_Period) * 1000000ull;
            // With a 10 ms period and a due time of 100 ms, waking at 104 gives 110; waking at 135
            // also gives 110, already past, so 145 is taken instead.
            if (next->m_ull_Due < now)
                next->m_ull_Due = now + uint64_t(fired.m_ul_Period) * 1000000ull;
        }
        else
            next->m_ul_Id = 0;
        // Set before unlocking so that timeKillEvent sees the call even when a one-shot's slot is
        // already free.
        g_ul_Running = fired.m_ul_Id;
        // Callbacks run unlocked so that they can set or kill timers themselves; holding g_Lock
        // here would deadlock them.
        pthread_mutex_unlock(&g_Lock);
        fired.m_pCallback(fired.m_ul_Id, 0, fired.m_User, 0, 0);
        pthread_mutex_lock(&g_Lock);
        g_ul_Running = 0;
        pthread_cond_broadcast(&g_Done);
    }
    return 0;
}
} // namespace

MMRESULT timeSetEvent(UINT uDelay, UINT, LPTIMECALLBACK lpTimeProc, DWORD_PTR dwUser, UINT fuEvent)
{
    if (!lpTimeProc || uDelay == 0 || uDelay > 1000000)
        return 0;
    pthread_once(&g_Once, InitOnce);
    pthread_mutex_lock(&g_Lock);
    if (!g_b_ThreadStarted)
    {
        HANDLE thread = CreateThread(nullptr, 0, TimerThread, nullptr, 0, nullptr);
        if (!thread)
        {
            pthread_mutex_unlock(&g_Lock);
            return 0;
        }
        CloseHandle(thread);
        g_b_ThreadStarted = true;
    }
    // Stays 0, the failure result, when all 64 slots are taken.
    UINT id = 0;
    for (Timer& t : g_Timers)
    {
        if (t.m_ul_Id)
            continue;
        id = g_ul_NextId++;
        // Ids skip 0 on wraparound, as 0 marks a free slot and a failed call.
        if (g_ul_NextId == 0)
            g_ul_NextId = 1;
        t.m_ul_Id = id;
        t.m_ul_Period = uDelay;
        t.m_ul_Flags = fuEvent;
        t.m_pCallback = lpTimeProc;
        t.m_User = dwUser;
        t.m_ull_Due = NowNs() + uint64_t(uDelay) * 1000000ull;
        break;
    }
    // The new timer may be due before the one the thread sleeps for.
    pthread_cond_signal(&g_Wake);
    pthread_mutex_unlock(&g_Lock);
    return id;
}

MMRESULT timeKillEvent(UINT uTimerID)
{
    // Id 0 would match every free slot and the idle value of g_ul_Running.
    if (uTimerID == 0)
        return MMSYSERR_INVALPARAM;
    pthread_once(&g_Once, InitOnce);
    pthread_mutex_lock(&g_Lock);
    // A one-shot that has begun firing has no slot left, so killing it yields this value, yet the
    // call still waits below for the callback unless made on the timer thread.
    MMRESULT result = MMSYSERR_INVALPARAM;
    for (Timer& t : g_Timers)
        if (t.m_ul_Id == uTimerID)
        {
            t.m_ul_Id = 0;
            result = TIMERR_NOERROR;
        }
    // A callback running elsewhere finishes before the kill returns.
    while (g_ul_Running == uTimerID && GetCurrentThreadId() != g_ul_TimerThread)
        pthread_cond_wait(&g_Done, &g_Lock);
    pthread_cond_signal(&g_Wake);
    pthread_mutex_unlock(&g_Lock);
    return result;
}

DWORD timeGetTime()
{
    // Wraps to 0 after 2^32 ms, about 49.7 days of the clock.
    return DWORD(NowNs() / 1000000ull);
}

MMRESULT timeBeginPeriod(UINT)
{
    return TIMERR_NOERROR;
}

MMRESULT timeEndPeriod(UINT)
{
    return TIMERR_NOERROR;
}
