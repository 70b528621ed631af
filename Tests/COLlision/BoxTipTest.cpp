// Pushable boxes: the edge rule, the half extents from the inertia and the
// alignment on landing.
#include <cmath>

#include <gtest/gtest.h>

#include "COLcontext.h"
#include "COLreport.h"
#include "COLstruct.h"
#include "DYNboxtip.h"
#include "DYNmain.h"
#include "DYNrotation.h"
#include "OBJgameobject.h"
#include "ObjTestSupport.h"
#include "WORstruct.h"

namespace
{
class BoxTipTest : public WorldTest
{
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        COL_gst_Context.pst_World = m_world;
        COL_gst_Context.l_NbReports = 0;
        COL_gst_Context.l_FirstReport = 0;
        COL_gst_Context.l_IterationRange = 0;
        COL_gst_Context.pst_Cob = nullptr;
        m_world->st_Collision.ul_NbReports = 0;
    }
    OBJ_tdst_GameObject* Box(bool rotating = true)
    {
        OBJ_tdst_GameObject* o = MakeInWorld(0x1000 | 0x2000 | 0x4);
        DYN_tdst_Dyna* d = COL_pst_GetDyna(o);
        if (rotating)
            DYN_SetFlags(d, d->ul_Flags | DYN_C_Rotation, d->ul_Flags);
        return o;
    }
    void Ground(OBJ_tdst_GameObject* o)
    {
        COL_gst_Context.pst_A = o;
        COL_gst_Context.pst_B = Make(0x1000 | 0x2000);
        const MATH_tdst_Vector point = {0, 0, 0}, normal = {0, 0, 1}, correction = {0, 0, 0};
        COL_AddReport(&point, &normal, &correction, 0, 0x40, -1, -1, &COL_gst_Context);
    }
};

TEST_F(BoxTipTest, EdgeRule)
{
    const float deg = 3.14159265f / 180.0f;
    const struct
    {
        float distance, degrees;
        bool qualifies;
    } cases[] = {{0.0f, 11.0f, true}, {0.0f, 12.0f, false}, {0.22f, 0.0f, true}, {0.23f, 0.0f, false}};
    for (const auto& c : cases)
        EXPECT_EQ(DYN_BoxTipEdgeQualifies(c.distance * c.distance, std::cos(c.degrees * deg)), c.qualifies)
            << c.distance << " " << c.degrees;
}

TEST_F(BoxTipTest, HalfExtentsUndoTheInertia)
{
    // Inertia of a 2 x 4 x 6 box of mass 2, as the rotation data builds it.
    MATH_tdst_Matrix inertia{};
    const float f = 2.0f / 3.0f;
    inertia.st_X.x = (16 + 36) * f;
    inertia.st_Y.y = (36 + 4) * f;
    inertia.st_Z.z = (4 + 16) * f;
    const MATH_tdst_Vector h = DYN_BoxHalfExtents(&inertia, 0.5f);
    EXPECT_NEAR(h.x, 1.0f, 1e-5f);
    EXPECT_NEAR(h.y, 2.0f, 1e-5f);
    EXPECT_NEAR(h.z, 3.0f, 1e-5f);
    // A flat box may round to a negative side: no square root of it.
    inertia.st_X.x = 1.0f;
    inertia.st_Y.y = 1.0f;
    inertia.st_Z.z = 2.0000002f;
    const MATH_tdst_Vector flat = DYN_BoxHalfExtents(&inertia, 1.0f);
    EXPECT_EQ(flat.z, 0.0f);
    EXPECT_TRUE(std::isfinite(flat.x));
}

TEST_F(BoxTipTest, TipNeedsRotationAContactAndAnEdge)
{
    EXPECT_EQ(DYN_BoxTipStep(Box(false), 1.0f, 1.0f), 0);
    OBJ_tdst_GameObject* o = Box();
    DYN_tdst_Dyna* d = COL_pst_GetDyna(o);
    EXPECT_EQ(DYN_BoxTipStep(o, 1.0f, 1.0f), 0); // no contact
    Ground(o);
    EXPECT_EQ(DYN_BoxTipStep(o, 1.0f, 1.0f), 0); // no line event under it
    EXPECT_EQ(d->st_Momentum.x, 0.0f);
    EXPECT_EQ(d->pst_Rotation->st_Torque.x, 0.0f);
}

TEST_F(BoxTipTest, AlignOnlyOnTheGround)
{
    EXPECT_EQ(DYN_BoxAlign(Box(false)), 0);
    OBJ_tdst_GameObject* o = Box();
    DYN_tdst_Rotation* r = COL_pst_GetDyna(o)->pst_Rotation;
    // Lying on its side, tilted: X is the most vertical axis.
    MATH_tdst_Matrix* m = OBJ_pst_GetGlobalMatrix(o);
    const float s = std::sin(0.2f), c = std::cos(0.2f);
    m->st_X = {s, 0, c};
    m->st_Y = {0, 1, 0};
    m->st_Z = {-c, 0, s};
    m->ul_Type |= MATH_Cul_Rotation;
    r->st_AngularMomentum = {0, 3, 4};
    EXPECT_EQ(DYN_BoxAlign(o), 0); // in the air
    EXPECT_EQ(r->ul_Flags, 0u);
    Ground(o);
    EXPECT_EQ(DYN_BoxAlign(o), 1);
    EXPECT_EQ(r->ul_Flags & DYN_C_Rotation_Settle, DYN_C_Rotation_Settle);
    // X x up = (0, -s, 0): the spin keeps its size of 5, about -Y.
    EXPECT_NEAR(r->st_AngularMomentum.x, 0.0f, 1e-6f);
    EXPECT_NEAR(r->st_AngularMomentum.y, -5.0f, 1e-5f);
    EXPECT_NEAR(r->st_AngularMomentum.z, 0.0f, 1e-6f);
    r->st_AngularMomentum = {0, 0, 0};
    EXPECT_EQ(DYN_BoxAlign(o), 0);
}
} // namespace
