// The five-plane frustum and the box, sphere and oriented-box tests.
#include <gtest/gtest.h>

#include "Math/MATHmatrix.h"
#include "Math/MATHvars.h"
#include "VIEWcamera.h"
#include "WORfrustum.h"

namespace
{
class FrustumTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { MATH_Init(); }
    // The default camera: at (0, -20, 2) looking along +Y, a quarter turn wide.
    void SetUp() override
    {
        VIEW_InitCamera(&cam);
        VIEW_ComputeViewMatrix(&cam);
        OBJ_SetupFrustum(&cam);
    }
    VIEW_tdst_Camera cam;
};

TEST_F(FrustumTest, Boxes)
{
    struct Case
    {
        MATH_tdst_Vector min, max;
        int32_t culled;
        uint8_t clip;
    };
    const Case cases[] = {
        {{-1, -40, 0}, {1, -30, 4}, 1, 0},                                  // behind the camera
        {{-1, -5, 1}, {1, -3, 3}, 0, 0},                                    // well inside
        {{100, -12, 0}, {110, -10, 4}, 1, 0},                               // off to the side
        {{-1, -25, 1}, {1, -10, 3}, 0, OBJ_C_Clip_Front | OBJ_C_Clip_Side}, // straddles the camera
        {{5, -10, 1}, {15, -8, 3}, 0, OBJ_C_Clip_Side},                     // across a side plane
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.min.y);
        uint8_t clip = 0;
        EXPECT_EQ(OBJ_FrustumTestBox(&c.min, &c.max, &clip), c.culled);
        if (!c.culled)
        {
            EXPECT_EQ(clip, c.clip);
        }
        // The same box relative to the camera.
        MATH_tdst_Vector rmin = {c.min.x, c.min.y + 20, c.min.z - 2}, rmax = {c.max.x, c.max.y + 20, c.max.z - 2};
        EXPECT_EQ(OBJ_FrustumTestBoxRel(&rmin, &rmax), c.culled);
    }
}

TEST_F(FrustumTest, SpheresUseTheCornerOfTheirCube)
{
    // The plane x = y (relative to the camera) bounds the view on the right.
    const float k = 0.70710678f;
    const MATH_tdst_Vector half = {10.0f + 0.5f / k, -10.0f, 2.0f};
    EXPECT_EQ(OBJ_FrustumTestSphere(&half, 1.0f), 0) << "0.5 outside, radius 1: its cube reaches in";
    const MATH_tdst_Vector one = {10.0f + 1.0f / k, -10.0f, 2.0f};
    EXPECT_EQ(OBJ_FrustumTestSphere(&one, 0.2f), 1);
    const MATH_tdst_Vector behind = {0.0f, -30.0f, 2.0f};
    EXPECT_EQ(OBJ_FrustumTestSphere(&behind, 0.5f), 1) << "behind the camera is outside every side";
}

TEST_F(FrustumTest, OrientedBoxes)
{
    const MATH_tdst_Vector min = {-1, -1, -1}, max = {1, 1, 1};
    MATH_tdst_Matrix m{};
    MTX_SetIdentity(&m);
    MATH_MakeRotationZ(&m, 0.7f, true);
    m.ul_Type |= MATH_Cul_Translation;
    m.st_T = {0, -10, 2};
    EXPECT_EQ(OBJ_FrustumTestOBB(&max, &min, &m, &cam), 0);
    m.st_T = {0, -30, 2};
    EXPECT_EQ(OBJ_FrustumTestOBB(&max, &min, &m, &cam), 1) << "every corner behind";
    m.st_T = {50, -10, 2};
    EXPECT_EQ(OBJ_FrustumTestOBB(&max, &min, &m, &cam), 1) << "outside a side";
}

TEST_F(FrustumTest, OrthographicViewsKeepTheirHalfWidthBehind)
{
    cam.ul_Flags = 0;
    VIEW_ComputeSidePlanes(&cam);
    OBJ_SetupFrustum(&cam);
    EXPECT_EQ(OBJ_gst_Frustum.f_D, -10.0f);
    const MATH_tdst_Vector min = {-1, -25, 1}, max = {1, -24, 3};
    EXPECT_EQ(OBJ_FrustumTestBox(&min, &max, nullptr), 0) << "4 behind, within 10";
    const MATH_tdst_Vector fmin = {-1, -35, 1}, fmax = {1, -31, 3};
    EXPECT_EQ(OBJ_FrustumTestBox(&fmin, &fmax, nullptr), 1);
}
} // namespace
