// Writers of texture resources and graphic-object files.
#include "TextureWriter.h"

#include <cstring>

#include "ByteWriter.h"

namespace fix
{
Bytes TextureResource(const Bytes& data, const TexHeader& h, bool byteSwap)
{
    ByteWriter w(byteSwap);
    w.Bytes(data);
    w.U32(h.firstWord);
    w.U16(h.flags);
    w.U8(h.kind);
    w.U8(h.format);
    w.U16(h.width);
    w.U16(h.height);
    w.U32(h.fourthWord);
    w.U32(h.extra);
    // Without the magic the three words are still written, as zeros, so the trailer keeps its 32
    // bytes.
    w.U32(h.magic ? 0xCAD01234u : 0);
    w.U32(h.magic ? 0x00FF00FFu : 0);
    w.U32(h.magic ? 0xC0DEC0DEu : 0);
    return w.TakeBuffer();
}

// Writes the 18 bytes that open a TGA. The leading 0 means no image id, so the colour map or the
// pixels must follow at once.
static void TgaHeader(ByteWriter& w, uint8_t cmapType, uint8_t type, uint16_t cmapLength, uint8_t cmapEntry,
                      uint16_t width, uint16_t height, uint8_t bits)
{
    w.U8(0);
    w.U8(cmapType);
    w.U8(type);
    w.U16(0);
    w.U16(cmapLength);
    w.U8(cmapEntry);
    w.U16(0);
    w.U16(0);
    w.U16(width);
    w.U16(height);
    w.U8(bits);
    // Bit 5 puts the first row at the top, so callers pass their rows top first.
    w.U8(0x20);
}

Bytes SolidTga(uint16_t width, uint16_t height, uint32_t bgra)
{
    Bytes pixels;
    for (int i = 0; i < width * height; i++)
        for (int s = 0; s < 32; s += 8)
            pixels.push_back(static_cast<uint8_t>(bgra >> s));
    return TgaImage(width, height, 32, pixels, false);
}

// The uncompressed form copies the pixels as given. The RLE form walks them once, and at each
// position writes either a run packet or a literal packet, each covering 1 to 128 pixels.
Bytes TgaImage(uint16_t width, uint16_t height, uint8_t bits, const Bytes& pixels, bool rle)
{
    ByteWriter w;
    TgaHeader(w, 0, rle ? 10 : 2, 0, 0, width, height, bits);
    if (!rle)
    {
        w.Bytes(pixels);
        return w.TakeBuffer();
    }
    const size_t bpp = bits / 8, n = pixels.size() / bpp;
    auto same = [&](size_t a, size_t b) { return std::memcmp(&pixels[a * bpp], &pixels[b * bpp], bpp) == 0; };
    for (size_t i = 0; i < n;)
    {
        size_t run = 1;
        while (i + run < n && run < 128 && same(i, i + run))
            run++;
        if (run > 1)
        {
            // The high bit marks a run and the low seven bits hold its length less one, so five
            // equal pixels give 0x84 and one stored pixel.
            w.U8(static_cast<uint8_t>(0x80 | (run - 1)));
            w.Bytes(&pixels[i * bpp], bpp);
            i += run;
            continue;
        }
        // No run starts here, so the first pixel is literal without a test.
        size_t lit = 1;
        // The literal stops before a pixel that equals its successor, leaving that pair to a run
        // packet: A B C C becomes 0x01 A B, then 0x81 C.
        while (i + lit < n && lit < 128 && !(i + lit + 1 < n && same(i + lit, i + lit + 1)))
            lit++;
        w.U8(static_cast<uint8_t>(lit - 1));
        w.Bytes(&pixels[i * bpp], lit * bpp);
        i += lit;
    }
    return w.TakeBuffer();
}

Bytes TgaIndexed(uint16_t width, uint16_t height, const Bytes& indexes, const Bytes& colourMapBgr)
{
    ByteWriter w;
    // The map length counts colours, not bytes: 768 bytes of map give 256 entries.
    TgaHeader(w, 1, 1, static_cast<uint16_t>(colourMapBgr.size() / 3), 24, width, height, 8);
    w.Bytes(colourMapBgr);
    w.Bytes(indexes);
    return w.TakeBuffer();
}

Bytes DdsImage(uint32_t width, uint32_t height, const Bytes& bgra)
{
    ByteWriter w;
    for (char c : {'D', 'D', 'S', ' '})
        w.U8(static_cast<uint8_t>(c));
    // The header's size leaves out the four magic bytes, so the texels start at byte 128. The zero
    // words below are part of that size and must stay.
    w.U32(124);
    w.U32(0x100F); // caps, height, width, pitch, pixel format
    w.U32(height);
    w.U32(width);
    w.U32(width * 4); // the pitch
    w.U32(0);         // depth
    w.U32(1);         // levels
    for (int i = 0; i < 11; i++)
        w.U32(0);
    // The pixel format: RGB with alpha, 32 bits, its masks.
    for (uint32_t word : {32u, 0x41u, 0u, 32u, 0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0xFF000000u})
        w.U32(word);
    w.U32(0x1000); // a texture
    for (int i = 0; i < 4; i++)
        w.U32(0);
    w.Bytes(bgra);
    return w.TakeBuffer();
}

// Height is passed positive in both orders; topDown only negates the stored value and keeps the
// rows unflipped.
Bytes BmpImage(int32_t width, int32_t height, uint16_t bits, const Bytes& rows, bool topDown)
{
    const size_t row = static_cast<size_t>(width) * bits / 8;
    // Rounds a row up to whole 32-bit words: 3 pixels of 24 bits take 9 bytes and are stored in
    // 12, with 3 zeros of padding.
    const size_t stride = (static_cast<size_t>(width) * bits + 31) / 32 * 4;
    const uint32_t palette = bits == 8 ? 256 * 4 : 0;
    ByteWriter w;
    w.U8('B');
    w.U8('M');
    w.U32(static_cast<uint32_t>(54 + palette + stride * height));
    w.U32(0);
    // Offset of the pixels: 14 bytes of file header, 40 of info header, then the palette, which
    // only 8-bit images have.
    w.U32(54 + palette);
    w.U32(40);
    w.I32(width);
    w.I32(topDown ? -height : height);
    w.U16(1);
    w.U16(bits);
    w.U32(0);
    w.U32(static_cast<uint32_t>(stride * height));
    w.U32(0);
    w.U32(0);
    w.U32(0);
    w.U32(0);
    // Grey ramp: entry i has i in blue, green and red, so an index reads as its own brightness.
    for (uint32_t i = 0; i < palette / 4; i++)
        w.U32(i * 0x010101u);
    for (int32_t y = 0; y < height; y++)
    {
        // For a bottom-up file the last input row goes out first: with height 4, y 0 takes row 3.
        size_t src = topDown ? y : height - 1 - y;
        w.Bytes(&rows[src * row], row);
        w.Zeros(stride - row);
    }
    return w.TakeBuffer();
}

Bytes PaletteRefData(uint32_t imageKey, uint32_t paletteKey, const uint32_t* thirdKey)
{
    ByteWriter w;
    w.U32(imageKey);
    w.U32(paletteKey);
    if (thirdKey)
        w.U32(*thirdKey);
    return w.TakeBuffer();
}

// The length before the pixels varies: 20 bytes, 4 more above version 2, and 4 more for formats 1
// and 2. For other formats paletteKey is dropped.
Bytes CompressedData(uint32_t version, uint32_t format, uint32_t width, uint32_t height, uint32_t mips,
                     const Bytes& pixels, uint32_t paletteKey)
{
    ByteWriter w;
    w.U32(version);
    w.U32(format);
    w.U32(width);
    w.U32(height);
    w.U32(mips);
    if (version > 2)
        w.U32(0);
    if (format == 1 || format == 2)
        w.U32(paletteKey);
    w.Bytes(pixels);
    return w.TakeBuffer();
}

Bytes ProceduralData(uint16_t flags, uint16_t width, uint16_t height, uint16_t type, const Bytes& data)
{
    ByteWriter w;
    // The size counts itself and the four 16-bit fields, but not the data after them.
    w.U32(12);
    w.U16(flags);
    w.U16(width);
    w.U16(height);
    w.U16(type);
    w.Bytes(data);
    return w.TakeBuffer();
}

// Bytes go out from the lowest up, so 0x00030201 at 3 bytes a colour gives 01 02 03 and loses its
// top byte.
Bytes PaletteData(const std::vector<uint32_t>& colours, int bytesPerColour)
{
    ByteWriter w;
    for (uint32_t c : colours)
        for (int i = 0; i < bytesPerColour; i++)
            w.U8(static_cast<uint8_t>(c >> (8 * i)));
    return w.TakeBuffer();
}

Bytes AnimatedData(uint16_t value, const std::vector<std::pair<uint32_t, uint16_t>>& frames, bool streamed)
{
    ByteWriter w;
    w.U32(0);
    w.U16(value);
    // The count has one byte, so at most 255 frames can be told apart.
    w.U8(static_cast<uint8_t>(frames.size()));
    if (!streamed)
        w.U8(0);
    for (const auto& [key, duration] : frames)
    {
        w.U32(key);
        w.U16(duration);
        // The pad makes a frame 8 bytes; a streamed one takes 6, after a 7-byte header instead of
        // 8.
        if (!streamed)
            w.U16(0);
    }
    return w.TakeBuffer();
}

Bytes FontDesc(const std::vector<Glyph>& glyphs, bool terminated)
{
    ByteWriter w;
    w.Bytes("FONTDESC", 8);
    w.U32(0);
    for (const Glyph& g : glyphs)
    {
        w.U32(g.code);
        w.F32(g.u0);
        w.F32(g.v0);
        w.F32(g.u1);
        w.F32(g.v1);
    }
    // A word closes the records in either case; unterminated means it is 0 instead of the end
    // mark, not that it is absent.
    w.U32(terminated ? 0xFFFFFFFFu : 0);
    return w.TakeBuffer();
}

// The constants between the caller's fields hold their places in the 64 bytes, so dropping one
// would shift all that follow.
Bytes DescriptorData(const Descriptor& d, bool byteSwap)
{
    ByteWriter w(byteSwap);
    w.U32(0xC0DE1999u);
    w.U32(0xC0DE2000u);
    w.U32(d.baseKey);
    w.U16(d.flags);
    w.U16(0xFFFF);
    w.F32(d.size);
    w.F32(d.offset);
    w.U32(0x80000000u);
    w.F32(d.jitter);
    w.F32(0.0f);
    w.F32(d.viewDistance);
    w.F32(d.cellShape);
    w.I32(-1);
    w.U32(d.work);
    w.F32(1.0f);
    w.F32(0.0f);
    w.U32(0);
    return w.TakeBuffer();
}

Bytes GraphicObject(uint32_t type, uint32_t version, const Bytes& data)
{
    ByteWriter w;
    w.U32(type);
    w.U32(version);
    w.Bytes(data);
    return w.TakeBuffer();
}

// The count comes from the level keys alone. Thresholds fill six fixed slots, short lists padded
// with 0 and extra ones ignored, so the keys start at byte 8.
Bytes LodSetData(const std::vector<uint8_t>& thresholds, const std::vector<uint32_t>& levelKeys)
{
    ByteWriter w;
    w.U8(static_cast<uint8_t>(levelKeys.size()));
    w.U8(0);
    for (size_t i = 0; i < 6; i++)
        w.U8(i < thresholds.size() ? thresholds[i] : 0);
    for (uint32_t k : levelKeys)
        w.U32(k);
    return w.TakeBuffer();
}
} // namespace fix
