// Handles, threads, events, mutexes, semaphores and the waits on them.
#include "Kernel.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <vector>

#include <climits>
#include <new>
#include <pthread.h>

namespace host::kernel
{
namespace
{
// Maps Windows-style handles to reference-counted objects and builds threads, events, mutexes,
// semaphores and waits on pthreads and the standard library. A create call makes an object and
// puts it in the handle table; later calls look it up again and work on a shared pointer, so
// closing the handle meanwhile does not pull the object away. State of local waitable objects
// changes under one wait lock, and a change that can satisfy a wait wakes the threads listed on
// that object, which then test it again. The table has its own lock, held just for the slot
// access.
struct HandleTable
{
    // Guards both vectors below; an index taken from one is used on the other under the same hold.
    std::mutex lock;
    // Indexed by handle. A null entry is a closed slot awaiting reuse, so the vector never shrinks
    // and the indexes of open handles stay valid.
    std::vector<std::shared_ptr<Object>, MallocAllocator<std::shared_ptr<Object>>> objects;
    // Indexes of the null entries above, each listed once. The last one freed is reused first, so
    // a closed handle's value can soon name a different object.
    std::vector<size_t, MallocAllocator<size_t>> freeSlots;
};

// Built on first use (static constructors of the engine may create objects)
// and never destroyed: handles still open at exit stay usable by the static
// destructors that close them; the system reclaims the rest.
HandleTable& Table()
{
    alignas(HandleTable) static unsigned char s_storage[sizeof(HandleTable)];
    static HandleTable* s_table = new (s_storage) HandleTable();
    return *s_table;
}

// Handles are small multiples of 4, as on Windows: they fit any 32-bit field.
HANDLE HandleOf(size_t index)
{
    // Adding 1 keeps slot 0 from becoming the null handle: index 0 gives 4, index 1 gives 8.
    return reinterpret_cast<HANDLE>(static_cast<uintptr_t>((index + 1) * 4));
}

// The reverse of HandleOf, checking form alone: 8 gives index 1, while 0 and 6 are refused. The
// pseudo-handles -1 and -2 fail the low-bit test too, so callers must deal with them before a
// table lookup. Whether the slot exists and is in use is for the caller to check.
bool IndexOf(HANDLE h, size_t& index)
{
    const uintptr_t v = reinterpret_cast<uintptr_t>(h);
    if (v == 0 || (v & 3u) != 0 || v > 0x7FFFFFFFu)
        return false;
    index = v / 4 - 1;
    return true;
}
} // namespace

std::mutex& WaitLock()
{
    // Built in raw static storage like the handle table, so no destructor runs at exit and late
    // waits still find a live lock.
    alignas(std::mutex) static unsigned char s_storage[sizeof(std::mutex)];
    static std::mutex* s_lock = new (s_storage) std::mutex();
    return *s_lock;
}

std::condition_variable& WaitChanged()
{
    alignas(std::condition_variable) static unsigned char s_storage[sizeof(std::condition_variable)];
    static std::condition_variable* s_changed = new (s_storage) std::condition_variable();
    return *s_changed;
}

HANDLE Insert(std::shared_ptr<Object> object)
{
    HandleTable& t = Table();
    std::lock_guard<std::mutex> guard(t.lock);
    size_t index = 0;
    if (!t.freeSlots.empty())
    {
        index = t.freeSlots.back();
        t.freeSlots.pop_back();
        t.objects[index] = std::move(object);
    }
    else
    {
        index = t.objects.size();
        t.objects.push_back(std::move(object));
    }
    return HandleOf(index);
}

// Gives null for a malformed handle, an index past the end and a closed slot alike. The returned
// copy keeps the object alive after the table's lock is released, even if another thread closes
// the handle.
std::shared_ptr<Object> Lookup(HANDLE handle)
{
    size_t index = 0;
    if (!IndexOf(handle, index))
        return nullptr;
    HandleTable& t = Table();
    std::lock_guard<std::mutex> guard(t.lock);
    if (index >= t.objects.size())
        return nullptr;
    return t.objects[index];
}

std::shared_ptr<Waitable> LookupWaitable(HANDLE handle)
{
    std::shared_ptr<Object> o = Lookup(handle);
    // These three kinds are turned away because the cast below is unchecked: it is valid just for
    // objects that derive from Waitable.
    if (!o || o->kind == Kind::File || o->kind == Kind::Find || o->kind == Kind::Snapshot)
        return nullptr;
    return std::static_pointer_cast<Waitable>(o);
}

bool Remove(HANDLE handle)
{
    size_t index = 0;
    if (!IndexOf(handle, index))
        return false;
    std::shared_ptr<Object> dropped;
    {
        HandleTable& t = Table();
        std::lock_guard<std::mutex> guard(t.lock);
        // The null test makes a second close of the same handle fail. Without it the index would
        // enter freeSlots twice and two later objects would share one slot.
        if (index >= t.objects.size() || !t.objects[index])
            return false;
        // Moving out leaves the slot null, which is what marks it as closed for Lookup.
        dropped = std::move(t.objects[index]);
        t.freeSlots.push_back(index);
    }
    // The object itself goes outside the table's lock: closing a file or a
    // shared object may take time.
    dropped.reset();
    return true;
}

namespace
{
// ---------------------------------------------------------------------------

struct LocalEvent : Waitable
{
    LocalEvent(bool manual, bool initial) : Waitable(Kind::Event), manualReset(manual), signaled(initial) {}
    bool IsSignaled(DWORD) override { return signaled; }
    bool Acquire(DWORD) override
    {
        // An auto-reset event is used up by the wait that takes it, so other waiters woken by the
        // same SetEvent find it unsignaled and sleep on. A manual-reset event stays signaled until
        // ResetEvent.
        if (!manualReset)
            signaled = false;
        return false;
    }
    DWORD SetEvent() override
    {
        std::lock_guard<std::mutex> guard(WaitLock());
        signaled = true;
        WakeWaiters();
        return 0;
    }
    DWORD ResetEvent() override
    {
        std::lock_guard<std::mutex> guard(WaitLock());
        // No wake-up here: clearing the state cannot satisfy a wait.
        signaled = false;
        return 0;
    }
    const bool manualReset;
    bool signaled;
};

struct LocalMutex;
// Mutexes a thread of ours owns, abandoned when it ends.
thread_local std::vector<std::weak_ptr<LocalMutex>, MallocAllocator<std::weak_ptr<LocalMutex>>> t_ownedMutexes;

struct LocalMutex : Waitable, std::enable_shared_from_this<LocalMutex>
{
    LocalMutex() : Waitable(Kind::Mutex) {}
    // The owner passes even while the count is above zero, which lets a thread take the same mutex
    // again without blocking on itself.
    bool IsSignaled(DWORD thread) override { return count == 0 || owner == thread; }
    // Must run on the thread that becomes the owner, because the entry goes into that thread's own
    // list. Only the first take adds an entry; nested takes just raise the count.
    bool Acquire(DWORD thread) override
    {
        if (count == 0)
        {
            // Mutexes closed while held leave an expired entry behind.
            std::erase_if(t_ownedMutexes, [](const std::weak_ptr<LocalMutex>& w) { return w.expired(); });
            t_ownedMutexes.push_back(weak_from_this());
        }
        owner = thread;
        ++count;
        // The flag is cleared as it is read, so just the first owner after an abandonment is told
        // of it.
        const bool wasAbandoned = abandoned;
        abandoned = false;
        return wasAbandoned;
    }
    DWORD ReleaseMutex(DWORD thread) override
    {
        std::lock_guard<std::mutex> guard(WaitLock());
        // Covers a release too many as well as a release by another thread; neither changes the
        // mutex.
        if (count == 0 || owner != thread)
            return ERROR_NOT_OWNER;
        // Nested takes need as many releases: after two takes the first release leaves the count
        // at 1 and the mutex held, the second frees it.
        if (--count == 0)
        {
            owner = 0;
            // Only the owner releases, so the entry is in this thread's list.
            for (size_t i = 0; i < t_ownedMutexes.size(); ++i)
                if (t_ownedMutexes[i].lock().get() == this)
                {
                    // The order of the list has no meaning, so the last entry fills the gap
                    // instead of shifting the rest.
                    t_ownedMutexes[i] = std::move(t_ownedMutexes.back());
                    t_ownedMutexes.pop_back();
                    break;
                }
            WakeWaiters();
        }
        return 0;
    }
    DWORD owner = 0;
    LONG count = 0;
    bool abandoned = false;
};

struct LocalSemaphore : Waitable
{
    LocalSemaphore(LONG initial, LONG max) : Waitable(Kind::Semaphore), count(initial), maximum(max) {}
    bool IsSignaled(DWORD) override { return count > 0; }
    bool Acquire(DWORD) override
    {
        --count;
        return false;
    }
    DWORD ReleaseSemaphore(LONG release, LONG* previous) override
    {
        std::lock_guard<std::mutex> guard(WaitLock());
        if (release <= 0)
            return ERROR_INVALID_PARAMETER;
        // Compared by subtraction because count + release could overflow a LONG. With count 3 and
        // maximum 5, a release of 3 exceeds the 2 left and is refused whole, with the count
        // unchanged.
        if (release > maximum - count)
            return ERROR_TOO_MANY_POSTS;
        // Written only on success, and before the addition, so the caller gets the old count.
        if (previous != nullptr)
            *previous = count;
        count += release;
        WakeWaiters();
        return 0;
    }
    LONG count;
    const LONG maximum;
};

// ---------------------------------------------------------------------------

struct Thread : Waitable
{
    Thread() : Waitable(Kind::Thread) {}
    bool IsSignaled(DWORD) override { return finished; }
    // Taking a finished thread changes nothing, so any number of waits on it succeed.
    bool Acquire(DWORD) override { return false; }
    LPTHREAD_START_ROUTINE routine = nullptr;
    LPVOID parameter = nullptr;
    // 0 until the new thread has stored its id; CreateThread waits for that change.
    DWORD id = 0;
    DWORD exitCode = STILL_ACTIVE;
    // Looked at once, before the routine starts. A thread already running is not stopped by it.
    DWORD suspendCount = 0;
    bool finished = false;
    // Atomic because the priority calls read and write it without the wait lock.
    std::atomic<int> priority{THREAD_PRIORITY_NORMAL};
};

// Set by ThreadMain and cleared by ThreadEnd, so it is null in threads that CreateThread did not
// start. Calls given GetCurrentThread() must allow for that.
thread_local std::shared_ptr<Thread> t_self;

// The calling thread's waiter. Never destroyed: static destructors at exit
// run after those of thread-local objects and still wait (a file device for
// its worker).
Waiter& ThisWaiter()
{
    alignas(Waiter) static thread_local unsigned char t_storage[sizeof(Waiter)];
    static thread_local Waiter* t_waiter = nullptr;
    if (t_waiter == nullptr)
        t_waiter = new (t_storage) Waiter();
    return *t_waiter;
}
// Stands in for Thread::priority in threads that have no Thread object.
thread_local int t_foreignPriority = THREAD_PRIORITY_NORMAL;
// Carries the exit code from the routine's return or from ExitThread to the ThreadEnd destructor,
// which publishes it.
thread_local DWORD t_exitCode = 0;
std::atomic<DWORD> g_priorityClass{NORMAL_PRIORITY_CLASS};
std::atomic<host::ThreadEndHook> g_threadEndHook{nullptr};

// Marks the thread ended, however it ends (return or ExitThread).
struct ThreadEnd
{
    std::shared_ptr<Thread> thread;
    void* faultStack = nullptr;
    ~ThreadEnd()
    {
        LeaveFaultStack(faultStack);
        // Before the thread counts as finished: a waiter may use at once what
        // the hook gives back.
        if (host::ThreadEndHook hook = g_threadEndHook.load())
            hook();
        {
            std::lock_guard<std::mutex> guard(WaitLock());
            const DWORD me = GetCurrentThreadId();
            // Entries of mutexes already destroyed lock to null and are skipped.
            for (auto& weak : t_ownedMutexes)
                if (std::shared_ptr<LocalMutex> m = weak.lock(); m && m->count > 0 && m->owner == me)
                {
                    m->owner = 0;
                    // The whole nesting depth goes at once: a mutex taken three times is free
                    // after this, and the next thread to take it gets the abandoned result.
                    m->count = 0;
                    m->abandoned = true;
                    m->WakeWaiters();
                }
            t_ownedMutexes.clear();
            // The code is stored and the mutexes are given up in the same hold of the lock that
            // sets finished, so a thread that sees the end also sees both.
            thread->exitCode = t_exitCode;
            thread->finished = true;
            thread->WakeWaiters();
        }
        t_self.reset();
    }
};

void* ThreadMain(void* arg)
{
    // Takes over the reference that CreateThread put on the heap; the emptied cell is freed on the
    // next line. From here the thread keeps its own object alive, even with every handle closed.
    std::shared_ptr<Thread> self(std::move(*static_cast<std::shared_ptr<Thread>*>(arg)));
    delete static_cast<std::shared_ptr<Thread>*>(arg);
    t_self = self;
    {
        std::unique_lock<std::mutex> lock(WaitLock());
        self->id = GetCurrentThreadId();
        // The id is announced before the suspend check. The other way round, CreateThread would
        // wait for the id of a suspended thread that nobody holds a handle to resume.
        WaitChanged().notify_all();
        // The condition serves both start-up waits of all threads, so each waiter tests its own
        // state again after a wake-up.
        WaitChanged().wait(lock, [&] { return self->suspendCount == 0; });
    }
    // Must exist before the routine runs: its destructor does the ending work both on a normal
    // return and when ExitThread unwinds this frame.
    ThreadEnd end{self, EnterFaultStack()};
    t_exitCode = self->routine(self->parameter);
    return nullptr;
}

std::shared_ptr<Thread> ThreadOf(HANDLE h)
{
    // The pseudo-handle is not in the table, so it is answered from t_self; the result is null in
    // a thread not started here.
    if (h == GetCurrentThread())
        return t_self;
    return LookupAs<Thread>(h, Kind::Thread);
}
} // namespace
} // namespace host::kernel

