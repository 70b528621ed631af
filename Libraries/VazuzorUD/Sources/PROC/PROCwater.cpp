// Water: ripples from falling and wandering drops over two height buffers.
#include <cmath>
#include <cstddef>
#include <cstring>
#include <initializer_list>

#include "PROCprivate.h"
#include "TEXture/TEXprivate.h"
#include "Win32.h"

// The first three arguments are ignored. The record and both buffers come zeroed, so the surface
// starts flat with frame count 0; the caller gets the record, and PROC_FreeTwoBuffers releases all
// three blocks.
void* PROC_CreateWater(const uint8_t*, uint32_t, uint32_t, uint16_t width, uint16_t height)
{
    auto* w = static_cast<PROC_tdst_Water*>(TEX_p_AllocZero(sizeof(PROC_tdst_Water)));
    w->uw_Width = width;
    w->uw_Height = height;
    const uint32_t bytes = static_cast<uint32_t>(width) * height * 2;
    w->apw_Heights[0] = static_cast<int16_t*>(TEX_p_AllocZero(bytes));
    w->apw_Heights[1] = static_cast<int16_t*>(TEX_p_AllocZero(bytes));
    for (uint32_t n = 0; n < 256; n++)
    {
        // The absolute sine repeats after 64 entries and is near 0 at 0, 64, 128 and 192. Entry
        // 128, read for level water, is therefore transparent, while entry 144 has a of about
        // 0.707 and alpha 180.
        const double a = std::fabs(std::sin(n * 4.0 * 3.14159265358979 / 256.0));
        const uint32_t alpha = static_cast<uint32_t>(a * 255.0);
        // Slopes of one sign alone get grey; the others stay black with alpha. The fourth power
        // narrows the highlight: halfway up the alpha curve the grey is just a sixteenth of 128.
        const uint32_t g = n > 128 ? static_cast<uint32_t>(a * a * a * a * 128.0) : 0;
        w->aul_Colours[n] = alpha << 24 | g << 16 | g << 8 | g;
    }
    // The wanderers start in the middle.
    for (int i = 0; i < 2; i++)
    {
        w->af_X[i] = width / 2.0f;
        w->af_Y[i] = height / 2.0f;
    }
    return w;
}

void PROC_FreeTwoBuffers(PROC_tdst_Entry* entry)
{
    void* data = entry->p_Data.Get();
    if (!data)
        return;
    // Water and fire keep their two buffers at the same place.
    static_assert(offsetof(PROC_tdst_Water, apw_Heights) == offsetof(PROC_tdst_Fire, apuc_Heat));
    auto* w = static_cast<PROC_tdst_Water*>(data);
    // The buffers go before the record because their pointers are stored inside it.
    nok::Free(w->apw_Heights[0].Get());
    nok::Free(w->apw_Heights[1].Get());
    nok::Free(data);
    entry->p_Data = nullptr;
}

// Adds h to the 2 x 2 block one row below (x, y) in both buffers.
static void PROC_AddDrop(PROC_tdst_Water* w, uint32_t x, uint32_t y, int32_t h)
{
    // Raising both buffers by the same amount leaves their difference, the speed of the wave,
    // unchanged, so a drop shifts the height without a kick.
    for (uint32_t b = 0; b < 2; b++)
    {
        int16_t* p = w->apw_Heights[b].Get();
        for (uint32_t dy = 1; dy <= 2; dy++)
            for (uint32_t dx = 0; dx < 2; dx++)
            {
                // There is no bounds check: the caller must keep x + 1 below the width and y + 2
                // below the height.
                int16_t& v = p[(y + dy) * w->uw_Width + x + dx];
                v = static_cast<int16_t>(v + h);
            }
    }
}

