// The probe pass: objects swept along their dynamics probe vector onto the
// nearest surface of the expected kind.
#include <cmath>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "COLcontext.h"
#include "COLpass.h"
#include "COLprobe.h"
#include "COLreport.h"
#include "ColSceneSupport.h"
#include "DYNmain.h"

namespace
{
// Each test builds a small scene by hand, writes the prober's overlap list itself, runs
// COL_ColMapVsColMapPass once per scene and then reads the prober's position and the world's
// report array. No broad phase runs here, so an object that is not passed to Near is not listed
// for the prober. Scenes built in a loop share one world, which is why those tests clear the
// active flag on objects they have finished with.
class ProbeTest : public ColSceneTest
{
protected:
    void SetUp() override
    {
        ColSceneTest::SetUp();
        m_world->st_Collision.ul_NbReports = 0;
        // The slope test depends on this limit: its slope has a normal z of about 0.447, just
        // under 0.5, and so counts as a wall.
        COL_gst_Context.f_GroundSlope = 0.5f;
    }

    // A scripted object of zone radius 0.5 at pos probing along v for length.
    OBJ_tdst_GameObject* Prober(MATH_tdst_Vector pos, MATH_tdst_Vector v, float length)
    {
        OBJ_tdst_GameObject* o = Faller(pos, 0.5f);
        DYN_tdst_Dyna* d = o->pst_Base->pst_Dyna;
        DYN_SetFlags(d, d->ul_Flags | DYN_C_Probe, d->ul_Flags);
        d->st_ProbeVector = v;
        d->f_ProbeLength = length;
        return o;
    }
    // The objects the broad phase would have listed near the prober.
    static void Near(OBJ_tdst_GameObject* prober, std::vector<OBJ_tdst_GameObject*> objects)
    {
        // Writes from index 0 and replaces the count, so a second call discards the earlier list.
        // The array is not grown: the objects passed must fit what the prober's list already
        // holds.
        COL_tdst_OverlapList* list = prober->pst_Extended->pst_Col->pst_Overlap;
        for (size_t i = 0; i < objects.size(); i++)
            list->ppst_Objects.Get()[i] = objects[i];
        list->ul_Count = static_cast<uint32_t>(objects.size());
    }
    // A square of half size 5 at height z facing up (or down).
    OBJ_tdst_GameObject* Plane(float z, bool up = true)
    {
        // The winding decides the facing: 0, 1, 2 runs counter-clockwise seen from above and gives
        // a +z normal, and swapping the last two indices of each triangle turns it to -z.
        const std::vector<uint16_t> idx =
            up ? std::vector<uint16_t>{0, 1, 2, 0, 2, 3} : std::vector<uint16_t>{0, 2, 1, 0, 3, 2};
        return Static(Mesh({{-5, -5, 0}, {5, -5, 0}, {5, 5, 0}, {-5, 5, 0}}, idx), {0, 0, z}, {-5, -5, -0.1f},
                      {5, 5, 0.1f});
    }
    // A wall in the plane x = 0 of its object, facing -x.
    OBJ_tdst_GameObject* WallAt(float x)
    {
        return Static(Mesh({{0, -5, -5}, {0, 5, -5}, {0, 5, 5}, {0, -5, 5}}, {0, 2, 1, 0, 3, 2}), {x, 0, 0},
                      {-0.1f, -5, -5}, {0.1f, 5, 5});
    }
    static MATH_tdst_Vector Pos(const OBJ_tdst_GameObject* o) { return OBJ_pst_GetGlobalMatrix(o)->st_T; }
    uint32_t Count() const { return m_world->st_Collision.ul_NbReports; }
    const COL_tdst_Report& R(uint32_t i) const { return COL_pst_Reports(m_world)[i]; }
    static float Fraction(const COL_tdst_Report& r)
    {
        // The report keeps the sweep fraction as float bits in an integer field, so the bits are
        // copied; a numeric cast would give a different value.
        float f;
        std::memcpy(&f, &r.l_Extra, sizeof f);
        return f;
    }
};
} // namespace

