/*
 * Checks the action writers against bytes spelled out by hand, in the direct form, byte-swapped
 * and in the stream form. One sample action and one expected layout serve all three, so a change
 * to the sample has to be matched in SampleActionBytes.
 */
#include "ActionWriter.h"

#include "ExpectedBytes.h"

#include <gtest/gtest.h>

namespace
{
using fixtest::Bytes;
using fixtest::ExpectedBytes;

// The second transition holds the edge values: a key of 0xFFFE and a -1 that must come out as
// 0xFFFF.
fix::ActionFile SampleAction()
{
    fix::ActionFile a;
    a.LoopItem = 1;
    fix::ActionItemFile item;
    item.Tracks[0] = 0x0E000500;
    item.Frequency = 30.0f;
    item.Repeats = 2;
    item.Flags = 0x16;
    item.CustomBits = 0x80;
    item.CustomFlags = 0x1234;
    item.Transitions = {{3, 4, 0x11, 0x45}, {0xFFFE, -1, 0, 0x07}};
    a.Items = {item};
    return a;
}

// One chain describes both forms: the Editor calls stand for the bytes that depend on the form,
// which is why the flag goes to the constructor.
ExpectedBytes SampleActionBytes(bool stream)
{
    ExpectedBytes out(stream);
    out.U8(1).U8(1).Editor(2);
    out.U32(0x0E000500).Zeros(28).F32(30.0f).U32(1).U32(0xFFFFFFFF);
    out.U8(2).U8(0).U8(0x16).U8(0x80).U16(0x1234).Editor(2);
    out.Editor(4).U32(2).Editor(4).U32(4);
    // The transitions' keys come first, all together, and their four-byte bodies follow in the
    // same order.
    out.U32(3).Editor(4).U32(0xFFFE).Editor(4);
    out.U16(4).U8(0x11).U8(0x45).U16(0xFFFF).U8(0).U8(0x07);
    return out;
}
} // namespace

TEST(ActionWriter, ActionInBothFormsAndTheEmptyAction)
{
    const fix::ActionFile a = SampleAction();
    EXPECT_EQ(fix::WriteAction(a), SampleActionBytes(false).Little());
    EXPECT_EQ(fix::WriteAction(a, fix::DataForm::Direct, true), SampleActionBytes(false).Big());
    EXPECT_EQ(fix::WriteAction(a, fix::DataForm::Stream), SampleActionBytes(true).Little());
    // Header 4, item 52, transition table head 16, then two transitions at 8 bytes of key and 4 of
    // body each: 16 and 8.
    EXPECT_EQ(fix::WriteAction(a).size(), 4u + 52u + 16u + 16u + 8u);
    // An action without items gives no bytes at all, not even the four of the header.
    EXPECT_TRUE(fix::WriteAction(fix::ActionFile{}).empty());
}

TEST(ActionWriter, KitEntriesAndShapeTable)
{
    ExpectedBytes kit;
    kit.U32(0x0E000600).U32(0).U32(0).U32(0);
    EXPECT_EQ(fix::WriteActionKit({0x0E000600, 0}), kit.Little());
    EXPECT_EQ(fix::WriteActionKit({0x0E000600, 0}, fix::DataForm::Direct, true), kit.Big());
    ExpectedBytes streamed(true);
    streamed.U32(0x0E000600).U32(0);
    EXPECT_EQ(fix::WriteActionKit({0x0E000600, 0}, fix::DataForm::Stream), streamed.Little());
    // The table starts with its count in one byte, then has three bytes for each entry.
    EXPECT_EQ(fix::WriteShapeTable({{0, 7, 0xFE}, {3, 9, 0xFD}}), (Bytes{2, 0, 7, 0xFE, 3, 9, 0xFD}));
}
