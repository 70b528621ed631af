/*
 * Checks the functions that read values from a byte cursor, where a call takes the address of the
 * cursor, moves it past what it consumed and returns or stores the value. Two kinds of global
 * state steer them, the byte order and whether a stream is active, and a guard object sets both
 * for the length of a test. The parameterised tests write one fixture in either byte order and
 * expect the same values back. The others fix how flags, null outputs and streams change the
 * number of bytes consumed, so the cursor is checked as closely as the values.
 */
#include "BIGfiles.h"
#include "ByteWriter.h"
#include "LOAread.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
// Sets the byte-swap switch and the stream state for one test, restoring the
// load values after it.
struct ReaderState
{
    // The stream state is made of two globals that are set together here. The guard has to exist
    // before the first read and outlive the last one, because the readers look at these globals
    // when they are called.
    ReaderState(bool bigEndian, bool streaming)
    {
        LOA_gb_BigEndian = bigEndian;
        BIG_gb_SpeedModeAllowed = streaming ? 1 : 0;
        BIG_gi_SpeedMode = streaming ? 2 : 0;
    }
    ~ReaderState()
    {
        LOA_gb_BigEndian = false;
        BIG_gb_SpeedModeAllowed = 0;
        BIG_gi_SpeedMode = 0;
    }
};

// The order is that of the matrix in memory: index 7 is the Y scale, index 12 the X translation
// and index 15 the final w.
constexpr float MatrixValues[16] = {1, 0.5f, -2, 3, 4, 5, 6, 7, 8, 9, 10, 11, -12.25f, 13, 14, 1};

// One record of every kind, written in direct-data layout.
std::vector<uint8_t> WriteAllKinds(bool swap)
{
    // Nothing in the data marks where a value starts, so this order and these widths must match
    // the reads in ReadEveryKindOfValue one for one. A value added here needs its read at the same
    // place there.
    fix::ByteWriter w(swap);
    w.I32(-123456789);
    w.U16(0xBEEF);
    w.F32(3.5f);
    w.U8(0xA5);
    w.F32(1.0f), w.F32(-2.0f), w.F32(0.25f);
    for (float f : MatrixValues)
        w.F32(f);
    w.U32(0x0000000E);
    w.F32(9), w.F32(8), w.F32(7), w.F32(6);
    // 0xFFFE comes back as -2 and 0x8000 as INT16_MIN, which shows that the shorts are signed.
    w.U16(1), w.U16(0xFFFE), w.U16(3);
    w.U16(4), w.U16(5), w.U16(6), w.U16(0x8000);
    w.U16(0x1234), w.U8(0x56), w.U8(0x78);
    w.U32(0xCAFEBABE), w.U16(0x4321), w.U8(1), w.U8(2);
    w.FixedString("hello", 8);
    return w.TakeBuffer();
}
} // namespace

// The same loader code reads the fixture written little- and big-endian.
class ReadersBothOrders : public ::testing::TestWithParam<bool>
{
};

