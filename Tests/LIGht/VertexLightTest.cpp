// Omni, directional and spot lighting of vertices.
#include <gtest/gtest.h>

#include <cstring>

#include "CLRops.h"
#include "LIGHTvertex.h"
#include "Math/MATHvars.h"

namespace
{
class VertexLightTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        MATH_Init();
        LGT_InitWeightTables();
    }
    // A light at the origin whose axis is +Y, colour 0xC8 in red.
    void SetUp() override
    {
        std::memset(&LIGHT_gst_Context, 0, sizeof(LIGHT_gst_Context));
        LIGHT_gst_Context.ul_Color = 0x000000C8u;
        LIGHT_gst_Context.f_Near = 1.0f;
        LIGHT_gst_Context.f_Far = 5.0f;
        LIGHT_gst_Context.f_RadiusScale = 1.0f;
        LIGHT_gst_Context.st_Light.st_Y = {0.0f, 1.0f, 0.0f};
    }
    void Points(const MATH_tdst_Vector* points, uint32_t count)
    {
        LIGHT_gst_Context.dst_Points = points;
        LIGHT_gst_Context.ul_NbPoints = count;
    }
};

TEST_F(VertexLightTest, OmniStopsAtTheFarRadius)
{
    // Points on -X facing the light: within near, between, at far, beyond far.
    const MATH_tdst_Vector points[4] = {{-0.5f, 0, 0}, {-3.0f, 0, 0}, {-5.0f, 0, 0}, {-5.01f, 0, 0}};
    const MATH_tdst_Vector normals[4] = {{1, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 0, 0}};
    Points(points, 4);
    uint32_t colours[4] = {0x10u, 0x10u, 0x10u, 0x10u};
    LIGHT_OmniVertices(colours, normals);
    EXPECT_EQ(colours[0], 0xD8u);
    // (25 - 9) / (25 - 1) of the colour, through the table.
    EXPECT_GT(colours[1], 0x10u + 0x70u);
    EXPECT_LT(colours[1], 0x10u + 0x88u);
    // At the far radius the factor is 0; beyond it the vertex is rejected.
    EXPECT_EQ(colours[2], 0x10u);
    EXPECT_EQ(colours[3], 0x10u);

    // Facing away: nothing.
    const MATH_tdst_Vector away[4] = {{-1, 0, 0}, {-1, 0, 0}, {-1, 0, 0}, {-1, 0, 0}};
    uint32_t dark[4] = {};
    LIGHT_OmniVertices(dark, away);
    EXPECT_EQ(dark[0], 0u);
    EXPECT_EQ(dark[1], 0u);
}

TEST_F(VertexLightTest, OmniFlagsAndScale)
{
    const MATH_tdst_Vector points[3] = {{-0.5f, 0, 0}, {-3.0f, 0, 0}, {-6.0f, 0, 0}};
    const MATH_tdst_Vector normals[3] = {{-1, 0, 0}, {-1, 0, 0}, {-1, 0, 0}};
    Points(points, 3);

    // No shading: normals ignored, linear fall-off between near and far.
    LIGHT_gst_Context.ul_Flags = LIGHT_C_Flag_NoShading;
    uint32_t colours[3] = {};
    LIGHT_OmniVertices(colours, normals);
    EXPECT_EQ(colours[0], 0xC8u);
    EXPECT_EQ(colours[1], CLR_Scale(0xC8u, 0.5f));
    EXPECT_EQ(colours[2], 0u);

    // Negative light subtracts from what is there.
    LIGHT_gst_Context.ul_Flags = LIGHT_C_Flag_NoShading | LIGHT_C_Flag_Negative;
    uint32_t lit[3] = {0xFFu, 0xFFu, 0xFFu};
    LIGHT_OmniVertices(lit, normals);
    EXPECT_LE(lit[0] & 0xFFu, 0x38u);
    EXPECT_LT(lit[1] & 0xFFu, 0xFFu);
    EXPECT_EQ(lit[2], 0xFFu);

    // A scaled object space carries the radii with it: near 2, far 10.
    LIGHT_gst_Context.ul_Flags = LIGHT_C_Flag_NoShading;
    LIGHT_gst_Context.f_RadiusScale = 2.0f;
    uint32_t scaled[3] = {};
    LIGHT_OmniVertices(scaled, normals);
    // The reciprocal comes from the fast table: within a unit or two.
    EXPECT_NEAR(scaled[1], CLR_Scale(0xC8u, 0.875f), 2);
    EXPECT_NEAR(scaled[2], CLR_Scale(0xC8u, 0.5f), 2);
}

TEST_F(VertexLightTest, DirectionalByNormal)
{
    const MATH_tdst_Vector points[3] = {};
    const MATH_tdst_Vector normals[3] = {{0, 1, 0}, {0, 0.5f, 0}, {0, -1, 0}};
    Points(points, 3);
    uint32_t colours[3] = {};
    LIGHT_DirectVertices(colours, normals);
    EXPECT_EQ(colours[0], 0xC8u);
    EXPECT_EQ(colours[1], CLR_Scale(0xC8u, 0.5f));
    EXPECT_EQ(colours[2], 0u);

    LIGHT_gst_Context.ul_Flags = LIGHT_C_Flag_NoShading;
    uint32_t flat[3] = {};
    LIGHT_DirectVertices(flat, normals);
    EXPECT_EQ(flat[2], 0xC8u);
}

TEST_F(VertexLightTest, SpotConeAndBehind)
{
    // The spot looks down -Y with inner 0.2 and outer 0.5 radians.
    LIGHT_gst_Context.f_InnerAngle = 0.2f;
    LIGHT_gst_Context.f_OuterAngle = 0.5f;
    LIGHT_gst_Context.f_Near = 1.0f;
    LIGHT_gst_Context.f_Far = 10.0f;
    const MATH_tdst_Vector points[5] = {
        {0, -0.5f, 0},    // on the axis within near
        {0, 2.0f, 0},     // behind the light
        {3.0f, -1.0f, 0}, // outside the cone
        {0.3f, -1.0f, 0}, // between inner and outer
        {0, -11.0f, 0},   // beyond far
    };
    const MATH_tdst_Vector up[5] = {{0, 1, 0}, {0, -1, 0}, {-1, 0, 0}, {0, 1, 0}, {0, 1, 0}};
    Points(points, 5);
    uint32_t colours[5] = {};
    LIGHT_SpotVertices(colours, up);
    EXPECT_EQ(colours[0], 0xC8u);
    EXPECT_EQ(colours[1], 0u);
    EXPECT_EQ(colours[2], 0u);
    EXPECT_GT(colours[3], 0u);
    EXPECT_LT(colours[3], 0xC8u);
    EXPECT_EQ(colours[4], 0u);

    // Without shading the vertex behind the light is still never lit.
    LIGHT_gst_Context.ul_Flags = LIGHT_C_Flag_NoShading;
    uint32_t flat[5] = {};
    LIGHT_SpotVertices(flat, nullptr);
    EXPECT_EQ(flat[0], 0xC8u);
    EXPECT_EQ(flat[1], 0u);
}
} // namespace
