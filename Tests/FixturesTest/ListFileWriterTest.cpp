/*
 * Compares small list files with byte arrays written out in full: keys, network and group records,
 * link tables and bone visuals. A swap turns round each multi-byte field on its own and leaves
 * single bytes and the order of the fields alone. Empty lists differ by kind: a key list gives no
 * bytes at all, while a link table still writes its count.
 */
#include "ListFileWriter.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace
{
using Bytes = std::vector<uint8_t>;

TEST(ListFileWriter, KeyListEntriesAreEightBytesDirectAndFourInAStream)
{
    const std::vector<uint32_t> keys = {0x11223344, 0};
    EXPECT_EQ(fix::WriteKeyList(keys), (Bytes{
                                           0x44, 0x33, 0x22, 0x11, 0, 0, 0, 0, // key, editor word
                                           0x00, 0x00, 0x00, 0x00, 0, 0, 0, 0, //
                                       }));
    // The stream form leaves out the editor word, so two keys take 8 bytes and not 16.
    EXPECT_EQ(fix::WriteKeyList(keys, fix::DataForm::Stream), (Bytes{0x44, 0x33, 0x22, 0x11, 0, 0, 0, 0}));
    EXPECT_EQ(fix::WriteKeyList(keys, fix::DataForm::Stream, true), (Bytes{0x11, 0x22, 0x33, 0x44, 0, 0, 0, 0}));
    EXPECT_TRUE(fix::WriteKeyList({}).empty());
}

TEST(ListFileWriter, NetworkRecordAndGroupAreTwoWords)
{
    EXPECT_EQ(fix::WriteNetworkRecord({0x0E000100, 4}), (Bytes{0x00, 0x01, 0x00, 0x0E, 0x04, 0x00, 0x00, 0x00}));
    // A default record holds no key, written as 0xFFFFFFFF, which reads the same in either byte
    // order.
    EXPECT_EQ(fix::WriteNetworkRecord({}, true), (Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}));
    EXPECT_EQ(fix::WriteGroup({0x0E000031, 0x01020304}, true), (Bytes{0x0E, 0x00, 0x00, 0x31, 0x01, 0x02, 0x03, 0x04}));
}

// Links are packed 9 bytes each: the target key is not aligned.
TEST(ListFileWriter, LinkTablePacksNineByteLinks)
{
    // A link takes 2 + 4 + 1 + 2 = 9 bytes with no padding. The whole table is 4 + (8 + 2 x 9) + 8
    // = 38 bytes, since an entry without links still writes its key and a zero count.
    const std::vector<fix::LinkTableEntryFile> entries = {
        {0x0A0B0C0D, {{0x0102, fix::kNoKey, 7, 0x0304}, {0x0001, 0x0E000101, 0xFF, 0}}},
        {0x00000020, {}},
    };
    EXPECT_EQ(fix::WriteLinkTable(entries), (Bytes{
                                                0x02, 0x00, 0x00, 0x00,                         // entries
                                                0x0D, 0x0C, 0x0B, 0x0A,                         // network key
                                                0x02, 0x00, 0x00, 0x00,                         // links
                                                0x02, 0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0x07, 0x04, //
                                                0x03,                                           // link 0
                                                0x01, 0x00, 0x01, 0x01, 0x00, 0x0E, 0xFF, 0x00, //
                                                0x00,                                           // link 1
                                                0x20, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, // entry 1, no links
                                            }));
    EXPECT_EQ(fix::WriteLinkTable({{0x0A0B0C0D, {{0x0102, 0x11223344, 7, 0x0304}}}}, true),
              (Bytes{
                  0x00, 0x00, 0x00, 0x01, 0x0A, 0x0B, 0x0C, 0x0D, 0x00, 0x00, 0x00, 0x01, //
                  0x01, 0x02, 0x11, 0x22, 0x33, 0x44, 0x07, 0x03, 0x04,                   //
              }));
    EXPECT_EQ(fix::WriteLinkTable({}), (Bytes{0, 0, 0, 0}));
}

TEST(ListFileWriter, BoneVisualsCountInOneByte)
{
    EXPECT_EQ(fix::WriteBoneVisuals({{0, 1, 2}, {70, 0xFF, 3}}), (Bytes{0x02, 0, 1, 2, 70, 0xFF, 3}));
    EXPECT_EQ(fix::WriteBoneVisuals(std::vector<fix::BoneVisualFile>(100)).size(), 1u + 300u);
    // A count byte reaches 255 at most, so 256 entries throw where the count would wrap to 0.
    EXPECT_THROW(fix::WriteBoneVisuals(std::vector<fix::BoneVisualFile>(256)), std::length_error);
}
} // namespace
