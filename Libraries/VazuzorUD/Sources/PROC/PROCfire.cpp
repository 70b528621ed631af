// Fire: a cooling blur of heat bytes shown through a colour ramp.
#include <cstring>

#include "PROCprivate.h"
#include "TEXture/TEXprivate.h"

// Creates a grid of heat bytes and, at each render, spreads the heat one step and turns it into
// ARGB pixels through a 256-entry table. The grid keeps its creation size, and PROC_FillPixels
// fits it to the texture. ul_Current names the buffer with the latest heat.
static uint32_t PROC_Argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b)
{
    return a << 24 | r << 16 | g << 8 | b;
}

void* PROC_CreateFire(const uint8_t*, uint32_t, uint32_t, uint16_t width, uint16_t height)
{
    auto* f = static_cast<PROC_tdst_Fire*>(TEX_p_AllocZero(sizeof(PROC_tdst_Fire)));
    f->uw_Width = width;
    f->uw_Height = height;
    const uint32_t bytes = static_cast<uint32_t>(width) * height;
    f->apuc_Heat[0] = static_cast<uint8_t*>(TEX_p_AllocZero(bytes));
    f->apuc_Heat[1] = static_cast<uint8_t*>(TEX_p_AllocZero(bytes));
    // Four ramps of 64: transparent black to cyan, cyan to white, solid white, then a fade to
    // zero. Heat 100 has d = 36, so red is 144.
    for (uint32_t d = 0; d < 64; d++)
    {
        f->aul_Colours[d] = PROC_Argb(4 * d, 0, 4 * d, 4 * d);
        f->aul_Colours[64 + d] = PROC_Argb(255, 4 * d, 255, 255);
        f->aul_Colours[128 + d] = 0xFFFFFFFFu;
        f->aul_Colours[192 + d] = PROC_Argb(252 - 4 * d, 252 - 4 * d, 252 - 4 * d, 252 - 4 * d);
    }
    // The usual cooling blur.
    f->ul_Mode = 0;
    return f;
}

int32_t PROC_FireRender(PROC_tdst_Entry* entry)
{
    auto* f = static_cast<PROC_tdst_Fire*>(entry->p_Data.Get());
    if (!f || f->uw_Width < 3 || f->uw_Height < 3)
        return 0;
    const uint32_t width = f->uw_Width, height = f->uw_Height, n = width * height;
    uint8_t* heat = f->apuc_Heat[f->ul_Current].Get();
    // The other mode needs one buffer: going backwards, it reads cells not yet rewritten.
    if (f->ul_Mode == 0)
    {
        uint8_t* out = f->apuc_Heat[f->ul_Current ^ 1].Get();
        // Output lands two rows on, so y stops early: height 8 writes rows 3 to 6.
        for (uint32_t y = 1; y + 4 <= height; y++)
            for (uint32_t x = 1; x + 2 <= width; x++)
            {
                const uint32_t i = y * width + x;
                const uint32_t c = (heat[i - 1] + heat[i + 1] + heat[i - width] + heat[i + width]) >> 2;
                // Loses a sixteenth: 160 becomes 150, but values below 16 stay.
                out[i + 2 * width] = static_cast<uint8_t>(c - (c >> 4));
            }
        f->ul_Current ^= 1;
        heat = out;
    }
    else
    {
        // In place, backwards over all rows but the first two.
        for (uint32_t i = n; i-- > 2 * width;)
            heat[i] = static_cast<uint8_t>((heat[i - 1] + heat[i - 2] + heat[i] + heat[i - 2 * width]) >> 2);
    }
    PROC_FillPixels(entry, width, height, [f, heat](uint32_t i) { return f->aul_Colours[heat[i]]; });
    return 1;
}
