// Packed colour operations and the weight tables.
#include <gtest/gtest.h>

#include "CLRops.h"

namespace
{
class ColourTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { LGT_InitWeightTables(); }
};

TEST_F(ColourTest, ScaleCutsOffNearZeroAndOne)
{
    EXPECT_EQ(CLR_Scale(0x80FF4020u, 0.01f), 0u);
    EXPECT_EQ(CLR_Scale(0x80FF4020u, 0.99f), 0x80FF4020u);
    // Half: every channel shifted by one.
    EXPECT_EQ(CLR_Scale(0x80FF4020u, 0.5f), 0x407F2010u);
    // 0.75 = 1/2 + 1/4 of each channel, rounded down per term.
    EXPECT_EQ(CLR_Scale(0x000000FFu, 0.75f), 0x7Fu + 0x3Fu);
    EXPECT_EQ(CLR_ScaleByTable(0x000000FFu, 0.75f), 0x7Fu + 0x3Fu);
}

TEST_F(ColourTest, BlendTakesTheHighBitFromTheTarget)
{
    EXPECT_EQ(CLR_Blend(0x11223344u, 0x55667788u, 0.01f), 0x11223344u);
    EXPECT_EQ(CLR_Blend(0x11223344u, 0x55667788u, 0.99f), 0x55667788u);
    // At one half: b >> 1 plus a's lower bits (a >> 2 .. a >> 7), channel by channel.
    const uint32_t a = 0x000000FFu, b = 0x00000080u;
    EXPECT_EQ(CLR_Blend(a, b, 0.5f), 0x40u + 0x3Fu + 0x1Fu + 0x0Fu + 0x07u + 0x03u + 0x01u);
    // Half of a colour from black: each channel halved, rounding down.
    EXPECT_EQ(CLR_Blend(0, 0x00FF8040u, 0.5f), 0x007F4020u);
}

TEST_F(ColourTest, SaturatedAddAndSubtract)
{
    struct Case
    {
        uint32_t a, c, add, sub;
    };
    const Case cases[] = {
        // Work on halves: an odd complement keeps one unit (0 - 0 gives 1).
        {0x80808080u, 0x80808080u, 0xFFFFFFFFu, 0x01010101u},
        {0x10203040u, 0x02020202u, 0x12223242u, 0x0F1F2F3Fu},
        {0x00FF0010u, 0x00100020u, 0x00FF0030u, 0x01EF0100u},
    };
    for (const Case& k : cases)
    {
        uint32_t v = k.a;
        CLR_AddSaturated(&v, k.c);
        EXPECT_EQ(v, k.add) << std::hex << k.a << " + " << k.c;
        v = k.a;
        CLR_SubSaturated(&v, k.c);
        EXPECT_EQ(v, k.sub) << std::hex << k.a << " - " << k.c;
    }
    uint32_t twice = 0;
    CLR_AddSaturated(&twice, 0x80808080u);
    CLR_AddSaturated(&twice, 0x80808080u);
    EXPECT_EQ(twice, 0xFFFFFFFFu);
}

TEST_F(ColourTest, ArraysModulateAndAdd)
{
    const uint32_t src[2] = {0xFF804020u, 0x000000FFu};
    const uint32_t mod[2] = {0x80FFFF00u, 0x00000080u};
    uint32_t dst[2];
    CLR_Modulate(src, mod, 2, dst);
    EXPECT_EQ(dst[0], 0x7F7F3F00u);
    EXPECT_EQ(dst[1], 0x0000007Fu);
    CLR_AddSaturatedArray(0x000000F0u, src, 2, dst);
    EXPECT_EQ(dst[0], 0xFE8040FFu);
    EXPECT_EQ(dst[1], 0x000000FFu);
}

TEST_F(ColourTest, WeightTables)
{
    EXPECT_EQ(LGT_gaul_WeightLinear[0], 0u);
    EXPECT_EQ(LGT_gaul_WeightLinear[200], 200u);
    EXPECT_EQ(LGT_gaul_WeightSteep[127], 0u);
    EXPECT_EQ(LGT_gaul_WeightSteep[128], 1u);
    EXPECT_EQ(LGT_gaul_WeightSteep[200], 35u);
    EXPECT_EQ(LGT_gaul_WeightSteep[255], 248u);
}
} // namespace
