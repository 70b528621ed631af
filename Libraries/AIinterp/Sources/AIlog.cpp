// The script log: nothing is printed; the hook alone sees the reports.
#include "AIlog.h"

#include <cstdarg>
#include <cstdio>

AI_tdpfv_ScriptLogHook AI_gpfv_ScriptLogHook = nullptr;

void EmptyRoutine(const char* format, ...)
{
    if (!AI_gpfv_ScriptLogHook || !format)
        return;
    char line[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    AI_gpfv_ScriptLogHook(line);
}
