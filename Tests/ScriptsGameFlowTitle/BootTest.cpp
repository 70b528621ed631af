// The boot sequence: the five message-box pages, the save checks as this
// platform answers them, and the start-up movies up to the first world.
#include "BootVars.h"
#include "CGUIManager.h"
#include "CGUIPage.h"
#include "MenusBench.h"
#include "MenusKeys.h"
#include "MenusProcs.h"
#include "TitleDoubles.h"
#include "TitleMenuVars.h"

namespace
{
constexpr uint32_t Accept = 1u << 0;

// Fixture for the boot script: m_Owner is found by its fixed key, and m_Boot carries the Boot_Vars
// table through which the tests read and write the script's own state.
class Boot : public menus::MenusTest
{
protected:
    void SetUp() override
    {
        MenusTest::SetUp();
        // title::t outlives a single test, so it is replaced with fresh doubles here; otherwise
        // values set by one test would reach the next.
        title::t = title::Doubles();
        // Save status kinds 1, 2 and 5 read 1 on this platform.
        menus::g.SaveStatus[1] = menus::g.SaveStatus[2] = menus::g.SaveStatus[5] = 1;
        m_Owner = m_Bench->Plain(Menus_C_BoxOwnerKey);
        m_Boot = m_Bench->Object(0x0e02d040, Boot_Vars);
    }
    // Returns a reference, so a test can put the sequence into a chosen state before stepping it.
    int32_t& MovieState()
    {
        return *SCR_pVar<int32_t>(fix::ScriptBench::Vars(m_Boot), SCR_Var(Boot_Vars, "mi_MovieState"));
    }
    // Null once the script has stopped its track, which is how the end of the sequence is
    // recognised.
    AI_tdst_Function* Track0() { return fix::ScriptBench::Instance(m_Boot)->apst_Tracks[0].Get(); }
    // The movies requested, as "name flag".
    std::vector<std::string> Movies()
    {
        std::vector<std::string> out;
        // The file name is part of the recorded call name. The prefix with its space is 20
        // characters long, so substr(20) leaves "StartUp_029.int", and a first argument of 1 makes
        // the entry "StartUp_029.int 1".
        for (const fix::BuiltinCall& c : m_Bench->CallsOf("AI_VIDPlayMovieFile "))
            out.push_back(c.Name.substr(20) + " " + std::to_string(static_cast<int32_t>(c.Args[0])));
        return out;
    }
    OBJ_tdst_GameObject* m_Owner = nullptr;
    OBJ_tdst_GameObject* m_Boot = nullptr;
};

TEST_F(Boot, MessageBoxPagesAnswerByTheirItems)
{
    Run(m_Boot, Menus_C_Key_Boot_MessageBoxPages);
    // One list per slot, one entry per item in page order. Slot 3 has three items answering 1, 2
    // and 3; the single items of slots 0 and 4 have 0, meaning that they leave the answer as it
    // was.
    const std::vector<int32_t> answers[] = {{0}, {1}, {1, 2}, {1, 2, 3}, {0}};
    for (int32_t slot = 0; slot < 5; slot++)
    {
        SCOPED_TRACE(slot);
        CGUIPage* page = M().GetSlot(slot).pst_Page;
        ASSERT_NE(page, nullptr);
        int32_t index = 0;
        // Fire takes a page index while the slot holds a pointer, so the index is found by walking
        // the pages until the pointer matches or GetPage returns null.
        while (M().GetPage(index) && M().GetPage(index) != page)
            index++;
        const std::vector<CGUIItem*>& items = page->GetItems(0);
        // Must be fatal: the loop below indexes answers[slot] by the page's item count.
        ASSERT_EQ(items.size(), answers[slot].size());
        for (size_t k = 0; k < items.size(); k++)
        {
            M().ShowMessageBox("", slot, 0, "", "", "");
            // Read after the box is shown and before the item fires, so that an item without an
            // answer is compared with the state it started from, not with the previous item's
            // answer.
            const int32_t before = M().GetBoxAnswer();
            Fire(index, M().IndexOfItem(items[k]), Accept);
            // 0: the item answers nothing.
            EXPECT_EQ(M().GetBoxAnswer(), answers[slot][k] ? answers[slot][k] : before) << k;
        }
    }
}

TEST_F(Boot, SaveChecksLeadToTheMoviesOnConsecutiveRuns)
{
    fix::ScriptBench::SetTrack(m_Boot, 0, Menus_C_Key_Boot_SaveStatusCheck);
    const uint32_t chain[] = {Menus_C_Key_Boot_SaveStatusBranch, Menus_C_Key_Boot_MediumCheck,
                              Menus_C_Key_Boot_Movies};
    for (uint32_t key : chain)
    {
        // One step runs one function, which puts its successor on track 0. Starting from the
        // status check, the three steps leave the branch, the medium check and the movies there in
        // turn.
        Step();
        EXPECT_EQ(Track0(), AI_pst_FunctionOfKey(key)) << std::hex << key;
    }
    // Without a ready medium the check waits.
    fix::ScriptBench::SetTrack(m_Boot, 0, Menus_C_Key_Boot_SaveStatusCheck);
    menus::g.SaveStatus[2] = 0;
    Step();
    // A waiting check stays on its own track, so it is asked again on the next step.
    EXPECT_EQ(Track0(), AI_pst_FunctionOfKey(Menus_C_Key_Boot_SaveStatusCheck));
}

TEST_F(Boot, MoviesPlayInTurnThenTheFirstWorldIsAsked)
{
    fix::ScriptBench::SetTrack(m_Boot, 0, Menus_C_Key_Boot_Movies);
    MovieState() = Boot_C_MoviesStart;
    // A bit set beforehand shows that the sequence adds to the flags: 0x100 becomes 0x102, not 2.
    State("mi_OpeningFlags") = 0x100;
    for (int i = 0; i < 5; i++)
        Step();
    // Five steps ask for only four movies, and the map request is still absent after them; it is
    // the sixth step that makes it.
    EXPECT_EQ(Movies(), (std::vector<std::string>{"StartUp_029.int 1", "StartUp_104.int 1", "StartUp_141.int 1",
                                                  "StartUp_179.int 1"}));
    EXPECT_EQ(State("mi_OpeningFlags"), 0x102);
    EXPECT_EQ(State("mi_CheckpointMap"), -1);
    Step();
    EXPECT_EQ(State("mi_CheckpointMap"), static_cast<int32_t>(Boot_C_FirstWorldKey));
    EXPECT_EQ(State("mi_RequestedMap"), static_cast<int32_t>(Boot_C_FirstWorldKey));
    EXPECT_EQ(State("mi_StartCheckpoint"), -1);
    EXPECT_EQ(State("mi_MapRequestFrames"), 3);
    EXPECT_EQ(Track0(), nullptr);
    // Stopped, it asks for the world once.
    State("mi_MapRequestFrames") = 0;
    // A repeated request would raise the counter to 3 again, so a 0 after this step proves there
    // was none.
    Step();
    EXPECT_EQ(State("mi_MapRequestFrames"), 0);
}

TEST_F(Boot, ShortSequenceStartsAtState2)
{
    fix::ScriptBench::SetTrack(m_Boot, 0, Menus_C_Key_Boot_Movies);
    MovieState() = Boot_C_ShortStart;
    for (int i = 0; i < 3; i++)
        Step();
    // The short start skips the first three movies of the full sequence, plays one of its own with
    // flag 0, and shares the last one.
    EXPECT_EQ(Movies(), (std::vector<std::string>{"StartUp_068.int 0", "StartUp_179.int 1"}));
}

TEST_F(Boot, LanguageBeyondTheTextLanguagesIsRefused)
{
    for (int32_t language : {3, 5, 15})
    {
        SCOPED_TRACE(language);
        menus::g.Language = 0;
        // The language sits in the option word from bit 4 up: 3 is stored as 48, 5 as 80. Of the
        // three values only 3 is taken over; 5 and 15 leave the 0 set above.
        State("mi_OptionWord") = language << 4;
        fn_ApplyLanguageOption(m_Boot);
        EXPECT_EQ(menus::g.Language, language < 5 ? language : 0);
    }
}
} // namespace
