// Rope built-ins on an object hanging from a rope owner: the rope found
// through the initial father, the sign convention of swing values, starting
// and setting up the swing, and the point queries; through the interpreter
// and directly.
#include "AIfunctions_mdf.h"
#include "BuiltinModifierSupport.h"
#include "MDFrope.h"

#include <bit>

namespace
{
using namespace bt;

class BuiltinRope : public ModifierTest
{
protected:
    // A rope of the given point kinds on a new owner; the points name the
    // objects given (none for kinds 4 and 8).
    MDF_tdst_Rope* MakeRope(const std::vector<std::pair<uint32_t, OBJ_tdst_GameObject*>>& points)
    {
        m_Owner = Make();
        auto* r = Add<MDF_tdst_Rope>(m_Owner, 20);
        r->f_SegmentLength = 1.5f;
        r->ul_NumPoints = static_cast<uint32_t>(points.size());
        r->dst_Points = Array<MDF_tdst_RopePoint>(r->ul_NumPoints);
        for (uint32_t i = 0; i < r->ul_NumPoints; i++)
        {
            r->dst_Points[i].ul_Kind = points[i].first;
            r->dst_Points[i].st_Place.y = std::bit_cast<float>(host::Addr32(points[i].second));
            r->dst_Points[i].pst_Anchor = points[i].second;
        }
        return r;
    }
    // An object whose initial father is the rope owner.
    OBJ_tdst_GameObject* Hang()
    {
        OBJ_tdst_GameObject* o = MakeChild(m_Owner, {0, 0, -1});
        OBJ_pst_GetHierarchy(o)->pst_FatherInit = m_Owner;
        return o;
    }

