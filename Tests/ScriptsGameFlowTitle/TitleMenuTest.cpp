// The title menu on the bench over the real interface manager: its
// load-map pages, the commands its pages send, the movie start and the
// waiting states around the load-game page.
#include "AIfunctions_gfx.h"
#include "AIfunctions_gui.h"
#include "AIfunctions_msg.h"
#include "CGUIManager.h"
#include "CGUIPage.h"
#include "CGUIVisualSet.h"
#include "MenusBench.h"
#include "PCClock.h"
#include "GameFlowKeys.h"
#include "MenusKeys.h"
#include "TitleDoubles.h"
#include "TitleMenuVars.h"

namespace
{
// Bits of the action mask given to Fire and Sent; Press takes a mask of the same kind, where
// several bits can be joined.
constexpr uint32_t Accept = 1u << 0;
constexpr uint32_t Down = 1u << 14;
constexpr uint32_t Left = 1u << 15;
constexpr uint32_t Right = 1u << 13;

// Drives one title menu object. Send queues a command for the handler on track 0, Sent fires a
// page item and returns the messages it caused, and the waiting states are put on track 2 or 3
// directly. Nothing queued or placed this way takes effect until Handle or Step runs frames.
class TitleMenu : public menus::MenusTest
{
protected:
    void SetUp() override
    {
        MenusTest::SetUp();
        // Reset before any routine of the menu runs, so that none of them sees answers set by an
        // earlier test.
        title::t = title::Doubles();
        BuildMenu();
        m_Title = m_Bench->Object(0x0e02d030, TitleMenu_Vars);
        // The pages have to be built before the tests can read their ids from the menu's
        // variables. The check after the three routines confirms that track 0 holds the command
        // handler, which every Send relies on.
        Run(m_Title, Menus_C_Key_TitleMenu_NewGame);
        Run(m_Title, Menus_C_Key_TitleMenu_BuildPages);
        Run(m_Title, Menus_C_Key_TitleMenu_Start);
        EXPECT_EQ(TitleTrack(0), AI_pst_FunctionOfKey(Menus_C_Key_TitleMenu_Commands));
        // Drops the calls recorded during set-up, so the tests count only their own.
        m_Bench->Calls.clear();
    }
    // Gives a reference into the menu's own variables, so the tests both read and write through
    // it. It suits integer variables only; the idle time, a float, is read with SCR_pVar directly.
    int32_t& T(std::string_view name, uint32_t i = 0)
    {
        return *SCR_pVar<int32_t>(fix::ScriptBench::Vars(m_Title), SCR_Var(TitleMenu_Vars, name), i);
    }
    void Send(int32_t id, int32_t param)
    {
        AI_tdst_Message m{};
        m.i_Type = Menus_C_MsgCommand;
        m.i_Id = id;
        m.i_Param = param;
        AI_MSGSend(m_Title, &m);
    }
    // Frames of a tenth of a second, with the handler on track 0 (the start
    // put it there).
    void Handle(int frames = 1)
    {
        for (int i = 0; i < frames; i++)
            Step(0.1f);
    }
    std::vector<AI_tdst_Message> Sent(int32_t page, int32_t item, uint32_t actions)
    {
        // Emptied first so that the result holds only what this action sent. The messages stay in
        // the box afterwards, so a following Handle still carries them out.
        AI_MSGClearBox(m_Title);
        Fire(page, item, actions);
        return fix::ScriptBench::Messages(m_Title);
    }
    std::string Footer(int32_t page)
    {
        // The page needs at least one item in list 1, as the first is taken without a check.
        return M().GetPage(page)->GetItems(1).front()->GetFocusVisualSet()->GetElement(0)->GetText();
    }
    AI_tdst_Function* TitleTrack(int32_t track) const
    {
        return fix::ScriptBench::Instance(m_Title)->apst_Tracks[track].Get();
    }
    void FadeIn();
    void PressSequence(bool modifier, float pauseBeforeFifth);
    OBJ_tdst_GameObject* m_Title = nullptr;
};

TEST_F(TitleMenu, LoadMapPagesHoldThirtyEntriesEach)
{
    const int32_t first = T("mi_FirstLoadMapPage");
    // Four full pages and one of six make 126 entries, numbered 0 to 125. The five pages have
    // consecutive ids from the first one.
    const size_t sizes[] = {30, 30, 30, 30, 6};
    for (int32_t k = 0; k < 5; k++)
    {
        SCOPED_TRACE(k);
        CGUIPage* page = M().GetPage(first + k);
        ASSERT_NE(page, nullptr);
        ASSERT_EQ(page->GetItems(0).size(), sizes[k]);
        EXPECT_EQ(page->GetItems(0).front(), M().GetItem(T("mi_LoadMapItems", static_cast<uint32_t>(30 * k))));
        EXPECT_EQ(Footer(first + k), k < 4 ? "Load Map - \\p5\\B : more" : "Load Map - \\p5\\D : back");
    }
    // Every entry sends the load-map command with its index.
    for (int32_t i : {0, 29, 30, 125})
    {
        SCOPED_TRACE(i);
        // Dividing by 30 finds the entry's page: 29 is the last on page 0, 30 the first on page 1,
        // and 125 is on page 4.
        const auto sent = Sent(first + i / 30, T("mi_LoadMapItems", static_cast<uint32_t>(i)), Accept);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].i_Type, Menus_C_MsgCommand);
        EXPECT_EQ(sent[0].i_Id, TitleMenu_C_CmdLoadMap);
        EXPECT_EQ(sent[0].i_Param, i);
    }
}