void PROC_WaterDrops(PROC_tdst_Entry* entry)
{
    auto* w = static_cast<PROC_tdst_Water*>(entry->p_Data.Get());
    if (!w)
        return;
    const int32_t width = w->uw_Width, height = w->uw_Height;
    w->ul_Frame++;
    // The strength swings between about -200 and 200 over some 31 calls; call 8 gives sin(1.6) *
    // 200, cut to 199.
    const int32_t h = static_cast<int32_t>(std::sin(w->ul_Frame * 0.2) * 200.0);
    // Too small a surface has no room for a drop's block.
    if (width < 9 || height < 9)
        return;
    for (int i = 0; i < 2; i++)
    {
        // Yields 4 to width - 5, so 4 to 59 for a width of 64. At width 8 the modulus would be
        // zero, hence the size check above.
        uint32_t x = 4 + static_cast<uint32_t>(host::Rand()) % static_cast<uint32_t>(width - 8);
        uint32_t y = 4 + static_cast<uint32_t>(host::Rand()) % static_cast<uint32_t>(height - 8);
        PROC_AddDrop(w, x, y, h);
    }
    for (int i = 0; i < 2; i++)
    {
        w->af_Angle[i] += static_cast<float>(50 - host::Rand() % 100) / 200.0f;
        const float step = static_cast<float>(host::Rand() % 100) * 0.02f;
        // fmod keeps the sign of its input, so a step past the left or top edge stays negative
        // until the size is added below. At width 64, -1 becomes 63 and is then held at 56, which
        // leaves room for the block.
        float x = std::fmod(w->af_X[i] + step * std::cos(w->af_Angle[i]), static_cast<float>(width));
        float y = std::fmod(w->af_Y[i] + step * std::sin(w->af_Angle[i]), static_cast<float>(height));
        if (x < 0)
            x += width;
        if (y < 0)
            y += height;
        if (x > width - 8)
            x = static_cast<float>(width - 8);
        if (y > height - 8)
            y = static_cast<float>(height - 8);
        w->af_X[i] = x;
        w->af_Y[i] = y;
        PROC_AddDrop(w, static_cast<uint32_t>(x), static_cast<uint32_t>(y), h);
    }
}

int32_t PROC_WaterRender(PROC_tdst_Entry* entry)
{
    auto* w = static_cast<PROC_tdst_Water*>(entry->p_Data.Get());
    if (!w || w->uw_Width < 2 || w->uw_Height < 2)
        return 0;
    const uint32_t width = w->uw_Width, height = w->uw_Height, n = width * height;
    int16_t* cur = w->apw_Heights[w->ul_Current].Get();
    int16_t* oth = w->apw_Heights[w->ul_Current ^ 1].Get();
    for (int16_t* p : {cur, oth})
    {
        std::memset(p, 0, width * 2);
        std::memset(p + (height - 1) * width, 0, width * 2);
    }
    for (uint32_t y = 1; y + 1 < height; y++)
    {
        const uint32_t row = y * width;
        for (uint32_t x = 1; x + 1 < width; x++)
        {
            const uint32_t i = row + x;
            // The wave step is half the sum of the four neighbours minus the height two steps
            // back, which oth still holds. Four neighbours of 100 over an old 150 give 50.
            // Overwriting oth in place works because just its own cell is read.
            int32_t v = ((cur[i - 1] + cur[i + 1] + cur[i - width] + cur[i + width]) >> 1) - oth[i];
            v -= v >> 8;
            if (v > PROC_C_WaterMaxHeight)
                v = PROC_C_WaterMaxHeight;
            if (v < -PROC_C_WaterMaxHeight)
                v = -PROC_C_WaterMaxHeight;
            oth[i] = static_cast<int16_t>(v);
        }
        oth[row] = 0;
        oth[row + width - 1] = 0;
    }
    for (int16_t* p : {cur, oth})
        for (uint32_t i = 0; i < n; i++)
            p[i] = static_cast<int16_t>(p[i] - (p[i] >> 6));
    w->ul_Current ^= 1;
    // The slope of the heights that were the input of this step.
    PROC_FillPixels(entry, width, height,
                    [w, cur, n](uint32_t i)
                    {
                        const int32_t next = i + 1 < n ? cur[i + 1] : 0;
                        // The cast wraps the slope to -128..127, so the index stays within the 256
                        // colours. A fall of 640 to the next cell gives 10 and entry 138.
                        const auto index = static_cast<int8_t>((cur[i] - next) >> 6);
                        return w->aul_Colours[128 + index];
                    });
    return 1;
}