TEST_F(ProbeTest, TheProbeDirectionChoosesTheKindOfSurface)
{
    struct Case
    {
        const char* what;
        MATH_tdst_Vector start, probe;
        int surface; // 0 floor at z 0, 1 ceiling at z 3, 2 wall at x 2
        MATH_tdst_Vector expected;
        uint32_t kind;
    };
    // The expected stop is the surface moved back by the zone radius of 0.5: floor 0 + 0.5,
    // ceiling 3 - 0.5 = 2.5, wall 2 - 0.5 = 1.5.
    const std::vector<Case> cases = {
        {"down onto the ground", {0, 0, 1}, {0, 0, -1}, 0, {0, 0, 0.5f}, COL_C_Report_Ground},
        {"up to the ceiling", {0, 0, 2}, {0, 0, 1}, 1, {0, 0, 2.5f}, COL_C_Report_Ceiling},
        {"sideways to the wall", {0, 0, 0}, {1, 0, 0}, 2, {1.5f, 0, 0}, COL_C_Report_Wall},
    };
    for (const Case& c : cases)
    {
        m_world->st_Collision.ul_NbReports = 0;
        OBJ_tdst_GameObject* o = Prober(c.start, c.probe, 2.0f);
        OBJ_tdst_GameObject* s = c.surface == 0 ? Plane(0) : c.surface == 1 ? Plane(3, false) : WallAt(2);
        Near(o, {s});
        COL_ColMapVsColMapPass(m_world);
        EXPECT_NEAR(Pos(o).x, c.expected.x, 1e-5f) << c.what;
        EXPECT_NEAR(Pos(o).z, c.expected.z, 1e-5f) << c.what;
        // A fatal check, because R(0) below is only meaningful when a report was written.
        ASSERT_EQ(Count(), 1u) << c.what;
        // The whole flag word is compared, so a second kind bit set beside the expected one fails
        // too.
        EXPECT_EQ(R(0).ul_Flags, COL_C_Report_ColMapPass | 0x10u | COL_C_Report_Face | c.kind) << c.what;
        EXPECT_EQ(R(0).pst_A.Get(), o);
        EXPECT_EQ(R(0).pst_B.Get(), s);
        EXPECT_GT(Fraction(R(0)), 0.0f);
        s->ul_StatusFlags &= ~OBJ_C_StatusFlag_Active;
        o->ul_StatusFlags &= ~OBJ_C_StatusFlag_Active;
    }
}

TEST_F(ProbeTest, AProbeDownKeepsTheGroundOnlyAndTheNearerOfTwo)
{
    // A steep slope above the floor, met first but a wall by its normal;
    // then two floors, the farther one first in the list.
    OBJ_tdst_GameObject* slope = Static(Mesh({{-1, -5, 1}, {1, -5, -3}, {1, 5, -3}, {-1, 5, 1}}, {0, 1, 2, 0, 2, 3}),
                                        {0, 0, 0.6f}, {-1, -5, -3}, {1, 5, 1});
    OBJ_tdst_GameObject* low = Plane(-1);
    OBJ_tdst_GameObject* high = Plane(0);
    // The sweep reaches all three surfaces. Going down from z 1, the sphere would meet the slope
    // at about z 0.72, the high floor at 0.5 and the low floor at -0.5. Stopping at 0.5 therefore
    // shows both that the slope was passed over and that list order did not decide between the
    // floors.
    OBJ_tdst_GameObject* o = Prober({0, 0, 1}, {0, 0, -1}, 3.0f);
    Near(o, {slope, low, high});
    COL_ColMapVsColMapPass(m_world);
    EXPECT_NEAR(Pos(o).z, 0.5f, 1e-5f);
    ASSERT_EQ(Count(), 1u);
    EXPECT_EQ(R(0).pst_B.Get(), high);
    EXPECT_TRUE(R(0).ul_Flags & COL_C_Report_Ground);
}

TEST_F(ProbeTest, AnObjectAtTheProbeStartIsNotMoved)
{
    // The zone touches the floor exactly at the probe's start: fraction 0.
    const float z0 = 1.0f;
    // The sweep starts 0.075 behind the object, against the probe direction: 1 + 0.075 = 1.075,
    // and the sphere's lowest point there is 0.575. The height is computed in float instead of
    // written as a literal because the fraction is later compared with exactly 0.
    const float floorZ = (z0 - (-1.0f * 0.075f)) - 0.5f;
    OBJ_tdst_GameObject* floor =
        Static(Mesh({{-5, -5, floorZ}, {5, -5, floorZ}, {5, 5, floorZ}, {-5, 5, floorZ}}, {0, 1, 2, 0, 2, 3}),
               {0, 0, 0}, {-5, -5, -1}, {5, 5, 1});
    OBJ_tdst_GameObject* o = Prober({0, 0, z0}, {0, 0, -1}, 2.0f);
    Near(o, {floor});
    COL_ColMapVsColMapPass(m_world);
    EXPECT_EQ(Pos(o).z, z0);
    // The report stays, unanswered by the move.
    ASSERT_GE(Count(), 1u);
    EXPECT_EQ(Fraction(R(0)), 0.0f);
}