TEST_F(TitleMenu, LastLoadMapPageNavigation)
{
    CGUIPage* last = M().GetPage(T("mi_FirstLoadMapPage") + 4);
    auto item = [&](int32_t i) { return M().GetItem(T("mi_LoadMapItems", static_cast<uint32_t>(i))); };
    // The last page holds entries 120 to 125, so down from its bottom entry has to wrap to 120 and
    // not look for 126.
    last->SetCurrentItem(item(125));
    Fire(T("mi_FirstLoadMapPage") + 4, T("mi_LoadMapItems", 125), Down);
    EXPECT_EQ(last->GetCurrentItem(), item(120));
    // A column takes 15 entries, as the step from 3 to 18 below shows. Six entries fill no second
    // column, so neither side has a place to go.
    for (uint32_t side : {Left, Right})
    {
        Fire(T("mi_FirstLoadMapPage") + 4, T("mi_LoadMapItems", 120), side);
        EXPECT_EQ(last->GetCurrentItem(), item(120));
    }
    // On a full page right goes to the other column.
    CGUIPage* full = M().GetPage(T("mi_FirstLoadMapPage"));
    Fire(T("mi_FirstLoadMapPage"), T("mi_LoadMapItems", 3), Right);
    EXPECT_EQ(full->GetCurrentItem(), item(18));
}

TEST_F(TitleMenu, LoadMapCommandChangesToTheEntrysWorld)
{
    const int32_t world = T("mk_LevelWorlds", 3);
    const int32_t start = T("mk_LevelStarts", 3);
    Send(TitleMenu_C_CmdLoadMap, 3);
    Handle();
    EXPECT_EQ(State("mi_CheckpointMap"), world);
    EXPECT_EQ(State("mi_StartCheckpoint"), start);
    // An index past the table changes nothing.
    State("mi_CheckpointMap") = 0;
    // 126 is the first index past the table. The checkpoint map was set to 0 just before, so a
    // world written by mistake would show.
    Send(TitleMenu_C_CmdLoadMap, 126);
    Handle();
    EXPECT_EQ(State("mi_CheckpointMap"), 0);
}

