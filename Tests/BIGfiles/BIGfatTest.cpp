// Opening a bigfile: header, FAT chain, key lookup, link choice, stream table.
#include "BigTestSupport.h"

#include "AIcompiled.h"
#include "BIGfiles.h"
#include "ByteWriter.h"
#include "LOAread.h"

#include <cstring>

#include <gtest/gtest.h>

namespace
{
using fix::BigFileWriter;

// Runs each test once per byte order. The order is set before the test body opens anything,
// because the reader has to agree with the order the image was written in. TearDown runs before
// m_File is destroyed, so the bigfile is closed before its file is removed.
class BigOpen : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override { LOA_gb_BigEndian = GetParam(); }
    void TearDown() override { ResetBig(); }
    TempBigFile m_File;
};

class BigOpenFails : public ::testing::Test
{
protected:
    void TearDown() override { ResetBig(); }
    // OpenBig is expected to throw here, which leaves the reader partly set up. Callers that open
    // again run ResetBig first.
    FatalError OpenFails(const std::vector<uint8_t>& bytes)
    {
        return CatchFatal([&] { OpenBig(m_File, bytes); });
    }
    TempBigFile m_File;
};
} // namespace

// The same bigfile written little- and big-endian reads the same.
TEST_P(BigOpen, ReadsHeaderFatChainAndStreamTable)
{
    BigFileWriter w(GetParam());
    w.SetUniverseKey(0x0C000123);
    // These keys run from 0x1000 to 0x12EB, clear of the duplicate key 0x5555 used below.
    for (uint32_t i = 0; i < 250; ++i)
        w.AddText(0x1000 + i * 3, "file " + std::to_string(i));
    w.AddUnusedEntry();
    w.AddText(0x5555, "first");
    w.AddText(0x5555, "second");
    // The larger key comes first, so finding both entries below does not depend on their being
    // written in key order.
    const fix::BigStreamSize sizes[] = {{0xFF000002, 20}, {0xFF000001, 10}};
    w.AddStreamTable(sizes);
    // 250 entries in one table: three reads of 100, 100 and 50; the rest in a
    // second table reached through ul_NextPosFat, and an empty table between.
    w.SetFatSizes({250, 0, uint32_t(w.EntryCount() - 250)});
    const fix::BigFileImage image = w.Build();
    OpenBig(m_File, image.Bytes);

    // The length 4 is given explicitly because the signature's fourth byte is a 0, at which a
    // plain C string comparison would stop.
    EXPECT_EQ(std::string(BIG_gst.st_ToSave.ac_Def, 4), std::string("BIG\0", 4));
    EXPECT_EQ(BIG_gst.st_ToSave.ul_NumFat, 3u);
    EXPECT_EQ(BIG_gst.st_ToSave.ul_UniverseKey, 0x0C000123u);
    EXPECT_EQ(BIG_gst.st_ToSave.ul_Cleared10, 0u);
    EXPECT_EQ(BIG_gst.dst_FileTable, nullptr);
    // Index 1 is the empty table from SetFatSizes. It keeps its descriptor, which is why ul_NumFat
    // is 3 and not 2.
    EXPECT_EQ(BIG_gst.dst_FatTable[1].ul_NumEntries, 0u);
    EXPECT_STREQ(BIG_gst.ac_Path, m_File.WindowsPath.c_str());

    for (const fix::BigFileImage::Entry& e : image.Entries)
    {
        // The duplicate key has two positions and the unused key has none to look up, so neither
        // fits this one-to-one check.
        if (e.Key != 0x5555 && e.Key != fix::kBigUnusedKey)
        {
            ASSERT_EQ(BIG_KeyToPos(e.Key), e.Position) << std::hex << e.Key;
        }
    }
    // Unused entry left out; both entries of the duplicate key kept.
    EXPECT_EQ(BIG_gst.st_FatKeys.ul_Count, image.Entries.size() - 1);
    // Entries 0 to 249 are the numbered files and 250 is the unused entry, so the two duplicates
    // are 251 and 252. Either position is accepted, since nothing fixes the order of equal keys.
    const uint32_t dup = BIG_KeyToPos(0x5555);
    EXPECT_TRUE(dup == image.Entries[251].Position || dup == image.Entries[252].Position);
    // The pairs must be in ascending key order. Equal neighbours are allowed because 0x5555 is in
    // the table twice.
    for (uint32_t i = 1; i < BIG_gst.st_FatKeys.ul_Count; ++i)
        EXPECT_LE(BIG_gst.st_FatKeys.p_Pairs[i - 1].ul_Key, BIG_gst.st_FatKeys.p_Pairs[i].ul_Key);

    EXPECT_EQ(BIG_gst_StreamTable.ul_Count, 2u);
    EXPECT_EQ(LOA_KeyTable_Find(0xFF000001, &BIG_gst_StreamTable), 10u);
    EXPECT_EQ(LOA_KeyTable_Find(0xFF000002, &BIG_gst_StreamTable), 20u);
}

