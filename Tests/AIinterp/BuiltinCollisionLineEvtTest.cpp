// Line-event built-ins: finds into the world's query slots and the reading,
// orienting and following of their results, on line events written into
// cobs by the fixture writer.
#include "AIfunctions_col.h"
#include "BuiltinCollisionSupport.h"

namespace
{
using namespace bt;

fix::LineEvt Segment(fix::Vector3 a, fix::Vector3 b, uint32_t flags = 1, uint32_t type = 1)
{
    fix::LineEvt e;
    e.Type = type;
    e.Flags = flags;
    e.End0 = a;
    e.End1 = b;
    e.Direction = {b.X - a.X, b.Y - a.Y, b.Z - a.Z};
    e.Length = std::sqrt(e.Direction.X * e.Direction.X + e.Direction.Y * e.Direction.Y +
                         e.Direction.Z * e.Direction.Z);
    return e;
}

class BuiltinLineEvt : public CollisionTest
{
protected:
    void SetUp() override
    {
        CollisionTest::SetUp();
        m_Searcher = MakeInWorld();
        Activate(m_Searcher, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f});
        AI_gpst_CurrentGameObject = m_Searcher;
    }
    // The segments on the first cob of an object at the position.
    OBJ_tdst_GameObject* Owner(std::vector<fix::LineEvt> events, MATH_tdst_Vector position = {10, 0, 0})
    {
        fix::Cob c = WallCob(0.5f);
        c.LineEvts = std::move(events);
        return Solid({c}, position, {-5, -5, -5}, {5, 5, 5});
    }
    int32_t FindWorld(int32_t slot, MATH_tdst_Vector centre, float radius)
    {
        return Get(m_Searcher, 11169, Join({{Int(slot)}, Vec(centre), {Float(radius)}})).Int();
    }
    MATH_tdst_Vector End(int32_t i, int32_t end)
    {
        return Get(m_Searcher, 11165, {Int(0), Int(i), Int(end)}).Vector();
    }
    OBJ_tdst_GameObject* m_Searcher = nullptr;
};

TEST_F(BuiltinLineEvt, TenResultsAtMostAndANewFindStartsAfresh)
{
    std::vector<fix::LineEvt> twelve;
    for (int i = 0; i < 12; i++)
        twelve.push_back(Segment({0, 0.1f * i, 0}, {1, 0.1f * i, 0}));
    OBJ_tdst_GameObject* owner = Owner(twelve);
    EXPECT_EQ(FindWorld(0, {10.5f, 0.5f, 0}, 3.0f), 1);
    EXPECT_EQ(Get(m_Searcher, 11162, {Int(0)}).Int(), 10);
    EXPECT_EQ(Get(m_Searcher, 11168, {Int(0), Int(9)}).Int(), static_cast<int32_t>(host::Addr32(owner)));
    EXPECT_EQ(Get(m_Searcher, 11168, {Int(0), Int(10)}).Int(), 0);
    EXPECT_EQ(Get(m_Searcher, 11163, {Int(0), Int(10)}).Int(), 0);
    EXPECT_VEC_NEAR(End(9, 1), 11, 0.9f, 0, 1e-5f);

    // Slot 1 is apart; a slot number other than 0 or 1 finds nothing.
    EXPECT_EQ(Get(m_Searcher, 11162, {Int(1)}).Int(), 0);
    EXPECT_EQ(FindWorld(2, {10.5f, 0.5f, 0}, 3.0f), 0);
    EXPECT_EQ(AI_COLLineEvtGetCount(m_Searcher, 7), 0);

    Call(m_Searcher, 11174, Join({{Int(0), Int(0)}, Vec(-1, 0, 0)}));
    EXPECT_VEC_NEAR(End(0, 0), 11, 0, 0, 1e-5f);
    EXPECT_EQ(FindWorld(0, {10, 0.3f, 0}, 0.05f), 1);
    EXPECT_EQ(AI_COLLineEvtGetCount(m_Searcher, 0), 1);
    EXPECT_VEC_NEAR(End(0, 0), 10, 0.3f, 0, 1e-5f);
    EXPECT_EQ(FindWorld(0, {-10, 0, 0}, 1.0f), 0);
    EXPECT_EQ(AI_COLLineEvtGetCount(m_Searcher, 0), 0);
}