TEST_F(TitleMenu, MovieCommandFadesThenPlaysTheMovie)
{
    menus::g.Language = 1;
    Send(TitleMenu_C_CmdMovie, 2);
    Handle();
    EXPECT_EQ(T("mi_MovieNumber"), 9031);
    EXPECT_EQ(M().GetTopPage(), M().GetPage(T("mi_StartPage")));
    EXPECT_FLOAT_EQ(AI_GFXGetFloatParam(m_Title, 1023, 25000), 0.45f);
    EXPECT_FLOAT_EQ(AI_GFXGetFloatParam(m_Title, 1023, 25001), 0.5f);
    EXPECT_FLOAT_EQ(AI_GFXGetFloatParam(m_Title, 1023, 25002), 0.5f);
    EXPECT_EQ(Sounds(), std::vector<uint32_t>{TitleMenu_C_SndMovieStart});
    EXPECT_TRUE(Calls("AI_VIDPlayMovie").empty());
    // Half a second later the movie starts.
    Handle(4);
    EXPECT_TRUE(Calls("AI_VIDPlayMovie").empty());
    Handle(2);
    ASSERT_EQ(Calls("AI_VIDPlayMovie").size(), 1u);
    EXPECT_EQ(Calls("AI_VIDPlayMovie")[0].Args, (std::vector<double>{1, 9031, 1, 0}));
    EXPECT_EQ(Sounds().back(), TitleMenu_C_SndMovieShown);
    const auto stopped = Calls("SOUND_StopGroup");
    ASSERT_EQ(stopped.size(), 2u);
    EXPECT_EQ(stopped[0].Args[0], 2.0);
    EXPECT_EQ(stopped[1].Args[0], 1.0);

    // A number past the movies that exist plays nothing.
    m_Bench->Calls.clear();
    Send(TitleMenu_C_CmdMovie, 9);
    // 1.2 seconds is well past the half-second wait, so a movie started by mistake would have been
    // recorded by then.
    Handle(12);
    EXPECT_TRUE(Calls("AI_VIDPlayMovie").empty());
}

TEST_F(TitleMenu, SecondMovieCommandOfAFrameWaitsForTheFirst)
{
    Send(TitleMenu_C_CmdMovie, 0);
    Send(TitleMenu_C_CmdMovie, 3);
    Handle();
    EXPECT_EQ(T("mi_MovieNumber"), 9040);
    // The handler has taken the first command only; the second is still in the box. The 20 frames
    // that follow give both half-second waits time to end, and the movies must play in the order
    // sent.
    EXPECT_EQ(fix::ScriptBench::Messages(m_Title).size(), 1u);
    Handle(20);
    const auto movies = Calls("AI_VIDPlayMovie");
    ASSERT_EQ(movies.size(), 2u);
    EXPECT_EQ(movies[0].Args[1], 9040.0);
    EXPECT_EQ(movies[1].Args[1], 9010.0);
}

TEST_F(TitleMenu, TitleWorldCommand)
{
    // A bit is set beforehand to show that the command adds its own flag and keeps those already
    // there.
    State("mi_OpeningFlags") = 2;
    g_PCClock.m_ll_GameTimeBase = 0;
    Send(TitleMenu_C_CmdTitleWorld, 0);
    Handle();
    // The game time starts again from now.
    EXPECT_EQ(g_PCClock.m_ll_GameTimeBase, g_PCClock.m_ll_TotalMicroseconds);
    EXPECT_EQ(State("mi_OpeningFlags"), 2 | GameState_C_TitleReturn);
    EXPECT_EQ(State("mi_CheckpointMap"), static_cast<int32_t>(TitleMenu_C_TitleWorld));
    EXPECT_EQ(State("mi_StartCheckpoint"), -1);
}

