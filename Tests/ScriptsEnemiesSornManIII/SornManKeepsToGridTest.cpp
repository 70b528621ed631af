// The SornMan's main fight state on a grid: it takes the hero on while he
// stands on the grid, and when he leaves it, lets him go and walks back to
// the cell it started from; holding an attack turn, it strikes him once; a
// wall between them it walks round.
#include "AIfunctions_msg.h"
#include "SornManIIIBench.h"
#include "SornManKeys.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
class SornManKeepsToGrid : public SornManIII
{
protected:
    float WalkAtTheHeroPastAWall(bool gap);
};

MATH_tdst_Vector PosOf(OBJ_tdst_GameObject* o)
{
    MATH_tdst_Vector p{};
    AI_OBJGetPos(o, &p);
    return p;
}

TEST_F(SornManKeepsToGrid, ItFollowsTheHeroOnTheGridAndWalksBackWhenHeLeavesIt)
{
    MakeGrid();
    OBJ_tdst_GameObject* sm = SornMan({10.5f, 10.5f, 0}, false);
    Vec(sm, "mv_InitCell") = {10.5f, 10.5f, 0};
    SetClock(1.0f, 0.1f);
    MATH_tdst_Vector on = {16.5f, 10.5f, 0};
    AI_OBJSetPos(m_Hero, &on);
    for (int i = 0; i < 10; i++)
        Run(sm, SornMan_Fight);
    EXPECT_EQ(AI_ActorCodeToObject(V<Ptr32<OBJ_tdst_GameObject>>(sm, "mo_Target").Get()), m_Hero);
    const float followed = PosOf(sm).x;
    EXPECT_GT(followed, 11.0f) << "it did not come at him";

    // Off the grid (32 cells from 0): it lets him go and walks back at its
    // own pace, and stops on its first cell.
    MATH_tdst_Vector off = {40.5f, 10.5f, 0};
    AI_OBJSetPos(m_Hero, &off);
    Run(sm, SornMan_Fight);
    EXPECT_EQ(V<Ptr32<OBJ_tdst_GameObject>>(sm, "mo_Target").Get(), nullptr);
    EXPECT_LT(PosOf(sm).x, followed);
    for (int i = 0; i < 100; i++)
        Run(sm, SornMan_Fight);
    EXPECT_NEAR(PosOf(sm).x, 10.5f, 0.16f);
    EXPECT_NEAR(PosOf(sm).y, 10.5f, 0.16f);

    // Back on the grid within its notice, he is taken on again.
    AI_OBJSetPos(m_Hero, &on);
    Run(sm, SornMan_Fight);
    EXPECT_EQ(AI_ActorCodeToObject(V<Ptr32<OBJ_tdst_GameObject>>(sm, "mo_Target").Get()), m_Hero);
}

// A wall across the straight way (x 14, y 4..16): it walks round one of its
// ends on the grid's way, never setting foot in a wall cell, and stops short
// of him on the far side; through a gap in the wall's middle it goes
// straight. How far from the straight line it went is returned.
float SornManKeepsToGrid::WalkAtTheHeroPastAWall(bool gap)
{
    std::vector<Cost> wall;
    for (int y = 4; y <= 16; y++)
        if (!gap || y != 10)
            wall.push_back({14, y, 0x20});
    MakeGrid(wall);
    OBJ_tdst_GameObject* sm = SornMan({10.5f, 10.5f, 0}, false);
    MATH_tdst_Vector hero = {18.5f, 10.5f, 0};
    AI_OBJSetPos(m_Hero, &hero);
    SetClock(1.0f, 0.1f);
    float farthest = 0.0f;
    for (int i = 0; i < 300; i++)
    {
        Run(sm, SornMan_Fight);
        const MATH_tdst_Vector p = PosOf(sm);
        EXPECT_FALSE(CellCost(p.x, p.y) & 0x20)
            << "in a wall cell at (" << p.x << ", " << p.y << "), frame " << i;
        farthest = std::max(farthest, std::abs(p.y - 10.5f));
    }
    const MATH_tdst_Vector end = PosOf(sm);
    EXPECT_GT(end.x, 14.5f) << "it never got past the wall";
    EXPECT_LT(std::hypot(end.x - hero.x, end.y - hero.y), 1.5f)
        << "it did not reach him: at (" << end.x << ", " << end.y << ")";
    return farthest;
}

