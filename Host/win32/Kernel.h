// Private to the Win32 stand-in: the handle table and waitable objects.
#pragma once

#include "Win32.h"

#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <vector>

namespace host::kernel
{
enum class Kind
{
    Thread,
    Event,
    Mutex,
    Semaphore,
    File,
    Find,
    Snapshot,
};

// Memory of the stand-in's own bookkeeping: straight from malloc, never from
// the global operator new, which the engine replaces with its own heap
// (itself built on VirtualAlloc).
template <class T> struct MallocAllocator
{
    using value_type = T;
    MallocAllocator() = default;
    template <class U> MallocAllocator(const MallocAllocator<U>&) {}
    T* allocate(size_t n)
    {
        void* p = std::malloc(n * sizeof(T));
        if (p == nullptr)
            std::abort();
        return static_cast<T*>(p);
    }
    void deallocate(T* p, size_t) { std::free(p); }
    template <class U> bool operator==(const MallocAllocator<U>&) const { return true; }
};

struct Object
{
    explicit Object(Kind k) : kind(k) {}
    virtual ~Object() = default;
    const Kind kind;
};

// A thread asleep in a wait: each has its own condition, so that a change of
// one object wakes only the threads waiting for that object.
struct Waiter
{
    std::condition_variable changed;
};

// Something a thread can wait for. Local objects keep their state under the
// wait lock below; named ones (shared with other processes) under their own
// lock, taken by Lock/Unlock while the wait lock is held.
struct Waitable : Object
{
    using Object::Object;

    // The threads waiting for this object; under the wait lock.
    std::vector<Waiter*, MallocAllocator<Waiter*>> waiters;
    // Wakes them, with the wait lock held.
    void WakeWaiters()
    {
        for (Waiter* w : waiters)
            w->changed.notify_one();
    }

    virtual bool Shared() const { return false; }
    virtual void Lock() {}
    virtual void Unlock() {}
    // Both with the wait lock (and Lock) held.
    virtual bool IsSignaled(DWORD thread) = 0;
    // Takes the object; true when it was an abandoned mutex.
    virtual bool Acquire(DWORD thread) = 0;

    // The operations of each kind; they take the locks themselves and notify
    // waiters. They return a Win32 error code, 0 on success.
    virtual DWORD SetEvent() { return ERROR_INVALID_HANDLE; }
    virtual DWORD ResetEvent() { return ERROR_INVALID_HANDLE; }
    virtual DWORD ReleaseMutex(DWORD /*thread*/) { return ERROR_INVALID_HANDLE; }
    virtual DWORD ReleaseSemaphore(LONG /*count*/, LONG* /*previous*/) { return ERROR_INVALID_HANDLE; }
};

// The one lock of every local waitable object and of the waiter lists. A
// change of state wakes the waiters of that object, who look again.
std::mutex& WaitLock();
// Thread start-up (its id known, resumed) is announced here.
std::condition_variable& WaitChanged();

HANDLE Insert(std::shared_ptr<Object> object);
std::shared_ptr<Object> Lookup(HANDLE handle);
template <class T> std::shared_ptr<T> LookupAs(HANDLE handle, Kind kind)
{
    std::shared_ptr<Object> o = Lookup(handle);
    if (!o || o->kind != kind)
        return nullptr;
    return std::static_pointer_cast<T>(o);
}
std::shared_ptr<Waitable> LookupWaitable(HANDLE handle);
bool Remove(HANDLE handle);

// A signal stack for the calling thread once an unhandled-exception filter is
// installed, so that a stack overflow still reaches the filter
// (Exceptions.cpp). Returns what LeaveFaultStack frees, or null.
void* EnterFaultStack();
void LeaveFaultStack(void* stack);

// Named objects shared between processes (Named.cpp). initial: the event's
// state, the mutex's initial ownership, or the semaphore's count. Sets the
// last error to ERROR_ALREADY_EXISTS when it existed, else to 0.
HANDLE CreateNamed(Kind kind, const char* name, bool open, bool manualReset, LONG initial, LONG maximum);
} // namespace host::kernel
