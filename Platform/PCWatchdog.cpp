/*
 * Creates the named mutex and events that the game and its launcher share, and sets, clears or
 * polls them. The window timer's procedure reaches the process's one watchdog and sets its
 * heartbeat. A handle that could not be created stays null, and the watchdog's methods then do
 * nothing.
 */
#include "PCWatchdog.h"

#include "PCLog.h"
#include "PCStaticInit.h"

#include <string>

SingleApp::SingleApp(const char* name)
{
    HANDLE h = CreateMutexA(nullptr, TRUE, name);
    if (!h)
    {
        PCLog_Printf("SingleApp Mutex Creation Failed : 0x%08X", GetLastError());
        return;
    }
    m_h_Mutex = h;
    // Opening an existing mutex also succeeds, and only the last error tells the cases apart, so
    // it is read before another system call can change it.
    m_b_AlreadyExisted = GetLastError() == ERROR_ALREADY_EXISTS;
}

SingleApp::~SingleApp()
{
    if (m_h_Mutex)
        CloseHandle(m_h_Mutex);
}

PCWatchdog::PCWatchdog(const char* name)
{
    m_h_Heartbeat = CreateEventA(nullptr, TRUE, TRUE, name);
    const std::string pause = std::string(name) + PCWatchdog_PauseSuffix;
    m_h_Pause = CreateEventA(nullptr, TRUE, FALSE, pause.c_str());
}

PCWatchdog::~PCWatchdog()
{
    // This runs at the process end, where the system would close both: the
    // pause event stays set for a launcher that holds it too.
    if (m_h_Heartbeat)
        CloseHandle(m_h_Heartbeat);
    if (m_h_Pause)
        CloseHandle(m_h_Pause);
}

void PCWatchdog::Heartbeat()
{
    if (m_h_Heartbeat)
        SetEvent(m_h_Heartbeat);
}

bool PCWatchdog::IsPaused()
{
    // The event is manual reset, so this wait does not clear it; the pause lasts until Resume.
    return m_h_Pause && WaitForSingleObject(m_h_Pause, 5) == WAIT_OBJECT_0;
}

void PCWatchdog::Pause()
{
    if (m_h_Pause)
        SetEvent(m_h_Pause);
}

void PCWatchdog::Resume()
{
    if (m_h_Pause)
        ResetEvent(m_h_Pause);
}

namespace
{
struct GameWatchdog : PCWatchdog
{
    // PCStaticObject makes its object without arguments, so this type supplies the name.
    GameWatchdog() : PCWatchdog(PCWatchdog_Name) {}
};
} // namespace

PCWatchdog& PCWatchdog_Get()
{
    return PCStaticObject<GameWatchdog, PCStatic_Watchdog, true>::Get();
}

void CALLBACK PCApp_WatchdogTimerProc(HWND, UINT, UINT_PTR, DWORD)
{
    PCWatchdog_Get().Heartbeat();
}
