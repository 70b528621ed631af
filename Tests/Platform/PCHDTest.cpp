#include "PCHD.h"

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
