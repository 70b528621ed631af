#include "MpegWriter.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using Bytes = std::vector<uint8_t>;

// Worked out by hand from the bit syntax: every DC differential is 0, so each
// luma block is "100" "10" and each chroma block "00" "10".
TEST(MpegWriter, OneGreyPictureOfOneMacroblock)
{
    EXPECT_EQ(fix::Mpeg1Stream(16, 16, {{128, 128, 128}}),
              (Bytes{
                  0, 0, 1, 0xB3, 0x01, 0x00, 0x10, 0x13, 0xFF, 0xFF, 0xE0, 0x10, // sequence: 16 x 16, VBR
                  0, 0, 1, 0xB8, 0x00, 0x08, 0x00, 0x40,                         // closed group at 0:00:00
                  0, 0, 1, 0x00, 0x00, 0x0F, 0xFF, 0xF8,                         // picture 0, intra
                  0, 0, 1, 0x01, 0x43, 0x94, 0xA5, 0x22, 0x20,                   // slice 1, scale 8
                  0, 0, 1, 0xB7,                                                 // sequence end
              }));
}

TEST(MpegWriter, DifferentialsTakeTheirSizeCodes)
{
    // Y 129: luma size 1 "00" then "1"; the three other luma blocks repeat
    // the predictor. Cb 127: chroma size 1 "01" then "0". Cr 130: size 2
    // "10" then "10".
    Bytes s = fix::Mpeg1Stream(16, 16, {{129, 127, 130}}, false);
    Bytes slice(s.begin() + 28, s.end());
    // 01000 0 1 1 | 001 10 | 100 10 (x3) | 010 10 | 1010 10
    EXPECT_EQ(slice, (Bytes{0, 0, 1, 0x01, 0x43, 0x34, 0xA5, 0x25, 0x54}));
    EXPECT_EQ(fix::VideoTextureParams(0x11223344, 0xAABBCCDD, true),
              (Bytes{0x11, 0x22, 0x33, 0x44, 0xAA, 0xBB, 0xCC, 0xDD}));
}
} // namespace
