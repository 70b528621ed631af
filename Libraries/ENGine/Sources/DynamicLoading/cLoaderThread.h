// The loading thread and the two semaphores through which it and the main
// thread hand control to each other: exactly one of them runs at a time.
#pragma once

#include <cstdint>

#include "Win32.h"

class cLoaderThread
{
public:
    // Sized for 64-bit frames and the sanitizers; a world load nests deep.
    static constexpr uint32_t StackBytes = 1024 * 1024;
    // Shutdown waits this long for the thread to end before giving up on it.
    static constexpr uint32_t ExitWaitMs = 5000;

    static constexpr const char* MainSemaName = "DynamicLoading_MainSema";
    static constexpr const char* LoaderSemaName = "DynamicLoading_LoaderSema";

    virtual ~cLoaderThread();

    // Makes both semaphores and starts the thread on the function.
    virtual bool Create(LPTHREAD_START_ROUTINE function, void* argument);
    // Loader side: lets the main thread run and waits for the next slice.
    virtual void YieldToMain();
    // Loader side, first thing on the thread: waits for the first slice.
    void WaitFirstSlice();
    // Main side: lets the loader run and waits until it yields.
    virtual void RunLoader();
    // The same, waiting at most ms for the loader to hand control back;
    // false when it did not.
    bool RunLoaderFor(uint32_t ms);
    virtual bool IsLoaderThread() const;
    // On the loader thread: hands control back for good; the thread function
    // returns right after. Elsewhere: nothing, 0.
    virtual int32_t Exit();

    // Main side, after the thread was told to exit: lets it finish and waits
    // a bounded time for it; false when it did not end.
    bool Join();

private:
    HANDLE m_h_Thread = nullptr;
    HANDLE m_h_MainSema = nullptr;
    HANDLE m_h_LoaderSema = nullptr;
    uint32_t m_ul_ThreadId = 0;
};
