// Picking the strongest lights, the colour of light at a point and the fill light.
#include <cmath>
#include <cstring>

#include "DISdata.h"
#include "LGTstruct.h"
#include "LIGHTchoice.h"
#include "LightTestSupport.h"
#include "OBJstruct.h"
#include "base/memory/Allocator.h"

namespace
{
TEST(LightChoiceTest, StrongestThreeInOrderFirstWinsTies)
{
    OBJ_tdst_GameObject objs[5] = {};
    OBJ_tdst_GameObject* lights[5] = {&objs[0], &objs[1], &objs[2], &objs[3], &objs[4]};
    const float importance[5] = {2.0f, 5.0f, 5.0f, -0.5f, 3.0f};
    OBJ_tdst_GameObject* out[3] = {};
    float outImportance[3] = {};
    uint32_t count = 0;
    LIGHT_PickStrongest(lights, importance, 5, out, outImportance, &count);
    ASSERT_EQ(count, 3u);
    EXPECT_EQ(out[0], &objs[1]);
    EXPECT_EQ(out[1], &objs[2]);
    EXPECT_EQ(out[2], &objs[4]);
    // Fewer than three, and importances not above -1, give fewer.
    const float low[2] = {-1.0f, -0.5f};
    LIGHT_PickStrongest(lights, low, 2, out, outImportance, &count);
    ASSERT_EQ(count, 1u);
    EXPECT_EQ(out[0], &objs[1]);
}

TEST(LightChoiceTest, FillLightIsOppositeTheCameraAndAbove)
{
    struct Case
    {
        MATH_tdst_Vector in;
        float wantX, wantY;
    };
    const Case cases[] = {{{1, 0, 0}, -1, 0}, {{-1, 0, 0}, 1, 0}, {{0, 1, 0}, 0, -1}, {{0, -2, 5}, 0, 1}};
    const float horizontal = std::sin(0.3f);
    for (const Case& k : cases)
    {
        MATH_tdst_Vector out;
        LIGHT_FillLightDirection(&k.in, &out);
        EXPECT_NEAR(out.x, k.wantX * horizontal, 1e-4f);
        EXPECT_NEAR(out.y, k.wantY * horizontal, 1e-4f);
        EXPECT_NEAR(out.z, std::cos(0.3f), 1e-4f);
    }
}

TEST_F(LightPointTest, ColourAddsOmniByDistanceAndDirectionalWhenAsked)
{
    Add(0x00u, 0x00000080u, {0, 0, 0});              // omni, red
    Add(0x01u, 0x00008000u, {0, 0, 0});              // directional, green
    Add(0x01u | 0x8000u, 0x00800000u, {0, 0, 0});    // directional that stays on in shadow: never here
    Add(0x00u | (2u << 24), 0x80000000u, {0, 0, 0}); // omni of group 2
    const MATH_tdst_Vector inside = {0.5f, 0, 0}, between = {0, std::sqrt(5.0f), 0}, beyond = {0, 0, 3.5f};
    EXPECT_EQ(LIGHT_ColorAtPoint(&inside, 0, false, 0), 0x80000080u);
    EXPECT_EQ(LIGHT_ColorAtPoint(&inside, 0, true, 1u << 2), 0x00008080u);
    // d² = 5 between near² 1 and far² 9: half the colour.
    EXPECT_EQ(LIGHT_ColorAtPoint(&between, 0x02u, false, 1u << 2), 0x02u + 0x40u);
    EXPECT_EQ(LIGHT_ColorAtPoint(&beyond, 0x10u, false, 0), 0x10u);
}
} // namespace
