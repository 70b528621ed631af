// Cloth: its block, links and planes, the integration step, the noisy wind,
// agitation, copies and collisions with cobs.
#include <cmath>

#include "ColSceneSupport.h"
#include "DeformerClothWriter.h"
#include "GOBJtypes.h"
#include "LOAcursor.h"
#include "MDFcloth.h"
#include "Math/MATHmatrix.h"
#include "Math/MATHvars.h"
#include "MdfTestSupport.h"
#include "MdfVecExpect.h"
#include "OBJgameobject.h"
#include "OBJstruct.h"
#include "PCClock.h"

namespace
{
// Builds cloths from written blocks and runs them against a fixed frame time. Each call of Cloth()
// replaces m_owner and m_bytes, so AddMatrix() then speaks of the newest owner.
class ClothTest : public ColSceneTest
{
protected:
    void SetUp() override
    {
        ColSceneTest::SetUp();
        MATH_Init();
        GOBJ_InitTypeTable();
        MDF_InitModifierTypes();
        g_PCClock.m_f_FrameSeconds = 1.0f / 30.0f;
    }
    void TearDown() override
    {
        // The frame time is a global, so it is put back to zero for the tests that follow.
        g_PCClock.m_f_FrameSeconds = 0.0f;
        ColSceneTest::TearDown();
        MDF_InitModifierTypes();
    }

    // An owner with additional matrices at the positions, and its cloth read
    // from the block.
    MDF_tdst_Modifier* Cloth(const fix::ClothBlock& block, std::vector<MATH_tdst_Vector> positions)
    {
        // The extended part holds the modifier list, the base part the additional matrices.
        m_owner = Make(OBJ_C_IdentityFlag_ExtendedObject | OBJ_C_IdentityFlag_BaseObject);
        OBJ_SetAdditionalMatrices(m_owner, static_cast<uint32_t>(positions.size()), 0);
        // The matrices must exist before the block is loaded: each cloth point names one by index
        // and is bound to its translation.
        for (size_t i = 0; i < positions.size(); i++)
            AddMatrix(i)->st_T = positions[i];
        SetBox(m_owner, {-1, -1, -1}, {1, 1, 1});
        m_bytes = fix::ModifierList({{18, 0, fix::ClothBlockBytes(block)}});
        char* cursor = reinterpret_cast<char*>(m_bytes.data());
        // The loader takes the cursor by address along with the end of the bytes, so it can tell
        // when a block runs past them.
        MDF_LoadModifierList(&m_owner->pst_Extended->pst_Modifiers, &cursor, cursor + m_bytes.size(), 1, m_owner);
        MDF_tdst_Modifier* m = m_owner->pst_Extended->pst_Modifiers;
        // A refused block leaves the list empty. The null goes back to the caller, which asserts
        // on it or expects it.
        if (m)
            MDF_Cloth_Reinit(m);
        return m;
    }
    MATH_tdst_Matrix* AddMatrix(size_t i) const
    {
        // Points into the owner's own array with no range check, so i must be below the number of
        // positions given to Cloth().
        return reinterpret_cast<MATH_tdst_Matrix*>(m_owner->pst_Base->pst_AddMatrices->p_Array.Get()) + i;
    }
    static MDF_tdst_Cloth* Data(MDF_tdst_Modifier* m) { return static_cast<MDF_tdst_Cloth*>(m->p_Data); }

    // No gravity, no wind, one relaxation pass: links alone act.
    static fix::ClothBlock Still()
    {
        fix::ClothBlock b;
        b.Gravity = {0, 0, 0};
        b.OuterIterations = 1;
        b.LinkIterations = 1;
        return b;
    }

    OBJ_tdst_GameObject* m_owner = nullptr;
    std::vector<uint8_t> m_bytes;
};
} // namespace

