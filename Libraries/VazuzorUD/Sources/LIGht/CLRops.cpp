// Packed colour operations: shifts and masks over all four channels at once.
#include "CLRops.h"

#include <bit>

// Scales, blends, adds, subtracts and multiplies packed four-channel colours. Scaling and blending
// turn a float factor into an 8-bit weight and sum shifted copies of whole words, masked so that
// no bits cross into a neighbouring channel. CLR_ScaleByTable needs LGT_InitWeightTables first, as
// the tables are zero until then.
uint32_t LGT_gaul_WeightLinear[256];
uint32_t LGT_gaul_WeightSteep[256];
const uint32_t* LGT_gpul_WeightTable = LGT_gaul_WeightLinear;

namespace
{
constexpr uint32_t CLR_C_Masks[8] = {0xFFFFFFFFu, 0x7F7F7F7Fu, 0x3F3F3F3Fu, 0x1F1F1F1Fu,
                                     0x0F0F0F0Fu, 0x07070707u, 0x03030303u, 0x01010101u};

// round(f x 256) & 0xFF: the low byte of f + 49152, whose unit in the last place is 1/256.
uint32_t CLR_Weight(float f)
{
    return std::bit_cast<uint32_t>(f + 49152.0f) & 0xFFu;
}

// Weight bits 7 to 3 add a half down to a thirty-second of the colour; the lower three bits are
// ignored. Weight 192 turns channel 200 into 100 + 50 = 150. A channel sums to at most 243, so it
// never carries.
uint32_t CLR_ScaleByWeight(uint32_t colour, uint32_t k)
{
    uint32_t r = 0;
    for (uint32_t s = 1; s <= 5; s++)
    {
        if (k & (1u << (8 - s)))
            r += (colour >> s) & CLR_C_Masks[s];
    }
    return r;
}
} // namespace

uint32_t CLR_Scale(uint32_t colour, float f)
{
    // The cut-off is needed: a factor of 1.0 would give weight 256, which masks to 0 and turns the
    // colour black.
    if (f >= 0.98f)
        return colour;
    if (f <= 0.02f)
        return 0;
    return CLR_ScaleByWeight(colour, CLR_Weight(f));
}

uint32_t CLR_ScaleByTable(uint32_t colour, float f)
{
    if (f >= 0.98f)
        return colour;
    if (f <= 0.02f)
        return 0;
    return CLR_ScaleByWeight(colour, LGT_gpul_WeightTable[CLR_Weight(f)] & 0xFFu);
}

uint32_t CLR_Blend(uint32_t a, uint32_t b, float f)
{
    if (f >= 0.98f)
        return b;
    if (f <= 0.02f)
        return a;
    const uint32_t k = CLR_Weight(f);
    uint32_t r = 0;
    // Each weight bit takes its share from b when set, else from a. Truncation loses a little:
    // blending 255 with 255 gives 247.
    for (uint32_t s = 1; s <= 7; s++)
        r += (((k & (1u << (8 - s))) ? b : a) >> s) & CLR_C_Masks[s];
    return r;
}

void CLR_AddSaturated(uint32_t* colour, uint32_t c)
{
    // Halves added in every channel; a carry into bit 7 saturates that channel.
    const uint32_t h = ((*colour >> 1) & 0x7F7F7F7Fu) + ((c >> 1) & 0x7F7F7F7Fu);
    const uint32_t full = ((h & 0x80808080u) >> 7) * 0xFFu;
    *colour = ((h & 0x7F7F7F7Fu) << 1) | full;
}

void CLR_SubSaturated(uint32_t* colour, uint32_t c)
{
    // Adding to the complement subtracts, and saturation there becomes a floor of 0: 30 - 100
    // gives 0.
    uint32_t inv = ~*colour;
    CLR_AddSaturated(&inv, c);
    *colour = ~inv;
}

void CLR_Modulate(const uint32_t* src, const uint32_t* mod, uint32_t count, uint32_t* dst)
{
    for (uint32_t i = 0; i < count; i++)
    {
        uint32_t r = 0;
        // The shift by 8 divides by 256, so 255 times 255 gives 254.
        for (uint32_t sh = 0; sh < 32; sh += 8)
            r |= ((((src[i] >> sh) & 0xFFu) * ((mod[i] >> sh) & 0xFFu)) >> 8) << sh;
        dst[i] = r;
    }
}

void CLR_AddSaturatedArray(uint32_t c, const uint32_t* src, uint32_t count, uint32_t* dst)
{
    for (uint32_t i = 0; i < count; i++)
    {
        uint32_t v = src[i];
        CLR_AddSaturated(&v, c);
        dst[i] = v;
    }
}

void LGT_InitWeightTables()
{
    for (uint32_t i = 0; i < 256; i++)
    {
        // Three truncating squarings approximate the eighth power: 128 goes to 64, 16 and then 1,
        // while 255 ends at 248.
        const uint32_t s = i * i / 256;
        const uint32_t t = s * s / 256;
        LGT_gaul_WeightLinear[i] = i;
        LGT_gaul_WeightSteep[i] = t * t / 256;
    }
    LGT_gpul_WeightTable = LGT_gaul_WeightLinear;
}
