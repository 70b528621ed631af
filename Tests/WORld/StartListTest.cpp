// The host's start list is found by the name of its main world.
#include "WORworldlist.h"
#include "WorldTestSupport.h"

#include <gtest/gtest.h>

TEST_F(SampleUniverseTest, AWorldListIsFoundByTheNameOfItsMainWorldOnly)
{
    // The sample's list is {Courtyard, Tower}, the tower its main world.
    EXPECT_EQ(WOR_ul_FindWorldListByName("Tower"), 0x0E000001u);
    EXPECT_EQ(WOR_ul_FindWorldListByName("Courtyard"), 0u);
    EXPECT_EQ(WOR_ul_FindWorldListByName("Towe"), 0u);
    EXPECT_EQ(WOR_ul_FindWorldListByName(""), 0u);
    EXPECT_EQ(WOR_ul_FindWorldListByName(nullptr), 0u);
}
