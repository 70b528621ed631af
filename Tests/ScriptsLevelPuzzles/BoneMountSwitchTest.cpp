// The bone-mount switch: an activation mounts, turns, passes on and locks;
// a second one does it all again; other messages are dropped.
#include "AIfunctions_msg.h"
#include "LevelBench.h"
#include "OBJstruct.h"
#include "PuzzleDoubles.h"
#include "Puzzles/PuzzleKeys.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr SCR_tdst_Var SwitchVars[] = {{"mi_Words", 0, SCR_C_Int, 12}};
constexpr SCR_tdst_Var PlainVars[] = {{"mi_Word", 0, SCR_C_Int}};

// Recorded call arguments are doubles, so an object is compared by its address as a number, which
// is exact below 2^53.
double Addr(const void* p)
{
    return static_cast<double>(reinterpret_cast<uintptr_t>(p));
}

class BoneMount : public LevelTest
{
protected:
    void SetUp() override
    {
        LevelTest::SetUp();
        puzzles::Reset();
        m_Switch = m_Bench->Object(0x0d010200, SwitchVars);
        m_Animated = m_Bench->Object(0x0d010201, PlainVars);
        m_Notify = m_Bench->Object(0x0d010202, PlainVars);
        m_Turned = m_Bench->Plain(0x0d010203);
        for (int k = 0; k < 2; k++)
        {
            m_Lever[k] = m_Bench->Plain(0x0d010204 + k);
            m_Mounted[k] = m_Bench->Plain(0x0d010206 + k);
            m_Bone[k] = m_Bench->Plain(0x0d010208 + k);
        }
        // The switch's own bone ids: 3 carries the first object, 2 the second.
        puzzles::g_Bones = {{m_Animated, 3, m_Bone[0]}, {m_Animated, 2, m_Bone[1]}};
        Set(0, m_Animated);
        Set(8, m_Lever[0]);
        Set(12, m_Lever[1]);
        Set(28, m_Turned);
        Set(32, m_Notify);
        Set(40, m_Mounted[0]);
        Set(44, m_Mounted[1]);
        // Init comes after the references are set, because it looks up the bones of the object at
        // offset 0 and stores their ids at offsets 20 and 24.
        Run(m_Switch, Level_C_Key_BoneMountSwitch_Init);
    }
    void TearDown() override
    {
        // The bone table holds pointers to this bench's objects, so it is emptied before the base
        // class tears down.
        puzzles::Reset();
        LevelTest::TearDown();
    }
    void Set(uint32_t offset, OBJ_tdst_GameObject* o) { At<Ptr32<OBJ_tdst_GameObject>>(m_Switch, offset) = o; }
    // Reads the rotation about the z axis from the direction of the matrix's X axis, in the range
    // from -pi to pi.
    float TurnedAngle() const
    {
        const MATH_tdst_Matrix* m = OBJ_pst_GetGlobalMatrix(m_Turned);
        return std::atan2(m->st_X.y, m->st_X.x);
    }
    // Counts without removing messages, and only those sent by the switch, so a second activation
    // raises the result from 1 to 2.
    size_t Received(OBJ_tdst_GameObject* o, int32_t type) const
    {
        size_t n = 0;
        for (const AI_tdst_Message& m : fix::ScriptBench::Messages(o))
            n += m.i_Type == type && m.pst_Sender.Get() == m_Switch ? 1 : 0;
        return n;
    }

    OBJ_tdst_GameObject *m_Switch = nullptr, *m_Animated = nullptr, *m_Notify = nullptr, *m_Turned = nullptr;
    OBJ_tdst_GameObject *m_Lever[2] = {}, *m_Mounted[2] = {}, *m_Bone[2] = {};
};
} // namespace

TEST_F(BoneMount, EachActivationMountsTurnsPassesOnAndLocksTheLevers)
{
    EXPECT_EQ(At<int32_t>(m_Switch, 20), 3);
    EXPECT_EQ(At<int32_t>(m_Switch, 24), 2);
    // Init must also install the message routine in track 0, or the frames below would leave the
    // messages unhandled.
    EXPECT_EQ(fix::ScriptBench::Instance(m_Switch)->apst_Tracks[0].Get(),
              AI_pst_FunctionOfKey(Level_C_Key_BoneMountSwitch_Messages));
    AI_MSGSendTypeId(m_Switch, 5, 0);
    AI_MSGSendTypeId(m_Switch, 2, 205);
    m_Bench->Frame();
    EXPECT_TRUE(m_Bench->CallsOf("AI_OBJSetFather").empty()) << "other messages are dropped";

    AI_MSGSendTypeId(m_Switch, 110, 0);
    m_Bench->Frame();
    const auto fathers = m_Bench->CallsOf("AI_OBJSetFather");
    ASSERT_EQ(fathers.size(), 2u);
    EXPECT_EQ(fathers[0].Object, m_Mounted[0]);
    EXPECT_EQ(fathers[0].Args[0], Addr(m_Bone[0]));
    EXPECT_EQ(fathers[1].Object, m_Mounted[1]);
    EXPECT_EQ(fathers[1].Args[0], Addr(m_Bone[1]));
    // A half turn may come out of atan2 as pi or as -pi, depending on rounding, so the sign is
    // dropped.
    EXPECT_NEAR(std::fabs(TurnedAngle()), 3.141593f, 1e-3f);
    EXPECT_EQ(Received(m_Notify, 110), 1u);
    EXPECT_EQ(Received(m_Animated, 110), 1u);
    auto locks = m_Bench->CallsOf("fn_SetRotationLimits");
    ASSERT_EQ(locks.size(), 2u);
    EXPECT_EQ(locks[0].Object, m_Lever[0]);
    EXPECT_EQ(locks[1].Object, m_Lever[1]);
    EXPECT_EQ(locks[1].Args, (std::vector<double>{-1, -1}));

    // Type 2 id 206 is an activation too: a second half turn, passed on again.
    AI_MSGSendTypeId(m_Switch, 2, 206);
    m_Bench->Frame();
    // Two half turns bring the object back to its starting angle, which shows that the turn adds
    // to the current one.
    EXPECT_NEAR(TurnedAngle(), 0.0f, 1e-3f);
    EXPECT_EQ(Received(m_Notify, 110), 2u);
    EXPECT_EQ(m_Bench->CallsOf("fn_SetRotationLimits").size(), 4u);
}

TEST_F(BoneMount, AMissingFirstLeverSkipsTheSecond)
{
    // The second lever at offset 12 is still set, yet it is not locked either. Passing the
    // activation on does not depend on the levers.
    Set(8, nullptr);
    AI_MSGSendTypeId(m_Switch, 110, 0);
    m_Bench->Frame();
    EXPECT_TRUE(m_Bench->CallsOf("fn_SetRotationLimits").empty());
    EXPECT_EQ(Received(m_Notify, 110), 1u);
}
