// The collision world pass on a small scene: a ground mesh, a wall mesh, a
// box cob and two falling spheres stepped with the dynamics.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "COLbroadphase.h"
#include "COLcontext.h"
#include "COLinit.h"
#include "COLload.h"
#include "COLpass.h"
#include "COLreport.h"
#include "COLvec.h"
#include "DYNmain.h"
#include "GEOcollision.h"
#include "Math/MATHmatrix.h"
#include "AIobject.h"
#include "OBJgameobject.h"
#include "ObjTestSupport.h"
#include "ColSceneSupport.h"
#include "PCClock.h"
#include "base/memory/Allocator.h"

namespace
{
// Steps small scenes through the dynamics and the collision pass and checks the reports, the
// corrected positions and the contact flags. Longer runs go through a frame helper that stands in
// for the speed response, while most other tests set the previous and current position by hand and
// run a single pass, so that penetration depth and approach side are exact. Two tests skip the
// pass and call the contact response on a hand-filled context. Reports pile up in the world and
// are looked up by the object they belong to.
class WorldPassTest : public ColSceneTest
{
protected:
    void SetUp() override
    {
        ColSceneTest::SetUp();
        // A fixed frame time keeps the step independent of the machine's speed; the exact
        // comparison of the replay test relies on it.
        g_PCClock.m_f_FrameSeconds = 1.0f / 60.0f;
    }

    // One world frame: dynamics, collision, and in place of the speed
    // response a stop of the vertical speed on the ground and of the
    // horizontal speed against a wall.
    void Frame()
    {
        DYN_WorldPass(m_world);
        COL_WorldPass(m_world);
        for (OBJ_tdst_GameObject* o : m_objects)
            if (DYN_tdst_Dyna* d = COL_pst_GetDyna(o))
            {
                MATH_tdst_Vector s;
                DYN_GetSpeed(d, &s);
                // Only the downward part is cut, so an object on the ground can still leave it
                // upwards.
                if (d->ul_Flags & DYN_C_OnGround)
                    s.z = std::fmax(s.z, 0.0f);
                // Cuts only speed towards +x, which fits a scene whose wall stands on that side;
                // moving away from it stays possible.
                if (d->ul_Flags & DYN_C_Blocked)
                    s.x = std::fmin(s.x, 0.0f);
                DYN_SetSpeed(d, &s);
            }
    }

    void Scene()
    {
        // Point order decides which way a face looks. Counted this way round the ground faces up,
        // and the wall's indices are swapped so that it faces -x, towards the spheres. The flat
        // meshes get bounds 0.1 thick on either side.
        ground = Static(Mesh({{-10, -10, 0}, {10, -10, 0}, {10, 10, 0}, {-10, 10, 0}}, {0, 1, 2, 0, 2, 3}), {0, 0, 0},
                        {-10, -10, -0.1f}, {10, 10, 0.1f});
        wall = Static(Mesh({{0, -10, 0}, {0, 10, 0}, {0, 10, 5}, {0, -10, 5}}, {0, 2, 1, 0, 3, 2}), {3, 0, 0},
                      {-0.1f, -10, 0}, {0.1f, 10, 5});
        // Spans x from -5 to -3 with its top at z = 1, right under the sphere dropped at x = -4.
        box = Static(BoxCob({-1, -1, 0}, {1, 1, 1}), {-4, 0, 0}, {-1, -1, 0}, {1, 1, 1});
        rolling = Faller({0, 0, 2}, 0.5f);
        dropped = Faller({-4, 0, 3}, 0.5f);
        const MATH_tdst_Vector towardsWall = {5.0f, 0.0f, 0.0f};
        DYN_SetSpeed(rolling->pst_Base->pst_Dyna, &towardsWall);
        COL_BroadPhase_SortAxes(m_world->pst_BroadPhase);
    }

