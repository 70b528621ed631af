/*
 * Drives a page stack with pages whose elements and handler write each callback as a line into one
 * shared log, then reads the log to see which page was shown, hidden, drawn or sent an event.
 * Tests clear the log just before the step they examine, so that lines from the setup cannot
 * satisfy a check. The later tests turn to the menu system, the factory that creates objects by
 * kind, and the tables of names and widget properties. Failed preconditions are covered by death
 * tests, which match the text of the failing check.
 */
#include "MenuTestSupport.h"

#include "MNU_Interpolator.h"
#include "MNU_Keyframe.h"
#include "MNU_PageStack.h"
#include "MNU_State.h"
#include "MNU_Util.h"

#include <algorithm>

using namespace mnutest;

namespace
{
// Looks for a whole line anywhere in the log, so it says nothing about order. Where order matters,
// the tests compare the complete log or index into it.
bool Has(const Log& log, const std::string& line)
{
    return std::find(log.begin(), log.end(), line) != log.end();
}

// Pages P1..Pn, each with a drawn element and a focusable "<page>.E" covering
// (0..100, 0..100); the stack has both switches on.
struct PageStackFixture : ::testing::Test
{
    PageStackFixture()
    {
        MNU_CInterpolator::Create();
        for (int i = 1; i <= 3; ++i)
        {
            auto page = std::make_unique<MNU_CPage>();
            std::string name("P");
            name.append(std::to_string(i));
            page->SetName(name.c_str());
            // The drawn element goes in first and the focusable second; the tests depend on this
            // when they cast GetElements()[1] to MNU_CFocusable.
            AddDrawn(page.get(), &m_Log, (name + ".D").c_str());
            AddFocusable(page.get(), &m_Log, (name + ".E").c_str(), Rect(0, 100, 0, 100));
            page->AddHandler(&m_Handler);
            m_Pages.push_back(std::move(page));
        }
    }
    // The interpolator is shared by the whole program, so it is removed here to let the next test
    // create it afresh. Members are destroyed after this body, which means their destructors run
    // without it.
    ~PageStackFixture() override { MNU_CInterpolator::Destroy(); }
    // Counts from 1 to match the page names, so P(1) is m_Pages[0]. Valid arguments are 1 to 3.
    MNU_CPage* P(int i) { return m_Pages[i - 1].get(); }

