// Rewind triggers: the delay after the last arrival, what firing does to
// the hero and the level, and the keeper's two slots.
#include "AIfunctions_msg.h"
#include "AIfunctions_obj.h"
#include "AIfunctions_vcr.h"
#include "AIobject.h"
#include "GameFlowBench.h"
#include "GameFlowKeys.h"
#include "IOManager.h"
#include "IOManagerVars.h"
#include "OBJstruct.h"
#include "Ptr32.h"

#include <gtest/gtest.h>

namespace
{
struct Delayed
{
    OBJ_tdst_GameObject* Target;
    AI_tdst_Message Message;
    float Delay;
};
std::vector<Delayed> g_Delayed;
} // namespace

// Records the delayed sends: their delivery belongs to the message queue's tests.
void AI_MSGSendDelayed(OBJ_tdst_GameObject* target, AI_tdst_Message* message, float delay)
{
    // The message is stored by value, so the tests can read it after the sender's own copy is
    // gone.
    g_Delayed.push_back({target, *message, delay});
}

namespace
{
constexpr SCR_tdst_Var PulseVars[] = {{"mi_Count", 0, SCR_C_Int}};

// Fixture with one trigger and the objects it acts on when it fires: a destination for the hero, a
// receiver for the delayed pulse, and an area linked to the manager that receives the relayed
// event. The parameters are distinct numbers, so a value sent to the wrong receiver is
// recognisable.
class VcrTrigger : public gf::GameFlowTest
{
protected:
    void SetUp() override
    {
        GameFlowTest::SetUp();
        // The list is a global that outlives a test, so it is emptied here; otherwise the size
        // checks would count sends of earlier tests.
        g_Delayed.clear();
        m_Trigger = m_Bench->Object(0x0d000900, VcrTrigger_Vars, {GameFlow_C_Key_VCRTrigger_Messages});
        m_Destination = m_Bench->Plain(0x0d000901);
        OBJ_pst_GetGlobalMatrix(m_Destination)->st_T = {4.0f, 5.0f, 6.0f};
        Var<Ptr32<OBJ_tdst_GameObject>>("mo_Destination") = m_Destination;
        Var<int32_t>("mi_HeroMessageParam") = 77;
        Var<int32_t>("mi_PulseParam") = 0x0d00aaaa;
        Var<int32_t>("mi_RelayedEvent") = 2205;
        m_Pulses = m_Bench->Object(0x320031fa, PulseVars);
        m_Manager = m_Bench->Object(IO_C_ManagerKey, IOManager_Vars);
        m_Area = m_Bench->Object(0x0d000902, PulseVars);
        // The relayed event reaches the area through this link to the manager; the trigger itself
        // holds no reference to the area in this set-up.
        fn_LinkObject(m_Manager, m_Area);
        m_Hero->ul_StatusFlags |= OBJ_C_StatusFlag_Active;
    }
    template <class T = int32_t> T& Var(std::string_view name, uint32_t i = 0)
    {
        // The variable count and the type are spelled out because T appears only in the result and
        // cannot be deduced from the arguments.
        return At<std::size(VcrTrigger_Vars), T>(m_Trigger, VcrTrigger_Vars, name, i);
    }
    void Reach() { AI_MSGSendTypeId(m_Trigger, 110, 3); }

    OBJ_tdst_GameObject *m_Trigger = nullptr, *m_Destination = nullptr, *m_Pulses = nullptr;
    OBJ_tdst_GameObject *m_Manager = nullptr, *m_Area = nullptr;
};
} // namespace

// The second arrival restarts the delay. At the third step 0.11 s have passed since the first
// arrival but 0.06 s since the second, so nothing fires; the fourth step makes it 0.12 s and the
// trigger fires.
TEST_F(VcrTrigger, FiresOnceATenthOfASecondAfterTheLastArrival)
{
    Reach();
    Step(0.05f);
    Reach();
    Step(0.05f);
    Step(0.06f);
    EXPECT_EQ(Var<Ptr32<OBJ_tdst_GameObject>>("mo_Destination").Get(), m_Destination) << "0.06 s after the second";
    Step(0.06f);
    // Firing empties the destination, which makes it the mark of a spent trigger. The tests use it
    // to tell whether firing has happened.
    EXPECT_EQ(Var<Ptr32<OBJ_tdst_GameObject>>("mo_Destination").Get(), nullptr);

    EXPECT_EQ(OBJ_pst_GetGlobalMatrix(m_Hero)->st_T.x, 4.0f);
    EXPECT_EQ(OBJ_pst_GetGlobalMatrix(m_Hero)->st_T.z, 6.0f);
    EXPECT_TRUE(m_Hero->ul_StatusFlags & OBJ_C_StatusFlag_ExcludedUntilReset) << "suspended";
    const auto hero = fix::ScriptBench::Messages(m_Hero);
    ASSERT_FALSE(hero.empty());
    // Only the last message is examined, so others may come before it in the hero's queue.
    EXPECT_EQ(hero.back().i_Type, 2);
    EXPECT_EQ(hero.back().i_Id, 254);
    EXPECT_EQ(hero.back().i_Param, 77);
    EXPECT_EQ(VcrFloat("mf_BlockTime"), 20.0f);

    ASSERT_EQ(g_Delayed.size(), 1u);
    EXPECT_EQ(g_Delayed[0].Target, m_Pulses);
    EXPECT_EQ(g_Delayed[0].Delay, 0.9f);
    EXPECT_EQ(g_Delayed[0].Message.i_Type, 8);
    EXPECT_EQ(g_Delayed[0].Message.i_Id, 110);
    EXPECT_EQ(g_Delayed[0].Message.i_Param, 0x0d00aaaa);

    const auto relayed = fix::ScriptBench::Messages(m_Area);
    ASSERT_EQ(relayed.size(), 1u);
    EXPECT_EQ(relayed[0].i_Id, 352);
    EXPECT_EQ(relayed[0].i_Param, 2205);
    EXPECT_EQ(relayed[0].pst_Sender.Get(), m_Trigger);

    // Without a destination, later arrivals do nothing.
    Reach();
    Step(0.2f);
    EXPECT_EQ(g_Delayed.size(), 1u);
}

