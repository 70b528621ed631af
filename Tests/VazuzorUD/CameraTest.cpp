// Matrix stack, camera, projection fit, projecting to the screen and back,
// and the small vector helpers.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>

#include "DISdata.h"
#include "GameSettingsMgr.h"
#include "Math/MATHmatrix.h"
#include "Math/MATHvars.h"
#include "RecordingDriver.h"
#include "VIEWhelpers.h"
#include "base/memory/Allocator.h"

namespace
{
// The side planes and the projection use the fast table functions.
class CameraTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { MATH_Init(); }
};

// Records holding 4-byte addresses of themselves live on the main heap.
template <typename T> T* NewLow()
{
    // Zeroed raw memory with no constructor run, so T must be valid when all its bytes are 0. The
    // caller returns it with nok::Free.
    void* p = Allocator::MallocOrThrow(nok::GetMainAllocator(), sizeof(T));
    std::memset(p, 0, sizeof(T));
    return static_cast<T*>(p);
}

MATH_tdst_Matrix Translation(float x, float y, float z)
{
    MATH_tdst_Matrix m{};
    MTX_SetIdentity(&m);
    m.st_T = {x, y, z};
    m.ul_Type = MATH_Cul_Translation;
    return m;
}

void ExpectVec(const MATH_tdst_Vector& v, float x, float y, float z, float eps = 1e-5f)
{
    EXPECT_NEAR(v.x, x, eps);
    EXPECT_NEAR(v.y, y, eps);
    EXPECT_NEAR(v.z, z, eps);
}

TEST(MatrixStackTest, FourteenPushesAboveTheBaseThenRefused)
{
    auto* s = NewLow<MSTK_tdst_MatrixStack>();
    EXPECT_EQ(MSTK_Init(s), 16);
    MATH_tdst_Matrix base = Translation(100.0f, 0.0f, 0.0f);
    MSTK_Reset(s, &base);
    for (int i = 1; i <= 14; i++)
    {
        MATH_tdst_Matrix m = Translation(0.0f, 1.0f, 0.0f);
        ASSERT_EQ(MSTK_PushMultiply(s, &m), i);
    }
    ExpectVec(s->pst_Top->st_T, 100.0f, 14.0f, 0.0f);
    EXPECT_EQ(s->pst_Top->f_W, 1.0f);
    MATH_tdst_Matrix* top = s->pst_Top.Get();
    MATH_tdst_Matrix m = Translation(0.0f, 0.0f, 5.0f);
    // A push that succeeds returns the new depth, from 1 up, so 0 can only mean refusal; the top
    // stays where it was.
    EXPECT_EQ(MSTK_PushMultiply(s, &m), 0) << "the 15th push is refused";
    EXPECT_EQ(s->pst_Top.Get(), top);
    ExpectVec(s->pst_Top->st_T, 100.0f, 14.0f, 0.0f);

    EXPECT_EQ(MSTK_Drop(s), 14) << "a drop returns the old depth";
    ExpectVec(s->pst_Top->st_T, 100.0f, 13.0f, 0.0f);
    // Save and reset goes back to the base slot at depth 0; restore must bring back both the depth
    // of 13 and the matrix that was on top.
    MSTK_SaveAndReset(s);
    EXPECT_EQ(s->pst_Top.Get(), &s->ast_Stack[0]);
    EXPECT_EQ(s->uw_Depth, 0);
    MSTK_Restore(s);
    EXPECT_EQ(s->uw_Depth, 13);
    ExpectVec(s->pst_Top->st_T, 100.0f, 13.0f, 0.0f);
    while (s->uw_Depth)
        MSTK_Drop(s);
    EXPECT_EQ(MSTK_Drop(s), 0) << "nothing to drop at depth 0";
    nok::Free(s);
}

TEST(MatrixStackTest, PushedMatrixIsAppliedBeforeTheTop)
{
    auto* s = NewLow<MSTK_tdst_MatrixStack>();
    MSTK_Init(s);
    // Base: a quarter turn about Z; pushed: a move along X.
    MATH_tdst_Matrix rot{};
    MTX_SetIdentity(&rot);
    MATH_MakeRotationZ(&rot, 1.5707964f, true);
    MSTK_Reset(s, &rot);
    MATH_tdst_Matrix t = Translation(1.0f, 0.0f, 0.0f);
    MSTK_PushMultiply(s, &t);
    MATH_tdst_Vector o = {0.0f, 0.0f, 0.0f}, r;
    MATH_TransformPoint(&r, s->pst_Top.Get(), &o);
    MATH_tdst_Vector x = {1.0f, 0.0f, 0.0f}, expect;
    MATH_TransformPoint(&expect, &rot, &x);
    // The origin moves to (1, 0, 0) and is then turned by the base. The other order would turn the
    // origin in place and end at (1, 0, 0), so the check tells the two apart.
    ExpectVec(r, expect.x, expect.y, expect.z);
    nok::Free(s);
}

