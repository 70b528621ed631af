#include "PCLog.h"

#include "Win32.h"

#include <cstdarg>
#include <cstdio>
#include <ctime>

namespace
{
FILE* s_pLogFile = nullptr;

constexpr int EngineVersionMajor = 4386;
constexpr int EngineVersionMinor = 37;
} // namespace

void PCLog_Open()
{
    std::remove("ERRasser.log");
    if (s_pLogFile)
        std::fclose(s_pLogFile);
    // Text mode is the only mode on this platform.
    s_pLogFile = std::fopen("KVT.LOG", "w");
    if (!s_pLogFile)
        return;

    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char when[64];
    std::strftime(when, sizeof when, "%a %b %e %H:%M:%S %Y\n", &local);
    // The date carries its own line feed and the banner adds one more.
    std::fprintf(s_pLogFile,
                 "*************************************************************************\nEngine v%d-%d  Start - %s\n",
                 EngineVersionMajor, EngineVersionMinor, when);
    std::fflush(s_pLogFile);
}

void PCLog_Printf(const char* format, ...)
{
    if (!s_pLogFile)
        return;
    char text[PCLog_BufferSize];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    std::fputs(text, s_pLogFile);
    // Flushed at once so the log is whole up to the last line if the process dies.
    std::fflush(s_pLogFile);
}

void PCLog_DebugPrintf(const char* format, ...)
{
    char text[PCLog_BufferSize];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    OutputDebugStringA(text);
}

void PCLog_Close()
{
    if (s_pLogFile)
    {
        std::fclose(s_pLogFile);
        s_pLogFile = nullptr;
    }
}

void PCLog_EndFrame() {}

bool PCLog_IsOpen()
{
    return s_pLogFile != nullptr;
}
