// A fight on the bench: three SornMen registered with the combat manager,
// every one running its combat update and its message track each frame for
// ten seconds, the hero striking one of them now and then (fixed seeds for
// the test's choices and the scripts' random numbers). The spawner here is
// the recording neighbour; the test keeps its engaged count as a spawner
// does: all three at the start, one less for each death reported to it.
#include "Win32.h"
#include "AIfunctions_msg.h"
#include "SornManBench.h"

#include <algorithm>
#include <map>
#include <random>
#include <set>

namespace
{
constexpr int kFrames = 600;
constexpr float kFrame = 1.0f / 60.0f;

class SornManFight : public SornManBench
{
protected:
    // The attackers the manager holds now, each as often as it holds it.
    std::map<OBJ_tdst_GameObject*, int> Registered() const
    {
        std::map<OBJ_tdst_GameObject*, int> held;
        char* m = fix::ScriptBench::Vars(m_Manager);
        for (uint32_t i = 0; i < Combat_C_MaxAttackers; i++)
            if (OBJ_tdst_GameObject* a = *SCR_pVar<Ptr32<OBJ_tdst_GameObject>>(m, Combat_Var("mo_AttackerList"), i))
                held[a]++;
        return held;
    }
    int32_t Engaged() const
    {
        return *SCR_pVar<int32_t>(fix::ScriptBench::Vars(m_Manager), Combat_Var("mi_EngagedCount"));
    }
};
} // namespace

TEST_F(SornManFight, SixHundredFramesRegisterNoActorTwiceAndEndWithNoneEngaged)
{
    std::mt19937 pick(20261214u);
    host::SRand(7);
    std::vector<OBJ_tdst_GameObject*> men;
    for (float x : {-1.5f, 0.0f, 1.5f})
    {
        OBJ_tdst_GameObject* sm = SornMan({x, 2.0f, 0.0f}, true, {124, 125});
        AI_MSGAddMessageBox(sm);
        Aim(sm, m_Hero, {0.0f, 0.0f, 0.0f});
        // Life counted in blows' damage: 50 takes three to five blows.
        Int(sm, "mi_CountedLife") = Int(sm, "mi_ArmourWears") = 1;
        Int(sm, "mi_ArmourCount") = Int(sm, "mi_ArmourStart") = 50;
        Int(sm, "mi_Side") = Combat_C_KindAttacker;
        Int(sm, "mi_Engaged") = 1;
        fix::ScriptBench::SetTrack(sm, 0, SornMan_C_Key_SornMan_Register);
        men.push_back(sm);
    }
    // The spawner's count at its start: every entry engaged.
    fn_IncreaseEngagedCount(m_Manager, static_cast<int32_t>(men.size()));
    float now = 100.0f;
    SetClock(now, kFrame);
    m_Bench->Frame(kFrame);
    for (OBJ_tdst_GameObject* sm : men)
        ASSERT_EQ(Registered()[sm], 1) << "each registers once at its start";
    for (OBJ_tdst_GameObject* sm : men)
    {
        fix::ScriptBench::SetTrack(sm, 0, SornMan_C_Key_SornMan_CombatUpdate);
        fix::ScriptBench::SetTrack(sm, 1, SornMan_C_Key_st_SornMan_Messages);
    }

    size_t heard = 0;
    std::string twice;
    for (int frame = 0; frame < kFrames; frame++)
    {
        // About three blows a second, each on one of the living.
        std::vector<OBJ_tdst_GameObject*> living;
        for (OBJ_tdst_GameObject* sm : men)
            if (!Int(sm, "mi_Dead"))
                living.push_back(sm);
        if (!living.empty() && pick() % 20 == 0)
        {
            AI_tdst_Message blow{};
            blow.pst_Sender = m_Hero;
            blow.i_Type = SornMan_C_HurtType;
            blow.i_Id = SornMan_i_HurtId({4, 1, 0, 3, 0, 0, 0});
            blow.f_ValueA = 10.0f + static_cast<float>(pick() % 11);
            AI_MSGSend(living[pick() % living.size()], &blow);
        }
        now += kFrame;
        SetClock(now, kFrame);
        m_Bench->Frame(kFrame);
        for (; heard < SornManRecord::Killed.size(); heard++)
            fn_DecreaseEngagedCount(m_Manager, 1);
        for (const auto& [actor, count] : Registered())
            if (count > 1)
                twice += " frame " + std::to_string(frame);
    }

    EXPECT_TRUE(twice.empty()) << "an actor held twice at" << twice;
    for (OBJ_tdst_GameObject* sm : men)
    {
        EXPECT_EQ(Int(sm, "mi_Dead"), 1) << "a SornMan outlived the fight";
        EXPECT_EQ(std::count(SornManRecord::Killed.begin(), SornManRecord::Killed.end(), sm), 1)
            << "its death must reach the spawner once";
    }
    EXPECT_EQ(Engaged(), 0);
    EXPECT_FALSE(Logged("AI Error: Too many to remove"));
}
