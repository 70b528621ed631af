// Key and pointer events as the page stack hands them to pages and widgets.
#pragma once

#include <cstdint>

struct MNU_SKeyEvent
{
    // 8 backspace, 13 enter, 27 escape, 32 space, 33..40 paging and arrows,
    // 127 delete, 128 and above pad buttons; 0 when m_iChar carries a character.
    int32_t m_iKey = 0;
    int32_t m_iChar = 0;
};

struct MNU_SPointerEvent
{
    // 0 none, 1 left, 2 right; a move carries bit 0 and bit 1 for held buttons.
    int32_t m_iButtons = 0;
    // Menu units of the current page.
    int16_t m_wX = 0;
    int16_t m_wY = 0;
};
