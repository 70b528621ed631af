// The two locks of the sound engine: the engine lock (g_hMutexSnd), held by
// every engine call that touches engine data, and the tool lock
// (g_hMutexTool), held around calls into the sound manager and renderer. The
// engine lock comes first. Both are re-entrant for their owner.
#pragma once

#include <cstdint>

#include "Win32.h"

extern HANDLE g_hMutexSnd;
extern HANDLE g_hMutexTool;

// Creates both, owned by the calling thread.
void SND_fn_vInitThreadSnd();
// Closes the engine lock; the tool lock stays for the life of the process.
void SND_fn_vDesInitThreadSnd();

// 1 once the engine lock is held. Before initialisation or after shutdown it
// reports error 31 and answers 0: the caller must then not go on, since no
// lock guards it.
int32_t SND_fn_vEnterCriticalSectionThreadSnd_();
void SND_fn_vQuitCriticalSectionThreadSnd();
// Records the place that entered the engine lock (for the wait-failure report).
void SND_fn_vMouchardThreadsnd(const char* file, int32_t line);

int32_t EnterCriticalSectionTool_();
void QuitCriticalSectionTool();
void MouchardThreadTool(const char* file, int32_t line);

// Enters the engine lock and records the call site; false when it could not.
#define SND_M_bEnterEngineLock()                                                                                       \
    (SND_fn_vEnterCriticalSectionThreadSnd_() ? (SND_fn_vMouchardThreadsnd(__FILE__, __LINE__), true) : false)
#define SND_M_bEnterToolLock() (EnterCriticalSectionTool_() ? (MouchardThreadTool(__FILE__, __LINE__), true) : false)

// The last entries, as the traces hold them.
struct SND_tdstLockTrace
{
    char szFile[129];
    int32_t lLine;
    uint32_t ulThread;
};
const SND_tdstLockTrace* SND_fn_pGetEngineLockTrace();
// "Enter: %s Line %d\n" of the last tool-lock entry.
const char* SND_fn_szGetToolLockTrace();
