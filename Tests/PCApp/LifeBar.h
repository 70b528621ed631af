// The heads-up display's life bar in a screenshot: its rectangle (the
// overlay's place plus the bar's, in screen fractions), and how far its fill
// reaches along the row through its middle.
#pragma once

#include "Screenshot.h"
#include "TrainingHud.h"

#include <cstdlib>

namespace apptest
{
inline constexpr float kLifeBarX = 0.015625f;
inline constexpr float kLifeBarY = 0.02083f;
inline constexpr float kLifeBarWidth = 0.106667f;
inline constexpr float kLifeBarHeight = 0.066667f;

inline bool LifeBarNear(const std::array<uint8_t, 3>& bgr, const fix::TrainingColour& rgb)
{
    return std::abs(bgr[2] - rgb[0]) <= 28 && std::abs(bgr[1] - rgb[1]) <= 28 && std::abs(bgr[0] - rgb[2]) <= 28;
}

inline bool LifeBarPixel(const std::array<uint8_t, 3>& bgr)
{
    return LifeBarNear(bgr, fix::kTrainingLifeFillColour) || LifeBarNear(bgr, fix::kTrainingLifeBackColour);
}

// The share of the bar's pixels (fill or back) in its rectangle, two pixels
// in from each side.
inline float LifeBarShare(const Screenshot& shot)
{
    const float w = static_cast<float>(shot.Width()), h = static_cast<float>(shot.Height());
    int bar = 0, all = 0;
    for (int y = static_cast<int>(kLifeBarY * h) + 2; y <= static_cast<int>((kLifeBarY + kLifeBarHeight) * h) - 2; y++)
        for (int x = static_cast<int>(kLifeBarX * w) + 2; x <= static_cast<int>((kLifeBarX + kLifeBarWidth) * w) - 2;
             x++, all++)
            bar += LifeBarPixel(shot.Pixel(x, y));
    return all ? static_cast<float>(bar) / static_cast<float>(all) : 0.0f;
}

// Where the fill's end lies for a life fraction, as a fraction of the bar's
// width: a left cap of 0.03, then 0.8125 of body up to a fraction of 0.3787,
// three times faster through the right cap above it.
inline float LifeBarFillEnd(float life)
{
    const float k = (0.09375f + 0.8125f + 0.03f - 1.0f) / 3.0f + 0.4f;
    const float end = life <= k ? life / k * 0.8125f + 0.03f : 1.0f - 0.09375f + 3.0f * (life - 0.4f);
    return end < 0.0f ? 0.0f : (end > 1.0f ? 1.0f : end);
}

// The fill's reach as a fraction of the bar's width: the last pixel of the
// fill's colour in the run of bar pixels (fill or back) from the bar's left
// end along its middle row; -1 when its left end shows no bar.
inline float LifeBarFillSeen(const Screenshot& shot)
{
    const float w = kLifeBarWidth * static_cast<float>(shot.Width());
    const int x0 = static_cast<int>(kLifeBarX * static_cast<float>(shot.Width()) + 0.5f);
    const int y = static_cast<int>((kLifeBarY + 0.5f * kLifeBarHeight) * static_cast<float>(shot.Height()));
    int last = x0;
    for (int x = x0 + 1; x < x0 + static_cast<int>(w); x++)
    {
        const auto bgr = shot.Pixel(x, y);
        if (LifeBarNear(bgr, fix::kTrainingLifeFillColour))
            last = x + 1;
        else if (!LifeBarNear(bgr, fix::kTrainingLifeBackColour))
        {
            if (x == x0 + 1)
                return -1.0f;
            break;
        }
    }
    return static_cast<float>(last - x0) / w;
}
} // namespace apptest
