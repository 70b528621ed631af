// Private to the Win32 stand-in: path mapping and error translation.
#pragma once

#include "Win32.h"

#include <cstdint>
#include <string>

namespace host::path
{
// Case folding of the system's code page (Latin-1): 'A'..'Z' and the capitals
// 0xC0-0xCF, 0xD1-0xD6, 0xD8-0xDD. The file manager lower-cases paths byte by
// byte with it, UTF-8 lead bytes included, so names on disk are matched with
// the same folding on both sides, never with the C library's.
uint8_t FoldCase(uint8_t c);
// Equal names after folding.
bool SameFolded(const char* a, const char* b);
// Windows path -> Linux path (see host::ToLinuxPath). False for a path on a
// drive other than C: or a network path.
bool ToLinux(const char* windowsPath, std::string& out);
// Linux path -> Windows path: absolute ones get "C:", '/' becomes '\'.
std::string ToWindows(const std::string& linuxPath);
// The Win32 error for an errno of a call on the given (Linux) path.
DWORD ErrorFromErrno(int error, const std::string& linuxPath);
} // namespace host::path