using namespace host::kernel;

// ---------------------------------------------------------------------------

HANDLE GetCurrentProcess()
{
    return reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1));
}

HANDLE GetCurrentThread()
{
    return reinterpret_cast<HANDLE>(static_cast<intptr_t>(-2));
}

HANDLE CreateThread(LPSECURITY_ATTRIBUTES, SIZE_T dwStackSize, LPTHREAD_START_ROUTINE lpStartAddress,
                    LPVOID lpParameter, DWORD dwCreationFlags, LPDWORD lpThreadId)
{
    if (lpStartAddress == nullptr)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto thread = std::allocate_shared<Thread>(MallocAllocator<Thread>());
    thread->routine = lpStartAddress;
    thread->parameter = lpParameter;
    // A suspended thread starts with a count of 1, so a single ResumeThread lets it run.
    thread->suspendCount = (dwCreationFlags & CREATE_SUSPENDED) != 0 ? 1 : 0;

    pthread_attr_t attr;
    pthread_attr_init(&attr);
    // Nobody joins these threads: their end is seen through the finished flag, and the system
    // frees a detached thread's resources by itself.
    pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    // Small stacks asked for on Windows are too tight for instrumented
    // builds: never less than 1 MB.
    const size_t stack = std::max<size_t>(dwStackSize, 1u << 20);
    pthread_attr_setstacksize(&attr, stack);
    // A heap cell, because this function may return before the thread's routine does. On success
    // the new thread frees it; if creation fails it is freed here.
    auto* arg = new std::shared_ptr<Thread>(thread);
    pthread_t pt;
    const int rc = pthread_create(&pt, &attr, ThreadMain, arg);
    pthread_attr_destroy(&attr);
    if (rc != 0)
    {
        delete arg;
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    {
        // Ensures that the id is set before anyone gets a handle, so GetThreadId can read it
        // without the lock. This also ends for a suspended thread, which stores its id first.
        std::unique_lock<std::mutex> lock(WaitLock());
        WaitChanged().wait(lock, [&] { return thread->id != 0; });
    }
    if (lpThreadId != nullptr)
        *lpThreadId = thread->id;
    // The thread may already have finished by now; its object still holds the exit code and counts
    // as signaled.
    return Insert(thread);
}

void ExitThread(DWORD dwExitCode)
{
    // Stored first because pthread_exit does not return: it unwinds to ThreadMain, where the
    // ThreadEnd destructor reads the value.
    t_exitCode = dwExitCode;
    pthread_exit(nullptr);
}

BOOL GetExitCodeThread(HANDLE hThread, LPDWORD lpExitCode)
{
    std::shared_ptr<Thread> t = ThreadOf(hThread);
    if (!t)
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // Held so that finished and exitCode are read as a pair. The out pointer must not be null.
    std::lock_guard<std::mutex> guard(WaitLock());
    *lpExitCode = t->finished ? t->exitCode : STILL_ACTIVE;
    return TRUE;
}

DWORD ResumeThread(HANDLE hThread)
{
    std::shared_ptr<Thread> t = ThreadOf(hThread);
    if (!t)
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0xFFFFFFFFu;
    }
    DWORD previous = 0;
    {
        std::lock_guard<std::mutex> guard(WaitLock());
        // The result is the count before the call: 1 means that this call let the thread start, 0
        // that it was not suspended.
        previous = t->suspendCount;
        if (t->suspendCount > 0)
            --t->suspendCount;
    }
    WaitChanged().notify_all();
    return previous;
}

