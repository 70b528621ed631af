// What the procedural kinds share (private to the module).
#pragma once

#include <cstdint>

#include "PROC.h"

// Fills the entry's pixels from a kind computed at kw x kh: colourAt(i)
// gives the colour of cell i. A texture resized by its upload (to a power of
// two, or by the memory budget) takes the nearest cell.
template <class F> void PROC_FillPixels(PROC_tdst_Entry* e, uint32_t kw, uint32_t kh, F colourAt)
{
    uint32_t* out = e->pul_Pixels.Get();
    const uint32_t ew = e->uw_Width, eh = e->uw_Height;
    if (ew == kw && eh == kh)
    {
        for (uint32_t i = 0; i < kw * kh; i++)
            out[i] = colourAt(i);
        return;
    }
    for (uint32_t y = 0; y < eh; y++)
    {
        const uint32_t row = y * kh / eh * kw;
        for (uint32_t x = 0; x < ew; x++)
            out[y * ew + x] = colourAt(row + x * kw / ew);
    }
}
