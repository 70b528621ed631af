// Noise, normalising, and the four transform modifiers: explode mesh, face
// camera, camera link and noise scale.
#include <cmath>
#include <memory>

#include "BIGio.h"
#include "DISdata.h"
#include "GEOstruct.h"
#include "MDFnoise.h"
#include "MDFtransform.h"
#include "Math/MATHmatrix.h"
#include "Math/MATHvars.h"
#include "MdfTestSupport.h"
#include "OBJhierarchy.h"
#include "OBJstruct.h"
#include "PCClock.h"
#include "VISstruct.h"
#include "base/memory/Allocator.h"

namespace
{
// Checks the noise function, the vector normaliser and the modifiers of types 2, 5, 7 and 26,
// mostly by loading byte blocks into host objects, running the display pass and reading back the
// host's global matrix. Each test gets a display of its own, which SetUp makes current, so moving
// its camera matrix moves what the pass sees. LoadOne loads a list of one modifier and the tests
// then reach its typed data through p_Data, sometimes changing it between passes. Tests that touch
// the clock or the speed mode put them back themselves, because this class restores just the
// display pointer.
class TransformTest : public ModifierTest
{
protected:
    void SetUp() override
    {
        ModifierTest::SetUp();
        m_display = std::make_unique<DISP_tdst_DisplayData>();
        VIEW_InitCamera(&m_display->st_Camera);
        MTX_SetIdentity(&m_display->st_Camera.st_Matrix);
        // The previous display is remembered here and put back in TearDown. m_display is freed
        // with the fixture object, which is after the global has stopped pointing at it.
        m_saved = DISP_gpst_Current;
        DISP_gpst_Current = m_display.get();
    }
    void TearDown() override
    {
        // This comes before the base tear-down, so nothing that runs there sees the test's display
        // as the current one.
        DISP_gpst_Current = m_saved;
        ModifierTest::TearDown();
    }

    MDF_tdst_Modifier* LoadOne(OBJ_tdst_GameObject* o, uint32_t type, std::vector<uint8_t> block)
    {
        // The callers pass a freshly made host, so the head of its list is the modifier just
        // loaded.
        Load(o, fix::ModifierList({{type, 0, std::move(block)}}));
        return o->pst_Extended->pst_Modifiers;
    }

    std::unique_ptr<DISP_tdst_DisplayData> m_display;
    DISP_tdst_DisplayData* m_saved = nullptr;
};

void ExpectVec(const MATH_tdst_Vector& v, float x, float y, float z, float eps = 1e-5f)
{
    // The bound is inclusive, so an eps of 0 demands equal values. It still takes -0 for +0, which
    // is why the normalising test looks at the sign bits separately.
    EXPECT_NEAR(v.x, x, eps);
    EXPECT_NEAR(v.y, y, eps);
    EXPECT_NEAR(v.z, z, eps);
}
} // namespace

TEST_F(TransformTest, Noise1DIsZeroAtIntegersAndBoundedBetween)
{
    for (float x : {0.0f, 1.0f, -1.0f, 17.0f, -300.0f, 4000.0f})
        EXPECT_EQ(MDF_Noise1D(&MATH_gst_NoiseTables, x), 0.0f) << x;
    // The bound alone would also pass for a function that returns 0 everywhere. The samples run
    // from 0.1 to about 73.7 and nearly all fall between integers, so at least one must differ
    // from 0.
    bool varies = false;
    for (int i = 0; i < 200; i++)
    {
        const float n = MDF_Noise1D(&MATH_gst_NoiseTables, i * 0.37f + 0.1f);
        EXPECT_LE(std::fabs(n), 1.0f);
        varies |= n != 0.0f;
    }
    EXPECT_TRUE(varies);
    // Far outside the integers the noise is 0, never undefined.
    EXPECT_EQ(MDF_Noise1D(&MATH_gst_NoiseTables, 1e30f), 0.0f);
    EXPECT_EQ(MDF_Noise1D(&MATH_gst_NoiseTables, NAN), 0.0f);
}

