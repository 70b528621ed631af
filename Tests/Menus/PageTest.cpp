/*
 * Drives a menu page through pointer, focus, hit-test, timing and bounds cases, then checks cursor
 * drawing and the lookups of a package. The page tests share two focusable elements with a gap
 * between them, and test widgets and handlers append a line to one log for what they hear. Whole
 * logs are compared, so the order of calls counts, and a test clears the log to look at a single
 * event. The two tests that advance time or draw an element create the interpolator first and
 * destroy it last.
 */
#include "MenuTestSupport.h"

#include "MNU_DisplayStack.h"
#include "MNU_Interpolator.h"
#include "MNU_Keyframe.h"
#include "MNU_Util.h"

using namespace mnutest;

namespace
{
struct PageFixture : ::testing::Test
{
    // E1 covers x 0..100 and E2 x 200..300, both over y 0..100, so a point at x = 150 hits
    // neither.
    PageFixture()
    {
        e1 = AddFocusable(&page, &log, "E1", Rect(0, 100, 0, 100));
        e2 = AddFocusable(&page, &log, "E2", Rect(200, 300, 0, 100));
    }
    void Press(int16_t x, int16_t y) { page.OnPointerDown({1, x, y}); }
    void Release(int16_t x, int16_t y) { page.OnPointerUp({0, x, y}); }
    void Move(int16_t x, int16_t y) { page.OnPointerMove({0, x, y}); }

