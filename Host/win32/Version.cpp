/*
 * Fills the caller's version record from the kernel's release string: "1.2.3-x" gives 1, 2 and 3,
 * and parts that cannot be read stay 0. A null or undersized record is refused.
 */
#include <cstdio>
#include <cstring>

#include <sys/utsname.h>

#include "Win32.h"

BOOL GetVersionExA(LPOSVERSIONINFOA info)
{
    if (!info || info->dwOSVersionInfoSize < sizeof(OSVERSIONINFOA))
    {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    utsname name;
    unsigned major = 0, minor = 0, build = 0;
    if (uname(&name) == 0)
        std::sscanf(name.release, "%u.%u.%u", &major, &minor, &build);
    info->dwMajorVersion = major;
    info->dwMinorVersion = minor;
    info->dwBuildNumber = build;
    info->dwPlatformId = VER_PLATFORM_WIN32_NT;
    std::memset(info->szCSDVersion, 0, sizeof(info->szCSDVersion));
    return TRUE;
}
