#include "InstanceManager.h"

#include <cstdio>

#include "MessageBox.h"

namespace
{
// Raw storage: the lock may be needed by another file's static
// initialisation before this file's constructors would have run.
alignas(CRITICAL_SECTION) unsigned char g_ab_LockStorage[sizeof(CRITICAL_SECTION)];
CRITICAL_SECTION* g_pst_Lock = nullptr;
bool g_b_Created = false;
} // namespace

CRITICAL_SECTION* InstanceManager::GetLock()
{
    // No lock here: the first call happens during static initialisation,
    // before any other thread exists.
    if (!g_b_Created)
    {
        g_b_Created = true;
        CRITICAL_SECTION* lock = ::new (static_cast<void*>(g_ab_LockStorage)) CRITICAL_SECTION;
        InitializeCriticalSection(lock);
        g_pst_Lock = lock;
        std::atexit(Exit);
    }
    if (!g_pst_Lock)
    {
        ReportNullInstance("InstanceManager");
        return nullptr;
    }
    return g_pst_Lock;
}

void InstanceManager::Exit()
{
    CRITICAL_SECTION* lock = g_pst_Lock;
    if (!lock)
        return;
    EnterCriticalSection(lock);
    g_pst_Lock = nullptr;
    LeaveCriticalSection(lock);
    DeleteCriticalSection(lock);
}

void InstanceManager::ReportNullInstance(const char* className)
{
    char text[512];
    std::snprintf(text, sizeof(text),
                  "The program is trying to get the singleton instance for class %s but the instance is NULL. "
                  "Probably that you are trying to access it after it has been deinitialized!!!\n"
                  "The program will crash shortly!",
                  className);
    nok::MessageBox(nok::MessageBox_Ok, "FATAL SINGLETON ERROR", text);
}

namespace
{
// The instance manager is created first, so that it is destroyed last.
const bool g_b_CreatedAtStart = (InstanceManager::GetLock(), true);
} // namespace
