// Hand-over between the main thread and the loading thread.
#include "cLoaderThread.h"

cLoaderThread::~cLoaderThread()
{
    if (m_h_Thread)
        CloseHandle(m_h_Thread);
    if (m_h_MainSema)
        CloseHandle(m_h_MainSema);
    if (m_h_LoaderSema)
        CloseHandle(m_h_LoaderSema);
}

bool cLoaderThread::Create(LPTHREAD_START_ROUTINE function, void* argument)
{
    // Unnamed: a named semaphore is shared by every process of the user, and
    // two engines (or two test programs) would pass each other their tokens.
    // The names stay as labels only.
    m_h_MainSema = CreateSemaphoreA(nullptr, 0, 1, nullptr);
    m_h_LoaderSema = CreateSemaphoreA(nullptr, 0, 1, nullptr);
    if (!m_h_MainSema || !m_h_LoaderSema)
        return false;
    DWORD id = 0;
    m_h_Thread = CreateThread(nullptr, StackBytes, function, argument, 0, &id);
    m_ul_ThreadId = id;
    return m_h_Thread != nullptr;
}

void cLoaderThread::YieldToMain()
{
    ReleaseSemaphore(m_h_MainSema, 1, nullptr);
    WaitForSingleObject(m_h_LoaderSema, INFINITE);
}

void cLoaderThread::WaitFirstSlice()
{
    WaitForSingleObject(m_h_LoaderSema, INFINITE);
}

void cLoaderThread::RunLoader()
{
    ReleaseSemaphore(m_h_LoaderSema, 1, nullptr);
    WaitForSingleObject(m_h_MainSema, INFINITE);
}

bool cLoaderThread::RunLoaderFor(uint32_t ms)
{
    ReleaseSemaphore(m_h_LoaderSema, 1, nullptr);
    return WaitForSingleObject(m_h_MainSema, ms) == WAIT_OBJECT_0;
}

bool cLoaderThread::IsLoaderThread() const
{
    return m_h_Thread && GetCurrentThreadId() == m_ul_ThreadId;
}

int32_t cLoaderThread::Exit()
{
    if (!IsLoaderThread())
        return 0;
    ReleaseSemaphore(m_h_MainSema, 1, nullptr);
    return 1;
}

bool cLoaderThread::Join()
{
    if (!m_h_Thread)
        return true;
    ReleaseSemaphore(m_h_LoaderSema, 1, nullptr);
    return WaitForSingleObject(m_h_Thread, ExitWaitMs) == WAIT_OBJECT_0;
}