TEST_F(ProbeTest, MaterialIdsElevenAndTwelveAreNeverHit)
{
    // Id 10 is the control: the same scene must report and move the object to 0.5, so the zero
    // counts for 11 and 12 come from the id and not from a broken setup.
    for (uint32_t id : {10u, 11u, 12u})
    {
        m_world->st_Collision.ul_NbReports = 0;
        OBJ_tdst_GameObject* floor = Plane(0);
        COL_pst_GetMesh(COL_pst_GetColMap(floor)->ppst_Cobs.Get()[0])->pst_Elements.Get()[0].ul_MaterialId = id;
        OBJ_tdst_GameObject* o = Prober({0, 0, 1}, {0, 0, -1}, 2.0f);
        Near(o, {floor});
        COL_ColMapVsColMapPass(m_world);
        EXPECT_EQ(Count(), id == 10u ? 1u : 0u) << id;
        EXPECT_NEAR(Pos(o).z, id == 10u ? 0.5f : 1.0f, 1e-5f) << id;
        // Only the floor is retired. Earlier probers stay active with lists that still name it, so
        // the zero counts of the next turns rely on an inactive floor giving no reports.
        floor->ul_StatusFlags &= ~OBJ_C_StatusFlag_Active;
    }
}

TEST_F(ProbeTest, ProbeReportsNeverChangeMomentaAndTheSharedMeshStaysAsLoaded)
{
    OBJ_tdst_GameObject* floor = Plane(0);
    COL_tdst_TriangleMesh* mesh = COL_pst_GetMesh(COL_pst_GetColMap(floor)->ppst_Cobs.Get()[0]);
    // A normal component small enough to be snapped for the test.
    mesh->pst_FaceNormals.Get()[0].x = 5e-6f;
    OBJ_tdst_GameObject* o = Prober({0, 0, 1}, {0, 0, -1}, 2.0f);
    // The speed points into the floor, so a response to the ground report would show as a changed
    // z.
    const MATH_tdst_Vector v = {1, 0, -5};
    DYN_SetSpeed(o->pst_Base->pst_Dyna, &v);
    Near(o, {floor});
    COL_ColMapVsColMapPass(m_world);
    ASSERT_EQ(Count(), 1u);
    DYN_ApplyCollisionReports(m_world, 0);
    MATH_tdst_Vector after;
    DYN_GetSpeed(o->pst_Base->pst_Dyna, &after);
    EXPECT_EQ(after.z, -5.0f);
    EXPECT_EQ(after.x, 1.0f);
    // Compared exactly: any snapping has to happen on a copy, since other objects may use the same
    // mesh.
    EXPECT_EQ(mesh->pst_FaceNormals.Get()[0].x, 5e-6f);
}

TEST_F(ProbeTest, ObjectsThatDoNotAskAreLeftAlone)
{
    OBJ_tdst_GameObject* floor = Plane(0);
    struct Case
    {
        const char* what;
        void (*spoil)(OBJ_tdst_GameObject*);
    };
    // Each entry removes one condition from a prober that would otherwise land at z 0.5. The
    // lambdas capture nothing, which lets them convert to the plain function pointer.
    const std::vector<Case> cases = {
        {"no probe flag", [](OBJ_tdst_GameObject* o) { o->pst_Base->pst_Dyna->ul_Flags &= ~DYN_C_Probe; }},
        {"script not running", [](OBJ_tdst_GameObject* o) { o->ul_StatusFlags &= ~OBJ_C_StatusFlag_AI; }},
        {"deactivated", [](OBJ_tdst_GameObject* o) { o->ul_StatusFlags |= OBJ_C_StatusFlag_Deactivated; }},
        {"no active zone", [](OBJ_tdst_GameObject* o) { COL_pst_GetZoneSet(o)->uw_ActiveMask = 0; }},
    };
    for (const Case& c : cases)
    {
        OBJ_tdst_GameObject* o = Prober({0, 0, 1}, {0, 0, -1}, 2.0f);
        Near(o, {floor});
        // Spoiled last, after the flags and the list are set up, so that nothing in the setup can
        // restore what was taken away.
        c.spoil(o);
        COL_ColMapVsColMapPass(m_world);
        EXPECT_EQ(Count(), 0u) << c.what;
        EXPECT_EQ(Pos(o).z, 1.0f) << c.what;
        o->ul_StatusFlags &= ~OBJ_C_StatusFlag_Active;
    }
}

