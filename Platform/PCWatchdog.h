// The launcher protocol: the named mutexes that prove the launcher runs and
// keep a second game out, and the watchdog events the launcher observes.
#pragma once

#include "Win32.h"

inline constexpr const char* PCApp_GameMutexName = "KVT_Game";
inline constexpr const char* PCApp_LauncherMutexName = "KVT_Launcher";
inline constexpr const char* PCWatchdog_Name = "KVT_Watchdog";
// The pause event's name is the heartbeat's with this appended.
inline constexpr const char* PCWatchdog_PauseSuffix = "_PAUSE";
// The heartbeat timer of the main window.
inline constexpr UINT_PTR PCApp_WatchdogTimerId = 77;
inline constexpr UINT PCApp_WatchdogPeriod = 1000;

// Holds a named mutex, asking for ownership when it creates it.
class SingleApp
{
public:
    explicit SingleApp(const char* name);
    ~SingleApp();
    SingleApp(const SingleApp&) = delete;
    SingleApp& operator=(const SingleApp&) = delete;

    bool AlreadyExisted() const { return m_b_AlreadyExisted; }

private:
    HANDLE m_h_Mutex = nullptr;
    bool m_b_AlreadyExisted = false;
};

// The heartbeat (manual reset, created set) and the pause event (manual
// reset, created clear). The game sets the heartbeat and never resets it:
// watching it is the launcher's business.
class PCWatchdog
{
public:
    explicit PCWatchdog(const char* name);
    ~PCWatchdog();
    PCWatchdog(const PCWatchdog&) = delete;
    PCWatchdog& operator=(const PCWatchdog&) = delete;

    void Heartbeat();
    // Waits at most 5 ms for the pause event.
    bool IsPaused();
    void Pause();
    void Resume();

private:
    HANDLE m_h_Heartbeat = nullptr;
    HANDLE m_h_Pause = nullptr;
};

// The process's watchdog "KVT_Watchdog", made before the entry point runs
// (or on first use where the program's start is not linked in).
PCWatchdog& PCWatchdog_Get();

// The procedure of the heartbeat timer.
void CALLBACK PCApp_WatchdogTimerProc(HWND window, UINT message, UINT_PTR id, DWORD time);