TEST_F(SornManKeepsToGrid, ItWalksRoundAWallBetweenItAndTheHero)
{
    EXPECT_GT(WalkAtTheHeroPastAWall(false), 5.0f) << "it did not go round the wall's end";
}

TEST_F(SornManKeepsToGrid, ItGoesThroughAGapInTheWallRatherThanRoundIt)
{
    EXPECT_LT(WalkAtTheHeroPastAWall(true), 1.0f) << "it went round the wall's end past the gap";
}

// Placed at the far foot of a one-cell wall (in the wall's cell, on its
// border), it first steps out on its own side and then goes round, not
// straight through the cell it stood in.
TEST_F(SornManKeepsToGrid, OnePlacedAtAWallsFootStepsOutAndGoesRound)
{
    std::vector<Cost> wall;
    for (int x = 6; x <= 14; x++)
        wall.push_back({x, 10, 0x20});
    MakeGrid(wall);
    OBJ_tdst_GameObject* sm = SornMan({10.6f, 10.05f, 0}, false);
    MATH_tdst_Vector hero = {10.5f, 16.5f, 0};
    AI_OBJSetPos(m_Hero, &hero);
    SetClock(1.0f, 0.1f);
    bool crossed = false;
    for (int i = 0; i < 300; i++)
    {
        const float before = PosOf(sm).y;
        Run(sm, SornMan_Fight);
        const MATH_tdst_Vector p = PosOf(sm);
        // Across the wall's row (y 10..11) only beyond its ends.
        if (before < 10.0f && p.y >= 10.0f)
            crossed = true;
        if (p.y > 10.0f && p.y < 11.0f)
        {
            EXPECT_TRUE(p.x < 6.0f || p.x > 15.0f) << "through the wall at (" << p.x << ", " << p.y << "), frame " << i;
        }
    }
    EXPECT_TRUE(crossed);
    const MATH_tdst_Vector end = PosOf(sm);
    EXPECT_LT(std::hypot(end.x - hero.x, end.y - hero.y), 1.5f) << "at (" << end.x << ", " << end.y << ")";
}

// Its own cell, marked with a wall's cost for the others, is no wall to
// itself: standing in it with nobody near, it stays where it stands.
TEST_F(SornManKeepsToGrid, ItsOwnMarkedCellDoesNotPushItOut)
{
    MakeGrid();
    OBJ_tdst_GameObject* sm = SornMan({10.2f, 10.3f, 0}, false);
    Int(sm, "mb_UseGrid") = 1;
    Vec(sm, "mv_Position") = {10.2f, 10.3f, 0};
    fn_UpdateOwnGridCell(sm);
    ASSERT_EQ(CellCost(10.5f, 10.5f), 0x20);
    MATH_tdst_Vector far = {30.5f, 30.5f, 0};
    AI_OBJSetPos(m_Hero, &far);
    SetClock(1.0f, 0.1f);
    Run(sm, SornMan_Fight);
    EXPECT_FLOAT_EQ(PosOf(sm).x, 10.2f);
    EXPECT_FLOAT_EQ(PosOf(sm).y, 10.3f);
    EXPECT_EQ(CellCost(10.5f, 10.5f), 0x20) << "its mark is back for the others";
}