TEST_F(TransformTest, NormalizeOrZero)
{
    MATH_tdst_Vector out;
    // Negative zeros go in and positive ones must come out. A comparison cannot show this, since
    // -0 equals +0, hence signbit.
    const MATH_tdst_Vector negZero{-0.0f, 0.0f, -0.0f};
    MDF_NormalizeOrZero(&out, &negZero);
    EXPECT_FALSE(std::signbit(out.x) || std::signbit(out.y) || std::signbit(out.z));
    ExpectVec(out, 0, 0, 0, 0);
    // The length is 5, so the result is 3/5 = 0.6 and -4/5 = -0.8.
    const MATH_tdst_Vector v{3, 0, -4};
    MDF_NormalizeOrZero(&out, &v);
    ExpectVec(out, 0.6f, 0, -0.8f);
}

TEST_F(TransformTest, BlockSizesOfTheTransformTypes)
{
    struct Case
    {
        const char* name;
        uint32_t type;
        std::vector<uint8_t> block;
        uint32_t size;
    };
    // form24 keeps the block's default Form, for which the table expects 24 bytes.
    fix::CameraLinkBlock form4, form28, form24;
    form4.Form = 4;
    form28.Form = 28;
    const Case cases[] = {
        {"explode mesh", 2, fix::SkipWordBlock(), 4},
        {"face camera", 5, fix::SkipWordBlock(), 4},
        {"camera link F=4", 7, fix::CameraLinkBlockBytes(form4), 16},
        {"camera link F=28", 7, fix::CameraLinkBlockBytes(form28), 28},
        {"camera link F=24", 7, fix::CameraLinkBlockBytes(form24), 24},
        {"noise scale", 26, fix::NoiseScaleBlock({1, 1, 1}, {2, 2, 2}, {1, 1, 1}), 40},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The size of the test's own block is settled first, so that a wrong writer is not
        // mistaken for a wrong loader.
        ASSERT_EQ(c.block.size(), c.size);
        OBJ_tdst_GameObject* o = MakeHost();
        // Two records of one type show that the loader consumes exactly one block for each: a
        // wrong size would misplace the second record. For the noise scale the total is 16 + 2 *
        // 40 = 96.
        EXPECT_EQ(Load(o, fix::ModifierList({{c.type, 0, c.block}, {c.type, 0, c.block}})), 16 + 2 * c.size);
        ASSERT_EQ(List(o).size(), 2u);
        EXPECT_EQ(List(o)[0]->ul_Flags, MDF_C_Flag_DisplayPass);
        // One byte short is refused.
        std::vector<uint8_t> cut = fix::ModifierRecords({{c.type, 0, c.block}});
        cut.pop_back();
        OBJ_tdst_GameObject* p = MakeHost();
        // Both results matter: the load reports 0 bytes, and the fresh host's list holds no partly
        // read modifier.
        EXPECT_EQ(Load(p, cut), 0u);
        EXPECT_TRUE(List(p).empty());
    }
}

TEST_F(TransformTest, SkipWordIsAbsentInAStreamedRead)
{
    // The speed mode is global. The load below is checked with EXPECT, which does not leave the
    // test, so the two restoring lines are reached even when the size is wrong.
    const int32_t allowed = BIG_gb_SpeedModeAllowed, mode = BIG_gi_SpeedMode;
    BIG_gb_SpeedModeAllowed = 1;
    BIG_gi_SpeedMode = BIG_SpeedMode_Streaming;
    OBJ_tdst_GameObject* o = MakeHost();
    // The blocks are empty here, so the 16 bytes are what the list takes besides its blocks, and a
    // loader that still read the word would run out of step.
    EXPECT_EQ(Load(o, fix::ModifierList({{5, 0, {}}, {2, 0, {}}})), 16u);
    BIG_gb_SpeedModeAllowed = allowed;
    BIG_gi_SpeedMode = mode;
    EXPECT_EQ(List(o).size(), 2u);
}

