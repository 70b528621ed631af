// The credits roll: its line steps, headings, the early stop and the end
// that gives the world back and loads the title world.
#include "CreditsVars.h"
#include "FlowModelsKeys.h"
#include "MenusBench.h"
#include "TitleDoubles.h"
#include "TitleMenuVars.h"

namespace
{
constexpr uint32_t Pause = 1u << 9;

// Fixture for the credits roll. A test calls Start with its texts and then steps frames; the
// object is not made in SetUp because the text bank has to be chosen first.
class Credits : public menus::MenusTest
{
protected:
    void SetUp() override
    {
        MenusTest::SetUp();
        title::t = title::Doubles();
        // These are the values the end of the roll must undo: both flags go back to 0, and
        // GameState_C_TitleReturn is taken out of the opening flags while the 2 beside it stays.
        State("mi_QuitFlag") = 1;
        State("mi_OpeningEnded") = 1;
        State("mi_OpeningFlags") = GameState_C_TitleReturn | 2;
    }
    void Start(std::vector<std::string> texts)
    {
        // An empty list leaves the bank entry as it is; a test that wants no bank at all has to
        // erase it itself.
        if (!texts.empty())
            title::t.Banks[Credits_C_TextBank] = std::move(texts);
        // The three functions go onto tracks 0, 1 and 2 in this order. Rolling looks at track 2,
        // so Scroll has to stay third.
        m_Credits = m_Bench->Object(0x0e02d010, Credits_Vars,
                                    {FlowModels_C_Key_CreditsRoll_SetUp, FlowModels_C_Key_CreditsRoll_Freeze,
                                     FlowModels_C_Key_CreditsRoll_Scroll});
    }
    // Read by position, not by name: the line-step counter must remain the second entry of
    // Credits_Vars.
    int32_t Steps() { return *SCR_pVar<int32_t>(fix::ScriptBench::Vars(m_Credits), Credits_Vars[1]); }
    bool Rolling() { return fix::ScriptBench::Instance(m_Credits)->apst_Tracks[2].Get() != nullptr; }
    // Frames of a tenth of a second until the roll ends (at most a minute).
    void RollToEnd()
    {
        // The limit of 600 frames keeps a roll that never stops from hanging the test; the caller
        // then sees Rolling still true.
        for (int i = 0; i < 600 && Rolling(); i++)
            Step(0.1f);
    }
    OBJ_tdst_GameObject* m_Credits = nullptr;
};

TEST_F(Credits, EndsOnLineStepTwelveAfterTheLastText)
{
    for (size_t n : {0u, 1u, 5u})
    {
        SCOPED_TRACE(n);
        // SetUp runs once per test, not once per pass, so each text count gets a new bench. The
        // global and state objects belonged to the old bench and must be made again before State
        // is used.
        m_Bench.emplace();
        m_Global = m_Bench->Object(GameFlow_C_GlobalKey, Global_Vars);
        m_State = m_Bench->Object(GameFlow_C_GameStateKey, GameState_Vars);
        Start(std::vector<std::string>(n, "line"));
        // Start did not touch the bank for an empty list, so the entry is removed here, before the
        // first frame, to test a missing bank.
        if (n == 0)
            title::t.Banks.erase(Credits_C_TextBank);
        RollToEnd();
        EXPECT_FALSE(Rolling());
        // Twelve further steps follow the texts: 0, 1 and 5 texts end on steps 12, 13 and 17.
        EXPECT_EQ(Steps(), static_cast<int32_t>(n) + 12);
        EXPECT_EQ(State("mi_CheckpointMap"), static_cast<int32_t>(Credits_C_ReturnWorld));
        EXPECT_EQ(State("mi_StartCheckpoint"), -1);
    }
}

TEST_F(Credits, FreezesTheWorldAndGivesItBackAtTheEnd)
{
    Start({"a", "b"});
    Step(0.1f);
    EXPECT_EQ(Calls("AI_TIMEPause").size(), 1u);
    EXPECT_EQ(Calls("AI_WORDisableObjects").size(), 1u);
    const auto sounds = m_Bench->SoundsStarted();
    ASSERT_FALSE(sounds.empty());
    EXPECT_EQ(sounds[0].Event, Credits_C_SndMusic);
    RollToEnd();
    EXPECT_EQ(State("mi_QuitFlag"), 0);
    EXPECT_EQ(State("mi_OpeningEnded"), 0);
    EXPECT_EQ(State("mi_OpeningFlags"), 2);
    EXPECT_EQ(Calls("AI_WOREnableObjects").size(), 1u);
    EXPECT_EQ(Calls("AI_TIMEResume").size(), 1u);
    // The last text's sound played once, when it entered.
    int32_t last = 0;
    // The comparison adds 1 for each matching event, so the sum is the number of times the sound
    // started.
    for (const fix::SoundEvent& s : m_Bench->SoundsStarted())
        last += s.Event == Credits_C_SndLastText;
    EXPECT_EQ(last, 1);
}

TEST_F(Credits, PauseActionEndsTheRollAtTheNextLineStep)
{
    // With 40 texts the roll would last until step 52, so an end soon after the two seconds below
    // can only come from the pause action.
    Start(std::vector<std::string>(40, "line"));
    for (int i = 0; i < 20; i++)
        Step(0.1f);
    const int32_t before = Steps();
    ASSERT_TRUE(Rolling());
    Press(Pause);
    for (int i = 0; i < 6 && Rolling(); i++)
        Step(0.1f);
    EXPECT_FALSE(Rolling());
    // The action does not cut the roll off at once; it takes effect when the next line step falls
    // due, hence exactly one step more.
    EXPECT_EQ(Steps(), before + 1);
    EXPECT_EQ(State("mi_CheckpointMap"), static_cast<int32_t>(Credits_C_ReturnWorld));
}

TEST_F(Credits, TextAfterAnEmptyTextIsAHeading)
{
    Start({"", "Heading", "text", "", "Second"});
    // The sixth step brings texts 0-4 onto lines 11-15.
    for (int i = 0; i < 60 && Steps() < 6; i++)
        Step(0.1f);
    ASSERT_EQ(Steps(), 6);
    const auto& lines = title::t.Lines;
    EXPECT_EQ(lines.at(12).Text, "Heading");
    EXPECT_EQ(lines.at(12).Colour, Credits_C_HeadingColour);
    EXPECT_EQ(lines.at(13).Colour, Credits_C_TextColour);
    EXPECT_EQ(lines.at(15).Text, "Second");
    EXPECT_EQ(lines.at(15).Colour, Credits_C_HeadingColour);
    EXPECT_EQ(lines.at(11).Text, "");
    EXPECT_EQ(lines.at(0).Text, "");
}

TEST_F(Credits, LinesMoveUpOneSpacingBetweenSteps)
{
    Start({"a", "b", "c"});
    Step(0.1f);
    // Just after a step p is 0; lines sit 0.05 apart from 0.15 down.
    for (int i = 0; i < 10 && title::t.Lines[15].Alpha != 0; i++)
        Step(0.1f);
    const float y0 = title::t.Lines[0].Pos.y;
    EXPECT_NEAR(title::t.Lines[1].Pos.y - y0, 0.05f, 1e-6);
    EXPECT_EQ(title::t.Lines[0].Alpha, 63);
    EXPECT_EQ(title::t.Lines[3].Alpha, 255);
    EXPECT_EQ(title::t.Lines[7].Alpha, -1);
    Step(0.1f);
    Step(0.1f);
    // A fifth of the way on: everything 0.02 higher, fading on.
    EXPECT_NEAR(title::t.Lines[0].Pos.y, y0 - 0.02f, 1e-5);
    EXPECT_EQ(title::t.Lines[15].Alpha, 25);
}
} // namespace
