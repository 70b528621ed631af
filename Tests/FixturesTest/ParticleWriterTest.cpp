#include "ParticleWriter.h"

#include "ExpectedBytes.h"

#include <gtest/gtest.h>

namespace
{
using fixtest::ExpectedBytes;

// The fields from the shape to the growth factor, as every layout has them.
void ShapeToGrowth(ExpectedBytes& out, const fix::ParticleGenerator& g)
{
    out.U8(g.shape).U8(g.velocityMode).F32(g.offset);
    for (float f : g.shapeSize)
        out.F32(f);
    out.F32(g.rate);
    for (float f : g.ranges)
        out.F32(f);
    for (float f : g.gravity)
        out.F32(f);
    out.F32(g.damping).F32(g.growth);
}

TEST(ParticleWriter, Version9And23Layouts)
{
    fix::ParticleGenerator g;
    g.flags = 0x12345;
    g.emitterKey = 0x0E000400;
    g.particleObjectKey = 0x0E000401;
    g.deathCounts[1] = 7;

    // Type, version, count, data version, 16 flag bits.
    ExpectedBytes old;
    old.U32(11).U32(9).U32(32).U32(9).U16(0x2345);
    ShapeToGrowth(old, g);
    old.U32(g.colours[1]);
    for (float f : g.floorToRotation)
        old.F32(f);
    old.U32(0x0E000400);
    EXPECT_EQ(fix::ParticleGeneratorResource(g, 9), old.Little());

    ExpectedBytes now;
    now.U32(11).U32(23).U32(32).U32(0x12345).U32(0); // no data version from 21 on; second flags
    ShapeToGrowth(now, g);
    for (uint32_t c : g.colours)
        now.U32(c);
    for (float f : g.floorToRotation)
        now.F32(f);
    now.U8(1).U8(1).U8(8);
    now.U32(0x0E000400).U32(0).U16(0).U32(0).U16(0).U32(0).U16(7).U32(0x0E000401);
    for (int i = 0; i < 8; i++)
        now.F32(0);
    now.U8(0).U8(0).U32(0xFFFFFFFFu).U32(1).U8(0);
    for (int i = 0; i < 5; i++)
        now.F32(0);
    now.F32(1.0f).F32(0).F32(0).F32(0);
    EXPECT_EQ(fix::ParticleGeneratorResource(g, 23), now.Little());
    // Before version 9 only the count.
    EXPECT_EQ(fix::ParticleGeneratorData(g, 8).size(), 4u);
}
} // namespace
