#include "CollisionWriter.h"

#include "ExpectedBytes.h"

#include <gtest/gtest.h>

namespace
{
using fixtest::Bytes;
using fixtest::ExpectedBytes;

Bytes Written(const fix::Cob& cob)
{
    fix::ByteWriter w;
    fix::WriteCob(w, cob, fix::DataForm::Direct);
    return w.Buffer();
}
} // namespace

// The line-event block closes the cob: its count, then each event's type,
// flag word (bit 31 when a user value follows), two ends, direction,
// length and the user value.
TEST(CollisionWriter, LineEventBlockEndsTheCob)
{
    fix::Cob cob;
    cob.Kind = 1;
    cob.Shape = {1, 1, 1, -1, -1, -1};
    Bytes expected = Written(cob);
    ASSERT_GE(expected.size(), 4u);
    EXPECT_EQ(Bytes(expected.end() - 4, expected.end()), (Bytes{0, 0, 0, 0}));
    expected.resize(expected.size() - 4);

    fix::LineEvt plain;
    plain.Flags = 0x80000005; // bit 31 is the writer's to set
    plain.End1 = {1, 0, 0};
    plain.Length = 1.0f;
    fix::LineEvt withData;
    withData.Type = 2;
    withData.Flags = 3;
    withData.End0 = {0, 2, 0};
    withData.Direction = {0, -1, 0};
    withData.HasData = true;
    withData.Data = 0x1234;
    cob.LineEvts = {plain, withData};

    ExpectedBytes block;
    block.U32(2);
    block.U32(1).U32(5).F32(0).F32(0).F32(0).F32(1).F32(0).F32(0).F32(0).F32(0).F32(1).F32(1.0f);
    block.U32(2).U32(0x80000003).F32(0).F32(2).F32(0).F32(0).F32(0).F32(0).F32(0).F32(-1).F32(0).F32(0).U32(0x1234);
    expected.insert(expected.end(), block.Little().begin(), block.Little().end());
    EXPECT_EQ(Written(cob), expected);
}
