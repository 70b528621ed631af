// The save list as the load and save pages show it: play times, pictures
// and completion.
#include <gtest/gtest.h>

#include "PCMenuSaveList.h"

// Only %d and %u, with flags and width, take a value: hours first, then minutes, and 0 after that.
// Anything else is copied as it stands.
TEST(SaveListText, PlayTimeFormatTakesHoursThenMinutesAndNothingElse)
{
    struct Case
    {
        const char* Format;
        uint32_t Seconds;
        const char* Want;
    };
    // 3725 seconds are 1 hour, 2 minutes and 5 seconds, and the seconds are dropped. In the fourth
    // case %s, %n and %x use up no value, so %d still gets the hours, 0. In the last, 31 digits
    // and the percent sign fill the 32 characters and the "d" is lost.
    const Case cases[] = {
        {"%dh%02d", 3725, "1h02"},
        {"%u:%2u", 7 * 3600 + 5 * 60 + 59, "7: 5"},
        {"%-3d|%d%%", 3600 * 12, "12 |0%"},
        {"%s %n %x %d", 120, "%s %n %x 0"},
        {"%lld", 3600 * 100, "100"},
        {"%d %d %d", 3660, "1 1 0"},
        {"%", 0, "%"},
        // Only the first 32 characters count.
        {"0123456789012345678901234567890%d", 3600, "0123456789012345678901234567890%"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PCMenuSaveList_FormatTime(c.Format, c.Seconds), c.Want) << c.Format;
}

TEST(SaveListText, SavePointsOneAndTwoShareTheFirstPictureAndLevelEntry)
{
    struct Case
    {
        uint32_t SavePoint;
        const char* File;
        int32_t Percent;
    };
    // From point 2 on, the picture number is one less than the save point: 3 gives sp_02 and 42
    // gives sp_41. Point 43 still has a picture but counts as 0 percent, as does point 0.
    const Case cases[] = {{0, "sp_00.dds", 0}, {1, "sp_01.dds", 2}, {2, "sp_01.dds", 2},
                          {3, "sp_02.dds", 5}, {42, "sp_41.dds", 98}, {43, "sp_42.dds", 0}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(PCMenuSaveList_PictureFile(PCMenuSaveList_PictureIndex(c.SavePoint)), c.File) << c.SavePoint;
        EXPECT_EQ(PCMenuSaveList_Percent(c.SavePoint), c.Percent) << c.SavePoint;
    }
}
