/*
 * Drives fix::ByteWriter through its public calls and compares the whole buffer with bytes spelled
 * out by hand. The write calls under EXPECT_EQ return the offset at which their data begins, so a
 * test checks position and content together, and the patch test feeds such offsets back in. Byte
 * order is state of the writer, set at construction or by SetByteSwap, and it applies to words but
 * not to texts or raw bytes. Refused calls must throw and leave the buffer as it was.
 */
#include "ByteWriter.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace
{
using Bytes = std::vector<uint8_t>;

// The writes happen inside the expectations, so their order fixes the offsets: each is the sum of
// the sizes before it, such as 1 + 2 + 4 = 7 for the U64. The U16 at offset 1 also shows that
// words are packed without alignment.
void WriteEveryWord(fix::ByteWriter& out)
{
    EXPECT_EQ(out.U8(0x12), 0u);
    EXPECT_EQ(out.U16(0x3456), 1u);
    EXPECT_EQ(out.U32(0x89ABCDEF), 3u);
    EXPECT_EQ(out.U64(0x0102030405060708), 7u);
    EXPECT_EQ(out.I32(-2), 15u);
    EXPECT_EQ(out.F32(1.0f), 19u);
    EXPECT_EQ(out.U32Le(0xA1B2C3D4), 23u);
}

TEST(ByteWriter, WordsAreLittleEndianUnlessSwapped)
{
    struct Case
    {
        bool Swap;
        Bytes Expected;
    };
    const Case cases[] = {
        {false,
         {
             0x12,                                           // u8
             0x56, 0x34,                                     // u16
             0xEF, 0xCD, 0xAB, 0x89,                         // u32
             0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01, // u64
             0xFE, 0xFF, 0xFF, 0xFF,                         // i32 -2
             0x00, 0x00, 0x80, 0x3F,                         // f32 1.0
             0xD4, 0xC3, 0xB2, 0xA1,                         // u32, always little-endian
         }},
        {true,
         {
             0x12,                                           // a byte is never swapped
             0x34, 0x56,                                     //
             0x89, 0xAB, 0xCD, 0xEF,                         //
             0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, //
             0xFF, 0xFF, 0xFF, 0xFE,                         //
             0x3F, 0x80, 0x00, 0x00,                         //
             0xD4, 0xC3, 0xB2, 0xA1,                         // still little-endian
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Swap ? "swapped" : "plain");
        fix::ByteWriter out(c.Swap);
        WriteEveryWord(out);
        EXPECT_EQ(out.Buffer(), c.Expected);
    }
}

TEST(ByteWriter, SwitchAppliesFromTheNextWord)
{
    fix::ByteWriter out;
    out.U16(0x0102);
    // Bytes already written keep their order; only the second 0x0102 comes out as 01 02.
    out.SetByteSwap(true);
    out.U16(0x0102);
    EXPECT_EQ(out.Buffer(), (Bytes{0x02, 0x01, 0x01, 0x02}));
}

TEST(ByteWriter, TextsBytesAndPadding)
{
    // Swapping is on so that any reordering of texts or raw bytes would show.
    fix::ByteWriter out(true);
    EXPECT_EQ(out.CString("ab"), 0u);
    EXPECT_EQ(out.FixedString("xy", 4), 3u);
    EXPECT_EQ(out.FixedString("wxyz", 4), 7u);
    // Returns the size before padding, 11, not the aligned 16; five zeros are added.
    EXPECT_EQ(out.Align(8), 11u);
    const uint8_t raw[] = {0xAA, 0xBB};
    EXPECT_EQ(out.Bytes(raw, sizeof raw), 16u);
    EXPECT_EQ(out.Align(2), 18u); // already aligned: nothing added
    EXPECT_EQ(out.Zeros(2), 18u);
    EXPECT_EQ(out.Buffer(), (Bytes{
                                'a',  'b',  0,           // zero-terminated
                                'x',  'y',  0,   0,      // fixed 4, padded
                                'w',  'x',  'y', 'z',    // fixed 4, full: no terminator
                                0,    0,    0,   0,   0, // up to 16
                                0xAA, 0xBB,              // raw, never swapped
                                0,    0,                 // zeros
                            }));

    // The size must be checked before anything is appended, or the final size would not stay at
    // 20.
    EXPECT_THROW(out.FixedString("abcde", 4), std::length_error);
    EXPECT_THROW(out.Align(0), std::invalid_argument);
    EXPECT_EQ(out.Size(), 20u) << "a refused write leaves the buffer alone";
}

TEST(ByteWriter, PatchRewritesAnEarlierWordInTheCurrentOrder)
{
    for (bool swap : {false, true})
    {
        SCOPED_TRACE(swap);
        fix::ByteWriter out(swap);
        // The saved offsets are 0 and 4; the single byte then lands at 6, making 7 bytes in all.
        const size_t length = out.U32(0);
        const size_t kind = out.U16(0);
        out.U8(0x55);
        out.PatchU32(length, 0x11223344);
        out.PatchU16(kind, 0xA0B0);
        out.PatchU8(6, 0x66);
        const Bytes expected =
            swap ? Bytes{0x11, 0x22, 0x33, 0x44, 0xA0, 0xB0, 0x66} : Bytes{0x44, 0x33, 0x22, 0x11, 0xB0, 0xA0, 0x66};
        EXPECT_EQ(out.Buffer(), expected);

        EXPECT_THROW(out.PatchU32(4, 0), std::out_of_range); // 3 bytes left
        EXPECT_THROW(out.PatchU8(7, 0), std::out_of_range);
        // SIZE_MAX + 2 wraps round to 1, so a bounds check that simply adds offset and word size
        // would let this through.
        EXPECT_THROW(out.PatchU16(SIZE_MAX, 0), std::out_of_range);
        EXPECT_EQ(out.Buffer(), expected);
    }
}
} // namespace