TEST_F(TransformTest, CameraLinkFormsAndDefaults)
{
    OBJ_tdst_GameObject* o = MakeHost();
    fix::CameraLinkBlock b;
    b.Form = 4;
    b.Mode = 1;
    b.Distance = 7.5f;
    auto* d = static_cast<MDF_tdst_CameraLink*>(LoadOne(o, 7, fix::CameraLinkBlockBytes(b))->p_Data);
    EXPECT_EQ(d->uc_Mode, 1);
    EXPECT_EQ(d->f_Distance, 7.5f);
    // The same settings written as form 28 below give an f_Param2 of 5, so the 1000 here comes
    // from the loader and not from the block.
    EXPECT_EQ(d->l_TargetIndex, -1);
    EXPECT_EQ(d->f_Param2, 1000.0f);
    EXPECT_EQ(d->f_Param3, 1000.0f);

    b.Form = 28;
    b.TargetIndex = 3;
    b.TargetKey = 0x12345678;
    OBJ_tdst_GameObject* p = MakeHost();
    d = static_cast<MDF_tdst_CameraLink*>(LoadOne(p, 7, fix::CameraLinkBlockBytes(b))->p_Data);
    // The index is kept even though the target pointer stays null.
    EXPECT_EQ(d->l_TargetIndex, 3);
    EXPECT_EQ(d->pst_Target.Get(), nullptr);
    EXPECT_EQ(d->f_Param2, 5.0f);

    // A null block gives the defaults of a new modifier, which differ from those of a short block:
    // the mode is 2. The test destroys this one itself.
    MDF_tdst_Modifier* fresh = MDF_CreateModifier(o, 7, nullptr);
    d = static_cast<MDF_tdst_CameraLink*>(fresh->p_Data);
    EXPECT_EQ(d->uc_Mode, 2);
    EXPECT_EQ(d->l_TargetIndex, -1);
    EXPECT_EQ(d->f_Distance, 5.0f);
    MDF_DestroyModifier(fresh);
}

TEST_F(TransformTest, CameraLinkScreenPlaneCoversTheScreenWithoutDividingByZero)
{
    OBJ_tdst_GameObject* o = MakeHost(OBJ_C_IdentityFlag_BaseObject);
    fix::CameraLinkBlock b;
    b.Mode = 0;
    b.Distance = 10.0f;
    LoadOne(o, 7, fix::CameraLinkBlockBytes(b));
    MATH_tdst_Matrix& c = m_display->st_Camera.st_Matrix;
    c.st_T = {1, 2, 3};
    o->pst_BV->st_Min = {-2.0f, -1.0f, 0.0f}; // a flat box: no Z extent
    MDF_ApplyPass(o, MDF_C_Flag_DisplayPass);
    const MATH_tdst_Matrix* g = OBJ_pst_GetGlobalMatrix(o);
    // The camera is unrotated at (1, 2, 3), and the distance of 10 runs along its Z axis: 3 + 10 =
    // 13.
    ExpectVec(g->st_T, 1, 2, 13);
    ExpectVec(g->st_Y, 0, 0, -1);
    ExpectVec(g->st_Z, 0, -1, 0);
    EXPECT_TRUE(g->ul_Type & MATH_Cul_Scale);
    MATH_tdst_Vector s;
    // The expected X scale is rebuilt from the screen corner (0, 0) at depth 10, taken back to
    // camera space and divided by the box's minimum X of -2.
    const MATH_tdst_Vector screen{0, 0, 10.0f};
    VIEW_ScreenToCamera(&m_display->st_Camera, &s, &screen);
    EXPECT_FLOAT_EQ(g->f_ScaleX, s.x / -2.0f);
    EXPECT_EQ(g->f_ScaleY, 1.0f);
    // The box has no Z extent, so dividing by it would give an infinite scale or NaN.
    EXPECT_TRUE(std::isfinite(g->f_ScaleZ));
    EXPECT_EQ(DISP_gpst_Current->pst_CurrentGameObject.Get(), o);
}

