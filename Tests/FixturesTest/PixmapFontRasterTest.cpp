#include "PixmapFontRaster.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{
const fix::PixmapGlyph& Glyph(const fix::PixmapFont& font, char c)
{
    return font.Glyphs[static_cast<size_t>(static_cast<unsigned char>(c) - 32)];
}

// The glyph's texels in the alpha map, read back through its coordinates.
std::vector<uint8_t> Texels(const fix::PixmapFont& font, const fix::PixmapGlyph& g)
{
    const int x0 = static_cast<int>(g.U0 * font.AlphaWidth + 0.5f);
    const int y0 = static_cast<int>(g.V0 * font.AlphaHeight + 0.5f);
    std::vector<uint8_t> out;
    for (int y = 0; y < g.Height; ++y)
        for (int x = 0; x < g.Width; ++x)
            out.push_back(font.Alpha[size_t(y0 + y) * font.AlphaWidth + size_t(x0 + x)]);
    return out;
}

TEST(PixmapFontRaster, GlyphsHaveTheirOwnShapesAndMetrics)
{
    const fix::PixmapFont font = fix::RasterPixmapFont(fix::c_sz_MenuTypeface, "KVTFont", 30);
    EXPECT_EQ(font.Name, "KVTFont");
    EXPECT_EQ(font.NominalSize, 30);
    ASSERT_EQ(font.Alpha.size(), size_t(font.AlphaWidth) * font.AlphaHeight);

    // The space advances and draws nothing.
    EXPECT_GT(Glyph(font, ' ').Advance, 0);
    EXPECT_EQ(Glyph(font, ' ').Width, 0);
    // Widths and advances differ by letter; capitals stand on the baseline
    // about three quarters of the em high, 'g' reaches below it.
    EXPECT_LT(Glyph(font, 'i').Advance, Glyph(font, 'W').Advance);
    EXPECT_LT(Glyph(font, 'i').Width, Glyph(font, 'W').Width);
    const fix::PixmapGlyph& H = Glyph(font, 'H');
    EXPECT_EQ(H.OffsetY, H.Height);
    EXPECT_NEAR(H.Height, 22, 2);
    EXPECT_GT(H.OffsetX, 0);
    const fix::PixmapGlyph& g = Glyph(font, 'g');
    EXPECT_GT(g.Height, g.OffsetY);
    // A character outside the typeface's map (the C1 controls) has nothing.
    EXPECT_EQ(font.Glyphs[0x85 - 32].Advance, 0);
    EXPECT_EQ(font.Glyphs[0x85 - 32].Width, 0);
    // Latin-1 letters are there.
    EXPECT_GT(font.Glyphs[0xE9 - 32].Height, Glyph(font, 'e').Height);

    // Anti-aliased: solid strokes and partly covered edges; letters of
    // different shapes have different texels.
    const std::vector<uint8_t> a = Texels(font, Glyph(font, 'O'));
    EXPECT_EQ(*std::max_element(a.begin(), a.end()), 255);
    EXPECT_TRUE(std::any_of(a.begin(), a.end(), [](uint8_t v) { return v > 0 && v < 255; }));
    EXPECT_NE(Texels(font, Glyph(font, 'C')), Texels(font, Glyph(font, 'O')));
}

// Glyphs never share texels, and a gap of empty texels surrounds each, so
// that filtering at a glyph's edge blends in nothing of a neighbour.
TEST(PixmapFontRaster, GlyphsSitApartInsideTheAlphaMap)
{
    const fix::PixmapFont font = fix::RasterPixmapFont(fix::c_sz_MenuTypeface, "KVTFont", 30);
    std::vector<int> owner(font.Alpha.size(), -1);
    for (size_t i = 0; i < font.Glyphs.size(); ++i)
    {
        const fix::PixmapGlyph& g = font.Glyphs[i];
        if (g.Width == 0)
            continue;
        ASSERT_GE(g.U0, 0.0f);
        ASSERT_LE(g.U1, 1.0f);
        ASSERT_GE(g.V0, 0.0f);
        ASSERT_LE(g.V1, 1.0f);
        EXPECT_FLOAT_EQ((g.U1 - g.U0) * font.AlphaWidth, g.Width);
        EXPECT_FLOAT_EQ((g.V1 - g.V0) * font.AlphaHeight, g.Height);
        const int x0 = static_cast<int>(g.U0 * font.AlphaWidth + 0.5f) - 1;
        const int y0 = static_cast<int>(g.V0 * font.AlphaHeight + 0.5f) - 1;
        for (int y = std::max(y0, 0); y < std::min<int>(y0 + g.Height + 2, font.AlphaHeight); ++y)
            for (int x = std::max(x0, 0); x < std::min<int>(x0 + g.Width + 2, font.AlphaWidth); ++x)
            {
                int& o = owner[size_t(y) * font.AlphaWidth + size_t(x)];
                ASSERT_EQ(o, -1) << "glyphs " << o << " and " << i << " touch at " << x << "," << y;
                o = static_cast<int>(i);
            }
    }
}

TEST(PixmapFontRaster, AMissingTypefaceIsNamed)
{
    try
    {
        fix::RasterPixmapFont("/nonexistent/Typeface.ttf", "KVTFont", 30);
        FAIL() << "no error";
    }
    catch (const std::runtime_error& e)
    {
        EXPECT_NE(std::string(e.what()).find("/nonexistent/Typeface.ttf"), std::string::npos) << e.what();
    }
}
} // namespace
