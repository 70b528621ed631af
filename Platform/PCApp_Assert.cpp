#include "PCApp.h"

#include "Win32.h"

#include <cstdlib>
#include <cstring>

namespace
{
constexpr size_t AssertTextSize = 2048;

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
    if (showBox)
        MessageBoxA(nullptr, text ? text : "XXX", caption, MB_OK | MB_ICONERROR);

    std::free(text);
    std::exit(-1);
}