    static MATH_tdst_Vector Pos(const OBJ_tdst_GameObject* o) { return OBJ_pst_GetGlobalMatrix(o)->st_T; }
    static COL_tdst_DetectionZoneSet* Set(const OBJ_tdst_GameObject* o) { return COL_pst_GetZoneSet(o); }
    // Where the object was last frame and where it is now.
    static void Place(OBJ_tdst_GameObject* o, MATH_tdst_Vector before, MATH_tdst_Vector now)
    {
        // The pass takes an object's motion from the difference between these two matrices. There
        // is no null check, so the object must have a zone set with a previous matrix.
        Set(o)->pst_PreviousMatrix->st_T = before;
        OBJ_pst_GetGlobalMatrix(o)->st_T = now;
    }
    OBJ_tdst_GameObject* Floor()
    {
        return Static(Mesh({{-10, -10, 0}, {10, -10, 0}, {10, 10, 0}, {-10, 10, 0}}, {0, 1, 2, 0, 2, 3}), {0, 0, 0},
                      {-10, -10, -0.1f}, {10, 10, 0.1f});
    }
    // A wall in the plane x = 0 of its object, facing -x (or +x).
    OBJ_tdst_GameObject* Wall(float x, bool facingMinusX)
    {
        // Swapping the last two points of each triangle turns its normal round.
        std::vector<uint16_t> idx =
            facingMinusX ? std::vector<uint16_t>{0, 2, 1, 0, 3, 2} : std::vector<uint16_t>{0, 1, 2, 0, 2, 3};
        return Static(Mesh({{0, -10, -5}, {0, 10, -5}, {0, 10, 5}, {0, -10, 5}}, idx), {x, 0, 0}, {-0.1f, -10, -5},
                      {0.1f, 10, 5});
    }
    // The context of a sphere of radius 0.5 at the centre (twice as far from
    // the origin the frame before) against a triangle of a static mesh cob.
    COL_tdst_Context* SphereAtTriangle(COL_tdst_Cob* cob, MATH_tdst_Vector max, uint32_t element, uint32_t triangle,
                                       MATH_tdst_Vector centre)
    {
        const COL_tdst_TriangleMesh* mesh = COL_pst_GetMesh(cob);
        OBJ_tdst_GameObject* b = Static(cob, {0, 0, 0}, {-1, -1, -1}, max);
        // This is the one global context, so a second call overwrites what an earlier returned
        // pointer shows.
        COL_tdst_Context* k = &COL_gst_Context;
        COL_Context_SetPair(k, Faller({0, 0, 0}, 0.5f, false), b);
        // Has to follow the pairing, which supplies the matrix of the second object.
        MATH_InvertMatrix(&k->st_BInverse, k->pst_BMatrix);
        k->pst_World = m_world;
        k->pst_Cob = cob;
        k->pst_Element = &mesh->pst_Elements.Get()[element];
        k->pst_Triangle = &k->pst_Element->pst_Triangles.Get()[triangle];
        k->st_CenterNow = centre;
        // Doubling keeps the earlier centre on the same side of the face, so the sphere counts as
        // coming from the front: 0.3 away now was 0.6 away before.
        k->st_CenterBefore = colv::Mul(centre, 2.0f);
        k->f_Radius = 0.5f;
        return k;
    }
    const COL_tdst_Report* FirstReportOf(const OBJ_tdst_GameObject* o)
    {
        // Gives the earliest report in which the object is the first partner, or null if it has
        // none; being the second partner does not count.
        for (uint32_t i = 0; i < m_world->st_Collision.ul_NbReports; i++)
            if (COL_pst_Reports(m_world)[i].pst_A.Get() == o)
                return &COL_pst_Reports(m_world)[i];
        return nullptr;
    }

    OBJ_tdst_GameObject *ground = nullptr, *wall = nullptr, *box = nullptr, *rolling = nullptr, *dropped = nullptr;
};
} // namespace

TEST_F(WorldPassTest, FallingObjectsLandSlideToTheWallAndNeverPassIt)
{
    Scene();
    // The wall's face normal must look towards the scene for its side to count.
    const COL_tdst_TriangleMesh* wallMesh = COL_pst_GetMesh(COL_pst_GetColMap(wall)->ppst_Cobs.Get()[0]);
    ASSERT_LT(wallMesh->pst_FaceNormals.Get()[0].x, -0.99f);
    bool sawGround = false, sawWall = false, sawBoxTop = false;
    float maxX = -1e9f;
    for (int frame = 0; frame < 300; frame++)
    {
        Frame();
        // The furthest point over all frames is kept, since a sphere that went through and came
        // back would look right at the end.
        maxX = std::fmax(maxX, Pos(rolling).x);
        sawGround |= COL_HasReport(rolling, m_world, 0x40) != 0;
        sawWall |= COL_HasReport(rolling, m_world, 0x80) != 0;
        sawBoxTop |= COL_HasReport(dropped, m_world, 0x240) != 0;
    }
    EXPECT_TRUE(sawGround);
    EXPECT_TRUE(sawWall);
    EXPECT_TRUE(sawBoxTop) << "the box cob gives a ground report with its box bit";
    // The centre should stop at 3 - 0.5 = 2.5. The margin leaves room for the 0.005 by which a
    // wall contact is held towards the wall.
    EXPECT_LE(maxX, 3.0f - 0.5f + 0.01f) << "never through the wall";
    EXPECT_NEAR(Pos(rolling).z, 0.5f, 0.02f);
    EXPECT_NEAR(Pos(rolling).x, 2.5f, 0.02f);
    EXPECT_NEAR(Pos(dropped).z, 1.5f, 0.02f) << "rests on the box top";
    // It falls straight down, so any sideways drift would come from the contact itself.
    EXPECT_NEAR(Pos(dropped).x, -4.0f, 1e-4f);
    EXPECT_TRUE(COL_pst_GetDyna(dropped)->ul_Flags & DYN_C_OnGround);
}

