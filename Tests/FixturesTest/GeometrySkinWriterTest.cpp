/*
 * Compares the geometry writers' bytes with blocks spelled out field by field. Where both byte
 * orders are tested, one ExpectedBytes list serves both through Little() and Big(), so a field
 * taken with the wrong width shows up in the swapped comparison. Buffers without vertex data are
 * checked in little-endian form.
 */
#include "GeometryWriter.h"

#include "ExpectedBytes.h"

#include <gtest/gtest.h>

namespace
{
using fixtest::ExpectedBytes;

TEST(GeometryWriter, SkinBlockFromTheLastEntryToTheFirst)
{
    fix::GeoSkin skin;
    skin.word = 7;
    skin.bones.resize(2);
    skin.bones[0].bone = 3;
    skin.bones[0].offset = fix::Matrix::Translated(1, 2, 3);
    skin.bones[0].weights = {{5, 0.5f}};
    skin.bones[1].bone = 9;
    ExpectedBytes out;
    out.U16(7).U16(2);
    // Bone 9 is second in the vector but comes out first; its untouched offset is written as an
    // identity matrix.
    out.U16(9).U16(0).Identity();
    out.U16(3).U16(1).Matrix({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1}, 2);
    out.U32(0x3F000005); // 0.5 with the point index in its low 16 bits
    EXPECT_EQ(fix::GeoSkinData(skin), out.Little());
    EXPECT_EQ(fix::GeoSkinData(skin, true), out.Big());
}

TEST(GeometryWriter, PackedBuffersWithTheirBlockSize)
{
    fix::GeoPacked p;
    p.format = 3;
    p.vertexCount = 1;
    p.stride = 4;
    p.vertexData = {0xAA, 0xBB, 0xCC, 0xDD};
    p.indices = {{0, 1, 2}};
    p.withElementHeads = true;
    p.elementHeads = {{4, 1}};
    ExpectedBytes out;
    out.U32(1).U32(4).U32(1);                                    // element heads
    // The size word counts the rest of the block: three words and 4 data bytes, 12 + 4 = 16.
    out.U32(16).U32(3).U32(1).U32(4).Raw("\xAA\xBB\xCC\xDD", 4); // vertex block
    out.U32(1).U16(0).U16(1).U16(2);                             // index flag, indices
    EXPECT_EQ(fix::GeoPackedData(p), out.Little());
    EXPECT_EQ(fix::GeoPackedData(p, true), out.Big());

    fix::GeoPacked none;
    none.noVertexBlock = true;
    ExpectedBytes empty;
    empty.U32(0).U32(0);
    EXPECT_EQ(fix::GeoPackedData(none), empty.Little());
}

TEST(GeometryWriter, VisualPackedBufferWithItsBlockSize)
{
    fix::VisPacked p;
    p.vertexCount = 1;
    p.stride = 4;
    p.vertexData = {0xAA, 0xBB, 0xCC, 0xDD};
    ExpectedBytes out;
    // There is no format word here, so the size is 8 + 4 = 12; the leading 1 marks the buffer as
    // present.
    out.U32(1).U32(12).U32(1).U32(4).Raw("\xAA\xBB\xCC\xDD", 4);
    EXPECT_EQ(fix::VisPackedData(p), out.Little());
    EXPECT_EQ(fix::VisPackedData(p, true), out.Big());
    p.present = false;
    ExpectedBytes none;
    none.U32(0);
    EXPECT_EQ(fix::VisPackedData(p), none.Little());
}
} // namespace
