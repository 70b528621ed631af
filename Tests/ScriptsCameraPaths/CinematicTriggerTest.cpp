// The cinematic camera trigger: what arms it, its uses and their saved
// count, the world freeze, its run on a scripted path and its timed steps.
#include "AIbuiltins.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_fact.h"
#include "AIfunctions_msg.h"
#include "AIfunctions_wor.h"
#include "CinematicBench.h"
#include "CinematicTriggerProcs.h"
#include "LOAdefs.h"
#include "ScriptedPathProcs.h"
#include "Spawner.h"

namespace
{
constexpr int32_t ArmKey = 900;
constexpr int32_t ExitKey = 901;
constexpr uint32_t SaveKey = 0x0E02C201;

class CinematicTrigger : public CinematicBench
{
protected:
    void SetUp() override
    {
        CinematicBench::SetUp();
        m_Path = Path();
        m_Trigger = Trigger(m_Path, ArmKey, 1);
        TrigVar<int32_t>(m_Trigger, "mi_ExitKey") = ExitKey;
    }
    void TearDown() override
    {
        for (uint32_t address : m_Keyed)
            LOA_DeleteAddress(address);
        CinematicBench::TearDown();
    }
    // Registers the object's script model under the model key.
    void GiveModel(OBJ_tdst_GameObject* object, uint32_t key)
    {
        const uint32_t address = fix::ScriptBench::Instance(object)->pst_Model.Raw();
        LOA_AddAddress(key, address);
        m_Keyed.push_back(address);
    }
    int32_t Wait(int32_t key)
    {
        int32_t triggered = -1;
        fn_bWaitTriggerMessage(m_Trigger, &triggered, key);
        return triggered;
    }
    int32_t Main() { return Run(m_Trigger, Cinematic_C_Key_CinematicTrigger_Main); }
    int32_t State() { return TrigVar<int32_t>(m_Trigger, "mi_TriggerState"); }