TEST_F(ClothTest, Noise2DIsZeroOnTheLatticeAndBounded)
{
    // Whole coordinates are lattice points, with negative and large ones among them.
    for (float x : {0.0f, 3.0f, -7.0f})
        for (float y : {0.0f, 1.0f, 200.0f})
        {
            const float p[2] = {x, y};
            EXPECT_EQ(MDF_Noise2D(&MATH_gst_NoiseTables, p), 0.0f);
        }
    // Guards against a function that returns zero everywhere, which would pass the bound below.
    bool varies = false;
    for (int i = 0; i < 300; i++)
    {
        // The uneven steps land at different places within the cells. At i = 70 they come to about
        // (26, 50), a lattice point, so one nonzero sample is asked for rather than all.
        const float p[2] = {i * 0.37f + 0.1f, i * 0.71f + 0.3f};
        const float n = MDF_Noise2D(&MATH_gst_NoiseTables, p);
        EXPECT_LE(std::fabs(n), 1.0f);
        varies |= n != 0.0f;
    }
    EXPECT_TRUE(varies);
    // Neither NaN nor 1e30 can be converted to a lattice cell; the result has to be zero, not an
    // index out of the tables.
    const float far[2] = {NAN, 1e30f};
    EXPECT_EQ(MDF_Noise2D(&MATH_gst_NoiseTables, far), 0.0f);
}

TEST_F(ClothTest, BlockFieldsAndCheckedIndices)
{
    fix::ClothBlock b;
    b.Flags = MDF_C_Cloth_NoCollisions;
    b.OuterIterations = 3;
    b.WindMin = {1, 2, 3};
    b.FrictionSlide = 0.25f;
    b.Points = {{1, 0, 0.5f, 0.25f}, {0, 1, 1, 0}};
    b.Links = {{0, 1, 2.0f}};
    b.Planes = {{{0, 0, 1}, -3.0f}};
    MDF_tdst_Modifier* m = Cloth(b, {{0, 0, 0}, {2, 0, 0}});
    ASSERT_NE(m, nullptr);
    MDF_tdst_Cloth* c = Data(m);
    EXPECT_EQ(c->ul_Flags & MDF_C_Cloth_NoCollisions, MDF_C_Cloth_NoCollisions);
    EXPECT_EQ(c->ul_OuterIterations, 3u);
    ExpectVecNear(c->st_WindMin, 1, 2, 3);
    EXPECT_EQ(c->f_FrictionSlide, 0.25f);
    ASSERT_EQ(c->ul_NumPoints, 2u);
    EXPECT_EQ(c->dst_Points[0].f_V, 0.25f);
    // The point holds the address of the matrix's translation, so moving the point moves the
    // matrix.
    EXPECT_EQ(c->dst_Points[1].pst_Pos, &AddMatrix(1)->st_T);
    EXPECT_EQ(c->dst_Links[0].f_Rest, 2.0f);
    EXPECT_EQ(c->dst_Planes[0].f_D, -3.0f);
    EXPECT_EQ(c->pst_Owner, m_owner);
    EXPECT_EQ(m->ul_Flags & MDF_C_Flag_DisplayPass, MDF_C_Flag_DisplayPass);

    // Pass counts past what a frame can run are cut.
    fix::ClothBlock many = b;
    many.OuterIterations = 0xFFFFFFFFu;
    many.LinkIterations = 1000;
    m = Cloth(many, {{0, 0, 0}, {2, 0, 0}});
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(Data(m)->ul_OuterIterations, MDF_C_Cloth_MaxIterations);
    EXPECT_EQ(Data(m)->ul_LinkIterations, MDF_C_Cloth_MaxIterations);

    // Version 1 has no flags and no friction words; version 0 ends the block.
    fix::ClothBlock v1 = b;
    // The block still asks for no collisions and a slide friction of 0.25. Neither reaches the
    // cloth in version 1, and the slide friction is the default 0.95.
    v1.Version = 1;
    m = Cloth(v1, {{0, 0, 0}, {2, 0, 0}});
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(Data(m)->ul_Flags & MDF_C_Cloth_NoCollisions, 0u);
    EXPECT_EQ(Data(m)->f_FrictionSlide, 0.95f);
    fix::ClothBlock v0;
    v0.Version = 0;
    m = Cloth(v0, {});
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(Data(m)->ul_NumPoints, 0u);

    // A link to a point the cloth lacks, or arrays past the block, refuse it.
    fix::ClothBlock bad = b;
    // With two points the valid indices are 0 and 1, so 2 is the first one past the end.
    bad.Links = {{0, 2, 1.0f}};
    EXPECT_EQ(Cloth(bad, {{0, 0, 0}, {2, 0, 0}}), nullptr);
    std::vector<uint8_t> cut = fix::ClothBlockBytes(b);
    // Four bytes fewer than the counts in the block call for.
    cut.resize(cut.size() - 4);
    m_owner = Make(OBJ_C_IdentityFlag_ExtendedObject);
    std::vector<uint8_t> list = fix::ModifierRecords({{18, 0, cut}});
    char* cursor = reinterpret_cast<char*>(list.data());
    MDF_LoadModifierList(&m_owner->pst_Extended->pst_Modifiers, &cursor, cursor + list.size(), 0, m_owner);
    EXPECT_EQ(m_owner->pst_Extended->pst_Modifiers.Get(), nullptr);
}