TEST_P(ReadersBothOrders, ReadEveryKindOfValue)
{
    const bool bigEndian = GetParam();
    ReaderState state(bigEndian, false);
    std::vector<uint8_t> data = WriteAllKinds(bigEndian);
    char* start = reinterpret_cast<char*>(data.data());
    char* pc = start;

    EXPECT_EQ(LOA_ReadLong(&pc, 0), -123456789);
    // The reader returns a signed short, so 0xBEEF would come back negative; the cast compares the
    // 16 bits alone.
    EXPECT_EQ(static_cast<uint16_t>(LOA_ReadShort(&pc, 0)), 0xBEEF);
    EXPECT_EQ(LOA_ReadFloat(&pc, 0), 3.5f);
    EXPECT_EQ(LOA_ReadChar(&pc, 0), 0xA5);

    MATH_tdst_Vector v{};
    LOA_ReadVector(&pc, &v, 0);
    EXPECT_EQ(v.x, 1.0f);
    EXPECT_EQ(v.y, -2.0f);
    EXPECT_EQ(v.z, 0.25f);

    MATH_tdst_Matrix m{};
    LOA_ReadMatrix(&pc, &m, 0);
    // Comparing 64 raw bytes works because the structure begins with its 16 floats in file order.
    // The type word comes after them and is checked on its own.
    EXPECT_EQ(std::memcmp(&m, MatrixValues, sizeof MatrixValues), 0) << "axes with scales, translation, w";
    EXPECT_EQ(m.f_ScaleY, 7.0f);
    EXPECT_EQ(m.st_T.x, -12.25f);
    EXPECT_EQ(m.f_W, 1.0f);
    EXPECT_EQ(m.ul_Type, 0x0Eu);

    float f4[4] = {};
    LOA_ReadFloat4(&pc, f4, 0);
    EXPECT_EQ(f4[0], 9.0f);
    EXPECT_EQ(f4[3], 6.0f);

    int16_t s3[3] = {};
    LOA_ReadShort3(&pc, s3, 0);
    EXPECT_EQ(s3[0], 1);
    EXPECT_EQ(s3[1], -2);
    EXPECT_EQ(s3[2], 3);

    int16_t s4[4] = {};
    LOA_ReadShort4(&pc, s4, 0);
    EXPECT_EQ(s4[2], 6);
    EXPECT_EQ(s4[3], INT16_MIN);

    LOA_tdst_ShortByteByte sbb{};
    LOA_ReadShortByteByte(&pc, &sbb, 0);
    EXPECT_EQ(sbb.w_Value, 0x1234);
    EXPECT_EQ(sbb.uc_A, 0x56);
    EXPECT_EQ(sbb.uc_B, 0x78);

    LOA_tdst_LongShortByteByte lsbb{};
    LOA_ReadLongShortByteByte(&pc, &lsbb, 0);
    EXPECT_EQ(lsbb.ul_Value, 0xCAFEBABEu);
    EXPECT_EQ(lsbb.w_Value, 0x4321);
    EXPECT_EQ(lsbb.uc_A, 1);
    EXPECT_EQ(lsbb.uc_B, 2);

    char text[8];
    LOA_ReadString(&pc, text, sizeof text, 0);
    EXPECT_STREQ(text, "hello");

    // A reader that took too many or too few bytes would shift what follows; this also catches
    // such a slip in the last read.
    EXPECT_EQ(pc - start, static_cast<ptrdiff_t>(data.size()));
}

TEST_P(ReadersBothOrders, RecordsWithDirectOnlyBytesReadFieldByField)
{
    const bool bigEndian = GetParam();
    ReaderState state(bigEndian, false);
    fix::ByteWriter w(bigEndian);
    w.U32(11), w.U32(22);
    w.FixedString("function_name", 30);
    w.U16(0xFFFF); // padding
    for (uint32_t i = 1; i <= 4; ++i)
        w.U32(i);
    w.U32(0xDEAD); // skipped
    for (uint32_t i = 6; i <= 23; ++i)
        w.U32(i * 100);
    w.Zeros(136); // skipped
    std::vector<uint8_t> data = w.TakeBuffer();
    // The name record is 4 + 4 + 30 + 2 = 40 bytes. The wide one is 23 words and 136 skipped
    // bytes, 92 + 136 = 228.
    ASSERT_EQ(data.size(), LOA_NameRecordDirectSize + LOA_WideRecordDirectSize);

    char* pc = reinterpret_cast<char*>(data.data());
    LOA_tdst_NameRecord name{};
    LOA_ReadNameRecord(&pc, &name, 0);
    EXPECT_EQ(name.ul_A, 11u);
    EXPECT_EQ(name.ul_B, 22u);
    EXPECT_STREQ(name.asz_Name, "function_name");

    LOA_tdst_WideRecord wide;
    // The filler tells a word that was never written from one that was set to 0: the fifth word
    // must still be 0x77777777 after the read.
    std::memset(&wide, 0x77, sizeof wide);
    LOA_ReadWideRecord(&pc, &wide, 0);
    for (uint32_t i = 0; i < 4; ++i)
        EXPECT_EQ(wide.aul_Words[i], i + 1);
    EXPECT_EQ(wide.aul_Words[4], 0x77777777u) << "the 5th word is left alone";
    // Word numbers in the fixture start at 1 and indices at 0, so index 5 holds word 6, which is
    // 600.
    for (uint32_t i = 5; i < 23; ++i)
        EXPECT_EQ(wide.aul_Words[i], (i + 1) * 100);
    EXPECT_EQ(pc, reinterpret_cast<char*>(data.data() + data.size()));
}

