// Private to the PC layer: whole-file reads and writes of its own files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Win32.h"

namespace pchd
{
// Reads the whole file; false when it does not open or read.
bool ReadWholeFile(const char* path, std::vector<uint8_t>& out, DWORD share);
bool WriteAll(HANDLE file, const void* data, size_t size);
// Flushes and closes; false when the flush fails (the data may not be on
// the medium).
bool FinishFile(HANDLE file);
// Moves a complete temporary file over its final name in one step.
bool CommitFile(const char* temporary, const char* final);
bool CanOpenForReading(const char* path);
} // namespace pchd
