// The light-beam room's controls: the use key turns the carrier a step,
// smoothly, only with the hero near it and one step a press; the relay
// turns the puzzle's on and off into the door's open and close.
#include "AIfunctions_msg.h"
#include "AIfunctions_obj.h"
#include "DoorVars.h"
#include "INOjoy.h"
#include "LevelBench.h"
#include "Puzzles/LightBeamPuzzle.h"
#include "OBJstruct.h"
#include "SCRbuiltins.h"
#include "ScriptBench.h"
#include "TrainingBeamControls.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

namespace
{
constexpr uint32_t TurnKey = 1u << TrainingBeam_C_TurnAction;
constexpr float Quarter = 1.5707964f;

class TrainingBeamControls : public LevelTest
{
protected:
    void SetUp() override
    {
        LevelTest::SetUp();
        m_Hero = m_Bench->Plain(0x0e035fa0);
        AI_AISetMainActor(m_Hero, 0);
        m_Carrier = m_Bench->Object(0x0e035fa1, TrainingBeamTurner_Vars, {Level_C_Key_TrainingBeamTurner_Main});
        Var("mf_Reach") = 2.0f;
        Var("mf_Step") = -Quarter;
        Var("mf_TurnSpeed") = 2.0f * Quarter; // a quarter in half a second
        Place(m_Carrier, 10.0f, 0.0f);
        Place(m_Hero, 11.5f, 0.5f);
        const MATH_tdst_Vector sight{0.0f, -1.0f, 0.0f}, up{0.0f, 0.0f, 1.0f};
        AI_OBJSetSightAndUp(m_Carrier, &sight, &up);
        JoyActionMask = JoyLastActionMask = 0;
        g_PCClock.m_f_FrameSeconds = 1.0f / 60.0f;
    }
    void TearDown() override
    {
        JoyActionMask = JoyLastActionMask = 0;
        LevelTest::TearDown();
    }
    float& Var(const char* name) { return At<float>(m_Carrier, SCR_Var(TrainingBeamTurner_Vars, name).ul_Offset); }
    static void Place(OBJ_tdst_GameObject* o, float x, float y) { OBJ_pst_GetGlobalMatrix(o)->st_T = {x, y, 0.0f}; }
    void Frames(int n, uint32_t actions = 0)
    {
        for (int i = 0; i < n; i++)
        {
            JoyLastActionMask = JoyActionMask;
            JoyActionMask = actions;
            m_Bench->Frame();
        }
    }
    // The carrier's sight's angle about z from south (counter-clockwise).
    float Turned(OBJ_tdst_GameObject* carrier = nullptr)
    {
        MATH_tdst_Vector s;
        AI_OBJGetSight(carrier ? carrier : m_Carrier, &s);
        return std::atan2(s.x, -s.y);
    }

    OBJ_tdst_GameObject* m_Hero = nullptr;
    OBJ_tdst_GameObject* m_Carrier = nullptr;
};
} // namespace

// A press near it: a quarter clockwise in half a second, not at once;
// held on, the key turns it no further.
TEST_F(TrainingBeamControls, APressNearItTurnsTheCarrierOneStepSmoothly)
{
    Frames(1, TurnKey);
    Frames(5, TurnKey);
    EXPECT_LT(Turned(), -0.1f) << "it did not start turning";
    EXPECT_GT(Turned(), -Quarter + 0.1f) << "it turned at once";
    Frames(60, TurnKey);
    EXPECT_NEAR(Turned(), -Quarter, 1e-3f);
    EXPECT_FLOAT_EQ(Var("mf_Left"), 0.0f);
    // Let go and pressed again: a second step.
    Frames(1);
    Frames(60, TurnKey);
    EXPECT_NEAR(std::fabs(Turned()), 2.0f * Quarter, 1e-3f);
}

