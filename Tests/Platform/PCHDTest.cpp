#include "PCHD.h"
#include "PCBuffers.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(PCHDCrc32, NoFinalInversion)
{
    EXPECT_EQ(PCHD_Crc32("123456789", 9), 0x340BC6D9u);
    EXPECT_EQ(PCHD_Crc32("", 0), 0xFFFFFFFFu);
    // Zero padding counts: a 30-byte name field differs from its bare text.
    char name[30] = {};
    std::memcpy(name, "Life", 4);
    EXPECT_NE(PCHD_Crc32(name, 30), PCHD_Crc32("Life", 4));
}

TEST(PCBuffers, ReadsStopAtTheEndWithoutMoving)
{
    PCWriteBuffer w;
    w.U16(0x0100);
    w.U32(7);
    ASSERT_EQ(w.GetSize(), 6u);
    PCReadBuffer r;
    r.Assign(w.GetData(), w.GetSize());
    uint32_t word = 0;
    uint8_t bytes[8] = {0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA};
    EXPECT_TRUE(r.Read(bytes, 0));
    EXPECT_FALSE(r.Read(bytes, 7));
    EXPECT_EQ(bytes[0], 0xAA) << "nothing copied";
    EXPECT_EQ(r.GetPosition(), 0u);
    ASSERT_TRUE(r.Read(bytes, 2));
    EXPECT_TRUE(r.U32(word));
    EXPECT_EQ(word, 7u);
    EXPECT_TRUE(r.AtEnd());
    EXPECT_FALSE(r.U32(word));

    // A shorter content reuses the block and reads from its start.
    const uint8_t one[1] = {9};
    r.Assign(one, 1);
    EXPECT_EQ(r.GetSize(), 1u);
    ASSERT_TRUE(r.Read(bytes, 1));
    EXPECT_EQ(bytes[0], 9);
    w.Clear();
    EXPECT_EQ(w.GetSize(), 0u);
}
