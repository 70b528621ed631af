// The front end's message boxes: texts with inserts, answers, the layout,
// the timed box and the info box.
#include "GameMenusFixture.h"

#include "ENGloop.h"
#include "MNU_Instance.h"
#include "MNU_Keyframe.h"
#include "MNU_State.h"
#include "MNU_Text.h"

using namespace gm;

namespace
{
std::u16string TextOf(MNU_CElement* e)
{
    return e ? static_cast<MNU_CText*>(e->GetWidget())->GetText() : u"<none>";
}

std::u16string LabelOf(MNU_CElement* e)
{
    return e ? static_cast<MNU_CButtonInstance*>(e->GetWidget())->m_Label : u"<none>";
}

// The first key frame's rectangle or position of an element.
MNU_SRect FirstFrame(MNU_CElement* e)
{
    // The element must exist and have a key frame. A rectangle state fills all four edges, any
    // other state X0 and Y0 alone, so widths and heights can be taken just from elements such as
    // BlackRectangle.
    MNU_SRect r;
    MNU_CStateBase* s = e->GetKeyframes().front()->GetState();
    if (auto* rect = dynamic_cast<MNU_CRectState*>(s))
        r = {rect->m_wX0, rect->m_wX1, rect->m_wY0, rect->m_wY1};
    else
        s->GetPosition(r.m_wX0, r.m_wY0);
    return r;
}
} // namespace

