// Singletons of the Base library.
//
// Global services are created on first use, in whatever order the program
// needs them, and destroyed at exit in the reverse order. One recursive lock,
// owned by the InstanceManager, serialises every creation and destruction. A
// guard bit per singleton remembers the creation, so that a use after the
// destruction is reported ("FATAL SINGLETON ERROR") instead of silently making
// a second instance.
//
// Lock order: the InstanceManager lock comes before an allocator's lock (a
// creation may allocate from the main heap). Code holding an allocator's lock
// reads a singleton's instance pointer and calls its accessor only while the
// pointer is null, so it never waits for this lock once the singleton exists.
// The error manager and the debugger stream never allocate.
#pragma once

#include <cstdlib>
#include <new>

#include "Win32.h"

class InstanceManager
{
public:
    // The global creation lock; null (after the message) once the instance
    // manager itself was destroyed at exit.
    static CRITICAL_SECTION* GetLock();

    // Shows the singleton error box for a class whose instance is gone.
    static void ReportNullInstance(const char* className);

private:
    static void Exit();
};

// Instance pointer and guard bit of one singleton. Both are constant
// initialised, so an accessor may run during static initialisation.
template <class T> struct SingletonSlot
{
    T* m_pInstance;
    bool m_bCreated;
};

// Accessor body shared by every singleton: create under the global lock on
// first use (create() returns the new instance; exitRoutine is registered
// after it), report a use after destruction and return the instance (null in
// that case).
template <class T, class CreateFn>
T* Singleton_Acquire(SingletonSlot<T>& slot, const char* className, CreateFn create, void (*exitRoutine)())
{
    CRITICAL_SECTION* lock = InstanceManager::GetLock();
    if (!lock)
        return nullptr;
    EnterCriticalSection(lock);
    if (!slot.m_bCreated)
    {
        slot.m_bCreated = true;
        try
        {
            slot.m_pInstance = create();
        }
        catch (...)
        {
            // A failed creation leaves the singleton unborn: a later call tries again.
            slot.m_bCreated = false;
            LeaveCriticalSection(lock);
            throw;
        }
        std::atexit(exitRoutine);
    }
    T* instance = slot.m_pInstance;
    if (!instance)
        InstanceManager::ReportNullInstance(className);
    LeaveCriticalSection(lock);
    return instance;
}

// Exit routine body: forget the instance under the lock, then destroy it.
// The guard bit stays set, so every later accessor call reports the error.
template <class T, class DestroyFn> void Singleton_Release(SingletonSlot<T>& slot, DestroyFn destroy)
{
    CRITICAL_SECTION* lock = InstanceManager::GetLock();
    if (lock)
        EnterCriticalSection(lock);
    T* instance = slot.m_pInstance;
    slot.m_pInstance = nullptr;
    if (lock)
        LeaveCriticalSection(lock);
    if (instance)
        destroy(instance);
}

// Static storage for a singleton constructed in place.
template <class T> struct SingletonStorage
{
    alignas(T) unsigned char m_bytes[sizeof(T)];

    template <class... Args> T* Construct(Args&&... args)
    {
        return ::new (static_cast<void*>(m_bytes)) T(static_cast<Args&&>(args)...);
    }
};
