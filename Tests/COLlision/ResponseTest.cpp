// The answer of dynamics to collision reports: sliding, bouncing, the slope
// limit, one report per pair and kind, and the impulse between rigid bodies.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "COLpass.h"
#include "COLreport.h"
#include "ColSceneSupport.h"
#include "DYNmain.h"
#include "DYNresponse.h"
#include "PCClock.h"

namespace
{
// Checks how a moving body's speed changes when collision reports are answered, from the response
// to a single normal up to whole frames with a ball on a floor. Most tests build bodies of unit
// mass, write reports straight into the world's array, let dynamics answer them and compare the
// speeds left over. The last test goes through the real passes instead, so its reports come from
// collision detection.
const MATH_tdst_Vector kUp = {0, 0, 1};

class ResponseTest : public ColSceneTest
{
protected:
    void SetUp() override
    {
        ColSceneTest::SetUp();
        // Report() uses this count as its next free slot, so it has to start at zero.
        m_world->st_Collision.ul_NbReports = 0;
    }

    // A dynamic object of unit mass moving at v; flags add sub-records.
    OBJ_tdst_GameObject* Body(MATH_tdst_Vector v, uint32_t flags = 0)
    {
        OBJ_tdst_GameObject* o = MakeInWorld(0x1000 | 0x2000 | 0x4);
        DYN_tdst_Dyna* d = Dyna(o);
        // Flags such as DYN_C_Response and DYN_C_Rotation bring their sub-records into being here;
        // without the flag a test must not touch the record.
        DYN_SetFlags(d, d->ul_Flags | flags, d->ul_Flags);
        // With an inverse mass of 1, momentum and speed have the same numbers. It is set before
        // DYN_SetSpeed, as are the limits that would otherwise cap the speed.
        d->f_InvMass = 1.0f;
        d->f_MaxSpeed = d->f_MaxVerticalSpeed = DYN_C_NoLimit;
        DYN_SetSpeed(d, &v);
        return o;
    }
    static DYN_tdst_Dyna* Dyna(OBJ_tdst_GameObject* o) { return o->pst_Base->pst_Dyna; }
    static MATH_tdst_Vector SpeedOf(OBJ_tdst_GameObject* o)
    {
        MATH_tdst_Vector v;
        DYN_GetSpeed(Dyna(o), &v);
        return v;
    }
    void Report(OBJ_tdst_GameObject* a, OBJ_tdst_GameObject* b, MATH_tdst_Vector normal, uint32_t flags,
                MATH_tdst_Vector point = {0, 0, 0})
    {
        // Writing the slot directly bypasses COL_AddReport, so no duplicate marking alters the
        // flags a test asked for. There is no check against a full array.
        COL_tdst_Report& r = COL_pst_Reports(m_world)[m_world->st_Collision.ul_NbReports++];
        // Slots are used again after a test sets the count back to zero, so old contents are wiped
        // first.
        r = COL_tdst_Report{};
        r.pst_A = a;
        r.pst_B = b;
        r.st_Normal = normal;
        r.st_Point = point;
        r.ul_Flags = flags;
    }
};

// The tolerance of 1e-4 applies to each component and absorbs rounding in the computed slopes.
void ExpectVector(const MATH_tdst_Vector& got, const MATH_tdst_Vector& want, const char* what)
{
    EXPECT_NEAR(got.x, want.x, 1e-4f) << what;
    EXPECT_NEAR(got.y, want.y, 1e-4f) << what;
    EXPECT_NEAR(got.z, want.z, 1e-4f) << what;
}
} // namespace