TEST_F(VcrTrigger, SoundsPlayByKindAndTheKeeperTakesTwoTriggers)
{
    Var("mk_Sounds", 0) = static_cast<int32_t>(0xf0010001);
    // A kind other than 0 becomes the sound group of the play: 2 here, checked as Group below.
    // Entry 1 is left unset between the two filled ones.
    Var("mi_SoundKinds", 0) = 2;
    Var("mk_Sounds", 2) = static_cast<int32_t>(0xf0010002);
    Var("mi_SoundKinds", 2) = 0;
    Var("mi_RelayedEvent") = -1;
    Reach();
    // The short step takes in the arrival, and the longer one then passes the 0.1 s delay.
    Step(0.05f);
    Step(0.2f);
    const auto played = m_Bench->SoundsStarted();
    ASSERT_GE(played.size(), 1u);
    EXPECT_EQ(played[0].Event, 0xf0010001u);
    EXPECT_EQ(played[0].Group, 2);
    EXPECT_EQ(played.size(), 1u) << "kind 0 is music, not a play on the trigger";
    EXPECT_TRUE(fix::ScriptBench::Messages(m_Area).empty()) << "event -1 relays nothing";

    constexpr SCR_tdst_Var KeeperVars[] = {{"mo_TriggerSlots", 360, SCR_C_Object, 2}};
    OBJ_tdst_GameObject* keeper = m_Bench->Object(GameFlow_C_VcrTriggerKeeperKey, KeeperVars);
    // Starts at -1, a value that is neither of the two answers, so a call that leaves it unwritten
    // fails the check.
    int32_t out = -1;
    for (int32_t i = 0; i < 3; i++)
    {
        fn_RegisterVCRTrigger(keeper, &out, m_Bench->Plain(0));
        EXPECT_EQ(out, i < 2 ? 1 : 0) << i;
    }
    // A slot holding the code of an absent companion is free.
    At<1, Ptr32<OBJ_tdst_GameObject>>(keeper, KeeperVars, "mo_TriggerSlots", 1) =
        reinterpret_cast<OBJ_tdst_GameObject*>(2);
    // Both slots were filled by the loop, so success here can only come from slot 1 being counted
    // as free.
    fn_RegisterVCRTrigger(keeper, &out, m_Trigger);
    EXPECT_EQ(out, 1);
}

// Firing resets the object it names: its reset flag raised where its
// variables reach that far, its recorded-state bit cleared, its other bits
// and variables kept.
TEST_F(VcrTrigger, FiringResetsTheObjectItNames)
{
    // The flag sits at offset 128. The small object has a single variable at offset 0, so writing
    // a flag there would run outside its variables; firing must check the reach first.
    constexpr SCR_tdst_Var ResetVars[] = {{"mi_Before", 124, SCR_C_Int}, {"mi_ResetFlag", 128, SCR_C_Int}};
    OBJ_tdst_GameObject* small = m_Bench->Object(0x0d000903, PulseVars);
    OBJ_tdst_GameObject* large = m_Bench->Object(0x0d000904, ResetVars);
    for (OBJ_tdst_GameObject* o : {small, large})
    {
        AI_OBJSetExtFlagsB(o, 4096 | 1, 0);
        ASSERT_EQ(AI_OBJGetExtFlagsB(o, 4096 | 1), 4096 | 1);
        Var<Ptr32<OBJ_tdst_GameObject>>("mo_ResetObject") = o;
        // The previous firing emptied the destination, and a trigger without one ignores arrivals,
        // so it is armed again for the second object.
        Var<Ptr32<OBJ_tdst_GameObject>>("mo_Destination") = m_Destination;
        Reach();
        Step(0.05f);
        Step(0.2f);
        ASSERT_EQ(Var<Ptr32<OBJ_tdst_GameObject>>("mo_Destination").Get(), nullptr) << "fired";
        // Of the two bits raised above, 4096 is cleared and 1 survives.
        EXPECT_EQ(AI_OBJGetExtFlagsB(o, 4096 | 1), 1);
    }
    EXPECT_EQ(At(large, ResetVars, "mi_ResetFlag"), 1);
    EXPECT_EQ(At(large, ResetVars, "mi_Before"), 0);
    EXPECT_EQ(At(small, PulseVars, "mi_Count"), 0);
}
