// The PC layer's process state: the error code and its file, safe mode, the
// working folder and the crash marker.
#include "PCApp.h"

#include "Win32.h"

#include <cstring>

int32_t PCApp_ErrorCode = 0;

namespace
{
bool s_b_SafeMode = false;
char s_sz_WorkDir[256] = {};
bool s_b_WorkDirRead = false;
} // namespace

void PCApp_SetErrorCode(int32_t code)
{
    PCApp_ErrorCode = code;
    // A code of 0 resets only the variable; an error file written earlier stays on disk.
    if (code == 0)
        return;
    HANDLE file =
        CreateFileA(PCApp_ErrorFileName, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return;
    const uint32_t value = static_cast<uint32_t>(code);
    // Least significant byte first, whatever the machine's byte order: code 258 is stored as 2, 1,
    // 0, 0.
    const uint8_t bytes[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                              static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
    DWORD written = 0;
    WriteFile(file, bytes, sizeof bytes, &written, nullptr);
    CloseHandle(file);
}

int32_t PCApp_GetErrorCode()
{
    return PCApp_ErrorCode;
}

bool PCApp_IsSafeMode()
{
    return s_b_SafeMode;
}

void PCApp_SetSafeMode()
{
    s_b_SafeMode = true;
}

void PCApp_ClearSafeMode()
{
    s_b_SafeMode = false;
}

const char* PCApp_GetWorkDir()
{
    if (!s_b_WorkDirRead)
    {
        // Set before the attempt, so a failed read is not tried again and later calls return the
        // same empty string.
        s_b_WorkDirRead = true;
        const DWORD n = GetCurrentDirectoryA(sizeof s_sz_WorkDir, s_sz_WorkDir);
        // A longer folder does not fit: nothing is kept.
        if (n == 0 || n >= sizeof s_sz_WorkDir)
            s_sz_WorkDir[0] = '\0';
        // Only a path whose first backslash is also its last character loses it: "C:\" becomes
        // "C:", while "C:\Games" stays as it is.
        char* slash = std::strchr(s_sz_WorkDir, '\\');
        if (slash && slash[1] == '\0')
            *slash = '\0';
    }
    return s_sz_WorkDir;
}

bool PCApp_LastRunCrashed()
{
    HANDLE file = CreateFileA(PCApp_CrashMarkerName, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    // The marker counts by being there: its content is not read, and one that cannot be opened
    // counts as no crash.
    if (file == INVALID_HANDLE_VALUE)
        return false;
    CloseHandle(file);
    return true;
}

#include "PCDataArchive.h"

PCDataArchive* PCApp_gpo_DataArchive = nullptr;
