// The command handler: option steps, quit and restart, saving into a slot,
// and the save-point flow with its boxes answered by the front end.
#include "AIfunctions_ai.h"
#include "AIfunctions_gfx.h"
#include "AIfunctions_gui.h"
#include "GFX.h"
#include "GameFlowKeys.h"
#include "MenusBench.h"
#include "MenusKeys.h"
#include "MenusProcs.h"

namespace menus
{
namespace
{
// Each test starts with a freshly built menu whose track 0 holds the command procedure. Commands
// are queued with Command() and take effect when Handle() runs that procedure once, so several can
// be queued and then handled together in order.
class MenuCommands : public MenusTest
{
protected:
    void SetUp() override
    {
        MenusTest::SetUp();
        BuildMenu();
        fix::ScriptBench::SetTrack(m_Menu, 0, Menus_C_Key_Menus_Commands);
    }
    int32_t Handle() { return Run(m_Menu, Menus_C_Key_Menus_Commands); }
    std::vector<std::string> Boxes() const
    {
        std::vector<std::string> out;
        for (const fix::BuiltinCall& c : Calls("AI_GUIGetPCMenuAnswer"))
            out.push_back(std::to_string(static_cast<int32_t>(c.Args[0])));
        return out;
    }
};

// Step 6 raises the frequency and step 7 lowers it, within 0 to 3. From 1, step 7 gives 0 with the
// navigate sound; from 0 it stays at 0 in silence.
TEST_F(MenuCommands, FrequencyStepsClampSilently)
{
    struct Case
    {
        int32_t From, Step, To;
        bool Sound;
    };
    for (const Case& c : {Case{3, 6, 3, false}, Case{1, 7, 0, true}, Case{0, 7, 0, false}, Case{2, 6, 3, true}})
    {
        // The trace joins both inputs into one number: 36 is step 6 from 3, and 7 is step 7 from
        // 0.
        SCOPED_TRACE(c.From * 10 + c.Step);
        // Sounds are read from the recorded calls, so the record is emptied to keep the previous
        // case out of this one.
        m_Bench->Calls.clear();
        State("mi_CameraInsertFrequency") = c.From;
        Command(Menus_C_CmdStep, c.Step);
        Handle();
        EXPECT_EQ(State("mi_CameraInsertFrequency"), c.To);
        EXPECT_EQ(Sounds() == std::vector<uint32_t>{Menus_C_SndNavigate}, c.Sound);
    }
}

// Opening the page takes a snapshot of the volumes, and leaving it by Back writes the snapshot
// back. The level therefore goes 5, then 7, then 5 again.
TEST_F(MenuCommands, VolumeStepsAndTheSoundPageSnapshot)
{
    int32_t ok = 0;
    fn_SetVolumeLevel(m_Menu, &ok, 1, 5);
    Command(Menus_C_CmdOpenPage, Int("mi_SoundPage"));
    Handle();
    // Track 3 runs the sample procedure while the sound page is open; Back must clear it, as
    // checked further down.
    EXPECT_EQ(Track(3), AI_pst_FunctionOfKey(Menus_C_Key_Menus_SoundSamples));
    // A volume step's number is the group plus one, so step 2 raises group 1. Two of them handled
    // in one run take the level from 5 to 7.
    Command(Menus_C_CmdStep, 2);
    Command(Menus_C_CmdStep, 2);
    Handle();
    int32_t level = 0;
    fn_iGetVolumeLevel(m_Menu, &level, 1);
    EXPECT_EQ(level, 7);
    // The voice sample plays after a voice step.
    EXPECT_EQ(m_Bench->SoundsStarted().back().Event, Menus_C_SndVoiceSample);
    // Back restores the volumes stored when the page opened.
    Command(Menus_C_CmdBack, Int("mi_SoundPage"));
    Handle();
    fn_iGetVolumeLevel(m_Menu, &level, 1);
    EXPECT_EQ(level, 5);
    EXPECT_EQ(Track(3), nullptr);

    // At 9 a step up changes nothing and plays nothing.
    fn_SetVolumeLevel(m_Menu, &ok, 0, 9);
    // Emptied so that the sounds of the steps above do not count against the silent step below.
    m_Bench->Calls.clear();
    Command(Menus_C_CmdStep, 1);
    Handle();
    EXPECT_TRUE(Sounds().empty());
    fn_iGetVolumeLevel(m_Menu, &level, 0);
    EXPECT_EQ(level, 9);
}

TEST_F(MenuCommands, SoundPageSamplesFollowTheSelectedItem)
{
    // The page is never opened here, so the open flag is set by hand and the sample procedure is
    // run directly.
    Int("mb_MenuOpen") = 1;
    CGUIPage* page = M().GetPage(Int("mi_SoundPage"));
    // Selecting goes straight to the page's current item, without input or commands. Items 0, 1
    // and 2 are the entries of mi_VolumeItems.
    auto select = [&](uint32_t i) { page->SetCurrentItem(M().GetItem(Int("mi_VolumeItems", i))); };
    auto samples = [&] { return Run(m_Menu, Menus_C_Key_Menus_SoundSamples); };

    // The music item: its sample starts once.
    select(0);
    samples();
    // The second run, with the same item selected, must not start the sample again: the list below
    // holds one sound.
    samples();
    EXPECT_EQ(Sounds(), (std::vector<uint32_t>{Menus_C_SndMusicSample}));
    // The sample's handle is kept while it plays; -1 stands for no sample.
    EXPECT_NE(Int("mi_MusicSample"), -1);

    // The voice item: the music sample ends, the save sound still playing
    // becomes the voice sample.
    Int("mi_LineHandle") = 7;
    // The handle is also listed as playing, which is the condition for taking it over as the voice
    // sample.
    g.Playing = {7};
    select(1);
    samples();
    EXPECT_EQ(Sounds().back(), Menus_C_SndClose);
    EXPECT_EQ(Int("mi_MusicSample"), -1);
    // The handle 7 moves into mi_VoiceSample, so no second voice sound is started.
    EXPECT_EQ(Int("mi_VoiceSample"), 7);

    // Away from both: the voice sample fades out.
    select(2);
    samples();
    ASSERT_FALSE(m_Bench->SoundsStopped().empty());
    // The first argument is the handle taken over above, the second the value passed for the fade.
    EXPECT_EQ(m_Bench->SoundsStopped().back().Args, (std::vector<double>{7, 0.5}));
    EXPECT_EQ(Int("mi_VoiceSample"), -1);
}

// The counterpart of Back: the page opens with level 3 stored, the step makes it 4, and the keep
// command leaves it at 4. All three commands are handled in one run, so their order in the box
// matters.
TEST_F(MenuCommands, AcceptOnTheSoundPageKeepsTheVolumes)
{
    int32_t ok = 0;
    fn_SetVolumeLevel(m_Menu, &ok, 2, 3);
    Command(Menus_C_CmdOpenPage, Int("mi_SoundPage"));
    Command(Menus_C_CmdStep, 3);
    Command(Menus_C_CmdKeepVolumes, Int("mi_SoundPage"));
    Handle();
    int32_t level = 0;
    fn_iGetVolumeLevel(m_Menu, &level, 2);
    EXPECT_EQ(level, 4);
    // Leaving by this route also ends the sample procedure, just as Back does.
    EXPECT_EQ(Track(3), nullptr);
}

// Restart keeps the map and checkpoint that are set, while quit replaces both: the map with the
// command's parameter and the checkpoint with -1.
TEST_F(MenuCommands, QuitAndRestartChangeTheMap)
{
    // The checkpoint is 4 rather than -1 so that a restart and a default entry can be told apart.
    State("mi_CheckpointMap") = 0x2200b528;
    State("mi_StartCheckpoint") = 4;
    Command(Menus_C_CmdRestart, 0);
    Handle();
    EXPECT_EQ(State("mi_CheckpointMap"), 0x2200b528);
    EXPECT_EQ(State("mi_StartCheckpoint"), 4);
    EXPECT_EQ(fix::ScriptBench::Instance(m_Global)->apst_Tracks[2].Get(),
              AI_pst_FunctionOfKey(GameFlow_C_Key_Global_Transition));
    // The map change's message puts the menu into its reduced state.
    EXPECT_EQ(Track(2), AI_pst_FunctionOfKey(Menus_C_Key_Menus_ReducedState));

    Command(Menus_C_CmdQuit, GameFlow_C_TitleMap);
    Handle();
    EXPECT_EQ(State("mi_QuitFlag"), 1);
    EXPECT_EQ(State("mi_CheckpointMap"), GameFlow_C_TitleMap);
    EXPECT_EQ(State("mi_StartCheckpoint"), -1);
}

// The slot comes with the command, while the save-point code and the option word are taken from
// the menu and the game state.
TEST_F(MenuCommands, SavingIntoASlot)
{
    Int("mi_SavePointCode") = 123;
    State("mi_OptionWord") = 0x1000;
    Command(Menus_C_CmdSave, 3);
    Handle();
    ASSERT_EQ(Calls("AI_SAVSaveGame").size(), 1u);
    const std::vector<double> args = Calls("AI_SAVSaveGame")[0].Args;
    EXPECT_EQ(args[0], 3);
    EXPECT_EQ(args[1], 123);
    // Compared with the word as it stands after the save, not with the 0x1000 set above, because
    // storing the options may add other fields to it.
    EXPECT_EQ(static_cast<int32_t>(args[2]), State("mi_OptionWord"));
    EXPECT_EQ(Calls("AI_SAVStoreUniverseVars").size(), 1u);
    EXPECT_EQ(Track(3), AI_pst_FunctionOfKey(Menus_C_Key_Menus_SaveResult));

    // A slot from the message outside the profile's saves is refused.
    g.SaveCount = 2;
    Command(Menus_C_CmdSave, 5);
    Command(Menus_C_CmdSave, -2);
    Handle();
    EXPECT_EQ(Calls("AI_SAVSaveGame").size(), 1u);
}

TEST_F(MenuCommands, ThePageCommandOpensOnlyTheMenusPages)
{
    // 999 is not the id of a page this menu built, so the command must be ignored without opening
    // anything.
    Command(Menus_C_CmdOpenPage, 999);
    Handle();
    EXPECT_FALSE(AI_GUIHasActivePage());
    Command(Menus_C_CmdOpenPage, Int("mi_CameraPage"));
    Handle();
    EXPECT_TRUE(AI_GUIHasActivePage());
}

TEST_F(MenuCommands, SaveResultEndsTheFlowAsItWent)
{
    struct Case
    {
        int32_t Status;
        int32_t Flow;
    };
    // Status 1 ends with flow 2 and status 2 with flow 0.
    for (const Case& c : {Case{1, 2}, Case{2, 0}})
    {
        SCOPED_TRACE(c.Status);
        Int("mi_SaveFlow") = 1;
        Int("mi_SaveSequence") = 0;
        g.SaveStatus[0] = c.Status;
        g.SaveResultAnswer = 0;
        // The procedure clears its own track when it finishes, so it has to be installed again for
        // each case.
        fix::ScriptBench::SetTrack(m_Menu, 3, Menus_C_Key_Menus_SaveResult);
        Step();
        // With answer 0 the result box is still waiting, so the flow must not move even though the
        // status is already known.
        EXPECT_EQ(Int("mi_SaveFlow"), 1);
        g.SaveResultAnswer = 1;
        Step();
        EXPECT_EQ(Int("mi_SaveFlow"), c.Flow);
        EXPECT_EQ(Track(3), nullptr);
    }
}

// mi_SaveSequence drives the flow. Negative values are the steps before and after the boxes, and a
// positive value is the id of the open save box. Here it goes -3, -2, box id, 0 during the
// confirmation, box id again, then -5, -6 and 0.
TEST_F(MenuCommands, SavePointFlowWithTheBoxes)
{
    SaveGameMessageBox(m_Menu, 12, 3);
    // The code joins the two arguments as decimal digits: 12 and 3 give 12 * 10 + 3 = 123.
    EXPECT_EQ(Int("mi_SavePointCode"), 123);
    EXPECT_EQ(Int("mi_SaveSequence"), -3);
    EXPECT_EQ(Int("mi_SaveFlow"), 1);
    // -1 has all bits set, which is opaque white; the map change uses id 13 and black instead.
    EXPECT_EQ(GFX_GetIntParam(AI_GFXListOf(14), 14, 25100), -1);
    // No save-point sound above group 9.
    EXPECT_TRUE(Sounds().empty());

    // -3: the menu opens and the white fades back; then the box opens.
    Handle();
    EXPECT_EQ(Int("mb_MenuOpen"), 1);
    EXPECT_EQ(Int("mi_SaveSequence"), -2);
    Handle();
    const int32_t box = Int("mi_SaveSequence");
    EXPECT_GT(box, 0);
    EXPECT_EQ(M().GetBoxSlot(), 3);

    // The second answer asks for confirmation; its second answer asks again.
    g.Answers = {2};
    Handle();
    // The save box is given up while the confirmation is open, so at most one of the two ids is
    // non-zero.
    EXPECT_EQ(Int("mi_SaveSequence"), 0);
    EXPECT_NE(Int("mi_ConfirmNoSaveBox"), 0);
    g.Answers = {2};
    Handle();
    EXPECT_EQ(Int("mi_ConfirmNoSaveBox"), 0);
    EXPECT_GT(Int("mi_SaveSequence"), 0);

    // A box that is gone counts as the second answer.
    g.Answers = {0x10000};
    Handle();
    EXPECT_TRUE(Logged("fn_SaveGameProcess: No MessageBox"));
    EXPECT_NE(Int("mi_ConfirmNoSaveBox"), 0);

    // Confirming ends the flow: a white fade, then the game resumes.
    g.Answers = {1};
    Handle();
    EXPECT_EQ(Int("mi_SaveFlow"), 0);
    // The flow variable is already 0 here, but the sequence still has two runs to go before the
    // menu counts as closed.
    EXPECT_EQ(Int("mi_SaveSequence"), -5);
    Handle();
    EXPECT_EQ(Int("mi_SaveSequence"), -6);
    Handle();
    EXPECT_EQ(Int("mi_SaveSequence"), 0);
    EXPECT_EQ(Int("mb_MenuOpen"), 0);
    EXPECT_EQ(Calls("AI_TIMEResume").size(), 1u);
}

// Group 4 is low enough for the save-point sound, which the group 12 flow above leaves out. The
// lead-in then starts at -7 instead of -3.
TEST_F(MenuCommands, TheSaveAnswerOpensTheSlotPage)
{
    SaveGameMessageBox(m_Menu, 4, 4);
    EXPECT_EQ(Int("mi_SaveSequence"), -7);
    EXPECT_EQ(Sounds(), (std::vector<uint32_t>{Menus_C_SndSavePoint}));
    // Jumps over the rest of the lead-in, so the next run opens the box at once.
    Int("mi_SaveSequence") = -2;
    Handle();
    EXPECT_EQ(M().GetBoxSlot(), 2);
    g.Answers = {1};
    Handle();
    // The page is still on its way open after one run, so it is asked whether it is busy rather
    // than whether it is fully open.
    EXPECT_TRUE(M().GetPage(Int("mi_SavePage"))->IsBusy());
    EXPECT_EQ(Int("mb_MenuOpen"), 1);
}

TEST_F(MenuCommands, NoSaveBoxWhileAPageIsOpen)
{
    // The page is opened directly, without the pause key, so an active page alone must be enough
    // to refuse the box.
    AI_GUIOpenPage(Int("mi_PausePage"), 1, 0);
    SaveGameMessageBox(m_Menu, 12, 3);
    EXPECT_TRUE(Logged("SaveGameMessageBox cannot open if menu is already on"));
    EXPECT_EQ(Int("mi_SaveFlow"), 0);
    EXPECT_EQ(Int("mi_SaveSequence"), 0);
}
} // namespace
} // namespace menus