// The eight actions of the sequence pressed in turn, a frame each, the
// modifier held or not, with a pause before the fifth.
void TitleMenu::PressSequence(bool modifier, float pauseBeforeFifth)
{
    // Each stored value is the bit number of the action expected at that step: step 0 holds 1 and
    // is answered by 1 << 1, step 7 holds 8 and is answered by 1 << 8. The modifier is bit 11,
    // outside that range.
    for (uint32_t i = 0; i < 8; i++)
        T("mi_Secret", i) = static_cast<int32_t>(i + 1);
    for (uint32_t i = 0; i < 8; i++)
    {
        // Turns seconds into frames of a tenth: a pause of 2.0 gives 20 frames, 0 gives none.
        if (i == 4)
            Handle(static_cast<int>(pauseBeforeFifth * 10.0f));
        Press((modifier ? 1u << 11 : 0u) | 1u << (i + 1));
        Handle();
    }
}

TEST_F(TitleMenu, SecretSequence)
{
    struct Case
    {
        bool Allowed, Modifier;
        float Pause;
        bool Changes;
    };
    // Only the first case meets every condition, with a pause of one second still accepted. The
    // others fail for one reason each: no modifier, a pause of two seconds, or debug not allowed.
    const Case cases[] = {{true, true, 1.0f, true},
                          {true, false, 0.0f, false},
                          {true, true, 2.0f, false},
                          {false, true, 0.0f, false}};
    for (const Case& c : cases)
    {
        // Packs the case into one number for the failure message: the first gives 100 + 10 + 1 =
        // 111, the last 10.
        SCOPED_TRACE(c.Allowed * 100 + c.Modifier * 10 + c.Pause);
        State("mi_DebugAllowed") = c.Allowed;
        State("mi_CheckpointMap") = 0;
        // A failed sequence can end partway, so the step is put back to keep it from counting
        // towards the next case.
        T("mi_SecretStep") = 0;
        PressSequence(c.Modifier, c.Pause);
        EXPECT_EQ(State("mi_CheckpointMap"), c.Changes ? static_cast<int32_t>(TitleMenu_C_SecretWorld) : 0);
        if (c.Changes)
        {
            EXPECT_EQ(State("mi_StartCheckpoint"), static_cast<int32_t>(TitleMenu_C_SecretStart));
        }
    }
}

TEST_F(TitleMenu, SlotStepsStayInsideTheTenSlots)
{
    struct Case
    {
        int32_t From, Sign, To;
    };
    for (const Case& c : {Case{9, 1, 9}, Case{3, 1, 4}, Case{0, -1, 0}, Case{5, -1, 4}})
    {
        SCOPED_TRACE(c.From * 10 + c.Sign);
        m_Bench->Calls.clear();
        fix::ScriptBench::SetTrack(m_Title, 3, 0);
        T("mi_Slot") = c.From;
        // The parameter is the selector's item id, and its sign gives the direction: an id of 40
        // would go out as 40 for the next slot and as -40 for the previous one.
        Send(TitleMenu_C_CmdSlotStep, c.Sign * T("mi_SlotSelector"));
        Handle();
        EXPECT_EQ(T("mi_Slot"), c.To);
        const bool moved = c.From != c.To;
        // The navigation sound must be the only sound when the slot moved, and must be missing
        // when it stayed at 0 or 9.
        EXPECT_EQ(Sounds() == std::vector<uint32_t>{Menus_C_SndNavigate}, moved);
    }
}

TEST_F(TitleMenu, SlotLineLoadsTheSelectedSlot)
{
    T("mi_Slot") = 4;
    const auto sent = Sent(T("mi_LoadPage"), T("mi_SlotSelector"), Accept);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].i_Id, TitleMenu_C_CmdLoadSlot);
    // Sent left the message in the box, so this frame handles the very command the page item
    // produced.
    Handle();
    ASSERT_EQ(Calls("AI_SAVLoadGame").size(), 1u);
    EXPECT_EQ(Calls("AI_SAVLoadGame")[0].Args[0], 4.0);
    // A slot from the front end is taken as sent; one outside 0-9 is not.
    Send(TitleMenu_C_CmdLoadSlot, 7);
    Handle();
    EXPECT_EQ(T("mi_Slot"), 7);
    Send(TitleMenu_C_CmdLoadSlot, 10);
    Handle();
    // Slots 4 and 7 account for the two loads; the command for slot 10 adds none.
    EXPECT_EQ(Calls("AI_SAVLoadGame").size(), 2u);
}