TEST_F(BuiltinLineEvt, ReversedResultsSwapTheirEndsButNotTheirDirection)
{
    fix::LineEvt e = Segment({0, 0, 0}, {2, 0, 0}, 0x6);
    e.HasData = true;
    e.Data = 77;
    Owner({e});
    ASSERT_EQ(FindWorld(0, {10, 0, 0}, 1.0f), 1);
    EXPECT_EQ(Get(m_Searcher, 11170, {Int(0), Int(0)}).Int(), 0x6);
    EXPECT_EQ(Get(m_Searcher, 11184, {Int(0), Int(0)}).Int(), 77);
    EXPECT_FLOAT_EQ(Get(m_Searcher, 11167, {Int(0), Int(0)}).Float(), 2.0f);
    Call(m_Searcher, 11174, Join({{Int(0), Int(0)}, Vec(-1, 0, 0)}));
    EXPECT_VEC_NEAR(End(0, 0), 12, 0, 0, 1e-5f);
    EXPECT_VEC_NEAR(End(0, 1), 10, 0, 0, 1e-5f);
    // Both ends in one call, oriented the same way.
    MATH_tdst_Vector start, tail;
    ASSERT_EQ(AI_COLLineEvtGetEnds(m_Searcher, 0, 0, &start, &tail), 1);
    EXPECT_VEC_NEAR(start, 12, 0, 0, 1e-5f);
    EXPECT_VEC_NEAR(tail, 10, 0, 0, 1e-5f);
    EXPECT_VEC_NEAR(Get(m_Searcher, 11166, {Int(0), Int(0)}).Vector(), 2, 0, 0, 1e-5f);
    EXPECT_VEC_NEAR(Get(m_Searcher, 11175, Join({{Int(0), Int(0)}, Vec(11.5f, 3, 0)})).Vector(), 11.5f, 0, 0, 1e-5f);
    EXPECT_VEC_NEAR(Get(m_Searcher, 11164, {Int(0), Int(0)}).Vector(), 10, 0, 0, 1e-5f);
    // Past the count the direct forms write nothing and answer 0.
    MATH_tdst_Vector out = {9, 9, 9};
    EXPECT_EQ(AI_COLLineEvtGetEnd(m_Searcher, 0, 1, 0, &out), 0);
    EXPECT_EQ(AI_COLLineEvtGetEnds(m_Searcher, 0, 1, &out, &out), 0);
    EXPECT_EQ(AI_COLLineEvtGetEnds(m_Searcher, 5, 0, &out, &out), 0);
    EXPECT_EQ(AI_COLLineEvtGetNearestPointTo(m_Searcher, 0, 3, &out, &out), 0);
    EXPECT_VEC_NEAR(out, 9, 9, 9, 0.0f);
    EXPECT_VEC_NEAR(Get(m_Searcher, 11165, {Int(0), Int(4), Int(0)}).Vector(), 0, 0, 0, 0.0f);
}

TEST_F(BuiltinLineEvt, ConnectedSegmentsAreFoundAndOriented)
{
    struct Case
    {
        fix::Vector3 SecondStart, SecondEnd;
        int32_t Reversed;
    };
    const Case cases[] = {{{1, 0, 0}, {2, 0, 0}, 0}, {{2, 0, 0}, {1, 0, 0}, 1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Reversed);
        // Each case on an owner of its own, apart from the other.
        const float y = 10.0f * c.Reversed;
        Owner({Segment({0, 0, 0}, {1, 0, 0}), Segment(c.SecondStart, c.SecondEnd)}, {10, y, 0});
        ASSERT_EQ(FindWorld(0, {11, y, 0}, 1.5f), 1);
        ASSERT_EQ(AI_COLLineEvtGetCount(m_Searcher, 0), 2);
        EXPECT_EQ(Get(m_Searcher, 11172, {Int(0), Int(0), Int(1), Int(0), Int(0)}).Int(), 1);
        EXPECT_VEC_NEAR(End(1, 0), 11, y, 0, 1e-5f);
        EXPECT_VEC_NEAR(End(1, 1), 12, y, 0, 1e-5f);
        // Joined at the start of segment 1 (mode 1): segment 0 leads in.
        EXPECT_EQ(AI_COLLineEvtFindConnected(m_Searcher, 0, 1, 1, 0, 1), 0);
        EXPECT_VEC_NEAR(End(0, 1), 11, y, 0, 1e-5f);
        // Kinds other than segments, and masks sharing no flag, find none.
        EXPECT_EQ(AI_COLLineEvtFindConnected(m_Searcher, 0, 0, 2, 0, 0), -1);
        EXPECT_EQ(AI_COLLineEvtFindConnected(m_Searcher, 0, 0, 1, 0x8, 0), -1);
        EXPECT_EQ(Get(m_Searcher, 11182, Join({{Int(0), Int(0), Int(1), Int(0)}, Vec(1, 0, 0), {Int(0)}})).Int(), 1);

        // Orienting segment 1 like segment 0, with 0 reversed.
        Call(m_Searcher, 11174, Join({{Int(0), Int(0)}, Vec(-1, 0, 0)}));
        Call(m_Searcher, 11173, {Int(0), Int(1), Int(0)});
        EXPECT_VEC_NEAR(End(1, 0), 12, y, 0, 1e-5f);
    }
}