    OBJ_tdst_GameObject* m_Path = nullptr;
    OBJ_tdst_GameObject* m_Trigger = nullptr;
    std::vector<uint32_t> m_Keyed;
};

// Type 213 arms from the threshold on; smaller values are consumed.
TEST_F(CinematicTrigger, AValueMessageArmsFromTheThresholdOn)
{
    TrigVar<float>(m_Trigger, "mf_TriggerThreshold") = 0.5f;
    Send(m_Trigger, 213, ArmKey, 0, 0.4999f);
    EXPECT_EQ(Wait(ArmKey), 0);
    EXPECT_EQ(AI_MSGGetCount(m_Trigger), 0);
    Send(m_Trigger, 213, ArmKey, 0, 0.5f);
    EXPECT_EQ(Wait(ArmKey), 1);
    // Another key or type is dropped.
    Send(m_Trigger, 2, ArmKey + 1);
    Send(m_Trigger, 213, ArmKey + 1, 0, 9.0f);
    EXPECT_EQ(Wait(ArmKey), 0);
}

TEST_F(CinematicTrigger, AKeyMessageFromTheIgnoredModelStopsTheSearch)
{
    OBJ_tdst_GameObject* ignored = m_Bench->Object(0x0E02C2F0, Zone_Vars);
    GiveModel(ignored, Trigger_C_IgnoredSenderModel);
    OBJ_tdst_GameObject* spawner = m_Bench->Object(0x0E02C2F1, CinematicTrigger_Vars);
    GiveModel(spawner, Spawner_C_Model);
    Send(m_Trigger, ArmKey, 0, 0, 0.0f, ignored);
    EXPECT_EQ(Wait(ArmKey), 0);
    EXPECT_EQ(TrigVar<Ptr32<OBJ_tdst_GameObject>>(m_Trigger, "mg_TriggerSender").Get(), nullptr);
    // From anyone else it arms, after a hero shot when a Spawner comes with it.
    Send(m_Trigger, ArmKey, 0, 0, 0.0f, m_Hero, spawner);
    EXPECT_EQ(Wait(ArmKey), 1);
    EXPECT_EQ(TrigVar<int32_t>(m_Trigger, "mb_TriggerAlternate"), 1);
    EXPECT_EQ(TrigVar<Ptr32<OBJ_tdst_GameObject>>(m_Trigger, "mg_TriggerSender").Get(), m_Hero);
    Send(m_Trigger, 2, ArmKey, 7, 0.0f, m_Hero);
    EXPECT_EQ(Wait(ArmKey), 1);
    EXPECT_EQ(TrigVar<int32_t>(m_Trigger, "mb_TriggerAlternate"), 0);
    EXPECT_EQ(TrigVar<int32_t>(m_Trigger, "mi_TriggerParam"), 7);
}

// Uses 0 never leave the arm state; a use of 1 fires once, then the arm
// state stops the track. The count is saved on the save message.
TEST_F(CinematicTrigger, UsesRunOutAndTheCountIsSavedUnderTheKey)
{
    OBJ_tdst_GameObject* spent = Trigger(m_Path, ArmKey, 0);
    fix::ScriptBench::SetTrack(spent, 0, Cinematic_C_Key_CinematicTrigger_Arm);
    {
        SCR_tdst_ProcGuard g(spent);
        Run(spent, Cinematic_C_Key_CinematicTrigger_Arm);
    }
    EXPECT_EQ(Track(spent, 0), nullptr);

    TrigVar<int32_t>(m_Trigger, "mk_TriggerKey") = static_cast<int32_t>(SaveKey);
    fix::ScriptBench::SetTrack(m_Trigger, 0, Cinematic_C_Key_CinematicTrigger_Main);
    Send(m_Trigger, 2, ArmKey);
    Main();
    EXPECT_EQ(State(), Trigger_C_Running);
    EXPECT_EQ(PathVar<int32_t>(m_Path, "mb_PathPending"), 1);
    EXPECT_EQ(Track(m_Trigger, 0), AI_pst_FunctionOfKey(Cinematic_C_Key_CinematicTrigger_Arm));
    Run(m_Trigger, Cinematic_C_Key_CinematicTrigger_Arm);
    EXPECT_EQ(Track(m_Trigger, 0), AI_pst_FunctionOfKey(Cinematic_C_Key_CinematicTrigger_Main));
    // The path's end message (exit key) ends the run: one use less.
    Send(m_Trigger, 2, ExitKey);
    Main();
    EXPECT_EQ(State(), Trigger_C_Armed);
    EXPECT_EQ(TrigVar<int32_t>(m_Trigger, "mi_UsesLeft"), 0);
    Run(m_Trigger, Cinematic_C_Key_CinematicTrigger_Arm);
    EXPECT_EQ(Track(m_Trigger, 0), nullptr);

    // Saved on the save message, read back by a fresh trigger.
    Send(m_Trigger, C_Msg_SaveState.i_Type, C_Msg_SaveState.i_Id);
    Main();
    OBJ_tdst_GameObject* reloaded = Trigger(m_Path, ArmKey, 3);
    TrigVar<int32_t>(reloaded, "mk_TriggerKey") = static_cast<int32_t>(SaveKey);
    Run(reloaded, Cinematic_C_Key_CinematicTrigger_Load);
    EXPECT_EQ(TrigVar<int32_t>(reloaded, "mi_UsesLeft"), 0);
}

TEST_F(CinematicTrigger, WithoutASaveKeyTheCountIsNeitherSavedNorLoaded)
{
    TrigVar<int32_t>(m_Trigger, "mi_UsesLeft") = 4;
    Send(m_Trigger, C_Msg_SaveState.i_Type, C_Msg_SaveState.i_Id);
    Run(m_Trigger, Cinematic_C_Key_CinematicTrigger_Save);
    Run(m_Trigger, Cinematic_C_Key_CinematicTrigger_Load);
    EXPECT_EQ(fix::ScriptBench::FactoryRecords(), 0u);
    EXPECT_EQ(TrigVar<int32_t>(m_Trigger, "mi_UsesLeft"), 4);
    EXPECT_TRUE(Logged("CinematicTrigger: the owner key is not set for this object"));
}

// The frozen world keeps the trigger, its path, the camera, the manager, the
// kept objects and the companion running; everything else stops.
TEST_F(CinematicTrigger, TheFrozenWorldKeepsTheCompanionRunning)
{
    OBJ_tdst_GameObject* companion = m_Bench->Plain(0x0E02C2F2);
    AI_AISetMainActor(companion, 1);
    OBJ_tdst_GameObject* kept = m_Bench->Plain(0x0E02C2F3);
    TrigVar<Ptr32<OBJ_tdst_GameObject>>(m_Trigger, "mg_KeepActive", 3) = kept;
    fn_FreezeWorld(m_Trigger);
    EXPECT_EQ(PathDoubles::Disabled, std::vector<int32_t>{32 | 2});
    const std::set<OBJ_tdst_GameObject*> resumed(PathDoubles::Resumed.begin(), PathDoubles::Resumed.end());
    EXPECT_EQ(resumed, (std::set<OBJ_tdst_GameObject*>{m_Trigger, m_Path, m_Camera, m_Manager, kept, companion}));
    fn_UnfreezeWorld(m_Trigger);
    EXPECT_EQ(PathDoubles::Enabled, std::vector<int32_t>{-1});
    AI_AIClearMainActor(1);
}

// The hero's shot ends (state 7): state 5's two seconds are already over in
// the next pass, which starts the path.
TEST_F(CinematicTrigger, AfterTheHerosShotTheStartComesInTheNextPass)
{
    TrigVar<int32_t>(m_Trigger, "mi_TriggerState") = Trigger_C_WaitHeroShot;
    Run(m_Trigger, Cinematic_C_Key_CinematicTrigger_Sequence);
    EXPECT_EQ(State(), Trigger_C_AfterHeroShot);
    EXPECT_EQ(PathVar<int32_t>(m_Path, "mb_PathPending"), 0);
    Run(m_Trigger, Cinematic_C_Key_CinematicTrigger_Sequence);
    EXPECT_EQ(State(), Trigger_C_Running);
    EXPECT_EQ(PathVar<int32_t>(m_Path, "mb_PathPending"), 1);
    ASSERT_FALSE(fix::ScriptBench::Messages(m_Camera).empty());
    EXPECT_EQ(fix::ScriptBench::Messages(m_Camera).back().i_Type, 118);
}

TEST_F(CinematicTrigger, TheFixedViewKeepsTheBandsThenHandsBack)
{
    TrigVar<int32_t>(m_Trigger, "mi_TriggerState") = Trigger_C_FixedView;
    TrigVar<float>(m_Trigger, "mf_FixedViewTime") = 1.0f;
    TrigVar<float>(m_Trigger, "mf_TimerStart") = AI_TIMEGetTime();
    Run(m_Trigger, Cinematic_C_Key_CinematicTrigger_Sequence);
    EXPECT_FLOAT_EQ(AI_WORGetLetterbox(), 0.13964f);
    Advance(1.5f);
    Run(m_Trigger, Cinematic_C_Key_CinematicTrigger_Sequence);
    EXPECT_EQ(State(), Trigger_C_Armed);
    EXPECT_EQ(PathVar<int32_t>(m_Path, "mb_Disabled"), 1);
    EXPECT_FLOAT_EQ(AI_WORGetLetterbox(), 0.0f);
    EXPECT_EQ(TrigVar<int32_t>(m_Trigger, "mi_UsesLeft"), 0);
}

// Walking into the trigger on a real path: the bands come with the path,
// Escape after a second skips it and the trigger hands back.
TEST_F(CinematicTrigger, ARunOnAPathEndsWhenThePlayerSkips)
{
    PathVar<int32_t>(m_Path, "mb_Skippable") = 1;
    fix::ScriptBench::SetTrack(m_Trigger, 0, Cinematic_C_Key_CinematicTrigger_Main);
    Send(m_Trigger, 2, ArmKey);
    Main();
    Run(m_Trigger, Cinematic_C_Key_CinematicTrigger_Arm);
    Run(m_Path, Cinematic_C_Key_ScriptedPath_Play);
    EXPECT_FLOAT_EQ(AI_WORGetLetterbox(), 0.13964f);
    PathDoubles::JustPressed = {0};
    for (int i = 0; i < 12; i++)
        Run(m_Path, Cinematic_C_Key_ScriptedPath_Play);
    EXPECT_EQ(PathVar<int32_t>(m_Path, "mb_PathSkipped"), 1);
    // The skip reached the trigger as its exit message with parameter 1: a
    // direct return.
    Main();
    EXPECT_EQ(State(), Trigger_C_Armed);
    EXPECT_FLOAT_EQ(AI_WORGetLetterbox(), 0.0f);
}
} // namespace