// The fade-in on track 2 until more than half a second of system time has
// passed (the game clock moves little meanwhile).
void TitleMenu::FadeIn()
{
    fix::ScriptBench::SetTrack(m_Title, 2, Menus_C_Key_TitleMenu_FadeIn);
    title::t.RealTime = 100.0f;
    // The three steps add up to only 0.03 seconds of game time, while real time goes from 100 to
    // 100.45 and then 100.55. A fade timed by the game clock would still be running at the end.
    Step(0.01f);
    title::t.RealTime = 100.45f;
    Step(0.01f);
    EXPECT_EQ(TitleTrack(2), AI_pst_FunctionOfKey(Menus_C_Key_TitleMenu_FadeIn));
    EXPECT_EQ(M().GetTopPage(), nullptr);
    title::t.RealTime = 100.55f;
    Step(0.01f);
}

TEST_F(TitleMenu, FadeInAfterAQuitOpensTheMainPage)
{
    State("mi_QuitFlag") = 1;
    FadeIn();
    EXPECT_EQ(TitleTrack(2), nullptr);
    EXPECT_EQ(M().GetTopPage(), M().GetPage(T("mi_MainPage")));
    // The flag is used up by the fade-in that reads it.
    EXPECT_EQ(State("mi_QuitFlag"), 0);
}

TEST_F(TitleMenu, FadeInOnAFirstStartGoesIdle)
{
    FadeIn();
    EXPECT_EQ(TitleTrack(2), AI_pst_FunctionOfKey(Menus_C_Key_TitleMenu_Idle));
    // The fade-in only puts the idle state on the track. One more step lets that state run and
    // open its page.
    Step(0.01f);
    EXPECT_EQ(M().GetTopPage(), M().GetPage(T("mi_IdlePage")));
    EXPECT_EQ(Int("mb_TitleIdle"), 1);
}

TEST_F(TitleMenu, IdleCountsOnlyAStickPushedPastAQuarter)
{
    fix::ScriptBench::SetTrack(m_Title, 2, Menus_C_Key_TitleMenu_Idle);
    Step(0.1f);
    const float opened = *SCR_pVar<float>(fix::ScriptBench::Vars(m_Title), SCR_Var(TitleMenu_Vars, "mf_IdleTime"));
    struct Case
    {
        float Push;
        int32_t Seen;
    };
    // The two pushes lie on either side of 0.25. The weaker comes first, so that its 0 is not read
    // after the other has raised the flag.
    for (const Case& c : {Case{0.2f, 0}, Case{0.3f, 1}})
    {
        SCOPED_TRACE(c.Push);
        title::t.MoveStick = {0.0f, c.Push, 0.0f};
        Step(0.1f);
        EXPECT_EQ(T("mb_InputSeen"), c.Seen);
    }
    EXPECT_GT(*SCR_pVar<float>(fix::ScriptBench::Vars(m_Title), SCR_Var(TitleMenu_Vars, "mf_IdleTime")), opened);
}