TEST_F(ClothTest, PointIndexPastTheMatricesStaysUnbound)
{
    fix::ClothBlock b = Still();
    // The second point asks for matrix 7 while the owner has only one.
    b.Points = {{0, 0, 0, 0}, {0, 7, 0, 0}};
    b.Links = {{0, 1, 1.0f}};
    MDF_tdst_Modifier* m = Cloth(b, {{0, 0, 0}});
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(Data(m)->dst_Points[1].pst_Pos, nullptr);
    // The link has an end without a position: the pass must neither write through the null pointer
    // nor pull the bound point.
    MDF_Cloth_Apply(m, nullptr);
    ExpectVecNear(AddMatrix(0)->st_T, 0, 0, 0);
}

TEST_F(ClothTest, LinksMoveTheFreeEndsOnly)
{
    struct Case
    {
        uint32_t flagsA, flagsB;
        MATH_tdst_Vector a, b;
    };
    // Rest 1 between points 3 apart: a fixed end stays, free ends meet halfway;
    // two fixed ends still move b.
    const Case cases[] = {
        {1, 0, {0, 0, 0}, {1, 0, 0}},
        {0, 1, {2, 0, 0}, {3, 0, 0}},
        {0, 0, {1, 0, 0}, {2, 0, 0}},
        {1, 1, {0, 0, 0}, {1, 0, 0}},
    };
    // The link is 3 - 1 = 2 too long. With one end fixed the other moves the whole 2, so b goes
    // from 3 to 1 or a from 0 to 2; with both free each moves 1. A single link in a single pass
    // comes out exact.
    for (const Case& k : cases)
    {
        fix::ClothBlock b = Still();
        b.Points = {{k.flagsA, 0, 0, 0}, {k.flagsB, 1, 0, 0}};
        b.Links = {{0, 1, 1.0f}};
        MDF_tdst_Modifier* m = Cloth(b, {{0, 0, 0}, {3, 0, 0}});
        ASSERT_NE(m, nullptr);
        MDF_Cloth_Apply(m, nullptr);
        ExpectVecNear(AddMatrix(0)->st_T, k.a.x, k.a.y, k.a.z);
        ExpectVecNear(AddMatrix(1)->st_T, k.b.x, k.b.y, k.b.z);
    }
}

