// Reports of the memory code through the error manager. Private to memory/.
#pragma once

#include <cstdint>

namespace nok
{
// A fatal error: the report, a break into the debugger on Yes, then the end of the process.
[[noreturn]] void MemoryFatal(int32_t category, const char* file, uint32_t line, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
// A warning: Retry breaks into the debugger; returns the answer.
uint32_t MemoryWarning(int32_t category, bool* stopFlag, const char* file, uint32_t line, const char* format, ...)
    __attribute__((format(printf, 5, 6)));
} // namespace nok
