/*
 * Checks the text writers: lists, groups, entries, closed strings and text objects. The direct and
 * stream forms can differ in length, so some sizes are compared as well as bytes. A swap turns the
 * number words round but not the four-letter tags.
 */
#include "TextWriter.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using Bytes = std::vector<uint8_t>;

TEST(TextWriter, ListRecordsAreKeyAndTagAsStored)
{
    EXPECT_EQ(fix::WriteTextList({{0x01020304, ".txg"}, {fix::kNoKey, ".bra"}}, true),
              (Bytes{0x01, 0x02, 0x03, 0x04, '.', 't', 'x', 'g', 0xFF, 0xFF, 0xFF, 0xFF, '.', 'b', 'r', 'a'}));
}

TEST(TextWriter, GroupRecordsAndTheStreamLengthWord)
{
    const Bytes record = {0x10, 0, 0, 0, 0, 0, 0, 0, 0x20, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(fix::WriteTextGroup({{0x10, 0x20}}), record);
    Bytes stream = record;
    // Group records keep their 16 bytes in a stream; the length word is added after them.
    stream.insert(stream.end(), {0x88, 0, 0, 0});
    EXPECT_EQ(fix::WriteTextGroup({{0x10, 0x20}}, fix::DataForm::Stream, 0x88), stream);
}

TEST(TextWriter, EntriesCarryNamesByKeyOnlyAndDataIsClosedTexts)
{
    const Bytes direct = fix::WriteTextEntries({7, 9});
    // Two entries of 68 bytes, so the second key starts at 68.
    ASSERT_EQ(direct.size(), 136u);
    EXPECT_EQ(Bytes(direct.begin(), direct.begin() + 4), (Bytes{7, 0, 0, 0}));
    EXPECT_EQ(Bytes(direct.begin() + 68, direct.begin() + 72), (Bytes{9, 0, 0, 0}));
    EXPECT_EQ(fix::WriteTextEntries({7, 9}, fix::DataForm::Stream), (Bytes{7, 0, 0, 0, 9, 0, 0, 0}));
    std::vector<uint32_t> offsets;
    EXPECT_EQ(fix::WriteTextData({"ab", "", "c"}, &offsets), (Bytes{'a', 'b', 0, 0, 'c', 0}));
    // The closing zeros count: "ab" takes 3 bytes and the empty text 1.
    EXPECT_EQ(offsets, (std::vector<uint32_t>{0, 3, 4}));
}
TEST(TextWriter, TextObjectIsTypeTenWithItsLetterCount)
{
    EXPECT_EQ(fix::WriteTextObject(0x20), (Bytes{10, 0, 0, 0, 0, 0, 0, 0, 0x20, 0, 0, 0}));
    EXPECT_EQ(fix::WriteTextObject(0x20, true), (Bytes{0, 0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0x20}));
}
} // namespace