TEST_F(WorldPassTest, TheSameSceneReplayedGivesTheSamePositions)
{
    std::vector<MATH_tdst_Vector> first;
    for (int run = 0; run < 2; run++)
    {
        if (run)
        {
            // The second run needs a new world, not just new objects, so that nothing left from
            // the first can influence it. Scene then assigns all the object pointers afresh.
            WorldTest::TearDown();
            WorldTest::SetUp();
        }
        Scene();
        for (int frame = 0; frame < 120; frame++)
        {
            Frame();
            if (run == 0)
                first.push_back(Pos(rolling));
            else
            {
                // No tolerance: the same steps in the same order must give the same floats. The
                // 120 frames cover the fall and, at 5 units a second over 2.5 units, the arrival
                // at the wall.
                EXPECT_EQ(Pos(rolling).x, first[frame].x) << frame;
                EXPECT_EQ(Pos(rolling).z, first[frame].z) << frame;
            }
        }
    }
}

TEST_F(WorldPassTest, BehindTheFaceLastFrameIsIgnoredAndAShallowContactOnlyTouches)
{
    Floor();
    OBJ_tdst_GameObject* behind = Faller({0, 0, 0}, 0.5f, false);
    OBJ_tdst_GameObject* shallow = Faller({3, 0, 0}, 0.5f, false);
    OBJ_tdst_GameObject* deep = Faller({-3, 0, 0}, 0.5f, false);
    // Three spheres on one floor: the first was below the face last frame, the second reaches
    // 0.0005 into it, the third 0.2.
    Place(behind, {0, 0, -1.0f}, {0, 0, 0.3f});
    Place(shallow, {3, 0, 0.6f}, {3, 0, 0.4995f});
    Place(deep, {-3, 0, 0.6f}, {-3, 0, 0.3f});
    COL_WorldPass(m_world);

    const COL_tdst_Report* r = FirstReportOf(behind);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->ul_Flags & 0x80001000u, 0x80001000u);
    EXPECT_EQ(Pos(behind).z, 0.3f) << "not pushed out through the face";
    r = FirstReportOf(shallow);
    ASSERT_NE(r, nullptr);
    EXPECT_TRUE(r->ul_Flags & 0x40000);
    // A contact this shallow is reported but moves nothing, so the sphere stays at 0.4995 instead
    // of being lifted to 0.5.
    EXPECT_EQ(r->st_Correction.z, 0.0f);
    EXPECT_EQ(Pos(shallow).z, 0.4995f);
    r = FirstReportOf(deep);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->ul_Flags & 0x40, 0x40u);
    EXPECT_NEAR(r->st_Correction.z, 0.2f, 1e-4f);
    EXPECT_NEAR(Pos(deep).z, 0.5f, 1e-4f);
}

TEST_F(WorldPassTest, AWallContactIsCorrectedHorizontallyAndHeldAgainstTheWall)
{
    Wall(0.0f, true);
    OBJ_tdst_GameObject* o = Faller({-0.3f, 0, 1}, 0.5f, false);
    // Both positions already overlap the wall, but the centre stays on its front side, so the
    // contact counts. The drop from 1.1 to 1 shows whether height is left alone.
    Place(o, {-0.35f, 0, 1.1f}, {-0.3f, 0, 1});
    COL_WorldPass(m_world);
    const COL_tdst_Report* r = FirstReportOf(o);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->ul_Flags & 0xA0u, 0xA0u);
    EXPECT_EQ(r->st_Correction.z, 0.0f);
    // Out to -0.5, then held 0.005 towards the wall to be found again next frame.
    EXPECT_NEAR(Pos(o).x, -0.495f, 1e-4f);
    EXPECT_EQ(Pos(o).z, 1.0f);
}

