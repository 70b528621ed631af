/*
 * Writes a font field by field in file order, and builds plain fonts for it whose zero offsets and
 * texture coordinates and empty 0 x 0 alpha map pass the writer's size check.
 */
#include "PixmapFontWriter.h"

#include "ByteWriter.h"

#include <stdexcept>

namespace fix
{
std::vector<uint8_t> WritePixmapFont(const PixmapFont& font)
{
    // The cast widens the product before it is taken; 65535 x 65535 would overflow int.
    if (font.Alpha.size() != static_cast<size_t>(font.AlphaWidth) * font.AlphaHeight)
        throw std::length_error("alpha map size differs from its width x height");
    ByteWriter w;
    w.FixedString(font.Header, 11);
    w.Zeros(4);
    w.FixedString(font.Name, 64);
    w.U8(font.NominalSize);
    w.Zeros(4);
    for (const PixmapGlyph& g : font.Glyphs)
    {
        // A glyph takes 23 bytes, 7 of metrics and 16 of floats, so the 224 make 5152.
        w.U16(g.Code);
        w.U8(g.Width);
        w.U8(g.Height);
        w.U8(static_cast<uint8_t>(g.OffsetX));
        w.U8(static_cast<uint8_t>(g.OffsetY));
        w.U8(g.Advance);
        w.F32(g.U0);
        w.F32(g.V0);
        w.F32(g.U1);
        w.F32(g.V1);
    }
    w.U32(font.Kept[0]);
    w.U32(font.Kept[1]);
    w.U16(font.AlphaWidth);
    w.U16(font.AlphaHeight);
    w.Bytes(font.Alpha.data(), font.Alpha.size());
    return w.TakeBuffer();
}

PixmapFont MonospacedFont(const std::string& name, uint8_t nominalSize, uint8_t advance)
{
    PixmapFont font;
    font.Name = name;
    font.NominalSize = nominalSize;
    for (size_t i = 0; i < font.Glyphs.size(); ++i)
    {
        PixmapGlyph& g = font.Glyphs[i];
        // Index 0 gives 32 and index 223 gives 255.
        g.Code = static_cast<uint16_t>(32 + i);
        g.Width = advance;
        g.Height = nominalSize;
        g.Advance = advance;
    }
    return font;
}
} // namespace fix