TEST(MatrixStackTest, ClearedStackRefusesEverything)
{
    auto* s = NewLow<MSTK_tdst_MatrixStack>();
    MSTK_Init(s);
    MSTK_Clear(s);
    MATH_tdst_Matrix m = Translation(3.0f, 0.0f, 0.0f);
    MSTK_Reset(s, &m);
    EXPECT_EQ(s->ast_Stack[0].st_T.x, 0.0f) << "reset ignored";
    EXPECT_EQ(MSTK_PushMultiply(s, &m), 0);
    EXPECT_EQ(MSTK_Drop(s), 0);
    MSTK_Init(s);
    MSTK_Reset(s, nullptr);
    EXPECT_EQ(s->ast_Stack[0].st_T.x, 0.0f);
    EXPECT_EQ(s->ast_Stack[0].st_X.x, 1.0f) << "a null matrix resets to the identity";
    nok::Free(s);
}

TEST_F(CameraTest, DefaultsAndSidePlanes)
{
    VIEW_tdst_Camera c;
    VIEW_InitCamera(&c);
    // Flag 1 stands for perspective: the tests clear ul_Flags to get the orthographic case.
    EXPECT_EQ(c.ul_Flags, 1u);
    EXPECT_EQ(c.f_FarPlane, 500000.0f);
    ExpectVec(c.st_Matrix.st_Y, 0.0f, 0.0f, -1.0f);
    ExpectVec(c.st_Matrix.st_T, 0.0f, -20.0f, 2.0f);
    // The side planes open at 45 degrees, so the normals have two parts of equal size, sqrt(0.5)
    // or about 0.707. The tolerance is wider because the fast table functions are approximate.
    const float k = std::sqrt(0.5f);
    ExpectVec(c.st_PlaneTop, 0.0f, k, k, 1e-2f);
    ExpectVec(c.st_PlaneLeft, -k, 0.0f, k, 1e-2f);
    c.ul_Flags = 0;
    // Without perspective the sides run parallel to the line of sight, so the normals have no z
    // part.
    VIEW_ComputeSidePlanes(&c);
    ExpectVec(c.st_PlaneBottom, 0.0f, -1.0f, 0.0f);
    ExpectVec(c.st_PlaneRight, 1.0f, 0.0f, 0.0f);
}

TEST_F(CameraTest, IdentityObjectGivesTheConvertedAxes)
{
    VIEW_tdst_Camera c;
    VIEW_InitCamera(&c);
    MATH_tdst_Matrix o = Translation(1.0f, 2.0f, 3.0f);
    VIEW_SetCameraMatrix(&c, &o);
    // The camera keeps the object's position but takes its axes as -x, -z and -y.
    ExpectVec(c.st_Matrix.st_X, -1.0f, 0.0f, 0.0f);
    ExpectVec(c.st_Matrix.st_Y, 0.0f, 0.0f, -1.0f);
    ExpectVec(c.st_Matrix.st_Z, 0.0f, -1.0f, 0.0f);
    ExpectVec(c.st_Matrix.st_T, 1.0f, 2.0f, 3.0f);
    EXPECT_TRUE(c.st_Matrix.ul_Type & MATH_Cul_Rotation);

    // The view matrix undoes the camera matrix.
    VIEW_ComputeViewMatrix(&c);
    MATH_tdst_Vector p = {4.0f, -7.0f, 9.0f}, w, back;
    MATH_TransformPoint(&w, &c.st_Matrix, &p);
    MATH_TransformPoint(&back, &c.st_ViewMatrix, &w);
    ExpectVec(back, 4.0f, -7.0f, 9.0f);
}

struct FitCase
{
    uint32_t flags;
    int32_t aspectMode;
    bool perspective;
    float screenW, screenH, xScale, yScale;
};

