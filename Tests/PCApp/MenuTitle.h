// A menu page's title over the game: white text pixels in a band across the
// top middle of the screen (800x600 units), where the world shows none.
#pragma once

#include "Screenshot.h"

namespace apptest
{
inline int MenuTitlePixels(const Screenshot& shot)
{
    int n = 0;
    for (int y = 55; y < 95; y++)
        for (int x = 280; x < 520; x++)
        {
            const auto [b, g, r] = shot.Pixel(x * shot.Width() / 800, y * shot.Height() / 600);
            n += b >= 240 && g >= 240 && r >= 240 ? 1 : 0;
        }
    return n;
}
} // namespace apptest
