// The hero's small probes at edges: the push off a line event at his feet
// and the room ahead of and above a low edge.
#include "HeroAir.h"
#include "HeroJumpFixture.h"

namespace
{
using namespace jumpTest;

class HeroProbes : public HeroJumpTest
{
};

TEST_F(HeroProbes, ALineEventAtTheFeetPushesHimOffItWhateverItsFlags)
{
    const struct
    {
        const char* m_szName;
        std::vector<Segment> m_Segments;
        int32_t m_iPushed;
        MATH_tdst_Vector m_Speed; // from a speed of (1, 0, -3)
    } cases[] = {
        {"none", {}, 0, {1, 0, -3}},
        // Beside him: away from its nearest point, horizontally.
        {"beside, no flags", {Across(0.3f, 0.2f, 0)}, 1, {1, -2, -3}},
        {"further than 0.4", {Across(0.3f, 0.3f, 0)}, 0, {1, 0, -3}},
        {"beside, a ledge", {Across(-0.3f, 0.0f, 0x40000)}, 1, {1, 2, -3}},
        // Right under him: back along the line's stored direction.
        {"under the feet", {{{0, -2, 0}, {0, 2, 0}, {1, 0, 0}, 0}}, 1, {-1, 0, -3}},
    };
    for (const auto& c : cases)
    {
        g_Edges.Segments = c.m_Segments;
        g_Edges.Speed = {1, 0, -3};
        EXPECT_EQ(fn_bPushOffLineEvent(m_Hero), c.m_iPushed) << c.m_szName;
        EXPECT_NEAR(g_Edges.Speed.x, c.m_Speed.x, 1e-5f) << c.m_szName;
        EXPECT_NEAR(g_Edges.Speed.y, c.m_Speed.y, 1e-5f) << c.m_szName;
        EXPECT_NEAR(g_Edges.Speed.z, c.m_Speed.z, 1e-5f) << c.m_szName;
    }
    // The landing's push away from an edge takes ledges only.
    g_Edges.Segments = {Across(0.3f, 0.0f, 0)};
    int32_t out = 1;
    EXPECT_EQ(fn_bPushAwayFromEdge(m_Hero, &out), 0);
    EXPECT_EQ(out, 0);
}

TEST_F(HeroProbes, RoomOnALowEdgeIsASphereAheadAndASphereAndARayAbove)
{
    const MATH_tdst_Vector point = {1, 2, 3}, way = {0, -1, 0};
    const struct
    {
        bool m_bAbove;
        bool m_bSphereTouches;
        bool m_bRayHits;
        int32_t m_iFree;
    } cases[] = {{false, false, true, 1}, {false, true, false, 0}, {true, false, false, 1},
                 {true, true, false, 0},  {true, false, true, 0}};
    for (const auto& c : cases)
    {
        g_Edges.Spheres.clear();
        g_Edges.SphereTouches = c.m_bSphereTouches;
        g_Edges.RayHits = c.m_bRayHits;
        const int32_t free = c.m_bAbove ? fn_bIsSpaceFreeAbove(m_Hero, &point, &way)
                                        : fn_bIsSpaceFreeAhead(m_Hero, &point, &way);
        SCOPED_TRACE(::testing::Message() << "above " << c.m_bAbove << " touches " << c.m_bSphereTouches
                                          << " ray " << c.m_bRayHits);
        EXPECT_EQ(free, c.m_iFree);
        ASSERT_EQ(g_Edges.Spheres.size(), 1u);
        const auto& [centre, radius] = g_Edges.Spheres.front();
        const MATH_tdst_Vector expected = c.m_bAbove ? MATH_tdst_Vector{1, 2, 3.6f} : MATH_tdst_Vector{1, 1.4f, 3};
        EXPECT_NEAR(centre.x, expected.x, 1e-5f);
        EXPECT_NEAR(centre.y, expected.y, 1e-5f);
        EXPECT_NEAR(centre.z, expected.z, 1e-5f);
        EXPECT_FLOAT_EQ(radius, c.m_bAbove ? 0.4f : 0.3f);
    }
}
} // namespace