TEST_F(ClothTest, IntegrationStepIsSmoothedAndCapped)
{
    fix::ClothBlock b;
    b.Points = {{0, 0, 0, 0}};
    MDF_tdst_Modifier* m = Cloth(b, {{0, 0, 10}});
    ASSERT_NE(m, nullptr);
    MDF_tdst_Cloth* c = Data(m);
    // A weight of 1 takes the new step whole, so the 0.2 s frame shows the cap alone: it is cut to
    // just under 1/30.
    c->f_DtSmoothing = 1.0f;
    g_PCClock.m_f_FrameSeconds = 0.2f;
    MDF_Cloth_Apply(m, nullptr);
    const float h = 0.0333333015f;
    EXPECT_FLOAT_EQ(c->f_SmoothedDt, h);
    // Speeds were reset at binding: the first step falls by g h^2.
    EXPECT_FLOAT_EQ(AddMatrix(0)->st_T.z, 10.0f - 5.0f * h * h);
    // The first step uses up the reset request; from here on the speed is kept from step to step.
    EXPECT_EQ(c->ul_Flags & MDF_C_Cloth_ResetSpeeds, 0u);
    // The second step repeats the first move of g h^2 and adds another, so the total fall is 1 + 2
    // = 3 times g h^2.
    MDF_Cloth_Apply(m, nullptr);
    EXPECT_NEAR(AddMatrix(0)->st_T.z, 10.0f - 3.0f * 5.0f * h * h, 1e-5f);

    // Reinit: smoothing 0.5 goes halfway to a changed frame time.
    MDF_Cloth_Reinit(m);
    // The weight of 1 set above is gone, and the smoothed step starts from 1/30 again: halfway to
    // 0.01 is about 0.0217.
    EXPECT_EQ(c->f_DtSmoothing, 0.5f);
    g_PCClock.m_f_FrameSeconds = 0.01f;
    MDF_Cloth_Apply(m, nullptr);
    EXPECT_FLOAT_EQ(c->f_SmoothedDt, 0.5f * 0.033333335f + 0.5f * 0.01f);
    // A zero frame time is raised to a floor of about 0.005, so the step goes from 0.0217 to about
    // 0.0133 and never reaches zero here.
    g_PCClock.m_f_FrameSeconds = 0.0f;
    MDF_Cloth_Apply(m, nullptr);
    EXPECT_FLOAT_EQ(c->f_SmoothedDt, 0.5f * (0.5f * 0.033333335f + 0.5f * 0.01f) + 0.5f * 0.004999999888f);
}

TEST_F(ClothTest, WindWithoutSourceScrollsOnlyWhenMinAndMaxDiffer)
{
    fix::ClothBlock b = Still();
    b.Points = {{0, 0, 0.3f, 0.6f}};
    MDF_tdst_Modifier* m = Cloth(b, {{0, 0, 0}});
    ASSERT_NE(m, nullptr);
    MDF_tdst_Cloth* c = Data(m);
    // Equal limits leave no range for the noise to pick from: the offsets stand still and the
    // point stays where it is.
    c->st_WindMin = c->st_WindMax = {4, 0, 0};
    MDF_Cloth_Apply(m, nullptr);
    EXPECT_EQ(c->f_NoiseOffsetU, 0.0f);
    EXPECT_EQ(c->f_NoiseOffsetV, 0.0f);
    ExpectVecNear(AddMatrix(0)->st_T, 0, 0, 0);

    MATH_tdst_Vector lo{2, 0, 0}, hi{4, 0, 0};
    MDF_Cloth_SetWind(m_owner, &lo, &hi);
    MDF_Cloth_Apply(m, nullptr);
    // Read after the pass, because the offset and the move below follow from the smoothed step and
    // not from the raw frame time.
    const float h = c->f_SmoothedDt;
    EXPECT_FLOAT_EQ(c->f_NoiseOffsetU, h * 1.2f);
    // The wind lies between its minimum and maximum: the point moves along x
    // by wind h^2.
    const float x = AddMatrix(0)->st_T.x;
    EXPECT_GE(x, 2.0f * h * h - 1e-6f);
    EXPECT_LE(x, 4.0f * h * h + 1e-6f);

    // Offsets wrap below 512.
    c->f_NoiseOffsetU = 511.99f;
    MDF_Cloth_Apply(m, nullptr);
    EXPECT_LT(c->f_NoiseOffsetU, 1.0f);
}

