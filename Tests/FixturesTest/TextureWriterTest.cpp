/*
 * Compares texture resources, TGA, BMP and DDS images and several small records with known bytes.
 * A texture resource puts its data first and the 32-byte header after it, so header offsets depend
 * on the data's length. The images are a few texels in size, chosen to show run packets, row
 * padding and row order.
 */
#include "TextureWriter.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using Bytes = std::vector<uint8_t>;

TEST(TextureWriter, ResourceEndsInTheThirtyTwoByteHeader)
{
    fix::TexHeader h;
    h.flags = 0x0840;
    h.kind = 6;
    h.format = 16;
    h.width = 2;
    h.height = 0x0100;
    h.extra = 0xA1B2C3D4;
    EXPECT_EQ(fix::TextureResource({9}, h),
              (Bytes{
                  9,                                              // data
                  0,    0,    0,    0,    0x40, 0x08, 6,    16,   // first word, flags, kind, format
                  2,    0,    0,    1,    0,    0,    0,    0,    // width, height, fourth word
                  0xD4, 0xC3, 0xB2, 0xA1,                         // extra word
                  0x34, 0x12, 0xD0, 0xCA, 0xFF, 0x00, 0xFF, 0x00, // magic words
                  0xDE, 0xC0, 0xDE, 0xC0,
              }));
    // Leaving the magic out does not shorten the header. With no data the flags start at byte 4,
    // and 0x0840 swapped puts 0x08 first.
    h.magic = false;
    EXPECT_EQ(fix::TextureResource({}, h, true).size(), 32u);
    EXPECT_EQ(fix::TextureResource({}, h, true)[4], 0x08) << "words swapped";
}

TEST(TextureWriter, TgaRunsAndLiteralsAndBmpPaddedRows)
{
    // Three equal pixels then two different ones, 8 bits each in a 5x1 image.
    Bytes tga = fix::TgaImage(5, 1, 8, {7, 7, 7, 1, 2}, true);
    EXPECT_EQ(Bytes(tga.begin(), tga.begin() + 18), (Bytes{0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5, 0, 1, 0, 8, 0x20}));
    // A packet byte holds its count less one, with the top bit set for a run: 0x82 is three times
    // 7, 0x01 two literal pixels.
    EXPECT_EQ(Bytes(tga.begin() + 18, tga.end()), (Bytes{0x82, 7, 0x01, 1, 2}));

    // 1x2 of 24 bits: rows of 3 bytes padded to 4, bottom row first.
    Bytes bmp = fix::BmpImage(1, 2, 24, {1, 2, 3, 4, 5, 6}, false);
    ASSERT_EQ(bmp.size(), 54u + 8);
    EXPECT_EQ(Bytes(bmp.begin() + 54, bmp.end()), (Bytes{4, 5, 6, 0, 1, 2, 3, 0}));
    EXPECT_EQ(bmp[22], 2);
    // Height -2 is stored as FE FF FF FF from byte 22, so byte 25 shows the sign.
    EXPECT_EQ(fix::BmpImage(1, 2, 24, {1, 2, 3, 4, 5, 6}, true)[25], 0xFF) << "top-down: negative height";
}

TEST(TextureWriter, DdsOfThirtyTwoBitTexels)
{
    const Bytes texels{1, 2, 3, 4, 5, 6, 7, 8};
    const Bytes dds = fix::DdsImage(2, 1, texels);
    ASSERT_EQ(dds.size(), 128u + 8);
    // Offsets count from the start of the file, so they are 4 more than within the header that
    // follows the signature.
    auto word = [&](size_t at)
    { return uint32_t(dds[at]) | uint32_t(dds[at + 1]) << 8 | uint32_t(dds[at + 2]) << 16 | uint32_t(dds[at + 3]) << 24; };
    EXPECT_EQ(Bytes(dds.begin(), dds.begin() + 4), (Bytes{'D', 'D', 'S', ' '}));
    EXPECT_EQ(word(4), 124u);
    EXPECT_EQ(word(12), 1u) << "height";
    EXPECT_EQ(word(16), 2u) << "width";
    EXPECT_EQ(word(76), 32u) << "the pixel format's size";
    EXPECT_EQ(word(80), 0x41u) << "RGB with alpha";
    EXPECT_EQ(word(88), 32u) << "bits a texel";
    EXPECT_EQ(word(104), 0xFF000000u) << "the alpha mask";
    EXPECT_EQ(word(108), 0x1000u) << "a texture";
    EXPECT_EQ(Bytes(dds.begin() + 128, dds.end()), texels);
}

TEST(TextureWriter, SmallRecords)
{
    // With three bytes a colour the top byte is dropped; the rest go out lowest first.
    EXPECT_EQ(fix::PaletteData({0x00030201}, 3), (Bytes{1, 2, 3}));
    EXPECT_EQ(fix::PaletteData({0x04030201}, 4), (Bytes{1, 2, 3, 4}));
    // The flag gives a record of 13 bytes, where the default form takes 16.
    EXPECT_EQ(fix::AnimatedData(5, {{0x11, 3}}, true), (Bytes{0, 0, 0, 0, 5, 0, 1, 0x11, 0, 0, 0, 3, 0}));
    EXPECT_EQ(fix::AnimatedData(5, {{0x11, 3}}).size(), 16u);
    EXPECT_EQ(fix::GraphicObject(13, 1, {7}), (Bytes{13, 0, 0, 0, 1, 0, 0, 0, 7}));
    Bytes desc = fix::DescriptorData({});
    ASSERT_EQ(desc.size(), 64u);
    EXPECT_EQ(Bytes(desc.begin(), desc.begin() + 16),
              (Bytes{0x99, 0x19, 0xDE, 0xC0, 0x00, 0x20, 0xDE, 0xC0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0xFF, 0xFF}));
    Bytes font = fix::FontDesc({}, false);
    EXPECT_EQ(font, (Bytes{'F', 'O', 'N', 'T', 'D', 'E', 'S', 'C', 0, 0, 0, 0, 0, 0, 0, 0}));
    // The size word counts itself: 4 + 4 x 2 = 12.
    EXPECT_EQ(fix::ProceduralData(1, 64, 32, 3), (Bytes{12, 0, 0, 0, 1, 0, 64, 0, 32, 0, 3, 0}));
}
} // namespace