    OBJ_tdst_GameObject* m_Owner = nullptr;
};

TEST_F(BuiltinRope, ObjectsWithoutARopeGiveZeroAndTheRopeOwnerItsOwnLength)
{
    MDF_tdst_Rope* r = MakeRope({{0, nullptr}, {0, nullptr}, {1, nullptr}, {0, nullptr}});
    r->o_Swing.m_fAmplitude = 0.5f;
    r->ul_Flags = MDF_C_Rope_Turning;
    OBJ_tdst_GameObject* loose = Make();                        // no hierarchy record
    OBJ_tdst_GameObject* orphan = MakeChild(Make(), {0, 0, 0}); // hierarchy, no initial father
    for (OBJ_tdst_GameObject* o : {loose, orphan})
    {
        EXPECT_EQ(Get(o, 15604, Obj(o)).Float(), 0.0f);
        EXPECT_EQ(Get(o, 15714, Obj(o)).Int(), 0);
        EXPECT_EQ(Get(o, 15717, Obj(o)).Int(), 0);
        EXPECT_EQ(Get(o, 15720, Obj(o)).Int(), 0);
        EXPECT_EQ(AI_MDFRopeGetAmplitude(o), 0.0f);
        Call(o, 15713, Obj(o));
        EXPECT_EQ(r->ul_Flags, MDF_C_Rope_Turning);
    }
    // The owner has no initial father: its own rope answers.
    EXPECT_FLOAT_EQ(Get(m_Owner, 15719, Obj(m_Owner)).Float(), 6.0f);
    EXPECT_FLOAT_EQ(AI_MDFRopeGetLength(m_Owner), 6.0f);
    OBJ_tdst_GameObject* h = Hang();
    EXPECT_FLOAT_EQ(AI_MDFRopeGetLength(h), 6.0f);
    EXPECT_EQ(Get(h, 15714, Obj(h)).Int(), 16);
    EXPECT_FLOAT_EQ(Get(h, 15604, Obj(h)).Float(), 0.5f);
}

TEST_F(BuiltinRope, SwingValuesAreNegatedWhenExactlyOneSignFlagIsSet)
{
    MDF_tdst_Rope* r = MakeRope({{0, nullptr}});
    OBJ_tdst_GameObject* h = Hang();
    r->o_Swing.m_fAmplitude = 0.8f;
    r->o_Swing.m_fAmplitudeFactor = 1.0f;
    r->o_Swing.m_fPosition = 0.4f;
    r->o_Swing.m_fPrevPosition = 0.2f;
    const float speed = r->o_Swing.GetSpeed(0.5f);
    ASSERT_NE(speed, 0.0f);
    const struct
    {
        uint32_t flags;
        float sign;
    } cases[] = {{0, 1}, {0x02, -1}, {0x08, -1}, {0x0A, 1}};
    for (const auto& c : cases)
    {
        r->ul_Flags = c.flags;
        EXPECT_FLOAT_EQ(Get(h, 15708, Obj(h)).Float(), c.sign * speed) << c.flags;
        EXPECT_FLOAT_EQ(AI_MDFRopeGetSpeed(h), c.sign * speed) << c.flags;
        EXPECT_FLOAT_EQ(Get(h, 15605, Obj(h)).Float(), c.sign * 0.5f) << c.flags;
        EXPECT_FLOAT_EQ(AI_MDFRopeGetSwingRatio(h), c.sign * 0.5f) << c.flags;
    }
    // Below a factor of 1 the ratio is taken over the ramped amplitude.
    r->ul_Flags = 0;
    r->o_Swing.m_fAmplitudeFactor = 0.5f;
    EXPECT_FLOAT_EQ(AI_MDFRopeGetSwingRatio(h), 1.0f);
}

TEST_F(BuiltinRope, SwingStartsOnceAndInitKeepsFactorOneWithoutAcceleration)
{
    MDF_tdst_Rope* r = MakeRope({{0, nullptr}});
    OBJ_tdst_GameObject* h = Hang();
    Call(h, 15709, Join({Obj(h), {Float(-1.0f)}}));
    EXPECT_EQ(r->o_Swing.m_bStarted, 1u);
    EXPECT_FLOAT_EQ(r->o_Swing.m_fPhase, 3.14159265f);
    EXPECT_FLOAT_EQ(r->o_Swing.m_fAccelarationTime, 5.5f);
    r->o_Swing.m_fAccelarationTime = 1.0f;
    Call(h, 15709, Join({Obj(h), {Float(1.0f)}}));
    EXPECT_FLOAT_EQ(r->o_Swing.m_fPhase, 3.14159265f) << "a second start changes nothing";
    EXPECT_FLOAT_EQ(r->o_Swing.m_fAccelarationTime, 1.0f);
    // Activating resets the started flag: the next start takes.
    Call(h, 15718, Obj(h));
    EXPECT_TRUE(r->ul_Flags & MDF_C_Rope_Released);
    Call(h, 15709, Join({Obj(h), {Float(1.0f)}}));
    EXPECT_FLOAT_EQ(r->o_Swing.m_fPhase, 0.0f);

    Call(h, 15603, Join({Obj(h), {Int(1), Float(0.0f), Float(0.3f), Float(2.0f)}}));
    EXPECT_FLOAT_EQ(r->o_Swing.m_fAmplitudeFactor, 1.0f);
    EXPECT_FLOAT_EQ(r->o_Swing.m_fPeriod, 2.0f);
    AI_MDFRopeInitSwing(h, -1, 2.0f, 0.3f, 1.0f);
    EXPECT_FLOAT_EQ(AI_MDFRopeGetAmplitudeFactor(h), 0.3f);
    EXPECT_FLOAT_EQ(Get(h, 15606, Obj(h)).Float(), 0.3f);
    EXPECT_FLOAT_EQ(r->o_Swing.m_fAccelarationTime, 2.0f);
}

TEST_F(BuiltinRope, PointQueriesFollowTheObjectsPoint)
{
    OBJ_tdst_GameObject* a = Make();
    OBJ_tdst_GameObject* b = Make();
    MDF_tdst_Rope* r = MakeRope({{0, nullptr}, {18, a}, {2, a}, {1, nullptr}, {0, b}});
    OBJ_tdst_GameObject* h = Hang();
    r->dst_Points[1].st_Place.y = std::bit_cast<float>(host::Addr32(h));
    r->dst_Points[2].st_Place.y = std::bit_cast<float>(host::Addr32(h));
    // The hanging object's point comes before the fixed point.
    EXPECT_EQ(Get(h, 15717, Obj(h)).Int(), 3);
    EXPECT_EQ(static_cast<uint32_t>(Get(h, 15720, Obj(h)).Int()), host::Addr32(a));
    EXPECT_EQ(AI_MDFRopeFindObjectPoint(h), a);
    EXPECT_EQ(Get(h, 15715, Obj(h)).Int(), 0);
    EXPECT_EQ(Get(h, 15716, Join({Obj(h), Vec(1, 2, 3)})).Int(), 0);

    Call(h, 15734, Join({Obj(h), Vec(1, 0, 2)}));
    MATH_tdst_Vector more = {1, 1, 0};
    AI_MDFRopePushObjectPoint(h, &more);
    EXPECT_VEC_NEAR(r->dst_Points[1].st_Accel, 2, 1, 2, 1e-6f);

    Call(h, 15730, Join({Obj(h), {Float(0.25f)}}));
    EXPECT_FLOAT_EQ(r->f_TurnFactor, 0.25f);

    r->ul_Flags = 0x1E;
    r->o_Swing.m_bStarted = 1;
    Call(h, 15713, Obj(h));
    EXPECT_EQ(r->dst_Points[1].ul_Kind, 0u);
    EXPECT_EQ(r->dst_Points[2].ul_Kind, 0u);
    EXPECT_EQ(r->dst_Points[3].ul_Kind, 1u);
    EXPECT_EQ(r->ul_Flags, 0u);
    EXPECT_EQ(r->o_Swing.m_bStarted, 0u);
}
} // namespace