TEST_F(ResponseTest, ContactResponseByRecord)
{
    const float s20 = std::sin(20.0f * 3.14159265f / 180.0f), c20 = std::cos(20.0f * 3.14159265f / 180.0f);
    struct Case
    {
        const char* what;
        bool response;
        float restitution, slopeLimit;
        MATH_tdst_Vector v, normal, expected;
    };
    // Sliding removes only the part of the speed along the normal: (3, 0, -5) on flat ground keeps
    // (3, 0, 0). In the bounce cases the speed is 1, so the rebound equals the restitution, and
    // the cut lies just above 0.01. On the 20-degree slope cos 20 is about 0.94: over a limit of
    // 0.9 the normal is taken as straight up and all the speed goes, while a limit of 1 leaves
    // about (1.61, 0, -0.58).
    const std::vector<Case> cases = {
        {"no response record stops dead", false, 0, 1, {3, 0, -5}, kUp, {0, 0, 0}},
        {"the defaults slide", true, 0, 1, {3, 0, -5}, kUp, {3, 0, 0}},
        {"moving away keeps its speed", false, 0, 1, {3, 0, 5}, kUp, {3, 0, 5}},
        {"a speed of 1e-7 is none", true, 0, 1, {1e-7f, 0, -1e-7f}, {1, 0, 0}, {0, 0, 0}},
        {"a bounce of 0.5", true, 0.5f, 1, {0, 0, -1}, kUp, {0, 0, 0.5f}},
        {"a bounce of 0.01 is dropped", true, 0.01f, 1, {0, 0, -1}, kUp, {0, 0, 0}},
        {"a bounce of 0.011 is kept", true, 0.011f, 1, {0, 0, -1}, kUp, {0, 0, 0.011f}},
        // A 20-degree slope under a limit of 0.9 counts as flat: no sliding down.
        {"20 degrees with limit 0.9", true, 0, 0.9f, {0, 0, -5}, {s20, 0, c20}, {0, 0, 0}},
        {"20 degrees with limit 1", true, 0, 1, {0, 0, -5}, {s20, 0, c20}, {5 * c20 * s20, 0, -5 * s20 * s20}},
    };
    for (const Case& c : cases)
    {
        OBJ_tdst_GameObject* o = Body(c.v, c.response ? uint32_t{DYN_C_Response} : 0u);
        // The response record is there only when its flag was set, so the cases without one must
        // skip these writes.
        if (c.response)
        {
            Dyna(o)->pst_Response->f_Restitution = c.restitution;
            Dyna(o)->pst_Response->f_SlopeLimit = c.slopeLimit;
        }
        MATH_tdst_Vector out;
        DYN_ContactResponse(Dyna(o), &out, &c.normal, 2);
        ExpectVector(out, c.expected, c.what);
    }
}

TEST_F(ResponseTest, TheNormalIsBlendedTowardsUpJustBelowTheLimit)
{
    OBJ_tdst_GameObject* o = Body({0, 0, 0}, DYN_C_Response);
    Dyna(o)->pst_Response->f_SlopeLimit = 0.9f;
    const MATH_tdst_Vector down = {0, 0, -1};
    // b = 0.875, halfway between f = 0.85 and c = 0.9.
    const MATH_tdst_Vector n = {std::sqrt(1.0f - 0.875f * 0.875f), 0, 0.875f};
    MATH_tdst_Vector out;
    DYN_AdjustContactNormal(Dyna(o), &out, &n, &down, 1);
    // The weight is (0.875 - 0.85) / (0.9 - 0.85) = 0.5, so the result is the plain average of the
    // normal and up. It is not brought back to unit length: z is 0.9375 and x about 0.242.
    ExpectVector(out, {n.x / 2, 0, (0.875f + 1.0f) / 2}, "halfway");
    // 0.8 lies under the start of the blend at 0.85, so the normal comes back unchanged.
    const MATH_tdst_Vector steep = {0.6f, 0, 0.8f};
    DYN_AdjustContactNormal(Dyna(o), &out, &steep, &down, 1);
    ExpectVector(out, steep, "below the blend");
    // Gravity sets the up direction: sideways gravity makes a wall the ground.
    DYN_SetFlags(Dyna(o), Dyna(o)->ul_Flags | DYN_C_ForcesRecord, Dyna(o)->ul_Flags);
    Dyna(o)->pst_Forces->st_Gravity = {-9.81f, 0, 0};
    const MATH_tdst_Vector v = {-2, 0, 1}, wall = {1, 0, 0};
    DYN_SetSpeed(Dyna(o), &v);
    DYN_ContactResponse(Dyna(o), &out, &wall, 2);
    // Up is now +X, so the wall takes away the -2 that runs into it and leaves the 1 along Z.
    ExpectVector(out, {0, 0, 1}, "sideways gravity");
}