// Struck, it reels: leaning back from the hero for half a second, standing
// its ground; then upright and coming on again.
TEST_F(SornManKeepsToGrid, AFreshReactionLeansItBackAndHoldsItInPlace)
{
    MakeGrid();
    OBJ_tdst_GameObject* sm = SornMan({10.5f, 10.5f, 0}, false);
    MATH_tdst_Vector on = {16.5f, 10.5f, 0};
    AI_OBJSetPos(m_Hero, &on);
    SetClock(2.0f, 0.1f);
    Float(sm, "mf_ReactionStartTime") = 1.8f;
    Run(sm, SornMan_Fight);
    MATH_tdst_Vector up{}, sight{};
    AI_OBJGetSight(sm, &sight);
    AI_OBJGetUp(sm, &up);
    EXPECT_LT(up.z, 0.95f);
    EXPECT_LT(up.x, -0.3f) << "it leans toward the hero, not away";
    EXPECT_FLOAT_EQ(PosOf(sm).x, 10.5f);

    SetClock(2.4f, 0.1f);
    Run(sm, SornMan_Fight);
    AI_OBJGetUp(sm, &up);
    EXPECT_FLOAT_EQ(up.z, 1.0f);
    EXPECT_GT(PosOf(sm).x, 10.5f);
}

// Holding an attack turn, it strikes him once, when its lean lands (0.4 s
// in), with its blow's strength: not without a strength, not when he stands
// beyond its step, and not when a blow it takes first ends its turn.
TEST_F(SornManKeepsToGrid, ItsTurnStrikesTheHeroOnceWhenTheLeanLandsIfHeIsInReach)
{
    MakeGrid();
    AI_MSGAddMessageBox(m_Hero);
    const struct
    {
        float Strength;
        float HeroAt;
        float StruckAt; // into the turn; 0: never
        std::vector<int> Blows; // the frames (of an eighth of a second) that strike
    } cases[] = {{4.0f, 11.7f, 0.0f, {4}}, {0.0f, 11.7f, 0.0f, {}}, {4.0f, 14.5f, 0.0f, {}}, {4.0f, 11.7f, 0.25f, {}}};
    for (const auto& c : cases)
    {
        AI_MSGClearBox(m_Hero);
        OBJ_tdst_GameObject* sm = SornMan({10.5f, 10.5f, 0}, false);
        Float(sm, "mf_AttackStrength") = c.Strength;
        // Its blow's factor is the one of the side it strikes from.
        for (const char* side : {"mf_FrontDamageFactor", "mf_SideDamageFactor", "mf_BackDamageFactor"})
            Float(sm, side) = 1.0f;
        V<int32_t>(sm, "mi_AttackDesc2") = 3 << 3;
        MATH_tdst_Vector hero = {c.HeroAt, 10.5f, 0};
        AI_OBJSetPos(m_Hero, &hero);
        Float(sm, "mf_AttackStartTime") = 5.0f;
        if (c.StruckAt > 0.0f)
            Float(sm, "mf_ReactionStartTime") = 5.0f + c.StruckAt;
        std::vector<int> blows;
        // The turn's second, frame by frame.
        for (int frame = 1; frame <= 7; frame++)
        {
            SetClock(5.0f + 0.125f * static_cast<float>(frame), 0.125f);
            Run(sm, SornMan_Fight);
            for (int32_t i = 0; i < AI_MSGGetCount(m_Hero); i++)
            {
                const AI_tdst_Message* m = AI_MSGGetMessage(m_Hero, i);
                ASSERT_NE(m, nullptr);
                EXPECT_EQ(m->i_Type, 1);
                EXPECT_EQ(m->i_Id & 0xff, 0x14) << "a hurt";
                EXPECT_EQ((m->i_Id >> 12) & 7, 3) << "its blow's direction";
                EXPECT_FLOAT_EQ(m->f_ValueA, c.Strength);
                blows.push_back(frame);
            }
            AI_MSGClearBox(m_Hero);
        }
        EXPECT_EQ(blows, c.Blows) << "strength " << c.Strength << " hero at " << c.HeroAt << " struck at "
                                  << c.StruckAt;
    }
}
} // namespace