TEST_F(WorldPassTest, SqueezedObjectsArePutBackAfterSixIterationsPastFiftyOfThem)
{
    // The walls are 0.8 apart and the spheres 1 across, so pushing out of one wall always pushes
    // into the other and no correction can succeed.
    Wall(-0.4f, false);
    Wall(0.4f, true);
    std::vector<OBJ_tdst_GameObject*> squeezed;
    for (int i = 0; i < 60; i++)
    {
        // The walls' diagonals cross z = 0 at y = 0; the nearest sphere, i = 30, sits at y = 0.05.
        // The last one ends at 8.75, still within the walls.
        const float y = -8.95f + 0.3f * static_cast<float>(i); // off the walls' diagonals
        OBJ_tdst_GameObject* o = Faller({0, y, 0}, 0.5f, false);
        Place(o, {0, y, 0.2f}, {0.05f, y, 0});
        squeezed.push_back(o);
    }
    COL_WorldPass(m_world);
    for (OBJ_tdst_GameObject* o : squeezed)
    {
        EXPECT_TRUE(Set(o)->uw_ContactWord & 0x2);
        // Put back to last frame's x of 0, not left at 0.05. Height is not restored: it stays 0
        // though it was 0.2 before.
        EXPECT_NEAR(Pos(o).x, 0.0f, 1e-5f);
        EXPECT_EQ(Pos(o).z, 0.0f) << "touching walls only keeps its height";
    }
}

TEST_F(WorldPassTest, TheHeroAtAnEdgeWithASmallZoneIsPushedHorizontally)
{
    // A gently sloping ground patch whose lower edge at x = 1 has no neighbour.
    Static(Mesh({{-1, -1, 0.2f}, {1, -1, -0.2f}, {1, 1, -0.2f}, {-1, 1, 0.2f}}, {0, 1, 2, 0, 2, 3}), {0, 0, 0},
           {-1, -1, -0.3f}, {1, 1, 0.3f});
    for (bool hero : {false, true})
    {
        // Reports are matched by object address, and the second object could get the address of
        // the removed first one, so old reports must not be found.
        m_world->st_Collision.ul_NbReports = 0;
        OBJ_tdst_GameObject* o = Faller({1.2f, 0, -0.1f}, 0.3f, false);
        // Being in this slot is all that sets the hero apart; both rounds place the sphere alike.
        AI_gapst_MainActors[0] = hero ? o : nullptr;
        Place(o, {1.25f, 0, -0.05f}, {1.2f, 0, -0.1f});
        COL_WorldPass(m_world);
        const COL_tdst_Report* r = FirstReportOf(o);
        ASSERT_NE(r, nullptr) << hero;
        if (hero)
        {
            EXPECT_EQ(r->st_Normal.z, 0.0f);
            // The edge lies at (1, -0.2) and the centre at (1.2, -0.1), so the plain contact
            // normal is about (0.89, 0, 0.45). For the hero the vertical part is dropped and the
            // rest brought back to length 1.
            EXPECT_NEAR(r->st_Normal.x, 1.0f, 1e-5f);
        }
        else
            EXPECT_GT(r->st_Normal.z, 0.1f);
        OBJ_GameObject_Remove(o, 0);
        Forget(o);
    }
    // The slot is global and would otherwise go on pointing at a removed object in later tests.
    AI_gapst_MainActors[0] = nullptr;
}

TEST_F(WorldPassTest, AnObjectRestingOnTheGroundIsNotTested)
{
    Floor();
    OBJ_tdst_GameObject* o = Faller({0, 0, 0.45f}, 0.5f);
    // The sphere reaches 0.05 into the floor, so a test of it would give a report; standing still
    // with the ground flag set is what keeps it out.
    Place(o, {0, 0, 0.45f}, {0, 0, 0.45f});
    COL_pst_GetDyna(o)->ul_Flags |= DYN_C_OnGround;
    COL_WorldPass(m_world);
    EXPECT_EQ(FirstReportOf(o), nullptr);
    EXPECT_EQ(Pos(o).z, 0.45f);
    COL_pst_GetDyna(o)->ul_Flags &= ~DYN_C_OnGround;
    // Now the flag is gone and the sphere has moved as well, and the same overlap is reported.
    Place(o, {0, 0, 0.5f}, {0, 0, 0.45f});
    COL_WorldPass(m_world);
    EXPECT_NE(FirstReportOf(o), nullptr) << "moving or off the ground it is tested";
}