TEST_F(ResponseTest, OnlyTheLastReportOfAPairAndKindIsAnswered)
{
    OBJ_tdst_GameObject* b = Static(BoxCob({-1, -1, -1}, {1, 1, 1}), {0, 0, 0}, {-1, -1, -1}, {1, 1, 1});
    // Two wall reports: answering the first stops x, then nothing is left to slide.
    OBJ_tdst_GameObject* a = Body({5, 0, 0}, DYN_C_Response);
    Report(a, b, {-1, 0, 0}, COL_C_Report_Wall);
    Report(a, b, {-0.6f, -0.8f, 0}, COL_C_Report_Wall);
    DYN_ApplyCollisionReports(m_world, 0);
    // The second normal meets the speed with 5 * -0.6 = -3; taking that part out gives (5 - 1.8,
    // -2.4, 0).
    ExpectVector(SpeedOf(a), {3.2f, -2.4f, 0}, "the later wall only");

    // A ground and a wall report of the same pair: both answered.
    m_world->st_Collision.ul_NbReports = 0;
    // The wall stops x and the ground stops z, so a zero speed needs both answers. Kinds are kept
    // apart when earlier reports of a pair are hidden.
    OBJ_tdst_GameObject* c = Body({5, 0, -5}, DYN_C_Response);
    Report(c, b, {-1, 0, 0}, COL_C_Report_Wall);
    Report(c, b, kUp, COL_C_Report_Ground);
    DYN_ApplyCollisionReports(m_world, 0);
    ExpectVector(SpeedOf(c), {0, 0, 0}, "ground and wall");

    // A later report that is itself not answered still hides the earlier one.
    m_world->st_Collision.ul_NbReports = 0;
    // Without a response record one answered report would stop this body dead, so an unchanged 5
    // proves that neither was answered.
    OBJ_tdst_GameObject* d = Body({5, 0, 0});
    Report(d, b, {-1, 0, 0}, COL_C_Report_Wall);
    Report(d, b, {-1, 0, 0}, COL_C_Report_Wall | COL_C_Report_Ignored);
    DYN_ApplyCollisionReports(m_world, 0);
    ExpectVector(SpeedOf(d), {5, 0, 0}, "hidden by an ignored report");

    // Reports of the collision-map pass never change momenta, nor do those
    // before the first index.
    m_world->st_Collision.ul_NbReports = 0;
    OBJ_tdst_GameObject* e = Body({0, 0, -5});
    OBJ_tdst_GameObject* f = Body({0, 0, -5});
    // The order matters: f's report takes index 0 and is skipped by the first index of 1, while
    // e's at index 1 is reached and turned down for its flag alone.
    Report(f, b, kUp, COL_C_Report_Ground);
    Report(e, b, kUp, COL_C_Report_Ground | COL_C_Report_ColMapPass);
    DYN_ApplyCollisionReports(m_world, 1);
    ExpectVector(SpeedOf(e), {0, 0, -5}, "probe report");
    ExpectVector(SpeedOf(f), {0, 0, -5}, "before the first index");
}

TEST_F(ResponseTest, ReportsAreSortedMostOpposedFirst)
{
    OBJ_tdst_GameObject* b = Static(BoxCob({-1, -1, -1}, {1, 1, 1}), {0, 0, 0}, {-1, -1, -1}, {1, 1, 1});
    OBJ_tdst_GameObject* a = Body({0, 0, -5});
    OBJ_tdst_GameObject* other = Body({0, 0, 0});
    Report(a, b, {1, 0, 0}, COL_C_Report_Wall);
    Report(other, b, kUp, COL_C_Report_Ground);
    Report(a, b, {0, 0.6f, 0.8f}, COL_C_Report_Ground);
    // This normal is the most opposed to a's speed, at -5 against -4 for the ground report before
    // it, yet it sorts last because it is redundant.
    Report(a, b, {0, 0.0005f, 1}, COL_C_Report_Ground | COL_C_Report_Redundant);
    DYN_SortReportsBySpeed(m_world);
    const COL_tdst_Report* r = COL_pst_Reports(m_world);
    EXPECT_FLOAT_EQ(r[0].st_Normal.z, 0.8f);
    // The report of the other body stays in slot 1 while a's reports change places around it.
    EXPECT_EQ(r[1].pst_A.Get(), other);
    EXPECT_FLOAT_EQ(r[2].st_Normal.x, 1.0f);
    EXPECT_FLOAT_EQ(r[3].st_Normal.y, 0.0005f);
}

