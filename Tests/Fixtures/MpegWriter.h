// Writers of tiny MPEG-1 video streams (ISO/IEC 11172-2): intra pictures of
// one flat colour each, every block holding its DC term only. Enough for a
// decoder to give back pictures of known colours.
#pragma once

#include <cstdint>
#include <vector>

namespace fix
{
using Bytes = std::vector<uint8_t>;

// A picture's colour as Y, Cb, Cr (studio range).
struct MpegColour
{
    uint8_t y, cb, cr;
};

// A sequence header, one closed group of pictures and an I picture per
// colour (one slice per macroblock row), then the sequence end code unless
// left out. Width and height are rounded up to whole macroblocks.
Bytes Mpeg1Stream(uint16_t width, uint16_t height, const std::vector<MpegColour>& pictures, bool endCode = true);

// Kind 5 parameters of a video texture: the texture's own key, then the key
// of the stream file.
Bytes VideoTextureParams(uint32_t textureKey, uint32_t streamKey, bool byteSwap = false);
} // namespace fix
