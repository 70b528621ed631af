// The sample's dummy: listed with the combat manager as an attacker once
// the manager is there, it keeps every hurt message it takes, and only
// those.
#include "AIfunctions_msg.h"
#include "ActorManager.h"
#include "ActorManagerVars.h"
#include "CombatManager.h"
#include "CombatVars.h"
#include "LevelBench.h"
#include "Ptr32.h"
#include "ScriptBench.h"
#include "TrainingTargets.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace
{
class TrainingDummy : public LevelTest
{
protected:
    // No manager is created here, so each test can first run a frame without one and then add it.
    void SetUp() override
    {
        LevelTest::SetUp();
        m_Dummy = m_Bench->Object(0x0e01b001, TrainingDummy_Vars);
    }
    template <class T = int32_t> T& Var(const char* name, uint32_t i = 0)
    {
        return *SCR_pVar<T>(fix::ScriptBench::Vars(m_Dummy), SCR_Var(TrainingDummy_Vars, name), i);
    }
    void Frame() { Run(m_Dummy, Level_C_Key_TrainingDummy_Main); }
    static AI_tdst_Message Message(int32_t type, int32_t id, float damage)
    {
        // Value-initialised, so all fields not set below are zero.
        AI_tdst_Message m{};
        m.i_Type = type;
        m.i_Id = id;
        m.f_ValueA = damage;
        return m;
    }

    OBJ_tdst_GameObject* m_Dummy = nullptr;
};
} // namespace

TEST_F(TrainingDummy, ItJoinsTheAttackersOnceTheManagerIsThere)
{
    Frame();
    EXPECT_EQ(Var("mi_Registered"), 0);
    OBJ_tdst_GameObject* manager = m_Bench->Object(Combat_C_ManagerKey, Combat_Vars);
    // The manager appears as it would with a newly loaded world: the load counter goes up before
    // the dummy runs its next frame.
    AI_gul_WorldLoadCounter++;
    Frame();
    EXPECT_EQ(Var("mi_Registered"), 1);
    const auto& attackers = *SCR_pVar<Ptr32<OBJ_tdst_GameObject>>(fix::ScriptBench::Vars(manager),
                                                                     SCR_Var(Combat_Vars, "mo_AttackerList"));
    EXPECT_EQ(attackers.Get(), m_Dummy);
    // Listed once: a later frame leaves the list as it is.
    Frame();
    // Element 1 is still empty after the extra frame; a second registration would have filled it.
    EXPECT_EQ(SCR_pVar<Ptr32<OBJ_tdst_GameObject>>(fix::ScriptBench::Vars(manager),
                                                   SCR_Var(Combat_Vars, "mo_AttackerList"), 1)
                  ->Get(),
              nullptr);
}

TEST_F(TrainingDummy, ItJoinsTheEnemiesOnceTheActorManagerIsThere)
{
    Frame();
    EXPECT_EQ(Var("mi_Listed"), 0);
    OBJ_tdst_GameObject* actors = m_Bench->Object(Actor_C_ManagerKey, Actor_Vars);
    AI_gul_WorldLoadCounter++;
    Frame();
    // A second frame with the manager present must not list the dummy twice, which the count of 1
    // below confirms.
    Frame();
    EXPECT_EQ(Var("mi_Listed"), 1);
    ASSERT_EQ(fn_iGetActiveActorCount(actors, 1), 1);
    EXPECT_EQ(fn_pst_GetActiveActor(actors, 1, 0), m_Dummy);
    // The dummy is in list 1 only; list 0 stays empty.
    EXPECT_EQ(fn_iGetActiveActorCount(actors, 0), 0);
}

TEST_F(TrainingDummy, ItKeepsTheHurtMessagesInTurn)
{
    const AI_tdst_Message messages[] = {Message(1, 0x0114, 20.0f), Message(2, 213, 0.0f), Message(1, 0x2214, 25.0f),
                                        Message(1, 0x0314, 25.0f)};
    // Each message is copied, because the array is const and AI_MSGSend is handed a pointer.
    for (AI_tdst_Message m : messages)
        AI_MSGSend(m_Dummy, &m);
    Frame();
    // The type 2 message is taken out of the box as well, although it is not kept.
    EXPECT_EQ(AI_MSGGetCount(m_Dummy), 0);
    // Three of the four have type 1. The ids and damages close up in order of arrival, so 0x2214
    // follows 0x0114 with no gap for the dropped one.
    ASSERT_EQ(Var("mi_Hurts"), 3);
    const int32_t ids[] = {0x0114, 0x2214, 0x0314};
    const float damages[] = {20.0f, 25.0f, 25.0f};
    for (uint32_t i = 0; i < 3; i++)
    {
        EXPECT_EQ(Var("mi_HurtIds", i), ids[i]) << i;
        EXPECT_EQ(Var<float>("mf_HurtDamages", i), damages[i]) << i;
    }
    // Past what it keeps, it still counts (a few a frame, as its box holds).
    for (uint32_t i = 0; i < TrainingDummy_C_Kept; i++)
    {
        AI_tdst_Message m = Message(1, 0x14, 30.0f);
        AI_MSGSend(m_Dummy, &m);
        Frame();
    }
    // The counter goes on past the arrays' size. Three were kept before, so the loop sends three
    // more than there is room for, and mi_Hurts must not be used as an index without a check
    // against TrainingDummy_C_Kept.
    EXPECT_EQ(Var("mi_Hurts"), 3 + static_cast<int32_t>(TrainingDummy_C_Kept));
    EXPECT_EQ(Var<float>("mf_HurtDamages", TrainingDummy_C_Kept - 1), 30.0f);
}