DWORD GetThreadId(HANDLE hThread)
{
    // Answered before ThreadOf so that it also works in threads without a Thread object.
    if (hThread == GetCurrentThread())
        return GetCurrentThreadId();
    std::shared_ptr<Thread> t = ThreadOf(hThread);
    if (!t)
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    return t->id;
}

// Linux gives an unprivileged process no way to raise a thread's priority or
// the process's class: the values are kept and read back, nothing more.
BOOL SetThreadPriority(HANDLE hThread, int nPriority)
{
    // The ordinary levels form a range, -2 to 2, with idle (-15) and time-critical (15) standing
    // apart, so 3 is refused.
    const bool valid = (nPriority >= THREAD_PRIORITY_LOWEST && nPriority <= THREAD_PRIORITY_HIGHEST) ||
                       nPriority == THREAD_PRIORITY_IDLE || nPriority == THREAD_PRIORITY_TIME_CRITICAL;
    if (!valid)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // A thread not started by CreateThread has no object to hold the value, so it goes to a
    // thread-local variable that GetThreadPriority reads under the same condition.
    if (hThread == GetCurrentThread() && !t_self)
    {
        t_foreignPriority = nPriority;
        return TRUE;
    }
    std::shared_ptr<Thread> t = ThreadOf(hThread);
    if (!t)
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    t->priority = nPriority;
    return TRUE;
}