INSTANTIATE_TEST_SUITE_P(ByteOrder, ReadersBothOrders, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "BigEndian" : "LittleEndian"; });

TEST(Readers, EditorOnlyFieldsAreAbsentOnlyInsideAStream)
{
    // Seven bytes cover one long, one short and one char, so outside a stream the cursor ends at 7
    // and inside one it stays at 0.
    const uint8_t bytes[] = {0x78, 0x56, 0x34, 0x12, 0xAA, 0xBB, 0xCC};
    for (bool streaming : {false, true})
    {
        ReaderState state(false, streaming);
        char* pc = reinterpret_cast<char*>(const_cast<uint8_t*>(bytes));
        char* const start = pc;
        const int32_t value = LOA_ReadLong(&pc, LOA_ReadFlag_EditorOnly);
        EXPECT_EQ(value, streaming ? 0 : 0x12345678) << streaming;
        EXPECT_EQ(pc - start, streaming ? 0 : 4);
        // The bits 1, 4 and 8 beside the editor-only flag must not change the outcome. Read
        // little-endian, the bytes AA BB give 0xBBAA, negative as a signed short.
        EXPECT_EQ(LOA_ReadShort(&pc, LOA_ReadFlag_EditorOnly | 1 | 4 | 8),
                  streaming ? 0 : static_cast<int16_t>(0xBBAA));
        EXPECT_EQ(LOA_ReadChar(&pc, LOA_ReadFlag_EditorOnly), streaming ? 0 : 0xCC);
        EXPECT_EQ(pc - start, streaming ? 0 : 7);
        // Other flag bits mean nothing.
        pc = start;
        EXPECT_EQ(LOA_ReadLong(&pc, 1 | 4 | 8 | 16), 0x12345678);
    }
}

TEST(Readers, LittleEndianStreamCopiesBlocksRawWhateverTheFlags)
{
    ReaderState state(false, true);
    fix::ByteWriter w;
    w.F32(1), w.F32(2), w.F32(3);
    std::vector<uint8_t> data = w.TakeBuffer();
    char* pc = reinterpret_cast<char*>(data.data());
    MATH_tdst_Vector v{};
    // The vector is copied as one block here without a look at the flag, so 12 bytes are consumed
    // although the same flag makes a single long absent in a stream.
    LOA_ReadVector(&pc, &v, LOA_ReadFlag_EditorOnly);
    EXPECT_EQ(v.y, 2.0f);
    EXPECT_EQ(pc, reinterpret_cast<char*>(data.data()) + 12);
}

TEST(Readers, BigEndianStreamReadsBlocksFieldByFieldAndAbsentFieldsGiveZero)
{
    ReaderState state(true, true);
    fix::ByteWriter w(true);
    w.U16(7), w.U16(8), w.U16(9);
    std::vector<uint8_t> data = w.TakeBuffer();
    char* pc = reinterpret_cast<char*>(data.data());
    // Starting from 1 shows that absent fields are overwritten with 0 and not just left alone.
    int16_t s3[3] = {1, 1, 1};
    LOA_ReadShort3(&pc, s3, LOA_ReadFlag_EditorOnly);
    EXPECT_EQ(s3[0], 0);
    EXPECT_EQ(s3[2], 0);
    EXPECT_EQ(pc, reinterpret_cast<char*>(data.data()));
    // The cursor did not move in the first call, so this one still finds 7, 8 and 9 at the start
    // of the data.
    LOA_ReadShort3(&pc, s3, 0);
    EXPECT_EQ(s3[0], 7);
    EXPECT_EQ(s3[2], 9);
}

