// Full-screen movies of one colour for the driver's movie test.
#include "Movie.h"

bool WriteFlatMovie(const std::string& path, uint8_t b, uint8_t g, uint8_t r, int frames)
{
    std::vector<uint8_t> pixels(640 * 480 * 4);
    for (size_t i = 0; i < pixels.size(); i += 4)
    {
        pixels[i] = b;
        pixels[i + 1] = g;
        pixels[i + 2] = r;
        pixels[i + 3] = 255;
    }
    return host::movie::WriteMovie(path, 640, 480, 30,
                                   std::vector<std::vector<uint8_t>>(static_cast<size_t>(frames), pixels), {});
}
