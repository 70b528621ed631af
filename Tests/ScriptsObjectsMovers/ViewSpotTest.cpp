// The view-spot prop placer: props follow the camera's cone from spot to
// spot, a farther prop moves to a nearer seen spot, and the group count.
#include "IOBench.h"
#include "MoversNeighbours.h"
#include "ViewSpotVars.h"

namespace
{
using Obj = Ptr32<OBJ_tdst_GameObject>;

class ViewSpot : public iobench::IOTest
{
protected:
    void SetUp() override
    {
        IOTest::SetUp();
        movers::Reset();
        m_Camera = m_Bench->Plain(0xcc000403); // at the origin, looking along -y
        m_Placer = m_Bench->Object(0x0E018700, ViewSpot_Vars);
        // With this set, Init starts the placing itself, so the tests need no track of their own
        // for it.
        Var<int32_t>(m_Placer, ViewSpot_Vars, "mi_StartAtInit") = 1;
    }
    void TearDown() override
    {
        movers::Reset();
        IOTest::TearDown();
    }
    OBJ_tdst_GameObject* AddProp(uint32_t group, uint32_t j)
    {
        OBJ_tdst_GameObject* p = m_Bench->Plain(m_Next++);
        // The groups lie one after another in a single flat list, each with room for
        // ViewSpot_C_Props entries. Prop j of a group is therefore at group x ViewSpot_C_Props +
        // j, and the spots are laid out in the same way.
        Var<Obj>(m_Placer, ViewSpot_Vars, "mo_Props", group * ViewSpot_C_Props + j) = p;
        return p;
    }
    OBJ_tdst_GameObject* AddSpot(uint32_t group, uint32_t c, MATH_tdst_Vector at)
    {
        OBJ_tdst_GameObject* s = m_Bench->Plain(m_Next++);
        AI_OBJSetPos(s, &at);
        Var<Obj>(m_Placer, ViewSpot_Vars, "mo_Spots", group * ViewSpot_C_Spots + c) = s;
        return s;
    }
    int32_t PropSpot(uint32_t group, uint32_t j)
    {
        return Var<int32_t>(m_Placer, ViewSpot_Vars, "mi_PropSpot", group * ViewSpot_C_Props + j);
    }
    static MATH_tdst_Vector Pos(OBJ_tdst_GameObject* o)
    {
        MATH_tdst_Vector p;
        AI_OBJGetPos(o, &p);
        return p;
    }
    OBJ_tdst_GameObject* m_Camera = nullptr;
    OBJ_tdst_GameObject* m_Placer = nullptr;
    uint32_t m_Next = 0x0E018710;
};
} // namespace

TEST_F(ViewSpot, APropLeavingTheConeIsHiddenAndPlacedOnASeenSpotInTheSameFrame)
{
    OBJ_tdst_GameObject* prop = AddProp(0, 0);
    // The camera looks along -y, so spot 0 is in view and spot 1 lies behind it. Turning the
    // camera round later swaps the two.
    AddSpot(0, 0, {0.0f, -10.0f, 0.0f});
    AddSpot(0, 1, {0.0f, 10.0f, 0.0f});
    Run(m_Placer, Objects_C_Key_ViewSpotPlacer_Init);
    Step();
    EXPECT_EQ(PropSpot(0, 0), 0);
    EXPECT_FLOAT_EQ(Pos(prop).y, -10.0f);
    const MATH_tdst_Vector back = {0.0f, 1.0f, 0.0f};
    AI_OBJSetSight(m_Camera, &back);
    // The record is emptied so that it holds only the changes of the one frame that follows.
    movers::Hidden.clear();
    Step();
    EXPECT_EQ(PropSpot(0, 0), 1);
    EXPECT_FLOAT_EQ(Pos(prop).y, 10.0f);
    using Change = std::pair<OBJ_tdst_GameObject*, int32_t>;
    EXPECT_EQ(movers::Hidden, (std::vector<Change>{{prop, 1}, {prop, 0}})) << "hidden, then shown again";
    // The spot left behind is marked free with -1; otherwise it would still count as holding the
    // prop.
    EXPECT_EQ(Var<int32_t>(m_Placer, ViewSpot_Vars, "mi_SpotProp", 0), -1);
}

TEST_F(ViewSpot, ALaterSpotTakesTheFarthestPropOnlyWhenThatPropIsFartherThanTheSpot)
{
    struct Case
    {
        float First, Second;
        // In the first row the prop stands 20 away on spot 0 and moves to spot 1, only 5 away. In
        // the second it is already at 5, nearer than the spot at 20, and stays.
        int32_t Spot; // where the single prop ends
    } cases[] = {{-20.0f, -5.0f, 1}, {-5.0f, -20.0f, 0}};
    for (const Case& c : cases)
    {
        // Each case needs a fresh placer, as AddProp and AddSpot write into the current m_Placer.
        m_Placer = m_Bench->Object(m_Next++, ViewSpot_Vars);
        Var<int32_t>(m_Placer, ViewSpot_Vars, "mi_StartAtInit") = 1;
        OBJ_tdst_GameObject* prop = AddProp(0, 0);
        AddSpot(0, 0, {0.0f, c.First, 0.0f});
        AddSpot(0, 1, {0.0f, c.Second, 0.0f});
        Run(m_Placer, Objects_C_Key_ViewSpotPlacer_Init);
        Frames(0.15f);
        EXPECT_EQ(PropSpot(0, 0), c.Spot) << c.First;
        EXPECT_FLOAT_EQ(Pos(prop).y, c.Spot ? c.Second : c.First);
        // The placing runs on track 4. It is cleared here so that this placer does not run on
        // beside that of the next case.
        fix::ScriptBench::SetTrack(m_Placer, 4, 0);
    }
}

TEST_F(ViewSpot, AnEmptyFirstPropEndsTheGroupCount)
{
    AddProp(0, 0);
    AddProp(0, 1);
    AddSpot(0, 0, {0.0f, -10.0f, 0.0f});
    AddProp(2, 0); // after the empty group 1: ignored
    Run(m_Placer, Objects_C_Key_ViewSpotPlacer_Init);
    // No frame is stepped before these checks, so the counts must come from Init itself.
    EXPECT_EQ(Var<int32_t>(m_Placer, ViewSpot_Vars, "mi_GroupCount"), 1);
    EXPECT_EQ(Var<int32_t>(m_Placer, ViewSpot_Vars, "mi_PropCounts", 0), 2);
    EXPECT_EQ(Var<int32_t>(m_Placer, ViewSpot_Vars, "mi_SpotCounts", 0), 1);
    EXPECT_EQ(Var<int32_t>(m_Placer, ViewSpot_Vars, "mi_PropCounts", 2), 0);
}
