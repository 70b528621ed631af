/*
 * Checks the bytes written for a world file, a world list and the index of world lists. The
 * expected bytes are put together field by field in ExpectedBytes, which yields them in little or
 * big order, and are compared with the writer's output in both orders. For the world file the same
 * description also serves the direct and the stream form, the latter leaving out the editor words.
 * The limits are tried as well: a name that just fits, one that does not, and empty lists.
 */
#include "WorldFileWriter.h"

#include "ExpectedBytes.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace
{
using fixtest::Bytes;
using fixtest::ExpectedBytes;

// The fields get values that differ from one another, so two that change places are noticed. An
// absent grid key and a zero network key are both present because they must stay distinct in the
// file.
fix::WowFile SampleWorld()
{
    fix::WowFile world;
    world.ObjectCapacity = 40;
    world.Name = "Courtyard";
    world.SilenceListKey = 0x0E000050;
    world.WorldMatrix = fix::Matrix::Translated(1.0f, 2.0f, 3.0f);
    world.Focal = 0.5f;
    world.BackgroundColour = 0xFF203040;
    world.DisplayThreshold = -3;
    world.GridKeyA = 0x0E000060;
    world.GridKeyB = fix::kNoKey;
    world.ObjectListKey = 0x0E000011;
    world.NetworkListKey = 0;
    world.TextKey = 0x0E000070;
    return world;
}

// The offsets beside the lines are those of the direct form; in the stream form later fields move
// up by the editor bytes dropped before them.
ExpectedBytes SampleWorldBytes(bool stream)
{
    ExpectedBytes out(stream);
    out.Tag(".wow").U32(3).U32(40).Editor(4);                                   // 0
    out.Raw("Courtyard", 60).U32(0x0E000050);                                   // 16, 76
    // Sixteen floats and one type word make 68 bytes, from 80 to 148; the translation sits in the
    // last row.
    out.Matrix({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1}, 2);            // 80
    // The threshold of -3 goes out as its 32-bit pattern, 0xFFFFFFFD.
    out.F32(0.5f).U32(0xFF203040).Editor(4).U32(static_cast<uint32_t>(-3));     // 148
    // 36 + 4 + 4 is 44 bytes, which carries the direct form from 164 to 208.
    out.Editor(36).Editor(4).Editor(4);                                         // 164
    out.U32(0x0E000060).U32(0xFFFFFFFF).U32(0x0E000011).U32(0).U32(0x0E000070); // 208
    return out;
}

TEST(WorldFileWriter, WowDirectAndStreamForms)
{
    const fix::WowFile world = SampleWorld();
    const Bytes direct = fix::WriteWow(world);
    // A wrong size stops the test here, before the fixed offsets further down are used on the
    // bytes.
    ASSERT_EQ(direct.size(), fix::kWowDirectSize);
    EXPECT_EQ(direct, SampleWorldBytes(false).Little());
    EXPECT_EQ(fix::WriteWow(world, fix::DataForm::Direct, true), SampleWorldBytes(false).Big());

    const Bytes stream = fix::WriteWow(world, fix::DataForm::Stream);
    ASSERT_EQ(stream.size(), fix::kWowStreamSize);
    EXPECT_EQ(stream, SampleWorldBytes(true).Little());
    EXPECT_EQ(fix::WriteWow(world, fix::DataForm::Stream, true), SampleWorldBytes(true).Big());

    // The stream form is the direct one without the editor words at 12, 156
    // and 164-207.
    Bytes cut(direct.begin(), direct.begin() + 12);
    // The pieces kept are 12, 140, 4 and 20 bytes long, 176 together, against 228 for the direct
    // form.
    cut.insert(cut.end(), direct.begin() + 16, direct.begin() + 156);
    cut.insert(cut.end(), direct.begin() + 160, direct.begin() + 164);
    cut.insert(cut.end(), direct.begin() + 208, direct.end());
    EXPECT_EQ(stream, cut);
}

TEST(WorldFileWriter, WowNameFillsItsSixtyBytesAtMost)
{
    fix::WowFile world;
    // Sixty letters take bytes 16 to 75 with no room for a terminator, and the next field still
    // starts at 76.
    world.Name = std::string(60, 'n');
    const Bytes bytes = fix::WriteWow(world);
    EXPECT_EQ(bytes[75], 'n');
    EXPECT_EQ(bytes[76], 0xFF); // silence list: none
    // One letter more is refused with an exception; the name is not cut short.
    world.Name += 'n';
    EXPECT_THROW(fix::WriteWow(world), std::length_error);
}

TEST(WorldFileWriter, WolEntriesSwapTheirTags)
{
    // The third entry has a tag that is neither a world nor a list; it must be written as the
    // plain number it is.
    const std::vector<fix::WolEntry> entries = {
        fix::WolEntry::World(0x0E000010), fix::WolEntry::List(0x0E000001), {0x0E000002, 0x1234}};
    EXPECT_EQ(fix::WriteWol(entries), (Bytes{
                                          0x10, 0x00, 0x00, 0x0E, '.',  'w',  'o', 'w', //
                                          0x01, 0x00, 0x00, 0x0E, '.',  'w',  'o', 'l', //
                                          0x02, 0x00, 0x00, 0x0E, 0x34, 0x12, 0,   0,   // other tag
                                      }));
    EXPECT_EQ(fix::WriteWol({fix::WolEntry::World(0x0E000010)}, true),
              (Bytes{0x0E, 0x00, 0x00, 0x10, 'w', 'o', 'w', '.'}));
}

TEST(WorldFileWriter, WorldListIndexCountsListsAndKeys)
{
    // The second list is empty and must still give its key and a count of 0, seven words in all.
    const std::vector<fix::WorldListIndexRecord> records = {{0x0E000001, {0x0E000010, 0x0E000020}}, {0x0E000002, {}}};
    ExpectedBytes expected;
    expected.U32(2);
    expected.U32(0x0E000001).U32(2).U32(0x0E000010).U32(0x0E000020);
    expected.U32(0x0E000002).U32(0);
    EXPECT_EQ(fix::WriteWorldListIndex(records), expected.Little());
    EXPECT_EQ(fix::WriteWorldListIndex(records, true), expected.Big());
    // With no lists the index is not an empty file but a single zero count.
    EXPECT_EQ(fix::WriteWorldListIndex({}), (Bytes{0, 0, 0, 0}));
}
} // namespace