TEST_F(TitleMenu, SaveSlotLineAndMediumBoxes)
{
    Int("mi_MediumStatus") = 1;
    // Slot 0: no left arrow, icons in columns 1 and 2; no saves here.
    T("mi_Slot") = 0;
    Run(m_Title, Menus_C_Key_TitleMenu_SaveSlots);
    // Only bit 0, the drawn flag, is compared, as the other bits are of no interest here.
    EXPECT_EQ(title::t.Components[0] & 1, 0u);
    EXPECT_EQ(title::t.Components[1] & 1, 1u);
    EXPECT_EQ(title::t.Components[2] & 1, 0u);
    EXPECT_EQ(title::t.Components[3] & 1, 1u);
    EXPECT_EQ(title::t.Components[4] & 1, 1u);
    T("mi_Slot") = 9;
    // At the other end of the range components 0 and 1 change places: the first is now drawn and
    // the second is not.
    Run(m_Title, Menus_C_Key_TitleMenu_SaveSlots);
    EXPECT_EQ(title::t.Components[0] & 1, 1u);
    EXPECT_EQ(title::t.Components[1] & 1, 0u);
    EXPECT_EQ(title::t.Components[4] & 1, 0u);
    // The medium statuses: 2 tells there are no saves, -1 tells nothing,
    // no medium at all tells so.
    struct Case
    {
        int32_t Status, Medium;
        std::vector<std::string> Boxes;
    };
    // No bank is scripted here, so the text double answers with the index itself and "32" means
    // text 32. With the medium at 0 the box is 33 whatever the status.
    const Case cases[] = {{1, 1, {"32"}}, {2, 1, {"32"}}, {-1, 1, {}}, {2, 0, {"33"}}, {-1, 0, {"33"}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Status * 10 + c.Medium);
        // Boxes pile up in the doubles, so those of the previous case have to go first.
        title::t.Boxes.clear();
        menus::g.SaveStatus[1] = c.Status;
        Int("mi_MediumStatus") = c.Medium;
        Run(m_Title, Menus_C_Key_TitleMenu_SaveSlots);
        std::vector<std::string> boxes;
        for (const title::Box& b : title::t.Boxes)
            boxes.push_back(b.Text);
        EXPECT_EQ(boxes, c.Boxes);
        for (const title::Box& b : title::t.Boxes)
            EXPECT_EQ(b.Choices[0], "26");
    }
}

TEST_F(TitleMenu, LoadedGameRestoresAndChangesMapHalfASecondLater)
{
    // At 0 the load has no result yet, so the state must wait and restore nothing. The change to 1
    // lets it go on.
    menus::g.SaveStatus[3] = 0;
    fix::ScriptBench::SetTrack(m_Title, 3, Menus_C_Key_TitleMenu_LoadResult);
    Step(0.1f);
    EXPECT_TRUE(Calls("AI_SAVRestoreUniverseVars").empty());
    menus::g.SaveStatus[3] = 1;
    Step(0.1f);
    EXPECT_EQ(Calls("AI_SAVRestoreUniverseVars").size(), 1u);
    ASSERT_EQ(Calls("AI_SNDStopAllWithFade").size(), 1u);
    EXPECT_EQ(Calls("AI_SNDStopAllWithFade")[0].Args, (std::vector<double>{0.5, 0}));
    // The restored universe names the saved world.
    State("mi_CheckpointMap") = 0x0e02d0aa;
    State("mi_StartCheckpoint") = 0x0e02d0ab;
    auto transition = [&] { return fix::ScriptBench::Instance(m_Global)->apst_Tracks[2].Get(); };
    // 0.3 seconds is short of the half-second wait and the next step brings it to 0.6, so the
    // transition may appear only after the second.
    Step(0.3f);
    EXPECT_EQ(TitleTrack(3), AI_pst_FunctionOfKey(Menus_C_Key_TitleMenu_LoadResult));
    EXPECT_EQ(transition(), nullptr);
    Step(0.3f);
    EXPECT_EQ(TitleTrack(3), nullptr);
    EXPECT_EQ(transition(), AI_pst_FunctionOfKey(GameFlow_C_Key_Global_Transition));
    EXPECT_EQ(State("mi_CheckpointMap"), 0x0e02d0aa);
    EXPECT_EQ(State("mi_StartCheckpoint"), 0x0e02d0ab);
    // Still one call, although the state ran over several frames: the restore must not repeat
    // while it waits.
    EXPECT_EQ(Calls("AI_SAVRestoreUniverseVars").size(), 1u);
}
} // namespace
