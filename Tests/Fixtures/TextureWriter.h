// Writers of texture resources (every kind, with the 32-byte trailer header),
// palettes, font descriptions, texture descriptors and graphic-object files.
#pragma once

#include <cstdint>
#include <vector>

namespace fix
{
using Bytes = std::vector<uint8_t>;

struct TexHeader
{
    uint32_t firstWord = 0;
    uint16_t flags = 0;
    uint8_t kind = 1;
    uint8_t format = 0;
    uint16_t width = 0;
    uint16_t height = 0;
    uint32_t fourthWord = 0;
    uint32_t extra = 0; // font description key, or a count
    bool magic = true;
};

// data, then the 32-byte header.
Bytes TextureResource(const Bytes& data, const TexHeader& header, bool byteSwap = false);

// A TGA image: pixels as stored (bits / 8 bytes each); RLE packs runs of
// equal pixels, literals otherwise (image type 10 instead of 2).
Bytes TgaImage(uint16_t width, uint16_t height, uint8_t bits, const Bytes& pixels, bool rle);
// An uncompressed 32-bit TGA image of one colour (B, G, R, A from the low byte).
Bytes SolidTga(uint16_t width, uint16_t height, uint32_t bgra);
// A TGA image of 8-bit indexes with a 24-bit colour map.
Bytes TgaIndexed(uint16_t width, uint16_t height, const Bytes& indexes, const Bytes& colourMapBgr);
// A DDS image of 32-bit A8R8G8B8 texels (B, G, R, A bytes, top row first),
// one level, as the menus' pictures are read.
Bytes DdsImage(uint32_t width, uint32_t height, const Bytes& bgra);
// A BMP image: `rows` top row first, tight; stored with rows padded to
// 4 bytes, bottom-up unless topDown (then the height is negative).
Bytes BmpImage(int32_t width, int32_t height, uint16_t bits, const Bytes& rows, bool topDown);

// Kind 7 data: image and palette keys, and a third key when given.
Bytes PaletteRefData(uint32_t imageKey, uint32_t paletteKey, const uint32_t* thirdKey = nullptr);
// Kind 10 data.
Bytes CompressedData(uint32_t version, uint32_t format, uint32_t width, uint32_t height, uint32_t mips,
                     const Bytes& pixels, uint32_t paletteKey = 0xFFFFFFFFu);
// Kind 5 data: header size, flags, width, height, procedural type, then the type's data.
Bytes ProceduralData(uint16_t flags, uint16_t width, uint16_t height, uint16_t type, const Bytes& data = {});
// A palette resource of 3- or 4-byte colours {r, g, b[, a]} as the file keeps them.
Bytes PaletteData(const std::vector<uint32_t>& colours, int bytesPerColour);
// Kind 9 data: frames of {texture key, duration}; streamed leaves the pads out.
Bytes AnimatedData(uint16_t value, const std::vector<std::pair<uint32_t, uint16_t>>& frames, bool streamed = false);

struct Glyph
{
    uint32_t code;
    float u0, v0, u1, v1;
};
// "FONTDESC", a skipped word, the records, and the final -1 when terminated.
Bytes FontDesc(const std::vector<Glyph>& glyphs, bool terminated = true);

struct Descriptor
{
    uint32_t baseKey = 0xFFFFFFFFu;
    uint16_t flags = 0;
    float size = 1.0f;
    float offset = 0.0f;
    float jitter = 0.0f;
    float viewDistance = 1.0f;
    float cellShape = 1.2f;
    uint32_t work = 0;
};
// The 64-byte descriptor record.
Bytes DescriptorData(const Descriptor& d, bool byteSwap = false);

// A graphic-object file: type id, version, then the type's data.
Bytes GraphicObject(uint32_t type, uint32_t version, const Bytes& data);
// Type 8 data.
Bytes LodSetData(const std::vector<uint8_t>& thresholds, const std::vector<uint32_t>& levelKeys);
} // namespace fix