TEST_F(ProbeTest, SweptSphereAgainstATriangle)
{
    const MATH_tdst_Vector t1 = {0, 0, 0}, t2 = {1, 0, 0}, t3 = {0, 1, 0}, n = {0, 0, 1};
    struct Case
    {
        const char* what;
        MATH_tdst_Vector start, end;
        int32_t hit, code;
        float fraction;
        MATH_tdst_Vector point, normal;
    };
    // Height of the centre when the sphere touches the corner: the path runs 0.3 away in both x
    // and y, so z = sqrt(0.5² - 0.3² - 0.3²), about 0.265.
    const float vertexZ = std::sqrt(0.25f - 0.18f);
    // The path drops from z 2 to -1, so a fraction is (2 - contact z) / 3; for the edge, 0.3 away,
    // contact z is sqrt(0.25 - 0.09) = 0.4. The meaning of the point varies: on the face or corner
    // it is the touched point, but for the edge it is the sphere's centre. Edge and corner share
    // code 0xE, and the corner returns the face normal. A zero-length sweep is a miss even though
    // the sphere overlaps the triangle.
    const std::vector<Case> cases = {
        {"the face", {0.2f, 0.2f, 2}, {0.2f, 0.2f, -1}, 1, 1, 0.5f, {0.2f, 0.2f, 0}, {0, 0, 1}},
        {"an edge", {0.5f, -0.3f, 2}, {0.5f, -0.3f, -1}, 1, 0xE, 1.6f / 3, {0.5f, -0.3f, 0.4f}, {0, -0.6f, 0.8f}},
        {"a corner", {-0.3f, -0.3f, 2}, {-0.3f, -0.3f, -1}, 1, 0xE, (2 - vertexZ) / 3, {0, 0, 0}, {0, 0, 1}},
        {"beside it", {3, 3, 2}, {3, 3, -1}, 0, 0, 0, {0, 0, 0}, {0, 0, 0}},
        {"no sweep", {0.2f, 0.2f, 0.3f}, {0.2f, 0.2f, 0.3f}, 0, 0, 0, {0, 0, 0}, {0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        float f = -1;
        MATH_tdst_Vector p{}, m{};
        int32_t code = 0;
        ASSERT_EQ(COL_SweepSphereTriangle(&c.start, &c.end, 0.5f, &t1, &t2, &t3, &n, &f, &p, &m, &code), c.hit)
            << c.what;
        // After a miss the outputs are not checked, so nothing here fixes what they hold.
        if (!c.hit)
            continue;
        EXPECT_EQ(code, c.code) << c.what;
        EXPECT_NEAR(f, c.fraction, 1e-5f) << c.what;
        EXPECT_NEAR(p.x, c.point.x, 1e-5f) << c.what;
        EXPECT_NEAR(p.z, c.point.z, 1e-5f) << c.what;
        EXPECT_NEAR(m.y, c.normal.y, 1e-5f) << c.what;
        EXPECT_NEAR(m.z, c.normal.z, 1e-5f) << c.what;
    }
}

TEST_F(ProbeTest, TheProbersOwnChildrenAreNotTested)
{
    OBJ_tdst_GameObject* o = Prober({0, 0, 1}, {0, 0, -1}, 2.0f);
    // The child lies nearer than the floor and would stop the prober at 0.5; passing through it to
    // the floor at -0.5 ends at 0.
    OBJ_tdst_GameObject* child = Plane(0);
    OBJ_tdst_GameObject* floor = Plane(-0.5f);
    child->pst_Base->pst_Hierarchy = HeapNew<OBJ_tdst_Hierarchy>();
    child->pst_Base->pst_Hierarchy->pst_Father = o;
    child->ul_IdentityFlags |= OBJ_C_IdentityFlag_Hierarchy;
    Near(o, {child, floor});
    COL_ColMapVsColMapPass(m_world);
    EXPECT_NEAR(Pos(o).z, 0.0f, 1e-5f);
    ASSERT_EQ(Count(), 1u);
    EXPECT_EQ(R(0).pst_B.Get(), floor);
    // The flag goes first, so it never announces a hierarchy whose memory is already freed, and
    // the pointer is cleared so that no dangling link remains at teardown.
    child->ul_IdentityFlags &= ~OBJ_C_IdentityFlag_Hierarchy;
    nok::Free(child->pst_Base->pst_Hierarchy.Get());
    child->pst_Base->pst_Hierarchy = nullptr;
}
