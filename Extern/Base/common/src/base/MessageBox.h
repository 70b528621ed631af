// Message boxes in the library's own style and answer codes.
#pragma once

#include <cstdint>

namespace nok
{
// Style word: buttons in the low byte, icon in bits 8 to 11, default button in
// the top four bits.
enum MessageBoxStyle : uint32_t
{
    MessageBox_RetryCancel = 10,
    MessageBox_AbortRetryIgnore = 13,
    MessageBox_Ok = 16,
    MessageBox_OkCancel = 18,
    MessageBox_YesNo = 96,
    MessageBox_YesNoCancel = 98,

    MessageBox_IconWarning = 256,
    MessageBox_IconInformation = 512,
    MessageBox_IconQuestion = 1024,
    MessageBox_IconError = 2048,

    MessageBox_DefaultFirst = 0x10000000,
    MessageBox_DefaultSecond = 0x20000000,
    MessageBox_DefaultThird = 0x40000000,
};

enum MessageBoxAnswer : uint32_t
{
    Answer_Abort = 1,
    Answer_Cancel = 2,
    Answer_Ignore = 4,
    Answer_Retry = 8,
    Answer_Ok = 16,
    Answer_Yes = 32,
    Answer_No = 64,
};

// Shows a top-most box without owner window and returns the answer code.
uint32_t MessageBox(uint32_t style, const char* caption, const char* text);

// The answer code of the style's default button.
uint32_t DefaultAnswer(uint32_t style);
} // namespace nok
