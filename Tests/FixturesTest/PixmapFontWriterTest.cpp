/*
 * Checks the font file at fixed byte offsets, slice by slice. The header is 5248 bytes: 84 before
 * the glyphs, 224 glyphs of 23 bytes, then 12 bytes for the two kept words and the alpha map's
 * width and height. The alpha bytes follow directly, one a texel.
 */
#include "PixmapFontWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
using Bytes = std::vector<uint8_t>;

// at + n has to stay within b, as the iterators are not checked; the tests assert the file's size
// before they slice.
Bytes Slice(const Bytes& b, size_t at, size_t n)
{
    return Bytes(b.begin() + static_cast<ptrdiff_t>(at), b.begin() + static_cast<ptrdiff_t>(at + n));
}

TEST(PixmapFontWriter, FieldsSitAtTheirOffsets)
{
    fix::PixmapFont font;
    font.Name = "Menu";
    font.NominalSize = 16;
    // The glyph of 'A' (65) is the 34th: 84 + 33 x 23 = 843.
    font.Glyphs[33] = {0x0041, 9, 16, -1, 2, 10, 0.5f, 0.25f, 1.0f, 2.0f};
    font.Kept[0] = 0x11223344;
    font.Kept[1] = 7;
    font.AlphaWidth = 3;
    font.AlphaHeight = 2;
    font.Alpha = {1, 2, 3, 4, 5, 6};
    const Bytes bytes = fix::WritePixmapFont(font);

    ASSERT_EQ(bytes.size(), 5248u + 6u);
    EXPECT_EQ(Slice(bytes, 0, 15), (Bytes{'M', 'F', 'T', ' ', 'F', 'O', 'N', 'T', ' ', '0', '1', 0, 0, 0, 0}));
    EXPECT_EQ(Slice(bytes, 15, 5), (Bytes{'M', 'e', 'n', 'u', 0}));
    EXPECT_EQ(Slice(bytes, 20, 59), Bytes(59, 0));
    EXPECT_EQ(Slice(bytes, 79, 5), (Bytes{16, 0, 0, 0, 0}));
    // Two bytes of character code, five single bytes and four floats make 23; the offset -1 is
    // stored as 0xFF.
    EXPECT_EQ(Slice(bytes, 843, 23), (Bytes{0x41, 0x00, 9, 16, 0xFF, 2, 10,
                                            0x00, 0x00, 0x00, 0x3F,   // 0.5
                                            0x00, 0x00, 0x80, 0x3E,   // 0.25
                                            0x00, 0x00, 0x80, 0x3F,   // 1.0
                                            0x00, 0x00, 0x00, 0x40})); // 2.0
    EXPECT_EQ(Slice(bytes, 84, 23), Bytes(23, 0));
    EXPECT_EQ(Slice(bytes, 5236, 18),
              (Bytes{0x44, 0x33, 0x22, 0x11, 7, 0, 0, 0, 3, 0, 2, 0, 1, 2, 3, 4, 5, 6}));
}

TEST(PixmapFontWriter, EmptyAlphaMapGivesTheBareHeaderAndAMismatchedMapThrows)
{
    const Bytes bytes = fix::WritePixmapFont(fix::MonospacedFont("Mono", 12, 8));
    ASSERT_EQ(bytes.size(), 5248u);
    // The glyph of the last character, 255, starts at 84 + 223 x 23.
    EXPECT_EQ(Slice(bytes, 84 + 223 * 23, 7), (Bytes{0xFF, 0x00, 8, 12, 0, 0, 8}));

    fix::PixmapFont broken;
    broken.AlphaWidth = 2;
    broken.AlphaHeight = 2;
    // 2 x 2 texels need 4 bytes, so 3 are refused.
    broken.Alpha = {1, 2, 3};
    EXPECT_THROW(fix::WritePixmapFont(broken), std::length_error);
}
} // namespace
