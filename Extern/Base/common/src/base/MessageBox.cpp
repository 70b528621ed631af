/*
 * Translates the library's style word into a Win32 message box and the pressed button back into an
 * answer code. One table gives the Win32 type of each button set and its answers, from which the
 * default answer is taken when no box could be shown. Unknown buttons or an impossible default
 * button end the process before a box appears.
 */
#include "MessageBox.h"

#include <cstdio>
#include <cstdlib>

#include "Win32.h"

namespace
{
struct ButtonSet
{
    uint32_t ul_Buttons;
    UINT ui_Type;
    uint32_t ul_Count;
    // In button order, so that the default button's index picks its answer; entries from ul_Count
    // on are 0 and must not be reached.
    uint32_t aul_Answers[3];
};

const ButtonSet g_ast_ButtonSets[] = {
    {nok::MessageBox_RetryCancel, MB_RETRYCANCEL, 2, {nok::Answer_Retry, nok::Answer_Cancel, 0}},
    {nok::MessageBox_AbortRetryIgnore,
     MB_ABORTRETRYIGNORE,
     3,
     {nok::Answer_Abort, nok::Answer_Retry, nok::Answer_Ignore}},
    {nok::MessageBox_Ok, MB_OK, 1, {nok::Answer_Ok, 0, 0}},
    {nok::MessageBox_OkCancel, MB_OKCANCEL, 2, {nok::Answer_Ok, nok::Answer_Cancel, 0}},
    {nok::MessageBox_YesNo, MB_YESNO, 2, {nok::Answer_Yes, nok::Answer_No, 0}},
    {nok::MessageBox_YesNoCancel, MB_YESNOCANCEL, 3, {nok::Answer_Yes, nok::Answer_No, nok::Answer_Cancel}},
};

[[noreturn]] void ProgrammingError(const char* what, uint32_t style)
{
    std::fprintf(stderr, "nok::MessageBox: %s in style 0x%08X\n", what, style);
    std::abort();
}

const ButtonSet& ButtonsOf(uint32_t style)
{
    // The low byte is compared as a whole value, not bit by bit: style 0x20000860 gives 0x60 = 96,
    // the Yes/No set.
    for (const ButtonSet& set : g_ast_ButtonSets)
        if (set.ul_Buttons == (style & 0xFF))
            return set;
    ProgrammingError("unknown buttons", style);
}

// Index of the default button: none given is the first.
uint32_t DefaultIndex(uint32_t style, const ButtonSet& set)
{
    uint32_t index;
    // The top four bits hold 1, 2 or 4, not an index: 0x40000000 >> 28 is 4 and becomes index 2,
    // which a two-button set then rejects below.
    switch (style >> 28)
    {
    case 0:
    case 1:
        index = 0;
        break;
    case 2:
        index = 1;
        break;
    case 4:
        index = 2;
        break;
    default:
        ProgrammingError("unknown default button", style);
    }
    if (index >= set.ul_Count)
        ProgrammingError("default button beyond the buttons", style);
    return index;
}

UINT IconOf(uint32_t style)
{
    // A field that is not exactly one of the four icon values, such as 0x300, gives a box without
    // an icon.
    switch (style & 0xF00)
    {
    case nok::MessageBox_IconWarning:
        return MB_ICONWARNING;
    case nok::MessageBox_IconInformation:
        return MB_ICONINFORMATION;
    case nok::MessageBox_IconQuestion:
        return MB_ICONQUESTION;
    case nok::MessageBox_IconError:
        return MB_ICONERROR;
    default:
        return 0;
    }
}
} // namespace

namespace nok
{
uint32_t MessageBox(uint32_t style, const char* caption, const char* text)
{
    const ButtonSet& set = ButtonsOf(style);
    const uint32_t defaultIndex = DefaultIndex(style, set);
    static const UINT defaultButtons[3] = {MB_DEFBUTTON1, MB_DEFBUTTON2, MB_DEFBUTTON3};
    const UINT type = set.ui_Type | IconOf(style) | defaultButtons[defaultIndex] | MB_TOPMOST;

    switch (MessageBoxA(nullptr, text, caption, type))
    {
    case IDOK:
        return Answer_Ok;
    case IDCANCEL:
        return Answer_Cancel;
    case IDABORT:
        return Answer_Abort;
    case IDRETRY:
        return Answer_Retry;
    case IDIGNORE:
        return Answer_Ignore;
    case IDYES:
        return Answer_Yes;
    case IDNO:
        return Answer_No;
    // MessageBoxA returns 0 on failure. Style 0x20000860 (Yes/No, second button) has index 1 and
    // then answers Answer_No, 64.
    default:
        // The box could not be shown: take its default button.
        return set.aul_Answers[defaultIndex];
    }
}

uint32_t DefaultAnswer(uint32_t style)
{
    const ButtonSet& set = ButtonsOf(style);
    return set.aul_Answers[DefaultIndex(style, set)];
}
} // namespace nok