int GetThreadPriority(HANDLE hThread)
{
    if (hThread == GetCurrentThread() && !t_self)
        return t_foreignPriority;
    std::shared_ptr<Thread> t = ThreadOf(hThread);
    if (!t)
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return THREAD_PRIORITY_ERROR_RETURN;
    }
    return t->priority;
}

BOOL SetPriorityClass(HANDLE hProcess, DWORD dwPriorityClass)
{
    // The class is checked before the handle, so a call wrong in both reports
    // ERROR_INVALID_PARAMETER.
    switch (dwPriorityClass)
    {
    case NORMAL_PRIORITY_CLASS:
    case IDLE_PRIORITY_CLASS:
    case HIGH_PRIORITY_CLASS:
    case REALTIME_PRIORITY_CLASS:
    case BELOW_NORMAL_PRIORITY_CLASS:
    case ABOVE_NORMAL_PRIORITY_CLASS:
        break;
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Just the current process's pseudo-handle is accepted; there is one stored class, for this
    // process.
    if (hProcess != GetCurrentProcess())
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    g_priorityClass = dwPriorityClass;
    return TRUE;
}

DWORD GetPriorityClass(HANDLE hProcess)
{
    if (hProcess != GetCurrentProcess())
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    return g_priorityClass;
}

// ---------------------------------------------------------------------------

HANDLE CreateEventA(LPSECURITY_ATTRIBUTES, BOOL bManualReset, BOOL bInitialState, LPCSTR lpName)
{
    // Named events take another path, and CreateNamed sets the last error there, including whether
    // the object existed already.
    if (lpName != nullptr)
        return CreateNamed(Kind::Event, lpName, false, bManualReset != FALSE, bInitialState != FALSE ? 1 : 0, 0);
    // Cleared because callers test the last error for ERROR_ALREADY_EXISTS after a successful
    // create; a stale value would mislead them.
    SetLastError(ERROR_SUCCESS);
    return Insert(
        std::allocate_shared<LocalEvent>(MallocAllocator<LocalEvent>(), bManualReset != FALSE, bInitialState != FALSE));
}

HANDLE OpenEventA(DWORD, BOOL, LPCSTR lpName)
{
    if (lpName == nullptr)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // The true asks to open an existing object; the state arguments after it are just fillers.
    return CreateNamed(Kind::Event, lpName, true, false, 0, 0);
}

namespace
{
// Turns an error code into the BOOL convention. Success leaves the last error as it was.
BOOL Outcome(DWORD error)
{
    if (error != 0)
    {
        SetLastError(error);
        return FALSE;
    }
    return TRUE;
}

// Shared path of the state-changing calls. The kind must match exactly, so SetEvent on a mutex
// handle fails with ERROR_INVALID_HANDLE. The wait lock is not taken here because the operations
// take it themselves, and it is not recursive.
template <class Op> BOOL OnWaitable(HANDLE h, Kind kind, Op op)
{
    std::shared_ptr<Waitable> w = LookupWaitable(h);
    if (!w || w->kind != kind)
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return Outcome(op(*w));
}
} // namespace

BOOL SetEvent(HANDLE hEvent)
{
    return OnWaitable(hEvent, Kind::Event, [](Waitable& w) { return w.SetEvent(); });
}

BOOL ResetEvent(HANDLE hEvent)
{
    return OnWaitable(hEvent, Kind::Event, [](Waitable& w) { return w.ResetEvent(); });
}

HANDLE CreateMutexA(LPSECURITY_ATTRIBUTES, BOOL bInitialOwner, LPCSTR lpName)
{
    if (lpName != nullptr)
        return CreateNamed(Kind::Mutex, lpName, false, false, bInitialOwner != FALSE ? 1 : 0, 0);
    auto m = std::allocate_shared<LocalMutex>(MallocAllocator<LocalMutex>());
    if (bInitialOwner)
    {
        // Acquire expects the wait lock held. Going through it, instead of setting the fields,
        // also enters the mutex in this thread's list, so it is abandoned properly if the thread
        // ends.
        std::lock_guard<std::mutex> guard(WaitLock());
        m->Acquire(GetCurrentThreadId());
    }
    SetLastError(ERROR_SUCCESS);
    return Insert(m);
}

HANDLE OpenMutexA(DWORD, BOOL, LPCSTR lpName)
{
    if (lpName == nullptr)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return CreateNamed(Kind::Mutex, lpName, true, false, 0, 0);
}

BOOL ReleaseMutex(HANDLE hMutex)
{
    return OnWaitable(hMutex, Kind::Mutex, [](Waitable& w) { return w.ReleaseMutex(GetCurrentThreadId()); });
}

HANDLE CreateSemaphoreA(LPSECURITY_ATTRIBUTES, LONG lInitialCount, LONG lMaximumCount, LPCSTR lpName)
{
    // Checked ahead of both paths, so named semaphores obey the same limits. An initial count of 0
    // is allowed and makes the first wait block.
    if (lMaximumCount <= 0 || lInitialCount < 0 || lInitialCount > lMaximumCount)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (lpName != nullptr)
        return CreateNamed(Kind::Semaphore, lpName, false, false, lInitialCount, lMaximumCount);
    SetLastError(ERROR_SUCCESS);
    return Insert(
        std::allocate_shared<LocalSemaphore>(MallocAllocator<LocalSemaphore>(), lInitialCount, lMaximumCount));
}

HANDLE OpenSemaphoreA(DWORD, BOOL, LPCSTR lpName)
{
    if (lpName == nullptr)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return CreateNamed(Kind::Semaphore, lpName, true, false, 0, 0);
}

BOOL ReleaseSemaphore(HANDLE hSemaphore, LONG lReleaseCount, LPLONG lpPreviousCount)
{
    return OnWaitable(hSemaphore, Kind::Semaphore,
                      [&](Waitable& w) { return w.ReleaseSemaphore(lReleaseCount, lpPreviousCount); });
}

// ---------------------------------------------------------------------------

DWORD WaitForMultipleObjects(DWORD nCount, const HANDLE* lpHandles, BOOL bWaitAll, DWORD dwMilliseconds)
{
    if (nCount == 0 || nCount > MAXIMUM_WAIT_OBJECTS || lpHandles == nullptr)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
    // These references keep the objects alive for the whole wait, so the raw pointers gathered
    // below stay valid if a handle is closed meanwhile.
    std::vector<std::shared_ptr<Waitable>> objects(nCount);
    bool anyShared = false;
    for (DWORD i = 0; i < nCount; ++i)
    {
        // One bad handle fails the call before anything is locked or taken.
        objects[i] =
            lpHandles[i] == GetCurrentThread() ? std::shared_ptr<Waitable>(t_self) : LookupWaitable(lpHandles[i]);
        if (!objects[i])
        {
            SetLastError(ERROR_INVALID_HANDLE);
            return WAIT_FAILED;
        }
        anyShared = anyShared || objects[i]->Shared();
    }
    // Shared objects are locked in one order, so that two waits for all of
    // them cannot hold each other up.
    std::vector<Waitable*> lockOrder;
    for (auto& o : objects)
        lockOrder.push_back(o.get());
    std::sort(lockOrder.begin(), lockOrder.end());
    // A handle given twice, or two handles to one object, leaves a single entry: objects B, A, B
    // become A, B. Each is then locked once and lists this waiter once.
    lockOrder.erase(std::unique(lockOrder.begin(), lockOrder.end()), lockOrder.end());

    const DWORD me = GetCurrentThreadId();
    using Clock = std::chrono::steady_clock;
    // Fixed once, so wake-ups that lead nowhere do not lengthen the wait. The value is not used
    // when the time is INFINITE.
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(dwMilliseconds);
    // Must be declared before the listing: locals are destroyed in reverse, so the waiter leaves
    // the lists while the lock is still held.
    std::unique_lock<std::mutex> lock(WaitLock());
    // Listed with every object waited for until the wait ends (with the lock held).
    struct Listing
    {
        Listing(std::vector<Waitable*>& objects, Waiter& waiter) : m_objects(objects), m_waiter(waiter)
        {
            for (Waitable* w : m_objects)
                w->waiters.push_back(&m_waiter);
        }
        ~Listing()
        {
            // The constructor added exactly one entry to each object, so the search finds it;
            // entries of other threads stay.
            for (Waitable* w : m_objects)
                w->waiters.erase(std::find(w->waiters.begin(), w->waiters.end(), &m_waiter));
        }
        std::vector<Waitable*>& m_objects;
        Waiter& m_waiter;
    } listing(lockOrder, ThisWaiter());
    // Every pass tests the state anew, since a wake-up may be spurious or another thread may have
    // taken the object first.
    for (;;)
    {
        if (bWaitAll)
        {
            for (Waitable* w : lockOrder)
                w->Lock();
            bool all = true;
            // All objects are tested before any is taken, so a failed attempt leaves none of them
            // half acquired.
            for (auto& o : objects)
                all = all && o->IsSignaled(me);
            DWORD result = WAIT_TIMEOUT;
            if (all)
            {
                result = WAIT_OBJECT_0;
                for (DWORD i = 0; i < nCount; ++i)
                    if (objects[i]->Acquire(me) && result == WAIT_OBJECT_0)
                        result = WAIT_ABANDONED_0 + i;
            }
            for (auto it = lockOrder.rbegin(); it != lockOrder.rend(); ++it)
                (*it)->Unlock();
            if (all)
                return result;
        }
        else
        {
            // The lowest signaled index wins and only that object is taken: with 1 and 2 both
            // signaled, the result is WAIT_OBJECT_0 + 1 and object 2 keeps its signal.
            for (DWORD i = 0; i < nCount; ++i)
            {
                Waitable& w = *objects[i];
                w.Lock();
                const bool signaled = w.IsSignaled(me);
                const bool abandoned = signaled && w.Acquire(me);
                w.Unlock();
                if (signaled)
                    return (abandoned ? WAIT_ABANDONED_0 : WAIT_OBJECT_0) + i;
            }
        }
        // Tested after the objects, so a wait of zero is a single poll that can still succeed.
        if (dwMilliseconds == 0)
            return WAIT_TIMEOUT;
        const Clock::time_point now = Clock::now();
        if (dwMilliseconds != INFINITE && now >= deadline)
            return WAIT_TIMEOUT;
        // Another process changes shared objects without telling us: look
        // again every 2 ms.
        Clock::time_point until = dwMilliseconds == INFINITE ? Clock::time_point::max() : deadline;
        // The deadline still counts if it is nearer: with 1 ms left, the sleep is 1 ms.
        if (anyShared)
            until = std::min(until, now + std::chrono::milliseconds(2));
        // Reached just by an endless wait on local objects alone, which relies wholly on
        // WakeWaiters. Sleeping releases the wait lock, so other threads can change the state.
        if (until == Clock::time_point::max())
            listing.m_waiter.changed.wait(lock);
        else
            listing.m_waiter.changed.wait_until(lock, until);
    }
}

DWORD WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds)
{
    return WaitForMultipleObjects(1, &hHandle, FALSE, dwMilliseconds);
}