    // Declared before the page, so it is destroyed after the page whose widgets write to it.
    Log log;
    MNU_CPage page;
    MNU_CFocusable* e1;
    MNU_CFocusable* e2;
};

TEST_F(PageFixture, PressMovesTheFocusUnlessTheWidgetKeepsIt)
{
    // The focus starts on E1, so the press at x = 250 has to take it from one element as well as
    // give it to the other.
    e1->Focus();
    page.RefreshFocus();
    Press(250, 50);
    EXPECT_EQ(page.GetFocused(), e2);
    EXPECT_FALSE(e1->IsSelected());
    EXPECT_TRUE(e2->IsSelected());

    // A widget that answers true leaves the focus where it stands.
    WidgetOf(e1)->m_bKeepFocus = true;
    Press(50, 50);
    EXPECT_EQ(page.GetFocused(), e2);
    EXPECT_EQ(page.GetPressed(), e1);
    // The gap at x = 150 holds no element, so this press must also forget that E1 was pressed.
    Press(150, 50);
    EXPECT_EQ(page.GetPressed(), nullptr);
}

TEST_F(PageFixture, ReleaseReachesOnlyTheElementThatWasPressed)
{
    RecordingHandler handler(&log, "h");
    page.AddElementHandler(&handler);
    Press(50, 50);
    log.clear();
    // Pressed on E1 but released over E2: neither element hears the release, yet the page still
    // forgets the pressed one.
    Release(250, 50);
    EXPECT_TRUE(std::find(log.begin(), log.end(), "up E1") == log.end());
    EXPECT_TRUE(std::find(log.begin(), log.end(), "up E2") == log.end());
    EXPECT_EQ(page.GetPressed(), nullptr);

    Press(50, 50);
    log.clear();
    // The release may be at another point than the press as long as it is on the same element. The
    // widget hears it before the page's handler does.
    Release(60, 60);
    EXPECT_EQ(log, (Log{"up E1", "h pointer up E1"}));
    EXPECT_EQ(page.GetPressed(), nullptr);
}

TEST_F(PageFixture, CapturingWidgetHearsEveryMoveAndTheReleaseAnywhere)
{
    WidgetOf(e1)->m_bCaptures = true;
    WidgetOf(e1)->m_bKeepFocus = true;
    Press(50, 50);
    EXPECT_EQ(page.GetCaptured(), e1);
    log.clear();
    // x = 250 lies over E2, but while E1 holds the capture both the move and the second press go
    // to E1.
    Move(250, 50);
    Press(250, 50);
    EXPECT_EQ(log, (Log{"move E1 250,50 b0", "down E1"}));
    log.clear();
    // The flag is off before the release, after which the capture is gone. 900,900 lies outside
    // both elements, and E1 still gets its "up".
    WidgetOf(e1)->m_bCaptures = false;
    Release(900, 900);
    EXPECT_EQ(log, (Log{"up E1"}));
    EXPECT_EQ(page.GetCaptured(), nullptr);
}

TEST_F(PageFixture, HitTestTakesTheLaterElementAndNeverAnInvertedRectangle)
{
    // Over shares x and y 50..100 with E1 and was added later, so it wins there. Edges belong to a
    // rectangle: 100,100 lies in both and goes to Over, x = 300 is still E2, and 301 is outside.
    MNU_CFocusable* over = AddFocusable(&page, &log, "Over", Rect(50, 150, 50, 150));
    EXPECT_EQ(page.ElementAt(60, 60), over);
    EXPECT_EQ(page.ElementAt(0, 0), e1);
    EXPECT_EQ(page.ElementAt(100, 100), over);
    EXPECT_EQ(page.ElementAt(300, 100), e2);
    EXPECT_EQ(page.ElementAt(301, 100), nullptr);

    MNU_CPage other;
    // With y0 = 100 and y1 = 0 no y is both at least 100 and at most 0. The corners are not
    // swapped into order, so even the edge values miss.
    AddFocusable(&other, &log, "Upside", Rect(0, 100, 100, 0));
    for (int16_t y : {0, 50, 100})
        EXPECT_EQ(other.ElementAt(50, y), nullptr);
}

TEST_F(PageFixture, HoverLeavesOnceWhenThePointerLeavesEveryElement)
{
    // Two moves inside E1 give one "enter", and two moves in the gap give one "leave" and nothing
    // more.
    Move(50, 50);
    Move(60, 60);
    Move(150, 50);
    Move(160, 50);
    EXPECT_EQ(log, (Log{"enter E1", "move E1 50,50 b0", "move E1 60,60 b0", "leave E1"}));
    EXPECT_EQ(page.GetHovered(), nullptr);
}

TEST_F(PageFixture, OnlyAPlayingPageAnimatesAndItsHandlersHearEachUpdate)
{
    MNU_CInterpolator::Create();
    RecordingPageHandler handler(&log);
    page.AddHandler(&handler);
    // The page is not playing yet, so its time stays at 0, but the handler is still told. That is
    // why three updates are counted while the time is just 2 x 0.25 = 0.5.
    page.Update(5.0f);
    EXPECT_FLOAT_EQ(page.GetTime(), 0.0f);
    page.m_bPlaying = true;
    page.Update(0.25f);
    page.Update(0.25f);
    EXPECT_FLOAT_EQ(page.GetTime(), 0.5f);
    EXPECT_EQ(std::count(log.begin(), log.end(), "update "), 3);
    MNU_CInterpolator::Destroy();
}

TEST_F(PageFixture, BoundsAlwaysHoldTheOrigin)
{
    // The bounds start from the point 0,0 and grow over the elements: x runs from min(0, 10, -5) =
    // -5 to max(0, 20, 8) = 20. No element reaches above y = 30, yet y0 is 0.
    MNU_CArea area;
    AddFocusable(&area, &log, "A", Rect(10, 20, 30, 40));
    AddFocusable(&area, &log, "B", Rect(-5, 8, 35, 90));
    MNU_SRect bounds;
    area.GetBounds(bounds);
    EXPECT_EQ(bounds.m_wX0, -5);
    EXPECT_EQ(bounds.m_wX1, 20);
    EXPECT_EQ(bounds.m_wY0, 0);
    EXPECT_EQ(bounds.m_wY1, 90);
}

// Draws where the display stack puts its state.
class PlacedWidget : public TestWidget
{
public:
    using TestWidget::TestWidget;
    // Combines the widget's current state with whatever is on the display stack and logs the
    // resulting position, so a test can see offsets pushed by the caller.
    void Draw() override
    {
        MNU_CState placed;
        MNU_CDisplayStack::Apply(placed, *m_pState);
        m_pLog->push_back("at " + std::to_string(placed.m_wX) + "," + std::to_string(placed.m_wY));
    }
};

TEST_F(PageFixture, CursorIsDrawnAtThePointerPlusItsHotSpot)
{
    MNU_CInterpolator::Create();
    MNU_CCursor cursor;
    cursor.m_wHotSpotX = -3;
    cursor.m_wHotSpotY = 4;
    auto* pElement = new MNU_CElement(new PlacedWidget(&log, MNU_WT_IMAGE));
    auto* pKeyframe = new MNU_CKeyframe(new MNU_CState);
    pKeyframe->GetState()->SetPosition(1, 1);
    pElement->AddKeyframe(pKeyframe);
    cursor.AddElement(pElement);

    // With no cursor pushed, drawing does nothing.
    page.DrawCursor(100, 200);
    EXPECT_TRUE(log.empty());
    page.PushCursor(&cursor, false);
    page.DrawCursor(100, 200);
    // Pointer, hot spot and keyframe position add up: 100 - 3 + 1 = 98 and 200 + 4 + 1 = 205. The
    // stack must be empty again afterwards, or later drawing would be shifted.
    EXPECT_EQ(log, (Log{"at 98,205"}));
    EXPECT_EQ(MNU_CDisplayStack::GetCount(), 0);
    EXPECT_EQ(page.RemoveCursor(), &cursor);
    EXPECT_EQ(page.RemoveCursor(), nullptr);
    MNU_CInterpolator::Destroy();
}

using Package = MenuSystemFixture;

TEST_F(Package, FontsPreferSubstitutesAndLookupsIgnoreCaseWhereTheyShould)
{
    FNT_CFontServer* pServer = FNT_CFontServer::GetInstance();
    // Allocated on the heap because its deletion is part of the test.
    auto* pPackage = new MNU_CPackage("Pkg");
    FNT_CFont* pLoaded = pServer->GetFont("Title", FNT_KIND_PIXMAP);
    pPackage->AddFont(pLoaded);
    EXPECT_EQ(pPackage->FindFont("Title"), pLoaded);
    EXPECT_EQ(pPackage->FindFont("title"), nullptr);

    FNT_CFont* pSubstitute = pServer->CreateFont(FNT_KIND_EXTERNAL);
    pPackage->AddSubstitute("Title", pSubstitute);
    // A second substitute under a name already taken does not replace the first.
    pPackage->AddSubstitute("Title", pServer->CreateFont(FNT_KIND_EXTERNAL));
    EXPECT_EQ(pPackage->FindFont("Title"), pSubstitute);
    EXPECT_EQ(pPackage->FindSubstitute("Title"), pSubstitute);

    Log log;
    auto* pArea = new MNU_CPage;
    pArea->SetName("MainPage");
    pPackage->AddArea(pArea);
    auto* pA = new TestMaterial(&log);
    pA->SetName("Back");
    auto* pB = new TestMaterial(&log);
    pB->SetName("Front");
    pPackage->AddMaterial(pA);
    pPackage->AddMaterial(pB);
    // Areas and materials are found whatever the case of the name, unlike the fonts above.
    EXPECT_EQ(MNU_CUtil::FindPage(pPackage, "MAINPAGE"), pArea);
    EXPECT_EQ(MNU_CUtil::FindMaterial(pPackage, "front"), pB);
    pPackage->SetDefaultMaterial(pA);
    // Each call tells every material, in the order they were added, about the new and the previous
    // default. The default itself is told too.
    pPackage->SetDefaultMaterial(pB);
    EXPECT_EQ(log, (Log{"share Back new Back previous none", "share Front new Back previous none",
                        "share Back new Front previous Back", "share Front new Front previous Back"}));

    // Deleting the package gives its font back to the server.
    EXPECT_EQ(pServer->GetRefCount(pLoaded), 1);
    // GetFont and AddFont together leave one reference, which the package gives up here. The
    // server then answers -1, not 0.
    delete pPackage;
    EXPECT_EQ(pServer->GetRefCount(pLoaded), -1);
    // MAX_NAME characters is the first length refused; the longest name accepted has one less.
    const std::string tooLong(MNU_CPackage::MAX_NAME, 'x');
    EXPECT_DEATH(MNU_CPackage(tooLong.c_str()), "strlen\\(szName\\) < MAX_NAME");
}
} // namespace