TEST_F(TransformTest, CameraLinkTurnsFromItsTargetAndPlacesTheTangentDisc)
{
    OBJ_tdst_GameObject* target = MakeHost();
    OBJ_pst_GetGlobalMatrix(target)->st_T = {0, 0, 0};
    OBJ_tdst_GameObject* o = MakeHost();
    MDF_tdst_Modifier* m = LoadOne(o, 7, fix::CameraLinkBlockBytes({}));
    auto* d = static_cast<MDF_tdst_CameraLink*>(m->p_Data);
    OBJ_pst_GetGlobalMatrix(o)->st_T = {0, 5, 0};
    // Without a target nothing moves.
    MDF_ApplyPass(o, MDF_C_Flag_DisplayPass);
    ExpectVec(OBJ_pst_GetGlobalMatrix(o)->st_Y, 0, 1, 0);
    // The loaded block gave no target, so it is set directly in the modifier's data.
    d->pst_Target = target;
    OBJ_pst_GetGlobalMatrix(o)->st_T = {0, 3, 0};
    MDF_ApplyPass(o, MDF_C_Flag_DisplayPass);
    const MATH_tdst_Matrix* g = OBJ_pst_GetGlobalMatrix(o);
    // Seen from the target the object lies along +Y, and its Y axis points that way. The position
    // of 3 is kept in this mode.
    ExpectVec(g->st_Y, 0, 1, 0);
    ExpectVec(g->st_Z, 0, 0, 1);
    ExpectVec(g->st_X, 1, 0, 0);
    ExpectVec(g->st_T, 0, 3, 0);

    // Tangent disc: camera 10 from the target, sphere radius 5.
    d->uc_Mode = 1;
    d->f_Distance = 5.0f;
    m_display->st_Camera.st_Matrix.st_T = {0, 10, 0};
    MDF_ApplyPass(o, MDF_C_Flag_DisplayPass);
    // The tangent circle lies r * r / D from the centre toward the camera: 25 / 10 = 2.5.
    ExpectVec(g->st_T, 0, 2.5f, 0);
    // Here Y points from the camera toward the target, the opposite of the result above.
    ExpectVec(g->st_Y, 0, -1, 0);
    // The circle's radius: sqrt(25 - 6.25), over 100.
    EXPECT_NEAR(g->f_ScaleX, std::sqrt(18.75f) / 100.0f, 1e-3f);
    EXPECT_EQ(g->f_ScaleY, 1.0f);
    // A camera at the centre: nothing, no division by zero.
    m_display->st_Camera.st_Matrix.st_T = {0, 0, 0};
    MDF_ApplyPass(o, MDF_C_Flag_DisplayPass);
    // The matrix still holds what the previous pass wrote, so an unchanged 2.5 shows that this
    // pass left it alone.
    ExpectVec(g->st_T, 0, 2.5f, 0);
}

TEST_F(TransformTest, FaceCameraTurnsAboutZTowardTheCamera)
{
    OBJ_tdst_GameObject* o = MakeHost();
    LoadOne(o, 5, fix::SkipWordBlock());
    // The height of 4 must not tilt the object: only the X and Y offsets count for the turn.
    m_display->st_Camera.st_Matrix.st_T = {10, 0, 4};
    MDF_ApplyPass(o, MDF_C_Flag_DisplayPass);
    const MATH_tdst_Matrix* g = OBJ_pst_GetGlobalMatrix(o);
    // The sight (-Y) points toward the camera in the XY plane; Z stays.
    ExpectVec(g->st_Y, -1, 0, 0);
    ExpectVec(g->st_Z, 0, 0, 1);
    ExpectVec(g->st_X, 0, 1, 0);
    // The camera straight above: the turn is kept.
    m_display->st_Camera.st_Matrix.st_T = {0, 0, 9};
    MDF_ApplyPass(o, MDF_C_Flag_DisplayPass);
    // With no offset in X and Y there is no direction to turn to, so the Y axis of the previous
    // pass remains.
    ExpectVec(g->st_Y, -1, 0, 0);
}

TEST_F(TransformTest, NoiseScaleBreathesBetweenItsBoundsAndIsUndone)
{
    OBJ_tdst_GameObject* o = MakeHost();
    MATH_tdst_Matrix* g = OBJ_pst_GetGlobalMatrix(o);
    // A starting scale other than 1 lets the undo be told apart from a reset to 1.
    const MATH_tdst_Vector two{2, 2, 2};
    MATH_SetScale(g, &two);
    // Equal bounds on X (3 and 3) and Z (0.5 and 0.5) make the result independent of the noise, so
    // exact values can be expected. Y alone may move, between 1 and 2.
    MDF_tdst_Modifier* m = LoadOne(o, 26, fix::NoiseScaleBlock({3, 1, 0.5f}, {3, 2, 0.5f}, {1, 1, 1}));
    EXPECT_EQ(m->ul_Flags, MDF_C_Flag_DisplayPass);
    g_PCClock.m_ll_TotalMicroseconds = 1234567;
    MDF_ApplyPass(o, MDF_C_Flag_DisplayPass);
    EXPECT_FLOAT_EQ(g->f_ScaleX, 3.0f);
    EXPECT_GE(g->f_ScaleY, 1.0f);
    EXPECT_LE(g->f_ScaleY, 2.0f);
    EXPECT_FLOAT_EQ(g->f_ScaleZ, 0.5f);
    // The pass overwrites the scale in the object's own matrix, so the undo has to bring back the
    // 2 from before it.
    MDF_UnapplyDisplayPass(o);
    EXPECT_FLOAT_EQ(g->f_ScaleX, 2.0f);
    EXPECT_FLOAT_EQ(g->f_ScaleY, 2.0f);

    // A scale of (1,1,1) removes the scale flag.
    auto* d = static_cast<MDF_tdst_NoiseScale*>(m->p_Data);
    d->st_MinScale = d->st_MaxScale = {1, 1, 1};
    MDF_ApplyPass(o, MDF_C_Flag_DisplayPass);
    EXPECT_FALSE(g->ul_Type & MATH_Cul_Scale);
    g_PCClock.m_ll_TotalMicroseconds = 0;
}

