#include "PCApp.h"

#include "PCLog.h"
#include "Win32.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace
{
constexpr size_t AssertTextSize = 2048;

// The thread that is ending the process, 0 while none is.
std::atomic<DWORD> s_ul_EndingThread{0};

// Appends src to the text, never past its end.
void AppendText(char* text, const char* src)
{
    const size_t used = std::strlen(text);
    if (used + 1 >= AssertTextSize)
        return;
    std::strncat(text, src, AssertTextSize - 1 - used);
}
} // namespace

void PCApp_Assert(int32_t kind, const char* /*sourcePath*/, int32_t /*line*/, const char* /*expression*/,
                  const char* message, const char* detail, int32_t showBox)
{
    // One thread reports and ends the process. Another thread meeting a fatal
    // error meanwhile waits for that end rather than racing it with a second
    // report; the same thread failing again inside the report ends at once.
    const DWORD self = GetCurrentThreadId();
    DWORD none = 0;
    if (!s_ul_EndingThread.compare_exchange_strong(none, self))
    {
        if (none != self)
            for (;;)
                Sleep(INFINITE);
        ExitProcess(static_cast<UINT>(-1));
    }

    // The native heap: the main heap may be what failed.
    char* text = static_cast<char*>(std::malloc(AssertTextSize));
    if (text)
    {
        text[0] = '\0';
        if (message)
        {
            AppendText(text, message);
            if (detail)
                AppendText(text, " (");
        }
        if (detail)
        {
            AppendText(text, detail);
            if (message)
                AppendText(text, ")");
        }
    }

    const char* caption = kind == 0 ? "Error detected" : "Assertion failed (Press Shift + OK For A Breakpoint);";
    PCLog_Printf("[Fatal] %s\n", text ? text : caption);
    if (showBox)
        MessageBoxA(nullptr, text ? text : "XXX", caption, MB_OK | MB_ICONERROR);

    std::free(text);
    // Other engine threads may still run and allocate: the process ends here
    // with its streams flushed, without the static destructors and exit
    // handlers that would tear the shared heap down under them.
    ExitProcess(static_cast<UINT>(-1));
}