TEST_F(ResponseTest, RigidBodiesExchangeAnImpulseAtWalls)
{
    // Unit masses, no rotation: the normal speeds are exchanged, and both
    // become active.
    OBJ_tdst_GameObject* a = Body({2, 1, 0}, DYN_C_RigidContacts);
    OBJ_tdst_GameObject* b = Body({-1, 0, 0}, DYN_C_RigidContacts);
    // Clearing the active bits first means the checks below can pass only if the impulse sets
    // them.
    Dyna(a)->ul_Flags &= ~DYN_C_Active;
    Dyna(b)->ul_Flags &= ~DYN_C_Active;
    // The normal leans up by 0.2, yet neither body gains vertical speed: for a wall the push stays
    // horizontal. Along X, 2 and -1 change places, and a's 1 along Y is kept.
    Report(a, b, {-1, 0, 0.2f}, COL_C_Report_Wall, {1, 0, 0});
    DYN_ApplyCollisionReports(m_world, 0);
    ExpectVector(SpeedOf(a), {-1, 1, 0}, "a");
    ExpectVector(SpeedOf(b), {2, 0, 0}, "b");
    EXPECT_TRUE(Dyna(a)->ul_Flags & DYN_C_Active);
    EXPECT_TRUE(Dyna(b)->ul_Flags & DYN_C_Active);

    // Separating bodies keep their speeds.
    m_world->st_Collision.ul_NbReports = 0;
    // After the exchange a moves at -1 and b at 2, so they already part and a second impulse must
    // not pull them back.
    Report(a, b, {-1, 0, 0}, COL_C_Report_Wall, {1, 0, 0});
    DYN_ApplyCollisionReports(m_world, 0);
    ExpectVector(SpeedOf(a), {-1, 1, 0}, "separating a");
    ExpectVector(SpeedOf(b), {2, 0, 0}, "separating b");

    // Only B rigid: B takes the impulse, A answers alone (and, without a
    // response record, stops).
    m_world->st_Collision.ul_NbReports = 0;
    OBJ_tdst_GameObject* c = Body({3, 0, 0});
    OBJ_tdst_GameObject* d = Body({0, 0, 0}, DYN_C_RigidContacts);
    Report(c, d, {-1, 0, 0}, COL_C_Report_Wall);
    DYN_ApplyCollisionReports(m_world, 0);
    ExpectVector(SpeedOf(c), {0, 0, 0}, "c");
    // d receives the full 3 although c ends at rest, so the impulse has to come from c's speed
    // before its own response stops it.
    ExpectVector(SpeedOf(d), {3, 0, 0}, "d");
}