TEST(Readers, RecordsAreShorterInAStream)
{
    struct Case
    {
        bool streaming;
        uint32_t flags;
        bool withOutput;
        ptrdiff_t nameBytes;
        ptrdiff_t wideBytes;
    };
    // A stream leaves out the 2 padding bytes of the name record, 40 - 2 = 38, and the skipped
    // word and tail of the wide one, 228 - 4 - 136 = 88. A null output changes no size. The
    // editor-only flag matters just inside a stream, where both records shrink to nothing.
    const Case cases[] = {
        {false, 0, true, 40, 228},
        {true, 0, true, 38, 88},
        {false, 0, false, 40, 228},
        {true, 0, false, 38, 88},
        {false, LOA_ReadFlag_EditorOnly, false, 40, 228},
        {true, LOA_ReadFlag_EditorOnly, false, 0, 0},
        {true, LOA_ReadFlag_EditorOnly, true, 0, 0},
    };
    std::vector<char> data(256, 0);
    for (const Case& c : cases)
    {
        ReaderState state(false, c.streaming);
        LOA_tdst_NameRecord name{};
        LOA_tdst_WideRecord wide{};
        char* pc = data.data();
        LOA_ReadNameRecord(&pc, c.withOutput ? &name : nullptr, c.flags);
        EXPECT_EQ(pc - data.data(), c.nameBytes) << c.streaming << c.flags << c.withOutput;
        pc = data.data();
        LOA_ReadWideRecord(&pc, c.withOutput ? &wide : nullptr, c.flags);
        EXPECT_EQ(pc - data.data(), c.wideBytes) << c.streaming << c.flags << c.withOutput;
    }
}

TEST(Readers, NullOutputSkipsTheFieldUnlessAbsent)
{
    std::vector<char> data(80, 0);
    for (bool streaming : {false, true})
    {
        ReaderState state(false, streaming);
        char* pc = data.data();
        // The matrix takes 16 floats and a type word, 68 bytes, and the vector 12, which makes 80
        // with or without a stream.
        LOA_ReadMatrix(&pc, nullptr, 0);
        LOA_ReadVector(&pc, nullptr, 0);
        EXPECT_EQ(pc - data.data(), 80);
        LOA_ReadFloat4(&pc, nullptr, LOA_ReadFlag_EditorOnly);
        LOA_ReadBytes(&pc, nullptr, 5, LOA_ReadFlag_EditorOnly);
        EXPECT_EQ(pc - data.data(), streaming ? 80 : 80 + 16 + 5);
    }
}

TEST(Readers, StringOfAFullFieldKeepsOneLetterLessAndItsTerminator)
{
    ReaderState state(false, false);
    const std::string letters(30, 'x');
    char* pc = const_cast<char*>(letters.data());
    char text[30];
    // The field has no terminator of its own. The last byte of the output is given up for one, yet
    // the cursor still passes the full 30 bytes.
    LOA_ReadString(&pc, text, sizeof text, 0);
    EXPECT_EQ(std::string(text), std::string(29, 'x'));
    EXPECT_EQ(pc, letters.data() + 30);
}

TEST(Readers, AbsentStringIsEmptyAndCopiesNothingPastTheCursor)
{
    ReaderState state(false, true);
    const char data[] = "next file";
    char* pc = const_cast<char*>(data);
    char text[16];
    std::memset(text, '#', sizeof text);
    // Just the terminator is stored: the second character keeps its filler, so nothing of the text
    // under the cursor, which belongs to what comes next, was copied.
    LOA_ReadString(&pc, text, sizeof text, LOA_ReadFlag_EditorOnly);
    EXPECT_EQ(text[0], 0);
    EXPECT_EQ(text[1], '#');
    EXPECT_EQ(pc, data);
}
