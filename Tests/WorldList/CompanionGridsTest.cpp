// The companion's courses hold a navigation grid for each height she walks
// at, joined by link cells where a ladder or a climb joins two floors: a
// point finds the grid of its floor, and her way from one floor to another
// crosses at a link pair and ends at the height of the floor she goes to.
#include "WorldListFixture.h"

#include "CompanionCourse.h"
#include "GRIDstruct.h"
#include "OBJgameobject.h"
#include "TEXlist.h"
#include "UniverseWriter.h"
#include "WORstruct.h"

#include <cmath>

namespace
{
class CompanionGrids : public WorldList
{
protected:
    void SetUp() override
    {
        WorldList::SetUp();
        TEX_InitGlobalList();
        m_Her = OBJ_GameObject_Create(0);
        AI_gapst_MainActors[1] = m_Her;
    }
    void TearDown() override
    {
        AI_gapst_MainActors[1] = nullptr;
        OBJ_GameObject_Remove(m_Her, 0);
        WorldList::TearDown();
        TEX_CloseGlobalList();
        WOR_gpst_CurrentWorld = nullptr;
    }
    WOR_tdst_World* LoadList(uint32_t list)
    {
        fix::BigFileWriter writer;
        fix::UniverseFiles universe = fix::SampleUniverse();
        fix::AddTraining(writer, universe);
        fix::AddCompanionCourse(writer, universe, {});
        fix::AddCompanionLadder(writer, universe, {}, {});
        fix::AddUniverse(writer, universe);
        Open(writer);
        WOR_LoadUniverse(LOA_C_NoKey);
        return WOR_LoadWOL(list, 0);
    }
    // Her way between the points as her path request searches it; the
    // number of points.
    int Way(MATH_tdst_Vector from, MATH_tdst_Vector to)
    {
        return GRID_ShortWay(m_Her, GRID_FindGridAtPosition(&from), GRID_FindGridAtPosition(&to), &from, &to, m_Way, 0,
                             2, 99.0f, 99, 99);
    }
    static int Cost(const MATH_tdst_Vector& p) { return GRID_GetCellCost(GRID_FindGridAtPosition(&p), &p); }
    // The index of the first point of the link pair the way crosses (the
    // destination's side comes first), or -1.
    int Crossing(int n) const
    {
        for (int i = 0; i + 1 < n; i++)
            if (m_Way[i].z != m_Way[i + 1].z)
                return i;
        return -1;
    }

    OBJ_tdst_GameObject* m_Her = nullptr;
    MATH_tdst_Vector m_Way[100];
};

TEST_F(CompanionGrids, TheLadderJoinsTheFloorToTheTowersTopBothWays)
{
    ASSERT_NE(LoadList(fix::kCompanionLadderList), nullptr);
    constexpr float kFloor = fix::kTrainingFloorZ, kTop = fix::kCompanionLadderTowerTop;
    const MATH_tdst_Vector byTheFoot{27.1f, 106.4f, kFloor}, inFromTheRim{28.6f, 108.8f, kTop};
    const struct
    {
        const char* what;
        MATH_tdst_Vector from, to;
        int destinationSide, startSide; // the link codes at the crossing
    } cases[] = {
        {"up", byTheFoot, inFromTheRim, 4, 2},
        {"down", inFromTheRim, byTheFoot, 2, 4},
    };
    for (const auto& c : cases)
    {
        const int n = Way(c.from, c.to);
        ASSERT_GT(n, 2) << c.what;
        EXPECT_EQ(m_Way[0].z, c.to.z) << c.what;
        EXPECT_EQ(m_Way[n - 1].z, c.from.z) << c.what;
        const int k = Crossing(n);
        ASSERT_GE(k, 0) << c.what;
        EXPECT_EQ(Cost(m_Way[k]), c.destinationSide) << c.what;
        EXPECT_EQ(Cost(m_Way[k + 1]), c.startSide) << c.what;
        EXPECT_NEAR(m_Way[k].x, fix::kCompanionLadderX, 0.01f) << c.what;
        EXPECT_NEAR(m_Way[k + 1].x, fix::kCompanionLadderX, 0.01f) << c.what;
    }
}

TEST_F(CompanionGrids, EachOfTheCoursesFloorsHasItsGridAndThePitsJoinsTheHighStepsAtItsFaces)
{
    ASSERT_NE(LoadList(fix::kCompanionCourseList), nullptr);
    const float lower = fix::kTrainingFloorZ, raised = lower + fix::kCompanionCourseStepHeight;
    const float pit = fix::kCompanionCoursePitTop, high = fix::kCompanionCourseHighStepTop;
    for (const MATH_tdst_Vector& p : {MATH_tdst_Vector{2.0f, 100.0f, lower}, MATH_tdst_Vector{2.0f, 124.0f, raised},
                                      MATH_tdst_Vector{-8.0f, 124.0f, pit}, MATH_tdst_Vector{-15.0f, 124.0f, high}})
    {
        const GRID_tdst_Grid* g = GRID_FindGridAtPosition(&p);
        EXPECT_EQ(g->f_Height, p.z) << p.x << " " << p.y;
        EXPECT_EQ(Cost(p), 0) << p.x << " " << p.y;
    }
    // On the pit's floor, the high step's foot is a wall.
    EXPECT_EQ(Cost({-12.0f, 124.0f, pit}), 0x20);

    // From the pit's north-east corner to the hero's place on the high step:
    // the pit's leg goes to a link at the step's face, then straight across
    // it onto the top.
    const MATH_tdst_Vector corner{fix::kCompanionPitHerAt[0], fix::kCompanionPitHerAt[1], pit};
    const auto& hero = fix::kCompanionCourseHeroAt;
    const int n = Way(corner, {hero[0], hero[1], high});
    ASSERT_GT(n, 2);
    EXPECT_EQ(m_Way[0].z, high);
    EXPECT_EQ(m_Way[n - 1].z, pit);
    const int k = Crossing(n);
    ASSERT_GE(k, 0);
    EXPECT_EQ(Cost(m_Way[k]), 4);
    EXPECT_EQ(Cost(m_Way[k + 1]), 2);
    EXPECT_EQ(std::hypot(m_Way[k].x - m_Way[k + 1].x, m_Way[k].y - m_Way[k + 1].y), 1.0f);

    // From the lower floor she has no link to the high step: her way on her
    // own floor's grid leads on toward him, over the raised floor and the
    // pit.
    const int m = Way({2.0f, 102.0f, lower}, {hero[0], hero[1], high});
    ASSERT_GT(m, 2);
    EXPECT_EQ(m_Way[0].z, lower);
    EXPECT_NEAR(m_Way[0].x, hero[0], 1.0f);
    EXPECT_NEAR(m_Way[0].y, hero[1], 1.0f);
}
} // namespace
