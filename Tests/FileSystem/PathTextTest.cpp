/*
 * Holds the bounded string helpers, the substring search, the lower-case table and the joined path
 * to exact results on small literal inputs. Limits are checked at the point where the text no
 * longer fits, and the odd behaviour of the search and the table is expected as it stands, so a
 * tidier replacement would fail here.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/file/PathText.h"

namespace
{
TEST(PathText, BoundedCopyAndAppendStopAtTheSmallerLimit)
{
    char buffer[8];
    EXPECT_EQ(nok::BoundedCopy(buffer, "abcdef", 3, sizeof(buffer)), 3u);
    EXPECT_STREQ(buffer, "abc");
    // The destination fills first: size - 1 characters.
    EXPECT_EQ(nok::BoundedCopy(buffer, "abcdefghijk", 100, sizeof(buffer)), 7u);
    EXPECT_STREQ(buffer, "abcdefg");

    // Leaves two characters in place, so the append has room for five more before the terminator:
    // 2 + 5 = 7.
    nok::BoundedCopy(buffer, "ab", 100, sizeof(buffer));
    EXPECT_EQ(nok::BoundedAppend(buffer, "cdefghij", 100, sizeof(buffer)), 5u);
    EXPECT_STREQ(buffer, "abcdefg");
    EXPECT_EQ(nok::BoundedAppend(buffer, "x", 100, sizeof(buffer)), 0u);
    EXPECT_STREQ(buffer, "abcdefg");
}

TEST(PathText, BoundedCompareIsSignedAndStopsAtCount)
{
    struct Case
    {
        const char* A;
        const char* B;
        uint32_t Count;
        int32_t Expected;
    };
    // In the first row the texts differ only after their seventh character, so a count of 7 makes
    // a prefix test that gives 0.
    const Case cases[] = {
        {"/disks/", "/disks/c:/x", 7, 0},
        {"/c/", "/d/x", 3, -1},
        {"/disks/", "/d/disks/", 7, 1},
        {"abc", "abc", 10, 0},
        {"ab", "abc", 10, -1},
        // Bytes above 0x7F are negative characters.
        {"\xE0", "a", 1, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(nok::BoundedCompare(c.A, c.B, c.Count), c.Expected) << c.A << " / " << c.B;
}

TEST(PathText, SearchRestartsAfterTheFailingCharacter)
{
    const char* text = "/exedir/data";
    EXPECT_EQ(nok::Search(text, "/exedir/"), text);
    // "/exedir/" is eight characters long, hence the offset.
    EXPECT_EQ(nok::Search(text, "data"), text + 8);
    EXPECT_EQ(nok::Search(text, "/disks/"), nullptr);
    // The occurrence overlaps a failed partial match: missed by design.
    EXPECT_EQ(nok::Search("aab", "ab"), nullptr);
    EXPECT_NE(nok::Search("xab", "ab"), nullptr);
}

TEST(PathText, LowerCaseTableFollowsLatin1WithItsExceptions)
{
    for (uint32_t c = 0; c < 256; ++c)
    {
        // 0xD0 and 0xDE are capitals in Latin-1 but map to themselves here; 0xD7 is the
        // multiplication sign.
        const bool capital =
            (c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xCF) || (c >= 0xD1 && c <= 0xD6) || (c >= 0xD8 && c <= 0xDD);
        EXPECT_EQ(nok::g_auc_LowerCase[c], capital ? c + 0x20 : c) << c;
    }
}

TEST(PathText, BaseAndPathAreBoundedTo255Characters)
{
    const PathText joined("data/x.big", "/c/games/");
    EXPECT_STREQ(joined.Get(), "/c/games/data/x.big");
    EXPECT_EQ(joined.GetLength(), 19u);

    // The base is kept whole and the path gets what is left: 255 - 200 = 55 characters.
    const std::string base(200, 'b'), path(100, 'p');
    const PathText cut(path.c_str(), base.c_str());
    EXPECT_EQ(cut.GetLength(), 255u);
    EXPECT_EQ(std::string(cut.Get()), base + std::string(55, 'p'));
}
} // namespace
