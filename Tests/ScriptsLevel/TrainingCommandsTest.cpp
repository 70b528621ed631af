// The sample's go-to command: the pad's key sends the companion to the
// object the data names, once a press, and nothing without a target.
#include "LevelBench.h"
#include "INOjoy.h"
#include "OBJstruct.h"
#include "Ptr32.h"
#include "ScriptBench.h"
#include "TrainingCommands.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace
{
constexpr uint32_t GoToKey = 1u << TrainingCommands_C_GoToAction;

class TrainingCommands : public LevelTest
{
protected:
    void SetUp() override
    {
        LevelTest::SetUp();
        m_Her = m_Bench->Plain(0x0e00a0e0);
        AI_AISetMainActor(m_Her, 1);
        m_Far = m_Bench->Plain(0x0e00a0e9);
        m_Commands = m_Bench->Object(0x0e017000, TrainingCommands_Vars);
        Target() = m_Far;
        JoyActionMask = JoyLastActionMask = 0;
    }
    void TearDown() override
    {
        JoyActionMask = JoyLastActionMask = 0;
        LevelTest::TearDown();
    }
    Ptr32<OBJ_tdst_GameObject>& Target()
    {
        return *SCR_pVar<Ptr32<OBJ_tdst_GameObject>>(fix::ScriptBench::Vars(m_Commands),
                                                     SCR_Var(TrainingCommands_Vars, "mo_GoToTarget"));
    }
    // A frame of the command's track with the pad's action bits.
    void Frame(uint32_t actions)
    {
        JoyLastActionMask = JoyActionMask;
        JoyActionMask = actions;
        Run(m_Commands, Level_C_Key_TrainingCommands_Main);
    }
    std::vector<fix::BuiltinCall> Orders() const { return m_Bench->CallsOf("fn_GoToObject"); }

    OBJ_tdst_GameObject* m_Her = nullptr;
    OBJ_tdst_GameObject* m_Far = nullptr;
    OBJ_tdst_GameObject* m_Commands = nullptr;
};
} // namespace

// Held, the key is no new press; let go and pressed again, it is.
TEST_F(TrainingCommands, EachPressSendsHerToTheTarget)
{
    Frame(0);
    Frame(1u << 9);
    EXPECT_TRUE(Orders().empty()) << "another action sent her";
    Frame(GoToKey);
    const std::vector<fix::BuiltinCall> orders = Orders();
    ASSERT_EQ(orders.size(), 1u);
    EXPECT_EQ(orders[0].Object, m_Her);
    EXPECT_EQ(orders[0].Args, std::vector<double>{double(reinterpret_cast<uintptr_t>(m_Far))});
    Frame(GoToKey);
    EXPECT_EQ(Orders().size(), 1u);
    Frame(0);
    Frame(GoToKey);
    EXPECT_EQ(Orders().size(), 2u);
}

// No target, or no companion: no order (a go-to without a goal would only
// stop her following the hero).
TEST_F(TrainingCommands, NoOrderWithoutTargetOrCompanion)
{
    Target() = nullptr;
    Frame(GoToKey);
    EXPECT_TRUE(Orders().empty());
    Target() = m_Far;
    AI_AIClearMainActor(1);
    Frame(0);
    Frame(GoToKey);
    EXPECT_TRUE(Orders().empty());
}