TEST_F(ClothTest, PlanesPushOutWithFriction)
{
    fix::ClothBlock b = Still();
    b.Points = {{0, 0, 0, 0}};
    b.Planes = {{{0, 0, 1}, 0.0f}};
    // The point starts 0.5 behind the plane z = 0.
    MDF_tdst_Modifier* m = Cloth(b, {{0, 0, -0.5f}});
    ASSERT_NE(m, nullptr);
    MDF_Cloth_Apply(m, nullptr);
    ExpectVecNear(AddMatrix(0)->st_T, 0, 0, 0);
    // The push is a normal move: the kept speed is slow friction of it.
    const MDF_tdst_ClothPoint& p = Data(m)->dst_Points[0];
    // The speed is the position less the previous one: 0 - (-0.25) = 0.25, half of the 0.5 push.
    ExpectVecNear(p.st_Prev, 0, 0, -0.25f);
}

TEST_F(ClothTest, AgitationIsMeanMoveOverSquaredFrameTime)
{
    fix::ClothBlock b = Still();
    b.Points = {{0, 0, 0, 0}, {0, 1, 0, 0}, {1, 2, 0, 0}};
    MDF_tdst_Modifier* m = Cloth(b, {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}});
    ASSERT_NE(m, nullptr);
    MDF_tdst_Cloth* c = Data(m);
    // The matrices are moved by hand, with no pass run, so the points differ from their stored
    // previous positions by just these amounts.
    AddMatrix(0)->st_T = {0.1f, 0, 0};
    AddMatrix(1)->st_T = {0, 0.3f, 0};
    AddMatrix(2)->st_T = {5, 0, 0}; // fixed: not counted
    g_PCClock.m_f_FrameSeconds = 0.1f;
    // The two free points move 0.2 on average; over 0.1 squared that makes 20.
    EXPECT_NEAR(MDF_Cloth_GetAgitation(m_owner), (0.1f + 0.3f) / 2.0f / 0.01f, 1e-3f);
    // All fixed: no agitation, not a division by zero.
    c->dst_Points[0].ul_Flags = c->dst_Points[1].ul_Flags = MDF_C_ClothPoint_Fixed;
    EXPECT_EQ(MDF_Cloth_GetAgitation(m_owner), 0.0f);
    // An object without the extended part has no modifier list and so no cloth.
    EXPECT_EQ(MDF_Cloth_GetAgitation(Make(OBJ_C_IdentityFlag_BaseObject)), 0.0f);
    EXPECT_EQ(MDF_Cloth_GetLastContact(m_owner), nullptr);
}

TEST_F(ClothTest, CopyOwnsItsArraysAndBindsToItsOwner)
{
    fix::ClothBlock b = Still();
    b.Points = {{0, 0, 0, 0}, {0, 1, 0, 0}};
    b.Links = {{0, 1, 1.0f}};
    b.Planes = {{{0, 0, 1}, -9.0f}};
    MDF_tdst_Modifier* m = Cloth(b, {{0, 0, 0}, {3, 0, 0}});
    ASSERT_NE(m, nullptr);
    OBJ_tdst_GameObject* source = m_owner;
    OBJ_tdst_GameObject* copy = Make(OBJ_C_IdentityFlag_ExtendedObject | OBJ_C_IdentityFlag_BaseObject);
    // The copy needs matrices of its own before the list is copied, since its points are bound to
    // them then.
    OBJ_SetAdditionalMatrices(copy, 2, 0);
    MDF_CopyModifierList(copy, source);
    MDF_tdst_Cloth* c = Data(copy->pst_Extended->pst_Modifiers);
    MDF_tdst_Cloth* s = Data(m);
    // Different addresses show that the arrays were duplicated and not shared.
    EXPECT_NE(c->dst_Points, s->dst_Points);
    EXPECT_NE(c->dst_Links, s->dst_Links);
    EXPECT_NE(c->dst_Planes, s->dst_Planes);
    EXPECT_EQ(c->pst_Owner, copy);
    const auto* matrices = reinterpret_cast<MATH_tdst_Matrix*>(copy->pst_Base->pst_AddMatrices->p_Array.Get());
    EXPECT_EQ(c->dst_Points[1].pst_Pos, &matrices[1].st_T);
    EXPECT_EQ(c->dst_Links[0].f_Rest, 1.0f);
    // The source goes first and the copy is read afterwards: a shared plane array would be gone by
    // then. From here on m and s dangle.
    MDF_DestroyModifierList(source);
    EXPECT_EQ(c->dst_Planes[0].f_D, -9.0f);
}