TEST_F(WorldPassTest, EdgeContactsBetweenCoplanarWallTrianglesAreDroppedButGroundOnesKept)
{
    struct Case
    {
        std::vector<MATH_tdst_Vector> points;
        MATH_tdst_Vector centre; // near the shared edge 0-2, in front of the face
        int32_t kept;
    } cases[] = {
        {{{0, -1, -1}, {0, 1, -1}, {0, 1, 1}, {0, -1, 1}}, {0.3f, 0.05f, 0.0f}, 0}, // wall facing +x
        {{{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}}, {0.05f, 0.0f, 0.3f}, 1}, // ground facing +z
    };
    for (const Case& c : cases)
    {
        COL_tdst_Cob* cob = Mesh(c.points, {0, 1, 2, 0, 2, 3});
        const COL_tdst_TriangleMesh* mesh = COL_pst_GetMesh(cob);
        COL_tdst_Context* k = SphereAtTriangle(cob, {1, 1, 1}, 0, 0, c.centre);
        // Neighbour slot 1 belongs to the edge from the third point back to the first, which flag
        // 0x4 names below; slot 0 goes with flag 0x2 and the first edge.
        ASSERT_NE(k->pst_Triangle->auw_Neighbour[1], COL_C_NoNeighbour) << "edge 0-2 is shared";
        const MATH_tdst_Vector& n = mesh->pst_FaceNormals.Get()[0];
        // The origin is the middle of the shared edge 0-2 in both meshes, so the contact point
        // really lies on the edge that the flags name.
        MATH_tdst_Vector p = {0, 0, 0}, wp, wn, wc;
        uint32_t flags = 0x20 | 0x4; // static, on the edge from the third point to the first
        // Returns 0 for a dropped contact and 1 for a kept one. Both meshes are flat across the
        // edge; only the direction they face differs.
        EXPECT_EQ(COL_ComputeContactResponse(&p, &n, &wp, &wn, &wc, &flags, 0, k, &n), c.kept);
    }
}

// Neighbours are global triangle indices: the wall triangle of the second
// element finds its coplanar neighbour in the first, not the floor triangle
// that shares its element.
TEST_F(WorldPassTest, AFlatWallEdgeIsFoundAcrossElements)
{
    // Global indices run on through the elements: the first wall triangle is 0, the floor triangle
    // 1 and the second wall triangle 2, although that one is number 1 within its own element.
    COL_tdst_Cob* cob = MeshOfElements({{0, -1, -1}, {0, 1, -1}, {0, 1, 1}, {0, -1, 1}, {5, 5, 0}, {6, 5, 0}, {6, 6, 0}},
                                       {{0, 1, 2}, {4, 5, 6, 0, 2, 3}});
    const COL_tdst_TriangleMesh* mesh = COL_pst_GetMesh(cob);
    COL_tdst_Context* k = SphereAtTriangle(cob, {6, 6, 1}, 1, 1, {0.3f, 0.05f, 0.0f});
    ASSERT_EQ(k->pst_Triangle->auw_Neighbour[0], 0) << "edge 0-2 is shared with the first element's triangle";
    const MATH_tdst_Vector& n = mesh->pst_FaceNormals.Get()[2];
    MATH_tdst_Vector p = {0, 0, 0}, wp, wn, wc;
    uint32_t flags = 0x20 | 0x2; // static, on the first edge
    // The neighbour index 0 must be looked up in the whole mesh. Read within the second element it
    // would give the floor triangle, which is not coplanar, and the edge contact would not be
    // dropped.
    EXPECT_EQ(COL_ComputeContactResponse(&p, &n, &wp, &wn, &wc, &flags, 2, k, &n), 0);
}

TEST_F(WorldPassTest, TheSingleObjectPassGoesOnWithTheReportsOfTheWorldLastProcessed)
{
    Floor();
    OBJ_tdst_GameObject* other = Faller({5, 0, 0}, 0.5f, false);
    OBJ_tdst_GameObject* o = Faller({1, -2, 0}, 0.5f, false); // off the floor's diagonal
    Place(other, {5, 0, 0.6f}, {5, 0, 0.3f});
    // Hangs at z = 2, clear of the floor, so the world pass reports only the other sphere.
    Place(o, {1, -2, 2}, {1, -2, 2});
    COL_WorldPass(m_world);
    ASSERT_EQ(m_world->st_Collision.ul_NbReports, 1u);
    // A built-in moves o into the ground at once.
    OBJ_pst_GetGlobalMatrix(o)->st_T.z = 0.2f;
    COL_ObjectPass(o);
    ASSERT_EQ(m_world->st_Collision.ul_NbReports, 2u);
    // The new report is appended after the one from the world pass, not written over it.
    EXPECT_EQ(COL_pst_Reports(m_world)[1].pst_A.Get(), o);
    EXPECT_NEAR(Pos(o).z, 0.5f, 1e-4f);
    // The previous position must follow the correction, or the next pass would see a movement that
    // did not take place.
    EXPECT_EQ(Set(o)->pst_PreviousMatrix->st_T.z, Pos(o).z);
}
