#include "PCLog.h"

#include "Win32.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>

#include <SDL.h>
#include <dlfcn.h>

namespace
{
FILE* s_pLogFile = nullptr;

void LogLibraryLine(const char* library, const char* text)
{
    // Their lines carry their own line feeds, or none.
    size_t length = std::strlen(text);
    while (length > 0 && (text[length - 1] == '\n' || text[length - 1] == '\r'))
        --length;
    PCLog_Printf("%s: %.*s\n", library, static_cast<int>(length), text);
}

void SdlToLog(void*, int, SDL_LogPriority priority, const char* message)
{
    static const char* const s_apsz_Priorities[] = {"", "verbose", "debug", "info", "warning", "error", "critical"};
    const int index = priority >= 0 && priority < SDL_NUM_LOG_PRIORITIES ? priority : 0;
    char library[32];
    std::snprintf(library, sizeof library, "SDL %s", s_apsz_Priorities[index]);
    LogLibraryLine(library, message);
}

// The ALSA library's error handler (its declaration is not ours to include).
void AlsaToLog(const char* file, int line, const char* function, int, const char* format, ...)
    __attribute__((format(printf, 5, 6)));
void AlsaToLog(const char* file, int line, const char* function, int, const char* format, ...)
{
    char text[PCLog_BufferSize];
    int used = std::snprintf(text, sizeof text, "%s:%d:(%s) ", file ? file : "", line, function ? function : "");
    if (used < 0 || used >= static_cast<int>(sizeof text))
        used = 0;
    va_list args;
    va_start(args, format);
    std::vsnprintf(text + used, sizeof text - static_cast<size_t>(used), format, args);
    va_end(args);
    LogLibraryLine("ALSA", text);
}

// SDL and the ALSA library under it print their own notes on standard error
// (the disk driver's file, a machine without a sound card): they go to the
// log, so that standard error keeps what a user must act on. ALSA stays
// loaded: SDL opens the same library and so reports through this handler.
void RouteLibraryMessages()
{
    SDL_LogSetAllPriority(SDL_LOG_PRIORITY_WARN);
    SDL_LogSetOutputFunction(&SdlToLog, nullptr);
    static void* s_p_Alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL);
    using SetHandler = int (*)(void (*)(const char*, int, const char*, int, const char*, ...));
    if (s_p_Alsa)
        if (auto set = reinterpret_cast<SetHandler>(dlsym(s_p_Alsa, "snd_lib_error_set_handler")))
            set(&AlsaToLog);
}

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
    RouteLibraryMessages();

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