TEST_P(BigOpen, ContiguousDescriptorsAndNoStreamTable)
{
    BigFileWriter w(GetParam());
    w.SetFatLayout(fix::BigFatLayout::Contiguous);
    for (uint32_t i = 0; i < 30; ++i)
        w.AddText(0x2000 + i, "x");
    // 30 entries at 7 per table make four full tables and a fifth with 2.
    w.SetEntriesPerFat(7);
    const fix::BigFileImage image = w.Build();
    OpenBig(m_File, image.Bytes);
    EXPECT_EQ(BIG_gst.st_FatKeys.ul_Count, 30u);
    // 0x201D is the last key added, so finding it shows that the last table was read too.
    EXPECT_EQ(BIG_KeyToPos(0x2000 + 29), image.PositionOf(0x2000 + 29));
    EXPECT_EQ(BIG_gst_StreamTable.ul_Count, 0u);
    EXPECT_EQ(BIG_gst_StreamTable.ul_Capacity, 0u);
}

INSTANTIATE_TEST_SUITE_P(Endian, BigOpen, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "BigEndian" : "LittleEndian"; });

TEST_F(BigOpenFails, BrokenHeadersAndFatsAreFatal)
{
    BigFileWriter w;
    for (uint32_t i = 0; i < 5; ++i)
        w.AddText(0x100 + i, "data");
    // Five entries at 2 per table give three descriptors, so des1 has one before it and one after
    // it.
    w.SetEntriesPerFat(2);
    const fix::BigFileImage good = w.Build();
    // Copies the good image and overwrites one 32-bit word, so each case has a single defect. The
    // word is written in the host's byte order. Offset 36 is the header's descriptor count; within
    // a descriptor, 0 is the entry count, 8 the table position and 12 the next position.
    auto patched = [&](uint32_t at, uint32_t value)
    {
        std::vector<uint8_t> b = good.Bytes;
        std::memcpy(b.data() + at, &value, 4);
        return b;
    };
    const uint32_t des0 = good.DescriptorPositions[0], des1 = good.DescriptorPositions[1];

    struct Case
    {
        const char* What;
        std::vector<uint8_t> Bytes;
        // Tells apart cases that share a message. The last two cases expect the same value because
        // both fail in the same read of the FAT table.
        int32_t Line;
        const char* Message;
    };
    std::vector<uint8_t> notBig = good.Bytes;
    // The three letters stay intact, so only the check of the fourth byte can reject this image.
    notBig[3] = 'X';
    // The count 0x0AAAAAAB times 24 is 0x100000008, which would wrap to 8 in 32 bits and look like
    // a small size. The table position 4 bytes before the end still lies inside the file, so it is
    // the read that fails, not the position.
    const Case cases[] = {
        {"truncated header", {good.Bytes.begin(), good.Bytes.begin() + 20}, 55, "Error while reading file"},
        {"signature BIG without its 0", notBig, 79, "Big file corrupt"},
        {"descriptor count beyond the file", patched(36, 0x0AAAAAAB), 330, "Big file corrupt"},
        {"descriptor past the end", patched(des0 + 12, uint32_t(good.Bytes.size()) + 100), 348,
         "Error while reading file"},
        {"chain loops back", patched(des1 + 12, des0 + 24), 372, "Big file corrupt"},
        {"FAT table past the end", patched(des0 + 8, uint32_t(good.Bytes.size()) - 4), 177, "Error while reading file"},
        {"entry count larger than the file", patched(des0, 0x7FFFFFFF), 177, "Error while reading file"},
    };
    for (const Case& c : cases)
    {
        const FatalError e = OpenFails(c.Bytes);
        EXPECT_EQ(e.Line, c.Line) << c.What;
        EXPECT_EQ(e.Message, c.Message) << c.What;
        EXPECT_EQ(e.Kind, 0) << c.What;
        EXPECT_EQ(e.ShowBox, 1) << c.What;
        EXPECT_EQ(e.Source, "Libraries/Sdk/Sources/BIGfiles/BIGfat.cpp") << c.What;
        ResetBig();
    }

    const FatalError e = OpenFails(notBig);
    EXPECT_EQ(e.Expression, "strcmp(BIG_gst.st_ToSave.ac_Def, \"BIG\\0\") == 0");
    ResetBig();
    const FatalError t = OpenFails(patched(des0 + 8, uint32_t(good.Bytes.size()) - 4));
    EXPECT_EQ(t.Expression, "BIG_fread ( (UCHAR *) BIG_gst.dst_FileTable, ul_NumRead * sizeof(BIG_tdst_File), "
                            "(BIG_gst.h_CLibFileHandle) ) == 1");
}