// Out of reach, or without a hero, the key turns nothing; a press during a
// turn is no second step.
TEST_F(TrainingBeamControls, NothingTurnsOutOfReachAndAPressMidTurnIsNotStored)
{
    Place(m_Hero, 12.5f, 0.0f);
    Frames(1);
    Frames(30, TurnKey);
    EXPECT_NEAR(Turned(), 0.0f, 1e-6f);
    AI_AIClearMainActor(0);
    Frames(1);
    Frames(30, TurnKey);
    EXPECT_NEAR(Turned(), 0.0f, 1e-6f);

    AI_AISetMainActor(m_Hero, 0);
    Place(m_Hero, 11.0f, 0.0f);
    Frames(1);
    Frames(3, TurnKey);
    Frames(1);
    Frames(3, TurnKey); // pressed again mid-turn
    Frames(60);
    EXPECT_NEAR(Turned(), -Quarter, 1e-3f);
}

// The steps turned are kept in the saved word of its key: a carrier started
// again from its data (a loaded game) turns them again at once, so that the
// beams fall as they did.
TEST_F(TrainingBeamControls, TheStepsTurnedAreSavedAndTurnedAgainWhenTheWorldStartsAgain)
{
    constexpr int32_t Owner = 0x0e035fa9;
    At<int32_t>(m_Carrier, SCR_Var(TrainingBeamTurner_Vars, "mk_owner").ul_Offset) = Owner;
    Frames(1, TurnKey);
    Frames(40, TurnKey);
    ASSERT_NEAR(Turned(), -Quarter, 1e-3f);
    ASSERT_TRUE(AI_FACTAttach(m_Carrier, Owner));
    EXPECT_EQ(AI_FACTGetInteger(m_Carrier), 1);

    OBJ_tdst_GameObject* again =
        m_Bench->Object(0x0e035fa4, TrainingBeamTurner_Vars, {Level_C_Key_TrainingBeamTurner_Main});
    At<float>(again, SCR_Var(TrainingBeamTurner_Vars, "mf_Step").ul_Offset) = -Quarter;
    At<int32_t>(again, SCR_Var(TrainingBeamTurner_Vars, "mk_owner").ul_Offset) = Owner;
    Place(again, 10.0f, 4.0f);
    const MATH_tdst_Vector sight{0.0f, -1.0f, 0.0f}, up{0.0f, 0.0f, 1.0f};
    AI_OBJSetSightAndUp(again, &sight, &up);
    Frames(1);
    EXPECT_NEAR(Turned(again), -Quarter, 1e-3f) << "the saved step was not turned again";
    Frames(30);
    EXPECT_NEAR(Turned(again), -Quarter, 1e-3f) << "turned again more than once";
}

TEST_F(TrainingBeamControls, TheRelayOpensTheDoorOnOnAndClosesItOnOff)
{
    OBJ_tdst_GameObject* door = m_Bench->Object(0x0e035fa2, Door_Vars);
    OBJ_tdst_GameObject* relay =
        m_Bench->Object(0x0e035fa3, TrainingBeamDoor_Vars, {Level_C_Key_TrainingBeamDoor_Messages});
    At<Ptr32<OBJ_tdst_GameObject>>(relay, SCR_Var(TrainingBeamDoor_Vars, "mo_Door").ul_Offset) = door;
    const auto send = [&](int32_t type, int32_t id)
    {
        AI_tdst_Message m;
        AI_MSGClear(m_Hero, &m);
        m.i_Type = type;
        m.i_Id = id;
        AI_MSGSend(relay, &m);
    };
    // On, a stray kind, off: the door hears open and close, from the relay.
    send(Beam_C_MsgOn, 0);
    send(2, Door_C_IdOpen);
    send(Beam_C_MsgOff, 0);
    m_Bench->Frame();
    const std::vector<AI_tdst_Message> heard = fix::ScriptBench::Messages(door);
    ASSERT_EQ(heard.size(), 2u);
    std::vector<int32_t> ids;
    for (const AI_tdst_Message& m : heard)
    {
        EXPECT_EQ(m.i_Type, 2);
        EXPECT_EQ(m.pst_Sender.Get(), relay);
        ids.push_back(m.i_Id);
    }
    EXPECT_NE(std::find(ids.begin(), ids.end(), Door_C_IdOpen), ids.end());
    EXPECT_NE(std::find(ids.begin(), ids.end(), Door_C_IdClose), ids.end());
    EXPECT_TRUE(fix::ScriptBench::Messages(relay).empty());
}