TEST_F(ResponseTest, TheImpulseTurnsBodiesWithRotation)
{
    OBJ_tdst_GameObject* a = Body({2, 0, 0}, DYN_C_RigidContacts | DYN_C_Rotation);
    OBJ_tdst_GameObject* b = Body({0, 0, 0}, DYN_C_RigidContacts);
    DYN_tdst_Rotation* rot = Dyna(a)->pst_Rotation;
    // Starting from zero makes the sign checked below the work of the impulse alone.
    rot->st_AngularMomentum = {0, 0, 0};
    // A contact off the centre line: the push turns A about Z.
    const MATH_tdst_Vector normal = {-1, 0, 0}, point = {1, 1, 0};
    MATH_tdst_Vector va, vb;
    // The new speeds come back in va and vb, while the turning goes straight into A's rotation
    // record. For a body centred on the origin, a push j along -X at y = 1 turns it by +j about Z.
    DYN_PairImpulse(&va, &vb, Dyna(a), Dyna(b), OBJ_pst_GetGlobalMatrix(a), OBJ_pst_GetGlobalMatrix(b), &normal, &point,
                    1);
    EXPECT_LT(va.x, 2.0f);
    EXPECT_GT(vb.x, 0.0f);
    // The changes in speed match because both masses are 1; with unequal masses only the changes
    // in momentum would.
    EXPECT_NEAR(va.x - 2.0f, -vb.x, 1e-5f); // the same impulse, opposite ways
    EXPECT_GT(rot->st_AngularMomentum.z, 0.0f);
    EXPECT_TRUE(std::isfinite(va.x) && std::isfinite(rot->st_AngularMomentum.z));
}

TEST_F(ResponseTest, AnObjectWithoutInverseMassKeepsAFiniteMomentum)
{
    OBJ_tdst_GameObject* b = Static(BoxCob({-1, -1, -1}, {1, 1, 1}), {0, 0, 0}, {-1, -1, -1}, {1, 1, 1});
    OBJ_tdst_GameObject* a = Body({0, 0, -1}, DYN_C_Response);
    // This comes after Body(), which needs a usable mass to set the speed. Turning a speed into
    // momentum divides by the inverse mass, so at 0 an unguarded division would leave an infinity
    // or NaN.
    Dyna(a)->f_InvMass = 0.0f;
    Report(a, b, kUp, COL_C_Report_Ground);
    DYN_ApplyCollisionReports(m_world, 0);
    EXPECT_TRUE(std::isfinite(Dyna(a)->st_Momentum.z));
}

TEST_F(ResponseTest, AFallingBallComesToRestOnTheFloorThroughTheWholeFrame)
{
    // The frame time is global state that the passes read; 180 frames of 1/60 make 3 seconds.
    g_PCClock.m_f_FrameSeconds = 1.0f / 60.0f;
    // Two triangles form a square reaching 10 each way. At a speed of 1 the ball slides 3 units at
    // most, so it cannot run off the edge.
    Static(Mesh({{-10, -10, 0}, {10, -10, 0}, {10, 10, 0}, {-10, 10, 0}}, {0, 1, 2, 0, 2, 3}), {0, 0, 0},
           {-10, -10, -0.1f}, {10, 10, 0.1f});
    OBJ_tdst_GameObject* ball = Faller({0, 0, 2}, 0.5f);
    DYN_tdst_Dyna* d = Dyna(ball);
    DYN_SetFlags(d, d->ul_Flags | DYN_C_Response, d->ul_Flags);
    const MATH_tdst_Vector along = {1, 0, 0};
    DYN_SetSpeed(d, &along);
    COL_BroadPhase_SortAxes(m_world->pst_BroadPhase);
    for (int frame = 0; frame < 180; frame++)
    {
        // Dynamics moves the bodies first, the collision passes then report the contacts, and the
        // answer corrects the speeds before the next move. Answering earlier would work on the
        // contacts of the previous frame.
        DYN_WorldPass(m_world);
        COL_WorldPass(m_world);
        COL_ColMapVsColMapPass(m_world);
        DYN_ApplyCollisionReports(m_world, 0);
        // The radius is 0.5, so the centre may sink 0.05 below its resting height in a frame, and
        // the assertion stops at the first frame that goes deeper.
        ASSERT_GT(OBJ_pst_GetGlobalMatrix(ball)->st_T.z, 0.45f) << frame;
    }
    // Resting: no speed into the floor, and the slide along it kept (only
    // the friction of the dynamics step slows it).
    EXPECT_NEAR(SpeedOf(ball).z, 0.0f, 0.2f);
    EXPECT_GT(SpeedOf(ball).x, 0.04f);
    EXPECT_NEAR(OBJ_pst_GetGlobalMatrix(ball)->st_T.z, 0.5f, 0.02f);
}