    // The order of these members matters: the handler keeps the log's address, so the log comes
    // first, and the stack comes last so that it is destroyed while its pages still exist.
    Log m_Log;
    RecordingPageHandler m_Handler{&m_Log};
    std::vector<std::unique_ptr<MNU_CPage>> m_Pages;
    MNU_CPageStack m_Stack{true, true};
};

TEST_F(PageStackFixture, CoveringPageIsDrawnOverItsExclusiveParentAndTakesTheEvents)
{
    m_Stack.Push(P(1), true);
    m_Log.clear();
    m_Stack.Push(P(2), false);
    EXPECT_TRUE(Has(m_Log, "covered P1 by P2"));
    EXPECT_FALSE(Has(m_Log, "hide P1"));

    m_Log.clear();
    m_Stack.Draw();
    // The full comparison fixes the order too: the lower page is drawn first, so that the covering
    // one ends up on top.
    EXPECT_EQ(m_Log, (Log{"draw P1.D", "draw P2.D"}));

    // Both pages get a focused element. Otherwise P1 might miss the key merely for lack of focus,
    // and the test would not show that the stack picks the page.
    P(1)->SetFocused(static_cast<MNU_CFocusable*>(P(1)->GetElements()[1]));
    P(2)->SetFocused(static_cast<MNU_CFocusable*>(P(2)->GetElements()[1]));
    m_Log.clear();
    MNU_SKeyEvent key{13, 0};
    m_Stack.OnKeyDown(&key);
    // The point 10,10 lies inside the 0..100 square of both pages' focusable elements, so position
    // alone cannot decide who gets the press.
    MNU_SPointerEvent press{1, 10, 10};
    m_Stack.OnPointerDown(&press);
    EXPECT_TRUE(Has(m_Log, "key down P2.E 13"));
    EXPECT_TRUE(Has(m_Log, "down P2.E"));
    EXPECT_FALSE(Has(m_Log, "key down P1.E 13"));
    EXPECT_FALSE(Has(m_Log, "down P1.E"));

    // Removing the covering page uncovers P1 without restarting it.
    P(1)->SetTime(0.7f, false);
    m_Log.clear();
    m_Stack.RemoveTop(false);
    EXPECT_TRUE(Has(m_Log, "uncovered P1 by P2"));
    EXPECT_FALSE(Has(m_Log, "show P1"));
    // A restart would have set the time to 0, as happens to a page shown again in the next test.
    // Keeping 0.7 shows that uncovering leaves it alone.
    EXPECT_FLOAT_EQ(P(1)->GetTime(), 0.7f);
    EXPECT_EQ(m_Stack.GetCount(), 1);
}

TEST_F(PageStackFixture, ExclusivePageHidesTheOneBelowUntilItLeaves)
{
    m_Stack.Push(P(1), true);
    MNU_SPointerEvent over{0, 50, 50};
    m_Stack.OnPointerMove(&over);
    // The hover has to be in place first, or there would be nothing to leave when P2 is pushed.
    ASSERT_EQ(Name(P(1)->GetHovered()), "P1.E");
    m_Log.clear();

    m_Stack.Push(P(2), true);
    // Indexing checks the order: the hovered element is told that the pointer left before its page
    // is hidden.
    EXPECT_EQ(m_Log[0], "leave P1.E");
    EXPECT_EQ(m_Log[1], "hide P1");
    EXPECT_EQ(P(1)->GetHovered(), nullptr);
    EXPECT_EQ(m_Stack.GetPage(true), P(2));

    m_Log.clear();
    m_Stack.Update(0.5f);
    m_Stack.Draw();
    EXPECT_FALSE(Has(m_Log, "update P1"));
    EXPECT_FALSE(Has(m_Log, "draw P1.D"));
    EXPECT_TRUE(Has(m_Log, "draw P2.D"));

    P(1)->SetTime(0.7f, false);
    m_Log.clear();
    m_Stack.RemoveTop(false);
    EXPECT_TRUE(Has(m_Log, "hide P2"));
    EXPECT_TRUE(Has(m_Log, "show P1"));
    // Unlike an uncovered page, a hidden one is shown again from the beginning, so 0.7 goes back
    // to 0.
    EXPECT_FLOAT_EQ(P(1)->GetTime(), 0.0f);
    EXPECT_FALSE(P(2)->m_bPlaying);
}

TEST_F(PageStackFixture, RemoveAllStopsAfterTheMostRecentExclusiveEntry)
{
    struct Case
    {
        std::vector<bool> exclusive;
        Log hidden;
        int left;
    };
    // Removal works down from the top and includes the first exclusive page it meets. With only P1
    // exclusive it takes P3, P2 and P1 and leaves 0; with P2 exclusive as well it stops after P2
    // and leaves P1.
    const Case cases[] = {
        {{true, false, false}, {"hide P3", "hide P2", "hide P1"}, 0},
        {{true, true, false}, {"hide P3", "hide P2"}, 1},
    };
    for (const Case& c : cases)
    {
        // A new stack for each case, since the first case could otherwise leave entries behind;
        // the pages themselves are reused.
        MNU_CPageStack stack(true, true);
        for (int i = 0; i < 3; ++i)
            stack.Push(P(i + 1), c.exclusive[i]);
        m_Log.clear();
        stack.RemoveTop(true);
        Log hidden;
        // Keeps the lines that begin with "hide", in their logged order. Callbacks such as P1
        // being shown again in the second case would otherwise upset the comparison.
        std::copy_if(m_Log.begin(), m_Log.end(), std::back_inserter(hidden),
                     [](const std::string& s) { return s.rfind("hide", 0) == 0; });
        EXPECT_EQ(hidden, c.hidden);
        EXPECT_EQ(stack.GetCount(), c.left);
    }
}

TEST_F(PageStackFixture, EmptyStackDoesNothingAndAFirstPageIsAlwaysShown)
{
    MNU_SKeyEvent key{13, 0};
    MNU_SPointerEvent press{1, 10, 10};
    m_Stack.RemoveTop(true);
    m_Stack.OnKeyDown(&key);
    m_Stack.OnPointerDown(&press);
    m_Stack.Update(1.0f);
    m_Stack.Draw();
    EXPECT_TRUE(m_Log.empty());
    EXPECT_EQ(m_Stack.GetPage(false), nullptr);

    m_Stack.Push(P(1), false);
    // The page was pushed as not exclusive, yet entry 0 reports exclusive: with nothing beneath
    // it, there is no page it could cover.
    EXPECT_TRUE(m_Stack.IsExclusive(0));
    EXPECT_TRUE(P(1)->m_bPlaying);
}

TEST_F(PageStackFixture, EveryChangeResendsTheLastPointerPositionToTheTop)
{
    // Called while the stack is empty, so no page receives it, but the position is remembered and
    // sent to P1 as soon as it is pushed.
    m_Stack.RefreshPointer(40, 60);
    m_Stack.Push(P(1), true);
    EXPECT_TRUE(Has(m_Log, "move P1.E 40,60 b0"));
    m_Stack.Push(P(2), false);
    EXPECT_TRUE(Has(m_Log, "move P2.E 40,60 b0"));
    // P1 already logged the same line when it was pushed, so without this the last check would
    // pass even if RemoveTop sent nothing.
    m_Log.clear();
    m_Stack.RemoveTop(false);
    EXPECT_TRUE(Has(m_Log, "move P1.E 40,60 b0"));
}

TEST_F(PageStackFixture, KeysGoToTheFocusedElementOnlyAndRefreshTheFocus)
{
    m_Stack.Push(P(1), true);
    MNU_SKeyEvent key{38, 0};
    m_Stack.OnKeyDown(&key);
    // No element has the focus yet, so the key is dropped. The same key is sent again below with
    // just the focus changed in between.
    EXPECT_FALSE(Has(m_Log, "key down P1.E 38"));

    auto* pElement = static_cast<MNU_CFocusable*>(P(1)->GetElements()[1]);
    pElement->Focus();
    P(1)->RefreshFocus();
    m_Stack.OnKeyDown(&key);
    EXPECT_TRUE(Has(m_Log, "key down P1.E 38"));
}

TEST(PageStackDeath, PushingNoPageFailsItsCheck)
{
    MNU_CPageStack stack(true, true);
    // The death test runs the statement in a child process, so the abort does not end the test
    // run; "pPage" must appear in the message of the failed check.
    EXPECT_DEATH(stack.Push(nullptr, true), "pPage");
}

using MenuSystem = MenuSystemFixture;

TEST_F(MenuSystem, LoadsPackagesThroughTheReaderAndTakesTheirPageSize)
{
    // The entry pairs a file name with the page width its package will have. Names that are not
    // entered, such as Missing.MGM, fail to load.
    m_pVisitors->m_Files["Main.MGM"] = 800;
    MNU_CPackage* pPackage = m_System.LoadPackage("Menu", "Main.MGM");
    ASSERT_NE(pPackage, nullptr);
    EXPECT_EQ(m_pVisitors->m_Roots, (std::vector<std::string>{"Menu"}));
    EXPECT_EQ(MNU_g_wPageWidth, 800);
    EXPECT_EQ(MNU_CUtil::FindPackage("Main.MGM"), pPackage);
    // Package names are compared with regard to letter case.
    EXPECT_EQ(MNU_CUtil::FindPackage("main.mgm"), nullptr);

    EXPECT_EQ(m_System.LoadPackage("Menu", "Missing.MGM"), nullptr);
    EXPECT_EQ(m_System.GetPackages().size(), 1u);

    m_System.UnloadPackage(pPackage);
    // UnloadPackage takes the pointer by reference and sets it to null, so the caller is not left
    // holding a deleted package.
    EXPECT_EQ(pPackage, nullptr);
    EXPECT_TRUE(m_System.GetPackages().empty());
    // The page width is a global that outlives the fixture, so it is put back for tests that run
    // later.
    MNU_g_wPageWidth = 640;
}

TEST_F(MenuSystem, FactoryMakesEachKindOfItsTables)
{
    MNU_CFactory* pFactory = MNU_CFactory::GetInstance();
    // Walking from the first to the last constant relies on the enum values being consecutive; a
    // new kind inserted between them is covered without a change here.
    for (int eClass = MNU_AREA_PAGE; eClass <= MNU_AREA_CURSOR; ++eClass)
    {
        std::unique_ptr<MNU_CArea> pArea(pFactory->CreateArea(eClass));
        EXPECT_EQ(pArea->GetType(), eClass);
    }
    for (int eAction = MNU_ACTION_GOTOFRAME; eAction <= MNU_ACTION_CONTINUE; ++eAction)
    {
        std::unique_ptr<MNU_CAction> pAction(pFactory->CreateAction(eAction));
        EXPECT_EQ(pAction->GetType(), eAction);
    }
    std::unique_ptr<MNU_CStateBase> pText(pFactory->CreateState(MNU_WT_TEXT));
    std::unique_ptr<MNU_CStateBase> pImage(pFactory->CreateState(MNU_WT_IMAGE));
    std::unique_ptr<MNU_CStateBase> pRect(pFactory->CreateState(MNU_WT_PLACEHOLDER));
    std::unique_ptr<MNU_CStateBase> pSlider(pFactory->CreateState(MNU_WT_SLIDER));
    EXPECT_NE(dynamic_cast<MNU_CTextState*>(pText.get()), nullptr);
    EXPECT_NE(dynamic_cast<MNU_CImageState*>(pImage.get()), nullptr);
    EXPECT_NE(dynamic_cast<MNU_CRectState*>(pRect.get()), nullptr);
    EXPECT_NE(dynamic_cast<MNU_CState*>(pSlider.get()), nullptr);

    std::unique_ptr<MNU_CElement> pElement(pFactory->CreateElement(MNU_WT_TEXT));
    ASSERT_NE(pElement, nullptr);
    EXPECT_EQ(pElement->GetWidget()->GetType(), MNU_WT_TEXT);
    EXPECT_EQ(MNU_CUtil::AsFocusable(pElement.get()), nullptr);
    // A keyframe is created for a widget kind and brings the state class belonging to that kind,
    // here the image state.
    std::unique_ptr<MNU_CKeyframe> pKeyframe(pFactory->CreateKeyframe(MNU_WT_IMAGE));
    EXPECT_NE(dynamic_cast<MNU_CImageState*>(pKeyframe->GetState()), nullptr);
    std::unique_ptr<MNU_CMaterial> pMaterial(pFactory->CreateMaterial());
    EXPECT_NE(pMaterial, nullptr);

    EXPECT_DEATH(pFactory->CreateWidget(MNU_WT_MOVIE), "false");
    // The fixture has already created the factory, and a second Create has to stop at its check
    // instead of replacing it.
    EXPECT_DEATH(MNU_CFactory::Create(new TestWidgetFactory, new TestVisitorFactory), "!m_pSingleton");
}

TEST(MenuUtil, VocabularyAndWidgetPredicates)
{
    // Lookup by name ignores letter case, while GetTagName returns the spelling held in the table.
    EXPECT_EQ(MNU_CUtil::GetTagValue(MNU_TAG_INTERPOLATION, "circledecel"), E_CIRCLE_DECEL);
    EXPECT_EQ(MNU_CUtil::GetTagValue(MNU_TAG_CHECKABLE_STATE, "ChkOver"), 9);
    EXPECT_STREQ(MNU_CUtil::GetTagName(MNU_TAG_LIST_LAYOUT, 1), "Left and Right");
    EXPECT_STREQ(MNU_CUtil::GetTagName(MNU_TAG_FOCUSABLE_STATE, 4), "OVER");
    // Valid indexes run from 0 to 4, with OVER the last, so 5 is the first value that must fail.
    EXPECT_DEATH(MNU_CUtil::GetTagName(MNU_TAG_FOCUSABLE_STATE, 5), "eType >=0 && eType < m_nbTypes");
    EXPECT_DEATH(MNU_CUtil::GetTagValue(MNU_TAG_ALIGNMENT, "MIDDLE"), "false");

    struct Row
    {
        int type;
        bool focusable, rect, radio;
    };
    // No kind is both focusable and a rectangle, and AREAINST is neither. The type is added to
    // each failure message to show which row was wrong.
    const Row rows[] = {
        {MNU_WT_AREAINST, false, false, false},   {MNU_WT_BUTTONINST, true, false, false},
        {MNU_WT_CHECKBOXINST, true, false, false}, {MNU_WT_RADIOBUTTONINST, true, false, true},
        {MNU_WT_IMAGE, false, true, false},        {MNU_WT_TEXT, false, true, false},
        {MNU_WT_EDITBOX, true, false, false},      {MNU_WT_LIST, true, false, false},
        {MNU_WT_PLACEHOLDER, false, true, false},  {MNU_WT_SLIDER, true, false, false},
    };
    for (const Row& row : rows)
    {
        EXPECT_EQ(MNU_CUtil::IsFocusable(row.type), row.focusable) << row.type;
        EXPECT_EQ(MNU_CUtil::IsRectState(row.type), row.rect) << row.type;
        EXPECT_EQ(MNU_CUtil::IsRadioButton(row.type), row.radio) << row.type;
    }
    // A movie is not answered with false: asking about it at all breaks a precondition.
    EXPECT_DEATH(MNU_CUtil::IsFocusable(MNU_WT_MOVIE), "MNU_WT_MOVIE");
}
} // namespace
