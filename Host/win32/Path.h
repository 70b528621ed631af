// Private to the Win32 stand-in: path mapping and error translation.
#pragma once

#include "Win32.h"

#include <string>

namespace host::path
{
// Windows path -> Linux path (see host::ToLinuxPath). False for a path on a
// drive other than C: or a network path.
bool ToLinux(const char* windowsPath, std::string& out);
// Linux path -> Windows path: absolute ones get "C:", '/' becomes '\'.
std::string ToWindows(const std::string& linuxPath);
// The Win32 error for an errno of a call on the given (Linux) path.
DWORD ErrorFromErrno(int error, const std::string& linuxPath);
} // namespace host::path