TEST_F(TransformTest, ExplodeMeshFliesApartAndPutsTheMeshBack)
{
    GEO_tdst_Object* mesh = GEO_Create(4, 0, 1, 0);
    const MATH_tdst_Vector points[4] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 0}, {-3, 0, 0}};
    for (int i = 0; i < 4; i++)
        mesh->dst_Point[i] = points[i];
    GEO_tdst_Element* el = &mesh->dst_Element[0];
    el->l_NbTriangles = 2;
    GEO_AllocTriangles(el);
    // The triangles share point 2, and the second one uses point 3 twice, so it has no area and no
    // surface normal to fly along.
    const uint16_t idx[2][3] = {{0, 1, 2}, {2, 3, 3}};
    for (int t = 0; t < 2; t++)
        for (int k = 0; k < 3; k++)
            el->dst_Triangles[t].auw_Index[k] = idx[t][k];

    OBJ_tdst_GameObject* o = MakeHost(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_Visu);
    VIS_tdst_Visual* visual = OBJ_pst_GetVisual(o);
    visual->pst_Object = &mesh->st_Header;
    MDF_tdst_Modifier* m = LoadOne(o, 2, fix::SkipWordBlock());
    auto* d = static_cast<MDF_tdst_ExplodeMesh*>(m->p_Data);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->ul_NumTriangles, 2u);
    // Each triangle gets three points of its own, 2 * 3 = 6, so that shared corners can part.
    // Corner k of triangle t is point 3 * t + k, which makes the second triangle start at 3.
    EXPECT_EQ(d->ul_NumPoints, 6u);
    GEO_tdst_Object* x = d->pst_Exploded;
    EXPECT_EQ(x->dst_Element[0].dst_Triangles[1].auw_Index[0], 3);
    // The stored normals match the direction from the origin to each triangle's centre: (1/3, 1/3,
    // 0) for the first and (-2, 0, 0) for the second.
    ExpectVec(x->dst_PointNormal[0], 1 / std::sqrt(2.0f), 1 / std::sqrt(2.0f), 0);
    ExpectVec(x->dst_PointNormal[3], -1, 0, 0);

    g_PCClock.m_f_FrameSeconds = 0.5f;
    MDF_ApplyPass(o, MDF_C_Flag_DisplayPass);
    EXPECT_EQ(visual->pst_Object.Get(), &x->st_Header);
    MDF_ApplyPass(o, MDF_C_Flag_DisplayPass);
    // After 1 s: start + n t - 0.5 t^2 on Z.
    ExpectVec(x->dst_Point[4], -3 - 1, 0, -0.5f);
    MDF_UnapplyDisplayPass(o);
    EXPECT_EQ(visual->pst_Object.Get(), &mesh->st_Header);
    // The undo only swaps the mesh back. It takes the reinit to return the points to their start
    // and the elapsed time to 0.
    MDF_ReinitAll(o);
    ExpectVec(x->dst_Point[4], -3, 0, 0);
    EXPECT_EQ(d->f_ElapsedTime, 0.0f);
    g_PCClock.m_f_FrameSeconds = 0.0f;

    // Destroying the list frees the copy (the mesh keeps its UVs).
    MDF_DestroyModifierList(o);
    // The visual lets go of the mesh before it is freed, and the mesh's arrays go before the
    // object through which they are reached.
    visual->pst_Object = nullptr;
    GEO_FreeData(mesh);
    nok::Free(mesh);
}