TEST(FrontEndText, InsertsReplaceDigitGroupsAndOtherBraceGroupsDisappear)
{
    // {2} is filled with nothing, while {7} lies beyond the three inserts and vanishes. Braces
    // without a partner stay, {01} is left whole, and {{0}} keeps its outer pair around the
    // replaced inner group.
    const std::string inserts[3] = {"A", "Bb", ""};
    const struct
    {
        const char* In;
        const char* Out;
    } cases[] = {
        {"{0}-{1}-{2}.", "A-Bb-."}, {"x{7}y", "xy"},   {"{a}{}}", ""}, {"{01}", "{01}"},
        {"end {", "end {"},         {"{1", "{1"},       {"", ""},       {"{{0}}", "{A}"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PCMenu_InsertStrings(c.In, inserts), c.Out) << c.In;
}

TEST(FrontEndText, CountFormatsTakeOnlyTheNumber)
{
    // The field width in %3d is dropped, so 7 comes out unpadded, and %% becomes one percent sign.
    // %s and %n, which would want arguments that aren't there, stay as written.
    const struct
    {
        const char* In;
        const char* Out;
    } cases[] = {
        {"Back in %d seconds", "Back in 7 seconds"}, {"%3d%%", "7%"}, {"%s and %n", "%s and %n"},
        {"no number", "no number"},                   {"trailing %", "trailing %"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PCMenu_FormatCount(c.In, 7), c.Out) << c.In;
}

TEST_F(FrontEndTest, AYesNoBoxTakesItsTextsAndGivesItsAnswerOnce)
{
    m_menus->ShowPage(PCMenu_C_MainMenu, false);
    // AskQuit reads "Leave {0}{2} now?{7}|Sure": insert 0 fills {0}, {2} and {7} come out empty,
    // and the bar becomes a line break. Insert 3 has no place in that text.
    m_menus->SetInsertString(0, "the level");
    m_menus->SetInsertString(3, "ignored");
    m_menus->ShowMessageBox(PCMenu_C_BoxYesNo, "AskQuit", PCMenu_C_DefaultNo);
    EXPECT_TRUE(m_menus->IsMessageBoxOpen());
    EXPECT_STREQ(TopName(), "P_MessageBoxYN");
    EXPECT_EQ(TextOf(Element("Text")), u"Leave the level now?\nSure");
    EXPECT_EQ(LabelOf(Element("Yes")), u"Sure");
    EXPECT_EQ(LabelOf(Element("No")), u"Stay");
    ASSERT_NE(m_menus->GetTopPage()->GetFocused(), nullptr);
    EXPECT_STREQ(m_menus->GetTopPage()->GetFocused()->GetName(), "No");

    Focusable("Yes")->Activate();
    EXPECT_FALSE(m_menus->IsMessageBoxOpen());
    EXPECT_STREQ(TopName(), "P_MainMenu");
    // GetAnswer leaves the answer in place; TakeAnswer clears it, so the second take finds none.
    EXPECT_EQ(m_menus->GetAnswer(), PCMenu_C_AnswerYes);
    EXPECT_EQ(m_menus->TakeAnswer(), PCMenu_C_AnswerYes);
    EXPECT_EQ(m_menus->TakeAnswer(), PCMenu_C_AnswerNone);

    // The same box again with another default; Cancel on a three-button box.
    m_menus->ShowMessageBox(PCMenu_C_BoxYesNo, "AskQuit", PCMenu_C_DefaultYes);
    EXPECT_STREQ(m_menus->GetTopPage()->GetFocused()->GetName(), "Yes");
    Focusable("No")->Activate();
    EXPECT_EQ(m_menus->TakeAnswer(), PCMenu_C_AnswerNo);
    m_menus->ShowMessageBox(PCMenu_C_BoxYesNoCancel, "AskQuit", PCMenu_C_DefaultCancel);
    EXPECT_STREQ(TopName(), "P_MessageBoxYNC");
    EXPECT_STREQ(m_menus->GetTopPage()->GetFocused()->GetName(), "Cancel");
    Focusable("Cancel")->Activate();
    EXPECT_EQ(m_menus->TakeAnswer(), PCMenu_C_AnswerCancel);
}

TEST_F(FrontEndTest, ABoxKindOutsideTheTableShowsNothingAndStaysOpen)
{
    // Being open isn't derived from the page stack: for these kinds no page comes up, yet the box
    // counts as open and has no answer.
    for (int32_t kind : {-1, 5, 9})
    {
        m_menus->ShowMessageBox(kind, "AskQuit", PCMenu_C_DefaultOK);
        EXPECT_TRUE(m_menus->IsNoPageOpen()) << kind;
        EXPECT_TRUE(m_menus->IsMessageBoxOpen()) << kind;
        EXPECT_EQ(m_menus->GetAnswer(), PCMenu_C_AnswerNone);
    }
}

TEST_F(FrontEndTest, ABoxWithoutButtonsIsLaidOut200WideAt220AndAtLeast100High)
{
    m_menus->SetInfoBoxDuration(1.0f);
    m_menus->ShowMessageBox(PCMenu_C_BoxInfo, "VideoApply", PCMenu_C_DefaultOK);
    ASSERT_STREQ(TopName(), "P_MessageBoxInfo");
    // Text 30 high grows by half of the 70 missing: 65; top = 240 - (65 - 29) / 2.
    const MNU_SRect text = FirstFrame(Element("Text"));
    // 65 - 29 is 36, half of that is 18, and 240 - 18 gives 222.
    EXPECT_EQ(text.m_wY0, 222);
    EXPECT_EQ(text.m_wX0, 310); // not moved without buttons
    // Width 200 at 220 and height 100: the panel is 1.34 x 200 by 1.5 x 100.
    const MNU_SRect panel = FirstFrame(Element("BlackRectangle"));
    EXPECT_EQ(panel.m_wX0, 220 - 34);
    EXPECT_EQ(panel.m_wX1 - panel.m_wX0, 268);
    EXPECT_EQ(panel.m_wY0, 240 - 75);
    EXPECT_EQ(panel.m_wY1 - panel.m_wY0, 150);
    // The widget shows the laid-out frame at once.
    MNU_SRect shown;
    Element("BlackRectangle")->GetWidget()->GetRect(shown);
    EXPECT_EQ(shown.m_wX0, 186);
    EXPECT_EQ(shown.m_wY0, 165);
}

TEST_F(FrontEndTest, ABoxWithButtonsCentresItsRowsAroundTheMiddle)
{
    m_menus->ShowMessageBox(PCMenu_C_BoxYesNoTimed, "VideoApply", PCMenu_C_DefaultNo);
    ASSERT_STREQ(TopName(), "P_MessageBoxYNTimed");
    // Text 30, line 24 + 30, buttons 40 + 30: 154 high, top 240 - 77.
    EXPECT_EQ(FirstFrame(Element("Text")).m_wY0, 163);
    EXPECT_EQ(FirstFrame(Element("Text")).m_wX0, 310);
    // Each row after the first has 30 free above it: the line sits at 223, the buttons at 277, and
    // their 40 end at 317, which is 163 + 154.
    EXPECT_EQ(FirstFrame(Element("Line4")).m_wY0, 163 + 30 + 30);
    EXPECT_EQ(FirstFrame(Element("Yes")).m_wY0, 163 + 30 + 54 + 30);
    EXPECT_EQ(FirstFrame(Element("No")).m_wY0, 163 + 30 + 54 + 30);
    // The buttons span 115 to 525: 410 wide.
    const MNU_SRect panel = FirstFrame(Element("BlackRectangle"));
    // Results are rounded, not cut: 45.3 becomes 45 and 549.4 becomes 549, but 124.5 becomes 125.
    EXPECT_EQ(panel.m_wX0, 45);                    // 115 - 69.7
    EXPECT_EQ(panel.m_wX1 - panel.m_wX0, 549);     // 1.34 x 410
    EXPECT_EQ(panel.m_wY0, 125);                   // 240 - 115.5
    EXPECT_EQ(panel.m_wY1 - panel.m_wY0, 231);     // 1.5 x 154
    // Shown again, the box keeps its place.
    Focusable("Yes")->Activate();
    // The first showing already moved the key frames, so a layout that added its shift again would
    // push the buttons away from 277.
    m_menus->ShowMessageBox(PCMenu_C_BoxYesNoTimed, "VideoApply", PCMenu_C_DefaultNo);
    EXPECT_EQ(FirstFrame(Element("Yes")).m_wY0, 163 + 30 + 54 + 30);
    EXPECT_EQ(FirstFrame(Element("BlackRectangle")).m_wX0, 45);
}

TEST_F(FrontEndTest, TheTimedBoxCountsDownAndAnswersNoAfter15Seconds)
{
    m_menus->ShowPage(PCMenu_C_VideoMenu, false);
    m_menus->ShowMessageBox(PCMenu_C_BoxYesNoTimed, "VideoApply", PCMenu_C_DefaultNo);
    // Half a second leaves 14.5, shown as 15. Steps of 0.5 add up exactly in binary floating
    // point, so the closing frame lands right on 15 s.
    Run(1, 0.5f);
    EXPECT_EQ(TextOf(Element("Line4")), u"Back in 15 seconds");
    Run(3, 0.5f);
    EXPECT_EQ(TextOf(Element("Line4")), u"Back in 13 seconds");
    Run(24, 0.5f); // 14 s gone
    // With 1 left the text comes from Line4S, the singular form, instead of Line4.
    EXPECT_EQ(TextOf(Element("Line4")), u"Back in 1 second");
    Run(1, 0.5f);
    EXPECT_TRUE(m_menus->IsMessageBoxOpen());
    EXPECT_STREQ(TopName(), "P_MessageBoxYNTimed");
    Run(1, 0.5f);
    EXPECT_FALSE(m_menus->IsMessageBoxOpen());
    EXPECT_STREQ(TopName(), "P_VideoMenu");
    EXPECT_EQ(m_menus->TakeAnswer(), PCMenu_C_AnswerNo);
    // Nothing more comes from the box once it has answered.
    Run(4, 0.5f);
    EXPECT_STREQ(TopName(), "P_VideoMenu");
    EXPECT_EQ(m_menus->GetAnswer(), PCMenu_C_AnswerNone);

    // Shown again it starts from 15.
    m_menus->ShowMessageBox(PCMenu_C_BoxYesNoTimed, "VideoApply", PCMenu_C_DefaultNo);
    // If the time of the first showing still counted, the box would close on this frame.
    Run(1, 0.25f);
    EXPECT_EQ(TextOf(Element("Line4")), u"Back in 15 seconds");
}

TEST_F(FrontEndTest, TheInfoBoxClosesItselfAndTheSaveNoticeWaitsWhileInactive)
{
    m_menus->ShowPage(PCMenu_C_MainMenu, false);
    m_menus->SetInfoBoxDuration(1.0f);
    m_menus->ShowMessageBox(PCMenu_C_BoxInfo, "VideoApply", PCMenu_C_DefaultOK);
    // Another message counts down even in the background.
    ENG_gi_AppInactive = 1;
    Run(1, 0.5f);
    EXPECT_TRUE(m_menus->IsMessageBoxOpen());
    Run(1, 0.5f);
    EXPECT_FALSE(m_menus->IsMessageBoxOpen());
    EXPECT_EQ(m_menus->TakeAnswer(), PCMenu_C_AnswerOK);

    // Kind and default are the same as before, so it is the message name, spelled this way, that
    // makes the box wait.
    m_menus->ShowMessageBox(PCMenu_C_BoxInfo, "SaveSucceded", PCMenu_C_DefaultOK);
    // These ten seconds exceed the 1 s duration set above, which still holds for this box; were
    // they counted, it would already be gone.
    Run(10, 1.0f);
    EXPECT_TRUE(m_menus->IsMessageBoxOpen());
    ENG_gi_AppInactive = 0;
    // The full second is still to run: 0.75 keeps the box, 0.25 more closes it.
    Run(1, 0.75f);
    EXPECT_TRUE(m_menus->IsMessageBoxOpen());
    Run(1, 0.25f);
    EXPECT_FALSE(m_menus->IsMessageBoxOpen());
    EXPECT_EQ(m_menus->TakeAnswer(), PCMenu_C_AnswerOK);
    EXPECT_STREQ(TopName(), "P_MainMenu");
}