TEST_F(ClothTest, CobsPushFreePointsOut)
{
    fix::ClothBlock b = Still();
    b.Points = {{0, 0, 0, 0}, {0, 1, 0, 0}, {1, 2, 0, 0}};
    MDF_tdst_Modifier* m = Cloth(b, {{0.5f, 0, 0}, {0, 0, 0}, {0.2f, 0, 0}});
    ASSERT_NE(m, nullptr);
    MDF_tdst_Cloth* c = Data(m);
    // Set by hand, since CollideObject is called directly here without a pass of the cloth before
    // it.
    MTX_SetIdentity(&c->st_InvOwner);

    OBJ_tdst_GameObject* ball = Static(SphereCob({0, 0, 0}, 1.0f), {0, 0, 0}, {-1, -1, -1}, {1, 1, 1});
    // Without the cloth bit of the object nothing happens.
    EXPECT_EQ(MDF_Cloth_CollideObject(c, ball), 0);
    ball->pst_Extended->uw_FlagsA |= 0x8000;
    // The first point is 0.5 from the centre of a ball of radius 1 and is pushed out along that
    // line to x = 1. The second has no direction to be pushed in.
    EXPECT_EQ(MDF_Cloth_CollideObject(c, ball), 1);
    ExpectVecNear(AddMatrix(0)->st_T, 1, 0, 0);
    ExpectVecNear(AddMatrix(1)->st_T, 0, 0, 0);    // at the centre: left alone
    ExpectVecNear(AddMatrix(2)->st_T, 0.2f, 0, 0); // fixed

    OBJ_tdst_GameObject* box = Static(BoxCob({-1, -1, -1}, {1, 1, 1}), {10, 0, 0}, {-1, -1, -1}, {1, 1, 1});
    box->pst_Extended->uw_FlagsA |= 0x8000;
    EXPECT_EQ(MDF_Cloth_CollideObject(c, box), 0); // too far for the coarse test
    // Moved back within reach, the box now spans -1 to 1 in x and y and -0.5 to 1.5 in z.
    OBJ_pst_GetGlobalMatrix(box)->st_T = {0, 0, 0.5f};
    // The way out is 0.3 through +Z against 0.5 through +X, so z becomes 1.5.
    AddMatrix(0)->st_T = {0.5f, 0.2f, 1.2f};  // nearest face +Z
    // The way out is 0.2 through -X, shorter than through any other face, so x becomes -1.
    AddMatrix(1)->st_T = {-0.8f, 0.1f, 0.4f}; // nearest face -X
    EXPECT_EQ(MDF_Cloth_CollideObject(c, box), 1);
    ExpectVecNear(AddMatrix(0)->st_T, 0.5f, 0.2f, 1.5f);
    ExpectVecNear(AddMatrix(1)->st_T, -1.0f, 0.1f, 0.4f);

    // A mesh floor at z = 0 lifts a point just under it.
    OBJ_tdst_GameObject* floor =
        Static(Mesh({{-5, -5, 0}, {5, -5, 0}, {0, 5, 0}}, {0, 1, 2}), {0, 0, 0}, {-5, -5, -1}, {5, 5, 1});
    floor->pst_Extended->uw_FlagsA |= 0x8000;
    AddMatrix(0)->st_T = {0, 0, -0.1f};
    AddMatrix(1)->st_T = {0, 0, -0.5f}; // deeper than the mesh reaches
    // One moved point is enough for a result of 1, though the deeper one stays where it was.
    EXPECT_EQ(MDF_Cloth_CollideObject(c, floor), 1);
    ExpectVecNear(AddMatrix(0)->st_T, 0, 0, 0);
    ExpectVecNear(AddMatrix(1)->st_T, 0, 0, -0.5f);
}