TEST_F(CameraTest, ProjectionFit)
{
    // The scales come from half the fitted size. Half of 480 is 240, so the first row has 240 /
    // 0.75 = 320, and the last has 240 / 0.5 = 480 for y. The orthographic row divides by 10 both
    // ways: 320 / 10 = 32 and 240 / 10 = 24.
    const FitCase cases[] = {
        {0, 2, true, 640, 480, 320, 320}, // 240 / 0.75
        {4, 2, true, 640, 480, 240, 240}, // fit to height
        {1, 1, true, 480, 480, 240, 240}, // shrunk to the height
        {2, 1, true, 640, 640, 320, 320}, // grown
        {0, 2, false, 640, 480, 32, 24},  // orthographic: half-width 10
        {0, 0, true, 640, 480, 320, 480}, // no mode: the viewport's own factor 0.5
    };
    for (const FitCase& fc : cases)
    {
        SCOPED_TRACE(testing::Message() << "flags " << fc.flags << " mode " << fc.aspectMode);
        VIEW_tdst_Camera c;
        VIEW_InitCamera(&c);
        if (!fc.perspective)
            c.ul_Flags = 0;
        DISP_tdst_Viewport vp = {fc.flags, 1.0f, 0.5f, fc.aspectMode};
        EXPECT_EQ(VIEW_ComputeProjection(&vp, &c, 640, 480), 240);
        EXPECT_EQ(c.f_ScreenWidth, fc.screenW);
        EXPECT_EQ(c.f_ScreenHeight, fc.screenH);
        EXPECT_NEAR(c.f_XScale, fc.xScale, 1e-3f);
        EXPECT_NEAR(c.f_YScale, fc.yScale, 1e-3f);
        EXPECT_EQ(c.f_CenterX, 320.0f);
        EXPECT_EQ(c.f_CenterY, 240.0f);
    }
}

TEST_F(CameraTest, ProjectAndBack)
{
    VIEW_tdst_Camera c;
    VIEW_InitCamera(&c);
    DISP_tdst_Viewport vp = {0, 1.0f, 1.0f, 2};
    VIEW_ComputeProjection(&vp, &c, 640, 480);
    const MATH_tdst_Vector pts[5] = {{10, -5, 20}, {0, 0, 1}, {-3, 4, 8}, {1, 1, 2}, {7, 0, 40}};
    MATH_tdst_Vector out[5];
    VIEW_ProjectPoints(out, pts, 5, &c);
    // Mode 2 gives a scale of 320, so at depth 20 x is 320 + 10 * 320 / 20 = 480 and y, which
    // grows downwards on the screen, is 240 + 5 * 320 / 20 = 320. The third value is 1 / depth.
    ExpectVec(out[0], 480.0f, 320.0f, 0.05f, 0.5f);
    ExpectVec(out[1], 320.0f, 240.0f, 1.0f, 0.01f);
    for (int i = 0; i < 5; i++)
    {
        // The way back takes the depth itself in z, not the reciprocal that VIEW_ProjectPoints
        // wrote.
        MATH_tdst_Vector s = {out[i].x, out[i].y, pts[i].z}, back;
        VIEW_ScreenToCamera(&c, &back, &s);
        ExpectVec(back, pts[i].x, pts[i].y, pts[i].z, 0.05f);
    }
    c.l_ViewportX = 10;
    // With the viewport offset of 10, x = 310 is the centre: 310 + 10 = 320.
    MATH_tdst_Vector s = {310.0f, 240.0f, 4.0f}, cam;
    VIEW_ScreenToCameraOffset(&c, &cam, &s);
    ExpectVec(cam, 0.0f, 0.0f, 4.0f);

    // The centre of the screen at depth 5 lies 5 units along the line of sight.
    MATH_tdst_Vector centre = {320.0f, 240.0f, 5.0f}, world;
    VIEW_ScreenToWorld(&c, &world, &centre);
    // The default camera stands at (0, -20, 2) and looks along +y, so 5 units on is y = -15.
    ExpectVec(world, 0.0f, -15.0f, 2.0f);

    // World points: one in front of the camera, one behind it.
    VIEW_ComputeViewMatrix(&c);
    const MATH_tdst_Vector wp[2] = {{0.0f, -10.0f, 2.0f}, {0.0f, -30.0f, 2.0f}};
    VIEW_TransformAndProject(out, wp, 2, &c);
    ExpectVec(out[0], 320.0f, 240.0f, 0.1f, 0.01f);
    // A point behind the camera gets 2147483648, 2 to the power 31, in x and y instead of a place
    // on the screen.
    EXPECT_EQ(out[1].x, 2147483648.0f);
    EXPECT_EQ(out[1].y, 2147483648.0f);

    c.ul_Flags = 0;
    // The scales depend on the flag, so the projection is computed again; they become 32 and 24,
    // and x and y no longer depend on depth.
    VIEW_ComputeProjection(&vp, &c, 640, 480);
    VIEW_ProjectPoints(out, pts, 1, &c);
    ExpectVec(out[0], 10 * 32.0f + 320.0f, 240.0f + 5 * 24.0f, 0.05f, 0.01f);
}

