/*
 * Serialises access to the sound engine through two Win32 mutexes. Both entry functions go through
 * Enter, which checks that the mutex exists and then waits; the header's macros record the call
 * site afterwards, and Wait puts the engine record into its report when a wait goes wrong. Each
 * successful entry needs its own quit from the same thread.
 */
#include "sndthrd.h"

#include <cstdio>

#include "sndwin.h"

HANDLE g_hMutexSnd = nullptr;
HANDLE g_hMutexTool = nullptr;

namespace
{
uint32_t g_ulInitialised = 0;
SND_tdstLockTrace g_stEngineTrace = {};
struct
{
    char szText[256];
    int32_t lLine;
    uint32_t ulThread; // never written
} g_stToolTrace = {};

// Waits for a mutex; a failed or abandoned wait is reported with the trace
// and waited for once more.
void Wait(HANDLE mutex)
{
    if (WaitForSingleObject(mutex, INFINITE) == WAIT_OBJECT_0)
        return;
    char text[256];
    std::snprintf(text, sizeof(text), "Last call by thread %x (line %d of %s)", g_stEngineTrace.ulThread,
                  g_stEngineTrace.lLine, g_stEngineTrace.szFile);
    SND_fn_vDisplayError(2, text);
    WaitForSingleObject(mutex, INFINITE);
}
} // namespace

void SND_fn_vInitThreadSnd()
{
    // TRUE makes the creating thread the owner at once, so other threads block until it quits the
    // lock.
    g_hMutexSnd = CreateMutexA(nullptr, TRUE, nullptr);
    if (!g_hMutexTool)
        g_hMutexTool = CreateMutexA(nullptr, TRUE, nullptr);
    else
        Wait(g_hMutexTool); // a restart: the tool lock of the last run is owned again
    // This stays 1 after shutdown; from then on the null mutex alone makes an entry fail.
    g_ulInitialised = 1;
}

void SND_fn_vDesInitThreadSnd()
{
    // The global is cleared before the handle is closed, so a later entry finds null and gets
    // error 31 instead of a closed handle. ReleaseMutex works only for the owning thread.
    HANDLE mutex = g_hMutexSnd;
    g_hMutexSnd = nullptr;
    if (mutex)
    {
        ReleaseMutex(mutex);
        CloseHandle(mutex);
    }
}

namespace
{
// Enters one of the two locks; without it, reports the text and answers 0.
int32_t Enter(HANDLE mutex, const char* missing)
{
    // Error 4 is only a report; the null test below decides whether the entry fails.
    if (!g_ulInitialised)
        SND_fn_vDisplayError(4, "");
    if (!mutex)
    {
        SND_fn_vDisplayError(31, missing);
        return 0;
    }
    Wait(mutex);
    return 1;
}
} // namespace

int32_t SND_fn_vEnterCriticalSectionThreadSnd_()
{
    return Enter(g_hMutexSnd, "g_hMutexSnd is NULL; maybe SIVO is currenlty not initialized.");
}

void SND_fn_vQuitCriticalSectionThreadSnd()
{
    if (g_hMutexSnd)
        ReleaseMutex(g_hMutexSnd);
}

void SND_fn_vMouchardThreadsnd(const char* file, int32_t line)
{
    // A path longer than 128 characters is cut. The macro calls this with the lock held, which
    // keeps two threads from writing the trace together.
    std::snprintf(g_stEngineTrace.szFile, sizeof(g_stEngineTrace.szFile), "%s", file ? file : "");
    g_stEngineTrace.lLine = line;
    g_stEngineTrace.ulThread = GetCurrentThreadId();
}

int32_t EnterCriticalSectionTool_()
{
    return Enter(g_hMutexTool, "g_hMutexTool is NULL; maybe SIVO is currenlty not initialized.");
}

void QuitCriticalSectionTool()
{
    if (g_hMutexTool)
        ReleaseMutex(g_hMutexTool);
}

void MouchardThreadTool(const char* file, int32_t line)
{
    std::snprintf(g_stToolTrace.szText, sizeof(g_stToolTrace.szText), "Enter: %s Line %d\n", file ? file : "", line);
    g_stToolTrace.lLine = line;
}

const SND_tdstLockTrace* SND_fn_pGetEngineLockTrace()
{
    // This is the live record, so the next traced entry overwrites what the caller sees.
    return &g_stEngineTrace;
}

const char* SND_fn_szGetToolLockTrace()
{
    return g_stToolTrace.szText;
}
