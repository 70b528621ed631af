// The error display (silent here), assertion texts, traces and the box shown
// when the sound driver is busy.
#include <cstdarg>
#include <cstdio>

#include "Win32.h"
#include "sndwin.h"

namespace
{
SND_tdfnErrorHook g_pfnErrorHook = nullptr;
char g_szTrace[2048];

void Report(int32_t code, const char* text)
{
    if (g_pfnErrorHook)
        g_pfnErrorHook(code, text ? text : "");
}

void FormatAssert(const char* text, const char* file, uint32_t line)
{
    char buffer[1024];
    std::snprintf(buffer, sizeof(buffer), "Sound Error : \"%s\"\nFile : %s\nLine : %u", text ? text : "",
                  file ? file : "", line);
    Report(-1, buffer);
}
} // namespace

void SND_fn_vDisplayError(int32_t code, const char* text)
{
    Report(code, text);
}

void SND_fn_vDisplayErrorEx(int32_t code, const char* text, int32_t)
{
    Report(code, text);
}

void SND_fn_vInitErrorSnd(void*) {}
void SND_fn_vDesInitErrorSnd() {}

void SND_fn_vSetErrorHookSnd(SND_tdfnErrorHook hook)
{
    g_pfnErrorHook = hook;
}

void __snd_assert(const char* text, const char* file, uint32_t line)
{
    FormatAssert(text, file, line);
}

void __snd_assert_message(const char* text, const char* file, uint32_t line, const char*)
{
    FormatAssert(text, file, line);
}

// Cancel is the default: a run nobody answers goes on without sound instead
// of retrying a device that will not come.
int32_t SND_fn_iSoundDriverBusy(int32_t)
{
    const int answer = MessageBoxA(nullptr,
                                   "Your Sound-Driver is currently used by an other application.\n"
                                   "Close any application using your Sound-Driver and try again ...\n"
                                   "else you'll not be able to hear any sounds or musics.",
                                   "Cannot initialize Sound Driver", MB_RETRYCANCEL | MB_DEFBUTTON2 | MB_TOPMOST);
    switch (answer)
    {
    case IDRETRY:
        return 2;
    case IDABORT:
        return 4;
    default:
        return 3;
    }
}

const char* SND_fn_szTraceSnd(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::vsnprintf(g_szTrace, sizeof(g_szTrace), format, args);
    va_end(args);
    return g_szTrace;
}