// The middle descriptor has no entries and a table position far outside the file. The open must
// ignore that position and still go on to the third table, so both keys are counted. No CatchFatal
// is used: a fatal error would escape and fail the test.
TEST_F(BigOpenFails, EmptyDescriptorIsNotSeeked)
{
    BigFileWriter w;
    w.AddText(0x100, "a");
    w.AddText(0x101, "b");
    w.SetFatSizes({1, 0, 1});
    fix::BigFileImage image = w.Build();
    const uint32_t bogus = 0x7FFFFFF0;
    std::memcpy(image.Bytes.data() + image.DescriptorPositions[1] + 8, &bogus, 4);
    OpenBig(m_File, image.Bytes);
    EXPECT_EQ(BIG_gst.st_FatKeys.ul_Count, 2u);
}

// Fills the key table by hand, without a bigfile. A missing key comes back unchanged while
// compiled scripts are enabled, or while streaming is both running and allowed; otherwise the
// result is 0xFFFFFFFF. The first check relies on compiled scripts being enabled at the start.
TEST(BigKeys, MissingKeyStandsForItselfWhileCompiledScriptsOrAStreamRun)
{
    LOA_KeyTable_Init(&BIG_gst.st_FatKeys, 4);
    LOA_KeyTable_Insert(0x10, 0x400, &BIG_gst.st_FatKeys);
    EXPECT_EQ(BIG_KeyToPos(0x10), 0x400u);
    EXPECT_EQ(BIG_KeyToPos(0x11), 0x11u);
    AI_gul_CompiledScriptsEnable = 0;
    EXPECT_EQ(BIG_KeyToPos(0x11), 0xFFFFFFFFu);
    BIG_gi_SpeedMode = BIG_SpeedMode_Streaming;
    EXPECT_EQ(BIG_KeyToPos(0x11), 0xFFFFFFFFu) << "streaming counts only while allowed";
    BIG_gb_SpeedModeAllowed = 1;
    EXPECT_EQ(BIG_KeyToPos(0x11), 0x11u);
    // No stream was really started. Without this, ResetBig would see the streaming mode and call
    // BIG_SpeedMode_Stop.
    BIG_gi_SpeedMode = BIG_SpeedMode_Idle;
    ResetBig();
}

// Variant n picks the key of entry n. If n is past the list or that key is 0, entry 0 is used, and
// if its key is 0 too the result is 0xFFFFFFFF. Variant -1 compares as 0xFFFFFFFF, so it is past
// the list as well.
TEST(BigKeys, LinkKeyFollowsTheVariantOrFallsBackToEntryZero)
{
    struct Case
    {
        const char* What;
        std::vector<uint32_t> Keys;
        int32_t Variant;
        uint32_t Want;
    };
    const Case cases[] = {
        {"variant present", {0xA, 0xB, 0xC}, 1, 0xB},
        {"variant past the list", {0xA, 0xB, 0xC}, 4, 0xA},
        {"negative variant compares unsigned", {0xA, 0xB, 0xC}, -1, 0xA},
        {"variant key 0", {0xA, 0, 0xC}, 1, 0xA},
        {"entry 0 key 0 as well", {0, 0, 0xC}, 1, 0xFFFFFFFF},
    };
    for (bool swap : {false, true})
    {
        LOA_gb_BigEndian = swap;
        for (const Case& c : cases)
        {
            fix::ByteWriter data(swap);
            for (uint32_t k : c.Keys)
            {
                data.U32(k);
                // An entry is 8 bytes, a key and a second word. The filler is not a wanted result
                // in any case, so stepping by 4 bytes would show up: variant 1 would then give
                // 0x5EED.
                data.U32(0x5EEDu);
            }
            LOA_SetVariantIndex(c.Variant);
            EXPECT_EQ(LOA_PickLinkKey(data.Buffer().data(), uint32_t(data.Size())), c.Want) << c.What;
        }
    }
    // The first word is not 0 in either byte order, so only the length can be the reason for the
    // refusal.
    const uint8_t shortData[4] = {1, 0, 0, 0};
    EXPECT_EQ(LOA_PickLinkKey(shortData, 4), 0xFFFFFFFFu) << "shorter than one entry";
    EXPECT_EQ(LOA_PickLinkKey(shortData, 0), 0xFFFFFFFFu);
    EXPECT_EQ(LOA_PickLinkKey(nullptr, 8), 0xFFFFFFFFu);
    ResetBig();
}