TEST_F(CameraTest, FrameStartsTheStackAtTheViewMatrix)
{
    DISP_InitModule();
    DISP_tdst_DisplayData* d = DISP_CreateDisplay();
    fix::RecordingDriver::Install(d);
    GameSettingsMgr::Get().SetScreenSize(800, 600);
    int window = 0;
    DISP_AttachWindow(d, &window);
    MATH_tdst_Matrix o = Translation(5.0f, 6.0f, 7.0f);
    VIEW_SetCameraMatrix(&d->st_Camera, &o);
    DISP_BeginFrame(d);
    EXPECT_EQ(d->st_Camera.f_CenterX, 400.0f);
    EXPECT_EQ(d->st_MatrixStack.uw_Depth, 0);
    EXPECT_EQ(d->st_MatrixStack.pst_Top.Get(), &d->st_MatrixStack.ast_Stack[0]);
    // The view matrix is the inverse of the camera's: with the axes at -x, -z and -y, the position
    // (5, 6, 7) comes out as (5, 7, 6).
    ExpectVec(d->st_MatrixStack.ast_Stack[0].st_T, 5.0f, 7.0f, 6.0f);
    DISP_EndFrame(d);
    DISP_DestroyDisplay(d);
    DISP_CloseModule();
    // The settings object outlives this test, so the 640 by 480 size is put back for those that
    // follow.
    GameSettingsMgr::Get().SetScreenSize(640, 480);
}

TEST(ViewHelpersTest, VectorsAndScalars)
{
    const MATH_tdst_Vector a = {1, 2, 3}, b = {-4, 5, 0.5f}, zero = {0, 0, 0};
    MATH_tdst_Vector r;
    VEC_Lerp(&r, &a, &b, 1.5f);
    // Compared bit for bit, since a + (b - a) * 1 could be off by a rounding.
    EXPECT_EQ(std::memcmp(&r, &b, sizeof r), 0) << "clamped to b exactly";
    VEC_Lerp(&r, &a, &b, -2.0f);
    EXPECT_EQ(std::memcmp(&r, &a, sizeof r), 0);
    VEC_Lerp(&r, &a, &b, 0.5f);
    ExpectVec(r, -1.5f, 3.5f, 1.75f);
    VEC_Cross(&r, &a, &b);
    ExpectVec(r, 2 * 0.5f - 3 * 5, 3 * -4 - 1 * 0.5f, 1 * 5 - 2 * -4);
    // A zero vector has no direction; the 0 in place of a division by zero goes with a normalized
    // result of zero.
    EXPECT_EQ(VEC_InvLength(&zero), 0.0f);
    VEC_Normalize(&r, &zero);
    ExpectVec(r, 0, 0, 0);
    const MATH_tdst_Vector v = {3, 0, 4};
    EXPECT_FLOAT_EQ(VEC_InvLength(&v), 0.2f);
    VEC_Normalize(&r, &v);
    ExpectVec(r, 0.6f, 0, 0.8f);
    VEC_Negate(&r, &zero);
    EXPECT_TRUE(std::signbit(r.x)) << "the sign bit flips, even of zero";
    // -0.0 and 0.0 compare equal, so only the sign bit shows which argument was returned.
    EXPECT_TRUE(std::signbit(MTH_FMin(-0.0f, 0.0f))) << "a when equal";
    EXPECT_FALSE(std::signbit(MTH_FMax(0.0f, -0.0f)));
    EXPECT_EQ(MTH_FMin(2.0f, 1.0f), 1.0f);
    EXPECT_EQ(MTH_FMax(2.0f, 1.0f), 2.0f);

    MATH_tdst_Matrix src{}, dst = Translation(1, 2, 3);
    MATH_MakeRotationZ(&src, 0.5f, true);
    src.ul_Type |= MATH_Cul_Scale;
    dst.ul_Type |= MATH_Cul_Scale | 0x100;
    MTX_CopyRotation(&dst, &src);
    // The type loses translation and scale and gains rotation, while the separate bit 0x100 stays;
    // the scale flag of src is not passed on.
    EXPECT_EQ(dst.ul_Type, MATH_Cul_Rotation | 0x100u);
    ExpectVec(dst.st_T, 0, 0, 0);
    ExpectVec(dst.st_X, src.st_X.x, src.st_X.y, src.st_X.z);
}
} // namespace
