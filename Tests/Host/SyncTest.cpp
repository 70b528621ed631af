/*
 * Checks threads, critical sections, events, waits on several objects, semaphores, mutexes and
 * interlocked arithmetic through the calls Win32.h provides. A test starts threads with
 * CreateThread, passes them a pointer to state that often lives on its own stack, and has to wait
 * for them before that state goes away. Answers come back through the thread's exit code or
 * through the shared struct. Waits with a timeout of zero serve as probes: they tell whether an
 * object is signalled, and where the object is an auto-reset event, a semaphore or a mutex, a
 * successful probe also takes it.
 */
#include "Win32.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

namespace
{
// Long enough never to expire on a working machine; a wait that should end
// never depends on it.
constexpr DWORD kLong = 10000;

// Argument block for WaitThenCount. It has to outlive the thread that got it, and counter must be
// set before the thread starts because a successful wait dereferences it; signal may stay null.
struct ThreadArgs
{
    HANDLE waitFor = nullptr;
    HANDLE signal = nullptr;
    std::atomic<int>* counter = nullptr;
    LPCRITICAL_SECTION cs = nullptr;
    DWORD result = 0;
};

DWORD WINAPI WaitThenCount(LPVOID p)
{
    auto* a = static_cast<ThreadArgs*>(p);
    a->result = WaitForSingleObject(a->waitFor, kLong);
    if (a->result == WAIT_OBJECT_0)
        ++*a->counter;
    // The release comes after the increment, so whoever takes a unit of the semaphore is sure to
    // see this thread's count. It also happens when the wait timed out.
    if (a->signal != nullptr)
        ReleaseSemaphore(a->signal, 1, nullptr);
    return 0;
}

TEST(Threads, ExitCodeSuspendAndWait)
{
    // Doubling the parameter shows that the argument went in and the exit code came out: 21
    // becomes 42.
    auto routine = [](LPVOID p) -> DWORD { return static_cast<DWORD>(reinterpret_cast<uintptr_t>(p)) * 2; };
    DWORD id = 0;
    HANDLE t = CreateThread(nullptr, 0, routine, reinterpret_cast<LPVOID>(21), CREATE_SUSPENDED, &id);
    ASSERT_NE(t, nullptr);
    EXPECT_NE(id, 0u);
    EXPECT_NE(id, GetCurrentThreadId());
    // The handle's value has to fit in 32 bits, even where a pointer is wider.
    EXPECT_LE(reinterpret_cast<uintptr_t>(t), 0xFFFFFFFFu);
    DWORD code = 0;
    // Suspended: still running as far as anyone can tell.
    EXPECT_EQ(WaitForSingleObject(t, 0), WAIT_TIMEOUT);
    ASSERT_TRUE(GetExitCodeThread(t, &code));
    EXPECT_EQ(code, STILL_ACTIVE);
    // ResumeThread returns the suspend count from before the call: 1 from CREATE_SUSPENDED, which
    // drops to 0 and lets the thread run.
    EXPECT_EQ(ResumeThread(t), 1u);
    EXPECT_EQ(WaitForSingleObject(t, kLong), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(t, 0), WAIT_OBJECT_0); // stays signalled
    ASSERT_TRUE(GetExitCodeThread(t, &code));
    EXPECT_EQ(code, 42u);
    EXPECT_TRUE(CloseHandle(t));
    // The first close ended the handle's life, so the second must fail and leave an error code
    // rather than succeed quietly.
    EXPECT_FALSE(CloseHandle(t));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST(Threads, ExitThreadEndsWithItsCode)
{
    // The lambda has no return statement, so the 7 read below can come from ExitThread alone.
    HANDLE t = CreateThread(
        nullptr, 0, [](LPVOID) -> DWORD { ExitThread(7); }, nullptr, 0, nullptr);
    ASSERT_EQ(WaitForSingleObject(t, kLong), WAIT_OBJECT_0);
    DWORD code = 0;
    ASSERT_TRUE(GetExitCodeThread(t, &code));
    EXPECT_EQ(code, 7u);
    CloseHandle(t);
}

TEST(Threads, PrioritiesAreKeptThoughLinuxIgnoresThem)
{
    // Starting suspended keeps the thread from ending before its priority has been set and read
    // back.
    HANDLE t = CreateThread(
        nullptr, 0, [](LPVOID) -> DWORD { return 0; }, nullptr, CREATE_SUSPENDED, nullptr);
    ASSERT_TRUE(SetThreadPriority(t, THREAD_PRIORITY_HIGHEST));
    EXPECT_EQ(GetThreadPriority(t), THREAD_PRIORITY_HIGHEST);
    // 7 is not one of the named priority levels, so it is refused.
    EXPECT_FALSE(SetThreadPriority(t, 7));
    ResumeThread(t);
    WaitForSingleObject(t, kLong);
    CloseHandle(t);

    // Class and priority belong to the running process and thread, so the old values are kept and
    // put back at the end; later tests in the same process would otherwise inherit them.
    const DWORD oldClass = GetPriorityClass(GetCurrentProcess());
    const int oldPriority = GetThreadPriority(GetCurrentThread());
    EXPECT_EQ(oldClass, NORMAL_PRIORITY_CLASS);
    EXPECT_TRUE(SetPriorityClass(GetCurrentProcess(), HIGH_PRIORITY_CLASS));
    EXPECT_TRUE(SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_TIME_CRITICAL));
    EXPECT_EQ(GetPriorityClass(GetCurrentProcess()), HIGH_PRIORITY_CLASS);
    EXPECT_EQ(GetThreadPriority(GetCurrentThread()), THREAD_PRIORITY_TIME_CRITICAL);
    SetPriorityClass(GetCurrentProcess(), oldClass);
    SetThreadPriority(GetCurrentThread(), oldPriority);
}

TEST(CriticalSection, RecursiveAndExclusiveBetweenTwoThreads)
{
    CRITICAL_SECTION cs;
    InitializeCriticalSection(&cs);
    EnterCriticalSection(&cs);
    EnterCriticalSection(&cs);
    EXPECT_EQ(cs.RecursionCount, 2);
    EXPECT_EQ(cs.OwningThread, GetCurrentThreadId());

    // Exit code 1 means the section was free, 0 that another thread held it. A successful try is
    // undone at once, so the probe leaves the section as it found it.
    auto tryFromOther = [](LPVOID p) -> DWORD
    {
        auto* c = static_cast<LPCRITICAL_SECTION>(p);
        if (!TryEnterCriticalSection(c))
            return 0;
        LeaveCriticalSection(c);
        return 1;
    };
    // The probe needs a thread of its own because the owner's try would simply nest. Starting code
    // at 99 keeps a failed read of the exit code from passing for either answer.
    auto runOther = [&]
    {
        HANDLE t = CreateThread(nullptr, 0, tryFromOther, &cs, 0, nullptr);
        WaitForSingleObject(t, kLong);
        DWORD code = 99;
        GetExitCodeThread(t, &code);
        CloseHandle(t);
        return code;
    };
    EXPECT_EQ(runOther(), 0u);
    LeaveCriticalSection(&cs);
    EXPECT_EQ(runOther(), 0u); // still held once
    LeaveCriticalSection(&cs);
    // The owner is cleared by the leave that matches the outermost enter, not by the first one.
    EXPECT_EQ(cs.OwningThread, 0u);
    EXPECT_EQ(runOther(), 1u);

    // Many increments from several threads, each nested twice.
    struct Shared
    {
        CRITICAL_SECTION* cs;
        int value;
    } shared{&cs, 0};
    auto adder = [](LPVOID p) -> DWORD
    {
        auto* s = static_cast<Shared*>(p);
        for (int i = 0; i < 5000; ++i)
        {
            EnterCriticalSection(s->cs);
            EnterCriticalSection(s->cs);
            // Read and write are separate steps on a plain int, so two threads inside at once
            // would lose increments and the total would fall short of 4 * 5000 = 20000.
            const int v = s->value;
            s->value = v + 1;
            LeaveCriticalSection(s->cs);
            LeaveCriticalSection(s->cs);
        }
        return 0;
    };
    HANDLE threads[4];
    for (HANDLE& t : threads)
        t = CreateThread(nullptr, 0, adder, &shared, 0, nullptr);
    // All four threads must be done before the total is read and the section deleted.
    EXPECT_EQ(WaitForMultipleObjects(4, threads, TRUE, kLong), WAIT_OBJECT_0);
    for (HANDLE t : threads)
        CloseHandle(t);
    EXPECT_EQ(shared.value, 20000);
    DeleteCriticalSection(&cs);
}

// Holders that sleep inside the section outlast any spinning: waiters must
// block and be woken, and no two threads may ever be inside at once.
TEST(CriticalSection, SleepingHoldersBlockAndWakeTheWaiters)
{
    CRITICAL_SECTION cs;
    InitializeCriticalSection(&cs);
    struct Shared
    {
        CRITICAL_SECTION* cs;
        // Atomic so that the overlap check does not lean on the very exclusion it is testing.
        std::atomic<int> inside;
        int overlaps;
        int value;
    } shared{&cs, {0}, 0, 0};
    auto holder = [](LPVOID p) -> DWORD
    {
        auto* s = static_cast<Shared*>(p);
        for (int i = 0; i < 20; ++i)
        {
            EnterCriticalSection(s->cs);
            // fetch_add returns the count before the addition: anything but 0 means another thread
            // was already inside.
            if (s->inside.fetch_add(1) != 0)
                ++s->overlaps;
            Sleep(1);
            ++s->value;
            s->inside.fetch_sub(1);
            LeaveCriticalSection(s->cs);
        }
        return 0;
    };
    HANDLE threads[8];
    for (HANDLE& t : threads)
        t = CreateThread(nullptr, 0, holder, &shared, 0, nullptr);
    // The sleeps happen one after another, 8 threads * 20 rounds = 160 of them, which at about a
    // millisecond each stays far below kLong.
    EXPECT_EQ(WaitForMultipleObjects(8, threads, TRUE, kLong), WAIT_OBJECT_0);
    for (HANDLE t : threads)
        CloseHandle(t);
    EXPECT_EQ(shared.overlaps, 0);
    EXPECT_EQ(shared.value, 160);
    EXPECT_EQ(cs.OwningThread, 0u);
    DeleteCriticalSection(&cs);
}

TEST(Events, AutoResetReleasesOneWaiterManualReleasesAll)
{
    for (const bool manual : {false, true})
    {
        HANDLE ev = CreateEventA(nullptr, manual, FALSE, nullptr);
        // Counts the threads that have finished their wait. It starts empty, and the limit of 10
        // leaves room for all three releases.
        HANDLE done = CreateSemaphoreA(nullptr, 0, 10, nullptr);
        std::atomic<int> counter{0};
        ThreadArgs args[3];
        HANDLE threads[3];
        for (int i = 0; i < 3; ++i)
        {
            args[i].waitFor = ev;
            args[i].signal = done;
            args[i].counter = &counter;
            threads[i] = CreateThread(nullptr, 0, WaitThenCount, &args[i], 0, nullptr);
        }
        // The threads need not have reached their wait yet: the event stays set until one of them
        // takes it or it is reset.
        ASSERT_TRUE(SetEvent(ev));
        EXPECT_EQ(WaitForSingleObject(done, kLong), WAIT_OBJECT_0);
        if (manual)
        {
            EXPECT_EQ(WaitForMultipleObjects(3, threads, TRUE, kLong), WAIT_OBJECT_0);
            EXPECT_EQ(counter, 3);
            EXPECT_EQ(WaitForSingleObject(ev, 0), WAIT_OBJECT_0); // stays set
            ResetEvent(ev);
            EXPECT_EQ(WaitForSingleObject(ev, 0), WAIT_TIMEOUT);
        }
        else
        {
            // One waiter took it and the event went back to clear.
            EXPECT_EQ(counter, 1);
            EXPECT_EQ(WaitForSingleObject(ev, 0), WAIT_TIMEOUT);
            // The event is set again only after the previous waiter has reported through the
            // semaphore. Setting an event that is already set adds nothing, so two quick calls
            // could release one thread and leave the other waiting.
            SetEvent(ev);
            EXPECT_EQ(WaitForSingleObject(done, kLong), WAIT_OBJECT_0);
            EXPECT_EQ(counter, 2);
            SetEvent(ev);
            EXPECT_EQ(WaitForMultipleObjects(3, threads, TRUE, kLong), WAIT_OBJECT_0);
            EXPECT_EQ(counter, 3);
        }
        for (HANDLE t : threads)
            CloseHandle(t);
        CloseHandle(done);
        CloseHandle(ev);
    }
}

TEST(Events, WaitWithTimeOutOnAClearEvent)
{
    HANDLE ev = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    const DWORD before = GetTickCount();
    EXPECT_EQ(WaitForSingleObject(ev, 30), WAIT_TIMEOUT);
    // One millisecond of slack is allowed for the tick count. The unsigned subtraction stays right
    // even if the count wraps between the two readings.
    EXPECT_GE(GetTickCount() - before, 29u);
    EXPECT_EQ(WaitForSingleObject(ev, 0), WAIT_TIMEOUT);
    SetEvent(ev);
    EXPECT_EQ(WaitForSingleObject(ev, 30), WAIT_OBJECT_0);
    CloseHandle(ev);
    EXPECT_FALSE(SetEvent(ev));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_FALSE(SetEvent(nullptr));
    EXPECT_EQ(WaitForSingleObject(nullptr, 0), WAIT_FAILED);
}

TEST(Waits, AnyReturnsTheLowestSignalledAllTakesAllOrNothing)
{
    HANDLE a = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    HANDLE b = CreateEventA(nullptr, FALSE, TRUE, nullptr);
    HANDLE c = CreateEventA(nullptr, FALSE, TRUE, nullptr);
    HANDLE s = CreateSemaphoreA(nullptr, 0, 5, nullptr);
    HANDLE set[] = {a, b, c};
    // The events reset themselves when taken. a is clear, so b at index 1 wins and is cleared, the
    // next call finds c at index 2, and the third finds nothing.
    EXPECT_EQ(WaitForMultipleObjects(3, set, FALSE, 0), WAIT_OBJECT_0 + 1);
    EXPECT_EQ(WaitForMultipleObjects(3, set, FALSE, 0), WAIT_OBJECT_0 + 2);
    EXPECT_EQ(WaitForMultipleObjects(3, set, FALSE, 0), WAIT_TIMEOUT);

    // Wait for all: the semaphore is missing, so the set event is not taken.
    SetEvent(a);
    HANDLE pair[] = {a, s};
    EXPECT_EQ(WaitForMultipleObjects(2, pair, TRUE, 20), WAIT_TIMEOUT);
    // Success here proves that the failed wait for both left a set. The probe takes it, which is
    // why a is set again below.
    EXPECT_EQ(WaitForSingleObject(a, 0), WAIT_OBJECT_0);
    SetEvent(a);
    ReleaseSemaphore(s, 1, nullptr);
    // With both signalled the wait takes them together: a goes clear and the semaphore drops to 0,
    // as the two probes after it confirm.
    EXPECT_EQ(WaitForMultipleObjects(2, pair, TRUE, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(a, 0), WAIT_TIMEOUT);
    EXPECT_EQ(WaitForSingleObject(s, 0), WAIT_TIMEOUT);

    // The file worker's pattern: wake and quit events, no timeout.
    struct Worker
    {
        HANDLE events[2];
        int woken = 0;
    } w{{CreateEventA(nullptr, TRUE, FALSE, nullptr), CreateEventA(nullptr, TRUE, FALSE, nullptr)}};
    auto loop = [](LPVOID p) -> DWORD
    {
        auto* k = static_cast<Worker*>(p);
        for (;;)
        {
            // Index 0 means wake and goes round again; any other result, a failure included, ends
            // the thread and becomes its exit code.
            const DWORD r = WaitForMultipleObjects(2, k->events, FALSE, INFINITE);
            if (r != WAIT_OBJECT_0)
                return r;
            ++k->woken;
            // A manual-reset event stays set after the wait, so without this the loop would spin
            // on the same wake.
            ResetEvent(k->events[0]);
        }
    };
    HANDLE t = CreateThread(nullptr, 0, loop, &w, 0, nullptr);
    SetEvent(w.events[1]);
    EXPECT_EQ(WaitForSingleObject(t, kLong), WAIT_OBJECT_0);
    DWORD code = 0;
    GetExitCodeThread(t, &code);
    EXPECT_EQ(code, WAIT_OBJECT_0 + 1);

    // One null handle spoils the whole set, and a count of zero is refused as well.
    HANDLE bad[] = {a, nullptr};
    EXPECT_EQ(WaitForMultipleObjects(2, bad, FALSE, 0), WAIT_FAILED);
    EXPECT_EQ(WaitForMultipleObjects(0, set, FALSE, 0), WAIT_FAILED);
    for (HANDLE h : {a, b, c, s, w.events[0], w.events[1], t})
        CloseHandle(h);
}

TEST(Semaphores, CountsAndLimits)
{
    // A starting count of 3 above the limit of 2 creates nothing.
    EXPECT_EQ(CreateSemaphoreA(nullptr, 3, 2, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    HANDLE s = CreateSemaphoreA(nullptr, 2, 3, nullptr);
    EXPECT_EQ(WaitForSingleObject(s, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(s, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(s, 0), WAIT_TIMEOUT);
    LONG previous = -1;
    // The two waits above took the count from 2 to 0, so 0 is reported as the previous count and
    // the semaphore is now full at 3.
    EXPECT_TRUE(ReleaseSemaphore(s, 3, &previous));
    EXPECT_EQ(previous, 0);
    EXPECT_FALSE(ReleaseSemaphore(s, 1, &previous));
    EXPECT_EQ(GetLastError(), ERROR_TOO_MANY_POSTS);
    EXPECT_EQ(previous, 0); // untouched on failure
    EXPECT_FALSE(ReleaseSemaphore(s, 0, nullptr));
    // Shows that the refused releases changed nothing: the count goes from 3 to 2, and the next
    // release reports that 2.
    EXPECT_EQ(WaitForSingleObject(s, 0), WAIT_OBJECT_0);
    EXPECT_TRUE(ReleaseSemaphore(s, 1, &previous));
    EXPECT_EQ(previous, 2);

    // Two semaphores hand control back and forth, as with the loading thread.
    struct PingPong
    {
        HANDLE go, back;
        // A plain int is enough because the two threads take strict turns, with a semaphore
        // operation between one side's access and the other's.
        int turns = 0;
    } pp{CreateSemaphoreA(nullptr, 0, 1, nullptr), CreateSemaphoreA(nullptr, 0, 1, nullptr)};
    HANDLE t = CreateThread(
        nullptr, 0,
        [](LPVOID p) -> DWORD
        {
            auto* k = static_cast<PingPong*>(p);
            for (int i = 0; i < 100; ++i)
            {
                WaitForSingleObject(k->go, INFINITE);
                ++k->turns;
                ReleaseSemaphore(k->back, 1, nullptr);
            }
            return 0;
        },
        &pp, 0, nullptr);
    for (int i = 0; i < 100; ++i)
    {
        ReleaseSemaphore(pp.go, 1, nullptr);
        ASSERT_EQ(WaitForSingleObject(pp.back, kLong), WAIT_OBJECT_0);
        ASSERT_EQ(pp.turns, i + 1);
    }
    WaitForSingleObject(t, kLong);
    for (HANDLE h : {s, pp.go, pp.back, t})
        CloseHandle(h);
}

TEST(Mutexes, OwnershipRecursionAndAbandonment)
{
    // TRUE makes the creating thread the owner straight away, so the wait below is its second
    // taking and two releases are needed to free the mutex.
    HANDLE m = CreateMutexA(nullptr, TRUE, nullptr);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(WaitForSingleObject(m, 0), WAIT_OBJECT_0); // the owner again
    // Returns the wait's result as the exit code and never releases, so a successful try ends the
    // thread while it owns the mutex.
    auto tryTake = [](LPVOID p) -> DWORD { return WaitForSingleObject(static_cast<HANDLE>(p), 0); };
    auto fromOther = [&](LPTHREAD_START_ROUTINE r)
    {
        HANDLE t = CreateThread(nullptr, 0, r, m, 0, nullptr);
        WaitForSingleObject(t, kLong);
        DWORD code = 0;
        GetExitCodeThread(t, &code);
        CloseHandle(t);
        return code;
    };
    EXPECT_EQ(fromOther(tryTake), WAIT_TIMEOUT);
    EXPECT_TRUE(ReleaseMutex(m));
    EXPECT_EQ(fromOther(tryTake), WAIT_TIMEOUT); // still owned once
    EXPECT_TRUE(ReleaseMutex(m));
    EXPECT_FALSE(ReleaseMutex(m));
    EXPECT_EQ(GetLastError(), ERROR_NOT_OWNER);

    // A thread that ends holding the mutex abandons it; the next owner hears so.
    EXPECT_EQ(fromOther(tryTake), WAIT_OBJECT_0);
    // WAIT_ABANDONED still grants ownership, so a release has to follow. The news is given once:
    // the next wait returns plain WAIT_OBJECT_0.
    EXPECT_EQ(WaitForSingleObject(m, kLong), WAIT_ABANDONED);
    EXPECT_TRUE(ReleaseMutex(m));
    EXPECT_EQ(WaitForSingleObject(m, 0), WAIT_OBJECT_0);
    EXPECT_TRUE(ReleaseMutex(m));
    CloseHandle(m);
}

// Every frame takes and gives back mutexes: what the thread keeps of them must
// not grow with the number of times, only with the number it holds.
TEST(Mutexes, TakingAndReleasingKeepsNoRecordBehind)
{
    HANDLE a = CreateMutexA(nullptr, FALSE, nullptr);
    HANDLE b = CreateMutexA(nullptr, FALSE, nullptr);
    // Later counts are compared with this one, so entries left from before the test do not matter.
    const size_t before = host::OwnedMutexEntries();
    for (int i = 0; i < 100000; ++i)
    {
        ASSERT_EQ(WaitForSingleObject(a, 0), WAIT_OBJECT_0);
        ASSERT_EQ(WaitForSingleObject(b, 0), WAIT_OBJECT_0);
        ASSERT_EQ(WaitForSingleObject(a, 0), WAIT_OBJECT_0); // recursion adds nothing
        ASSERT_EQ(host::OwnedMutexEntries(), before + 2);
        // a was taken twice, so it is still owned after this release and b is given back in
        // between; the entries must go even when the order of release is not the reverse of
        // taking.
        ASSERT_TRUE(ReleaseMutex(a));
        ASSERT_TRUE(ReleaseMutex(b));
        ASSERT_TRUE(ReleaseMutex(a));
    }
    EXPECT_EQ(host::OwnedMutexEntries(), before);

    // Closed while held: its entry goes at the next taking.
    for (int i = 0; i < 1000; ++i)
    {
        HANDLE held = CreateMutexA(nullptr, TRUE, nullptr);
        CloseHandle(held);
    }
    // This one taking clears out the 1000 entries of closed mutexes, leaving a's own as the sole
    // addition.
    ASSERT_EQ(WaitForSingleObject(a, 0), WAIT_OBJECT_0);
    EXPECT_EQ(host::OwnedMutexEntries(), before + 1);
    EXPECT_TRUE(ReleaseMutex(a));
    CloseHandle(a);
    CloseHandle(b);
}

TEST(Interlocked, ReturnsTheDocumentedValues)
{
    // Increment and decrement return the new value, the others the old one. The variable runs 5,
    // 6, 5, 9, 12, stays 12 when the comparison with 0 fails, and ends at 1.
    volatile LONG v = 5;
    EXPECT_EQ(InterlockedIncrement(&v), 6);
    EXPECT_EQ(InterlockedDecrement(&v), 5);
    EXPECT_EQ(InterlockedExchange(&v, 9), 5);
    EXPECT_EQ(InterlockedExchangeAdd(&v, 3), 9);
    EXPECT_EQ(InterlockedCompareExchange(&v, 1, 0), 12); // no match: unchanged
    EXPECT_EQ(v, 12);
    EXPECT_EQ(InterlockedCompareExchange(&v, 1, 12), 12);
    EXPECT_EQ(v, 1);
}
} // namespace