TEST_F(BuiltinLineEvt, NearestResultsAndSphereCrossings)
{
    Owner({Segment({-3, 0, 0}, {3, 0, 0}, 0x1), Segment({0, 1, 0}, {0, 1, 2}, 0x2)}, {0, 5, 0});
    ASSERT_EQ(FindWorld(0, {0, 5, 0}, 2.0f), 1);
    EXPECT_EQ(Get(m_Searcher, 11171, Join({{Int(0)}, Vec(0, 6, 1.5f), {Int(0), Int(0)}})).Int(), 1);
    EXPECT_EQ(Get(m_Searcher, 11171, Join({{Int(0)}, Vec(0, 6, 1.5f), {Int(0), Int(1)}})).Int(), 0);
    EXPECT_EQ(Get(m_Searcher, 11171, Join({{Int(0)}, Vec(0, 6, 1.5f), {Int(2), Int(0)}})).Int(), -1);

    // The long segment crosses a sphere of radius 1 about (0, 5, 0) twice.
    const Nodes sphere = Join({{Int(0)}, Vec(0, 5, 0), {Float(1.0f), Int(0), Int(1)}});
    for (int i = 0; i < 8; i++)
        Local<uint32_t>(4 * i) = 0xDEAD;
    EXPECT_EQ(Get(m_Searcher, 11180, Join({sphere, {LocalRef(0, AI_C_TypeIdx_Int), LocalRef(8, AI_C_TypeIdx_Vector), Int(1)}})).Int(), 1);
    EXPECT_EQ(Local<int32_t>(0), 0);
    EXPECT_EQ(Local<uint32_t>(4), 0xDEADu);
    EXPECT_NEAR(std::fabs(Local<MATH_tdst_Vector>(8).x), 1.0f, 1e-5f);
    EXPECT_EQ(Local<uint32_t>(20), 0xDEADu);
    EXPECT_EQ(Get(m_Searcher, 11180, Join({sphere, {LocalRef(0, AI_C_TypeIdx_Int), LocalRef(8, AI_C_TypeIdx_Vector), Int(5)}})).Int(), 2);
    // The local sphere is placed by the searcher, at the origin here.
    uint32_t indices[4], points[12];
    MATH_tdst_Vector centre = {0, 5, 0};
    EXPECT_EQ(AI_COLLineEvtIntersectLocalSphere(m_Searcher, 0, &centre, 1.0f, 0, 0, indices, points, 4), 3);
}

TEST_F(BuiltinLineEvt, BoxShapedFinds)
{
    Owner({Segment({0, 0, 0}, {0, 0, 2})}, {4, 0, 0});
    // A world box, a box of the searcher's space, and the box in front of it.
    EXPECT_EQ(Get(m_Searcher, 11177, Join({{Int(0)}, Vec(3, -1, 0), Vec(5, 1, 1)})).Int(), 1);
    EXPECT_EQ(Get(m_Searcher, 11177, Join({{Int(0)}, Vec(5, -1, 0), Vec(6, 1, 1)})).Int(), 0);
    EXPECT_EQ(Get(m_Searcher, 11176, Join({{Int(0)}, Vec(3, -1, 0), Vec(5, 1, 1)})).Int(), 1);
    // The sight is -Y: turn the searcher to look along +X.
    MATH_tdst_Matrix* m = OBJ_pst_GetGlobalMatrix(m_Searcher);
    m->st_X = {0, 1, 0};
    m->st_Y = {-1, 0, 0};
    m->ul_Type |= MATH_Cul_Rotation;
    EXPECT_EQ(Get(m_Searcher, 11178, Join({{Int(0)}, Vec(0, -4, 1), {Float(0.5f), Float(1.0f)}})).Int(), 1);
    EXPECT_EQ(Get(m_Searcher, 11178, Join({{Int(0)}, Vec(0, -1, 1), {Float(0.5f), Float(1.0f)}})).Int(), 0);
    // A square in the plane z = 1 about the segment; a slanted second edge
    // is made square to the first.
    EXPECT_EQ(Get(m_Searcher, 11179, Join({{Int(0)}, Vec(3, -1, 1), Vec(2, 0, 0), Vec(1, 2, 0)})).Int(), 1);
    EXPECT_EQ(Get(m_Searcher, 11179, Join({{Int(0)}, Vec(3, -1, 3), Vec(2, 0, 0), Vec(0, 2, 0)})).Int(), 0);
}
} // namespace
