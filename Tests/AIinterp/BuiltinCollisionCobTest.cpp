// Cob switches and pushable boxes: the still test, the active cobs, the push
// along a guiding edge, settling, and the edges turned to the face the box
// rests on.
#include "AIfunctions_col.h"
#include "AIfunctions_dyn.h"
#include "BuiltinCollisionSupport.h"
#include "COLlineevt.h"

namespace
{
using namespace bt;

class BuiltinCob : public CollisionTest
{
protected:
    void SetUp() override
    {
        CollisionTest::SetUp();
        m_Box = MakeInWorld(OBJ_C_IdentityFlag_Dyna);
        Activate(m_Box, {-1, -1, -1}, {1, 1, 1});
        AI_gpst_CurrentGameObject = m_Box;
    }
    void TearDown() override
    {
        AI_DYNChangeFlags(m_Box, 0, 0x30004);
        CollisionTest::TearDown();
    }
    // A unit-mass box of half size 1 with its centre of mass at its origin,
    // under gravity (0, 0, -10).
    DYN_tdst_Rotation* MakeTumbling()
    {
        AI_DYNChangeFlags(m_Box, 0x30004, 0);
        DYN_tdst_Dyna* d = AI_COLGetDynamics(m_Box);
        d->pst_Forces->st_Gravity = {0, 0, -10};
        DYN_tdst_Rotation* r = d->pst_Rotation;
        MTX_SetIdentity(&r->st_Inertia);
        r->st_Inertia.st_X.x = r->st_Inertia.st_Y.y = r->st_Inertia.st_Z.z = 8.0f / 3.0f;
        r->st_CenterOfMass = {0, 0, 0};
        return r;
    }
    OBJ_tdst_GameObject* m_Box = nullptr;
};

TEST_F(BuiltinCob, StillUntilItMovesOrTurns)
{
    OBJ_tdst_GameObject* zoned = Zoned(ZoneSetOf({SphereZone({0, 0, 0}, 1)}), {0, 0, 0}, 0,
                                       OBJ_C_IdentityFlag_ZDE | OBJ_C_IdentityFlag_Dyna);
    EXPECT_EQ(Get(m_Box, 11185).Int(), 1); // no zones: nothing to compare
    OBJ_pst_GetGlobalMatrix(zoned)->st_T = {3, 0, 0};
    EXPECT_EQ(Get(zoned, 11185).Int(), 0);
    Call(zoned, 11115, Vec(3, 0, 0.00005f));
    EXPECT_EQ(Get(zoned, 11185).Int(), 1);
    AI_DYNChangeFlags(zoned, 0x10000, 0);
    MATH_tdst_Vector spin = {0, 0, 0.5f};
    AI_COLGetDynamics(zoned)->pst_Rotation->st_AngularMomentum = spin;
    EXPECT_EQ(AI_COLObjectIsStill(zoned), 0);
    AI_DYNChangeFlags(zoned, 0, 0x10000);
}

TEST_F(BuiltinCob, SwitchedOffCobsAreNotHit)
{
    COL_tdst_GameMaterialTable* table = ReadMaterials({{0, 0x1, 0, 0, 0, 0, 0}});
    OBJ_tdst_GameObject* wall = Solid({WallCob(2), BoxCob({-1, -1, -1}, {1, 1, 1})}, {3, 0, 0}, {-1, -2, -2},
                                      {1, 2, 2}, table);
    MATH_tdst_Vector o = {0, 0, 0}, ray = {10, 0, 0};
    EXPECT_EQ(AI_COLRayCastVector(m_Box, &o, &ray, -1, 0, 0, 1), wall);
    EXPECT_EQ(Get(wall, 11303).Int(), 255);
    EXPECT_EQ(Get(wall, 11190).Int(), COL_C_Cob_HasMaterials);
    Call(wall, 11302, {Int(0), Int(255)});
    EXPECT_EQ(Get(wall, 11303).Int(), 0);
    EXPECT_EQ(AI_COLRayCastVector(m_Box, &o, &ray, -1, 0, 0, 1), nullptr);
    AI_COLChangeActiveCobs(wall, 0x101, 0);
    EXPECT_EQ(AI_COLGetActiveCobs(wall), 1);
    EXPECT_EQ(AI_COLRayCastVector(m_Box, &o, &ray, -1, 0, 0, 1), wall);
    // Without a collision map: defaults.
    EXPECT_EQ(AI_COLGetActiveCobs(m_Box), 0);
    EXPECT_EQ(AI_COLGetFirstCobFlags(m_Box), 0);
}

TEST_F(BuiltinCob, AlignNeedsGroundAndSpin)
{
    EXPECT_EQ(Get(m_Box, 11187).Int(), 0); // no rotation record
    DYN_tdst_Rotation* r = MakeTumbling();
    r->st_AngularMomentum = {0, 2, 0};
    EXPECT_EQ(Get(m_Box, 11187).Int(), 0); // in the air
    EXPECT_VEC_NEAR(r->st_AngularMomentum, 0, 2, 0, 0.0f);
    EXPECT_EQ(r->ul_Flags & 1u, 0u);

    OBJ_tdst_GameObject* ground = MakeInWorld();
    Report(m_Box, ground, 0x40);
    // Tipped about Y: its X axis leans up; the spin turns it back down.
    MATH_tdst_Matrix* m = OBJ_pst_GetGlobalMatrix(m_Box);
    const float c = std::cos(0.3f), s = std::sin(0.3f);
    m->st_X = {c, 0, s};
    m->st_Z = {-s, 0, c};
    m->ul_Type |= MATH_Cul_Rotation;
    r->st_AngularMomentum = {2, 0, 0};
    EXPECT_EQ(AI_COLBoxAlign(m_Box), 1);
    EXPECT_EQ(r->ul_Flags & 1u, 1u);
    // Z leads (largest vertical part): Z x up, scaled to the old length.
    EXPECT_VEC_NEAR(r->st_AngularMomentum, 0, 2, 0, 1e-5f);
    r->st_AngularMomentum = {0, 0, 0};
    EXPECT_EQ(AI_COLBoxAlign(m_Box), 0);
}

TEST_F(BuiltinCob, StepPushesAlongTheGuidingEdgeUnderTheBox)
{
    EXPECT_EQ(Get(m_Box, 11186, {Float(2), Float(3)}).Int(), 0);
    DYN_tdst_Rotation* r = MakeTumbling();
    EXPECT_EQ(AI_COLBoxStep(m_Box, 2, 3), 0); // no contact
    OBJ_tdst_GameObject* ground = MakeInWorld();
    Report(m_Box, ground, 0x40, {0, 0, 1}, {0.9f, 0, -1});
    EXPECT_EQ(AI_COLBoxStep(m_Box, 2, 3), 0); // no edge under it

    // An edge of the floor running the way the box is pushed (from the
    // contact towards the centre of mass), and one across it.
    fix::Cob floor = WallCob(0.5f);
    fix::LineEvt across, along;
    across.End0 = {0.9f, -1, -1};
    across.End1 = {0.9f, 1, -1};
    across.Direction = {0, 1, 0};
    along.End0 = {1, 0, -1};
    along.End1 = {0, 0, -1};
    along.Direction = {-1, 0, 0};
    floor.LineEvts = {across, along};
    Solid({floor}, {0, 0, 0}, {-2, -2, -2}, {2, 2, 0});
    EXPECT_EQ(Get(m_Box, 11186, {Float(2), Float(3)}).Int(), 1);
    EXPECT_VEC_NEAR(r->st_Torque, 0, -3, 0, 1e-5f);
    MATH_tdst_Vector speed;
    EXPECT_VEC_NEAR(*AI_DYNGetSpeed(m_Box, &speed), -2, 0, 0, 1e-5f);
}

TEST_F(BuiltinCob, ReseatingTurnsTheEdgesToTheFaceBelow)
{
    fix::Cob body = BoxCob({-1, -1, -1}, {1, 1, 1});
    fix::LineEvt edge;
    edge.Type = 2;
    edge.End0 = {1, -1, -1};
    edge.End1 = {1, 1, -1};
    edge.Direction = {0, 1, 0};
    body.LineEvts = {edge};
    OBJ_tdst_GameObject* box = Solid({body}, {5, 0, 0}, {-1, -1, -1}, {1, 1, 1});
    box->ul_IdentityFlags |= OBJ_C_IdentityFlag_Dyna;
    box->pst_Base->pst_Dyna = AI_COLGetDynamics(m_Box);
    MakeTumbling();
    EXPECT_VEC_NEAR(Get(box, 11189).Vector(), 5, 0, 0, 0.0f);

    // Rolled a quarter turn about X: its Y axis points up.
    MATH_tdst_Matrix* m = OBJ_pst_GetGlobalMatrix(box);
    m->st_Y = {0, 0, 1};
    m->st_Z = {0, -1, 0};
    m->ul_Type |= MATH_Cul_Rotation;
    Call(box, 11188, {});
    const COL_LineEvtSegment* e = COL_GetLineEvtList(box)->ppst_Events.Get()[0];
    // A turn of -90 degrees about local X, (x, y, z) -> (x, z, -y): the
    // bottom edge goes to the face now below, local y = -1.
    EXPECT_VEC_NEAR(e->st_End0, 1, -1, 1, 1e-5f);
    EXPECT_VEC_NEAR(e->st_End1, 1, -1, -1, 1e-5f);
    EXPECT_VEC_NEAR(e->st_Normal, 0, 0, -1, 1e-5f);
    // About the centre of mass at the origin the turn moves no origin.
    EXPECT_VEC_NEAR(Get(box, 11189).Vector(), 5, 0, 0, 1e-5f);
    AI_COLGetDynamics(m_Box)->pst_Rotation->st_CenterOfMass = {0, 0, 1};
    MATH_tdst_Vector origin;
    // Pivot (0, 0, 1): the turn's translation (0, -1, 1) placed by the box.
    EXPECT_VEC_NEAR(*AI_COLBoxGetReseatOrigin(box, &origin), 5, -1, -1, 1e-5f);
    box->pst_Base->pst_Dyna = nullptr;
    box->ul_IdentityFlags &= ~OBJ_C_IdentityFlag_Dyna;
}

TEST_F(BuiltinCob, RealignStandsATippedBoxUprightWhereTheReseatOriginSays)
{
    fix::Cob body = BoxCob({-1, -1, -1}, {1, 1, 1});
    fix::LineEvt edge;
    edge.Type = 2;
    edge.End0 = {1, -1, -1};
    edge.End1 = {1, 1, -1};
    edge.Direction = {0, 1, 0};
    body.LineEvts = {edge};
    OBJ_tdst_GameObject* box = Solid({body}, {5, 0, 0}, {-1, -1, -1}, {1, 1, 1});
    // Without rotation dynamics nothing moves.
    MATH_tdst_Matrix* m = OBJ_pst_GetGlobalMatrix(box);
    m->st_Y = {0, 0, 1};
    m->st_Z = {0, -1, 0};
    m->ul_Type |= MATH_Cul_Rotation;
    AI_COLBoxRealign(box);
    EXPECT_VEC_NEAR(m->st_Z, 0, -1, 0, 0.0f);

    box->ul_IdentityFlags |= OBJ_C_IdentityFlag_Dyna;
    box->pst_Base->pst_Dyna = AI_COLGetDynamics(m_Box);
    MakeTumbling()->st_CenterOfMass = {0, 0, 1};
    AI_COLBoxReseatEdges(box);
    MATH_tdst_Vector origin;
    const MATH_tdst_Vector expected = *AI_COLBoxGetReseatOrigin(box, &origin);
    AI_COLBoxRealign(box);
    m = OBJ_pst_GetGlobalMatrix(box);
    EXPECT_VEC_NEAR(m->st_Z, 0, 0, 1, 1e-5f);
    EXPECT_VEC_NEAR(m->st_X, 1, 0, 0, 1e-5f);
    EXPECT_VEC_NEAR(m->st_T, expected.x, expected.y, expected.z, 1e-5f);
    // Upright, the edges are those it was loaded with and the origin stays.
    const COL_LineEvtSegment* e = COL_GetLineEvtList(box)->ppst_Events.Get()[0];
    EXPECT_VEC_NEAR(e->st_End0, 1, -1, -1, 1e-5f);
    EXPECT_VEC_NEAR(e->st_End1, 1, 1, -1, 1e-5f);
    EXPECT_VEC_NEAR(*AI_COLBoxGetReseatOrigin(box, &origin), expected.x, expected.y, expected.z, 1e-5f);
    AI_COLBoxRealign(box);
    EXPECT_VEC_NEAR(m->st_T, expected.x, expected.y, expected.z, 1e-5f);
    box->pst_Base->pst_Dyna = nullptr;
    box->ul_IdentityFlags &= ~OBJ_C_IdentityFlag_Dyna;
}
} // namespace