BOOL CloseHandle(HANDLE hObject)
{
    // Pseudo-handles own no slot, so closing one succeeds and does nothing.
    if (hObject == GetCurrentProcess() || hObject == GetCurrentThread())
        return TRUE;
    std::shared_ptr<Object> o = Lookup(hObject);
    if (!o || o->kind == Kind::Find)
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // Given up first, so that this copy does not put off the object's destruction past Remove.
    o.reset();
    // Remove checks the slot again, since another thread may have closed the handle after the
    // lookup.
    return Remove(hObject) ? TRUE : (SetLastError(ERROR_INVALID_HANDLE), FALSE);
}

BOOL DuplicateHandle(HANDLE hSourceProcessHandle, HANDLE hSourceHandle, HANDLE hTargetProcessHandle,
                     LPHANDLE lpTargetHandle, DWORD, BOOL, DWORD)
{
    if (hSourceProcessHandle != GetCurrentProcess() || hTargetProcessHandle != GetCurrentProcess() ||
        lpTargetHandle == nullptr)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The new handle is a second slot for the same object, which lives until its last reference
    // goes. For GetCurrentThread() this yields a real handle that other threads can use; in a
    // thread without a Thread object it fails below.
    std::shared_ptr<Object> o =
        hSourceHandle == GetCurrentThread() ? std::shared_ptr<Object>(t_self) : Lookup(hSourceHandle);
    if (!o)
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    *lpTargetHandle = Insert(std::move(o));
    return TRUE;
}

void host::SetThreadEndHook(ThreadEndHook hook)
{
    // Threads read the hook as they end, so a new one also applies to threads already running.
    g_threadEndHook.store(hook);
}

size_t host::OwnedMutexEntries()
{
    std::lock_guard<std::mutex> guard(WaitLock());
    // Counts the calling thread's list alone. Mutexes destroyed while held are included until the
    // next first-time take clears them out.
    return t_ownedMutexes.size();
}
