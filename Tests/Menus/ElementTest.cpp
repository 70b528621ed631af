/*
 * Drives menu elements by hand and compares what their widgets, handlers and actions did with what
 * was expected. The elements carry recording widgets that append to a shared log, so a test sets a
 * time, a flag or a focus and then reads the log or the widget's state. Keyframe tests first add
 * keyframes and then call SetTime, which picks the current frame and poses the state. Wherever
 * states are interpolated, the interpolator singleton is created beforehand and destroyed
 * afterwards, by the fixture or by the test itself.
 */
#include "MenuTestSupport.h"

#include "MNU_Interpolator.h"
#include "MNU_Keyframe.h"
#include "MNU_State.h"
#include "MNU_Util.h"

using namespace mnutest;

namespace
{
// Counts its runs in an int that belongs to the test, so the count can be read without reaching
// back into the keyframe that holds the action.
class CountingAction : public MNU_CAction
{
public:
    explicit CountingAction(int* pRuns) : m_pRuns(pRuns) {}
    void Accept(MNU_CWidgetVisitor*) override {}
    void Run() override { ++*m_pRuns; }
    int GetType() const override { return MNU_ACTION_STOP; }
    int* m_pRuns;
};

// Builds a keyframe whose state stands at (x, y). The interpolation kind describes the way towards
// this keyframe, not away from it: a linear move from frame 0 to 10 needs E_LINEAR on frame 10.
MNU_CKeyframe* Keyframe(int frame, int16_t x, int16_t y, int kind = E_NONE)
{
    auto* pState = new MNU_CState;
    pState->SetPosition(x, y);
    auto* pKeyframe = new MNU_CKeyframe(pState);
    pKeyframe->SetFrameIdx(frame);
    pKeyframe->m_eInterpolation = kind;
    return pKeyframe;
}

// The log is declared before the area, so it is destroyed after it and the widgets' log pointers
// stay valid. The interpolator is destroyed in the destructor body, while the area still exists.
struct ElementFixture : ::testing::Test
{
    ElementFixture() { MNU_CInterpolator::Create(); }
    ~ElementFixture() override { MNU_CInterpolator::Destroy(); }
    // The cast holds because TestWidget hands a plain MNU_CState to its base class.
    MNU_CState* StateOf(MNU_CElement& e) { return static_cast<MNU_CState*>(e.GetWidget()->GetState()); }

    Log m_Log;
    MNU_CArea m_Area;
};

// With no keyframe to stand on, the frame index stays -1, Draw leaves the log empty and the
// widget's Update is not reached, so m_fUpdatedAt keeps its initial -1.
TEST_F(ElementFixture, WithoutKeyframesAnElementIsNeverDrawn)
{
    MNU_CElement* pElement = AddFocusable(&m_Area, &m_Log, "E");
    pElement->SetTime(3.0f, 100, true);
    EXPECT_EQ(pElement->m_iCurrentFrame, -1);
    pElement->Draw();
    EXPECT_TRUE(m_Log.empty());
    EXPECT_FLOAT_EQ(WidgetOf(pElement)->m_fUpdatedAt, -1.0f);
}

TEST_F(ElementFixture, LinearKeyframesMoveHalfwayAndRunTheReachedKeyframesActionsOnce)
{
    MNU_CElement* pElement = AddFocusable(&m_Area, &m_Log, "E");
    int runs = 0;
    // Added in reverse on purpose: the element sorts by frame index, so frame 10 is found at index
    // 1 below.
    pElement->AddKeyframe(Keyframe(10, 100, 50, E_LINEAR));
    pElement->AddKeyframe(Keyframe(0, 0, 0));
    pElement->GetKeyframes()[1]->AddAction(new CountingAction(&runs));

    // A frame lasts 100 ms, so 0.5 s is frame 5, halfway from 0 to 10: x is 100 / 2 = 50 and y is
    // 50 / 2 = 25. Keyframe 1 is not reached yet, so its action has not run.
    pElement->SetTime(0.5f, 100, true);
    EXPECT_EQ(StateOf(*pElement)->m_wX, 50);
    EXPECT_EQ(StateOf(*pElement)->m_wY, 25);
    EXPECT_FLOAT_EQ(WidgetOf(pElement)->m_fUpdatedAt, 0.5f);
    EXPECT_EQ(runs, 0);

    // 1.0 s is exactly frame 10 and makes keyframe 1 current, which runs the action. The later
    // times are past the last keyframe and keep both the index and the pose, so the count stays at
    // 1.
    for (float t : {1.0f, 1.2f, 2.0f})
    {
        pElement->SetTime(t, 100, true);
        EXPECT_EQ(pElement->m_iCurrentFrame, 1);
        EXPECT_EQ(StateOf(*pElement)->m_wX, 100);
    }
    EXPECT_EQ(runs, 1);
    pElement->Draw();
    EXPECT_EQ(m_Log, (Log{"draw E"}));
}

TEST_F(ElementFixture, NoInterpolationJumpsAtTheNextKeyframe)
{
    MNU_CElement* pElement = AddFocusable(&m_Area, &m_Log, "E");
    pElement->AddKeyframe(Keyframe(0, 0, 0));
    pElement->AddKeyframe(Keyframe(10, 100, 50));
    // 0.99 s is frame 9.9, still before frame 10, so the pose of frame 0 holds without any
    // blending.
    pElement->SetTime(0.99f, 100, false);
    EXPECT_EQ(StateOf(*pElement)->m_wX, 0);
    pElement->SetTime(1.0f, 100, false);
    EXPECT_EQ(StateOf(*pElement)->m_wX, 100);
    // A time before the first keyframe belongs to no keyframe and gives -1.
    EXPECT_EQ(pElement->FindKeyframe(-0.1f, 100), -1);
    // Two keyframes may not share a frame index. The death check runs in a child process, so the
    // element in this process keeps its two keyframes.
    EXPECT_DEATH(pElement->AddKeyframe(Keyframe(10, 0, 0)), "GetFrameIdx\\(\\) != pKeyframe->GetFrameIdx\\(\\)");
}

// Flags are added one by one while the earlier ones stay set, so each new index shows which flag
// wins: disabled (2) beats pressed (1), which beats selected and over (4), which beats selected
// alone (3). Disabling also drops the over and pressed flags but keeps the selection.
TEST_F(ElementFixture, StateIndexFollowsTheFlagsInPriorityOrder)
{
    MNU_CFocusable* pElement = AddFocusable(&m_Area, &m_Log, "E");
    EXPECT_EQ(pElement->GetState(), 0);
    pElement->Focus();
    EXPECT_EQ(pElement->GetState(), 3);
    pElement->SetOver(true);
    EXPECT_EQ(pElement->GetState(), 4);
    pElement->SetPressed(true);
    EXPECT_EQ(pElement->GetState(), 1);
    pElement->SetEnabled(false);
    EXPECT_EQ(pElement->GetState(), 2);
    EXPECT_EQ(pElement->GetFlags(), MNU_CFocusable::SELECTED);

    // Refused changes leave the element alone and tell no one.
    m_Log.clear();
    pElement->SetOver(true);
    pElement->SetEnabled(false);
    pElement->Focus();
    EXPECT_TRUE(m_Log.empty());
    EXPECT_EQ(pElement->GetFlags(), MNU_CFocusable::SELECTED);
}

// Handlers are asked from the newest to the oldest, and the first one to return true ends the
// round, so h1 hears nothing of the activation.
TEST_F(ElementFixture, HandlersHearTheLastAddedFirstUntilOneAnswers)
{
    MNU_CFocusable* pElement = AddFocusable(&m_Area, &m_Log, "E");
    RecordingHandler first(&m_Log, "h1");
    RecordingHandler swallowing(&m_Log, "h2", true);
    RecordingHandler last(&m_Log, "h3");
    pElement->AddHandler(&first);
    pElement->AddHandler(&swallowing);
    pElement->AddHandler(&last);
    pElement->Activate();
    EXPECT_EQ(m_Log, (Log{"h3 activate E", "h2 activate E"}));

    m_Log.clear();
    // A handler switched off is passed over entirely: it neither logs nor swallows, so the cancel
    // gets through to h1.
    swallowing.m_bEnabled = false;
    pElement->Cancel();
    EXPECT_EQ(m_Log, (Log{"h3 cancel E", "h1 cancel E"}));

    m_Log.clear();
    // The only line left comes from the widget hearing the state change. A disabled element
    // ignores both Activate and Cancel.
    pElement->SetEnabled(false);
    pElement->Activate();
    pElement->Cancel();
    EXPECT_EQ(m_Log, (Log{"changed E"}));
}

// MoveFocus follows the neighbour links in one direction until it meets an enabled element, and
// returns the element that holds the focus afterwards. From e1 it steps over the disabled e2 and
// lands on e3.
TEST_F(ElementFixture, MoveFocusPassesOverDisabledNeighboursAndEndsOnCycles)
{
    MNU_CFocusable* e1 = AddFocusable(&m_Area, &m_Log, "E1");
    MNU_CFocusable* e2 = AddFocusable(&m_Area, &m_Log, "E2");
    MNU_CFocusable* e3 = AddFocusable(&m_Area, &m_Log, "E3");
    e1->SetNeighbor(MNU_DIR_DOWN, e2);
    e2->SetNeighbor(MNU_DIR_DOWN, e3);
    e2->SetEnabled(false);
    e1->Focus();
    EXPECT_EQ(e1->MoveFocus(MNU_DIR_DOWN), e3);
    EXPECT_FALSE(e1->IsSelected());
    EXPECT_TRUE(e3->IsSelected());

    // Disabled all the way back to the start: no move.
    e3->SetNeighbor(MNU_DIR_UP, e2);
    e2->SetNeighbor(MNU_DIR_UP, e3);
    EXPECT_EQ(e3->MoveFocus(MNU_DIR_UP), e3);
    // A loop of disabled elements that never returns to the start ends too.
    MNU_CFocusable* e4 = AddFocusable(&m_Area, &m_Log, "E4");
    e4->SetEnabled(false);
    e2->SetNeighbor(MNU_DIR_LEFT, e4);
    e4->SetNeighbor(MNU_DIR_LEFT, e2);
    // The path is e3, e2, e4, e2 and so on, without passing e3 again, so comparing with the start
    // alone would not end the walk.
    e3->SetNeighbor(MNU_DIR_LEFT, e2);
    EXPECT_EQ(e3->MoveFocus(MNU_DIR_LEFT), e3);
    EXPECT_TRUE(e3->IsSelected());
}

// Both hooks return false, which lets drawing go on, and the log order shows that they enclose the
// widget's own line.
TEST_F(ElementFixture, DrawHandlersBracketTheWidget)
{
    class Bracket : public MNU_CDrawHandler
    {
    public:
        explicit Bracket(Log* pLog) : m_pLog(pLog) {}
        bool OnPreDraw(MNU_CElement* e) override
        {
            m_pLog->push_back("pre " + Name(e));
            return false;
        }
        bool OnPostDraw(MNU_CElement* e) override
        {
            m_pLog->push_back("post " + Name(e));
            return false;
        }
        Log* m_pLog;
    } bracket(&m_Log);
    MNU_CElement* pElement = AddDrawn(&m_Area, &m_Log, "D");
    pElement->AddDrawHandler(&bracket);
    // No time is set here, so the frame is chosen by hand; at -1 the element would not be drawn at
    // all.
    pElement->m_iCurrentFrame = 0;
    pElement->Draw();
    // An invisible element skips its draw handlers as well as its widget, so the second Draw adds
    // nothing.
    pElement->m_bVisible = false;
    pElement->Draw();
    EXPECT_EQ(m_Log, (Log{"pre D", "draw D", "post D"}));
}

// Of two enabled defaults the one added first wins, and a loses its selection. With both defaults
// disabled, the enabled a is taken although it is no default; with nothing enabled the result is
// null and the page keeps no focus.
TEST_F(ElementFixture, InitFocusPrefersTheEnabledDefaultAndClearsOtherSelections)
{
    MNU_CPage page;
    MNU_CFocusable* a = AddFocusable(&page, &m_Log, "A");
    MNU_CFocusable* b = AddFocusable(&page, &m_Log, "B");
    MNU_CFocusable* c = AddFocusable(&page, &m_Log, "C");
    a->Focus();
    b->SetDefault(true);
    c->SetDefault(true);
    EXPECT_EQ(MNU_CUtil::InitFocus(&page), b);
    EXPECT_EQ(page.GetFocused(), b);
    EXPECT_FALSE(a->IsSelected());

    b->SetEnabled(false);
    c->SetEnabled(false);
    EXPECT_EQ(MNU_CUtil::InitFocus(&page), a);
    a->SetEnabled(false);
    EXPECT_EQ(MNU_CUtil::InitFocus(&page), nullptr);
    EXPECT_EQ(page.GetFocused(), nullptr);
}

TEST_F(ElementFixture, NeighbourNamesAreSolvedOnceWithoutRegardToCase)
{
    MNU_CPage page;
    MNU_CFocusable* a = AddFocusable(&page, &m_Log, "Play");
    MNU_CFocusable* b = AddFocusable(&page, &m_Log, "Quit");
    (*a->m_NeighborTags)[MNU_DIR_DOWN] = "QUIT";
    (*a->m_NeighborTags)[MNU_DIR_UP] = "Nowhere";
    (*b->m_NeighborTags)[MNU_DIR_UP] = "play";
    // Turns the stored names into neighbour pointers and drops the name table. An unknown name
    // gives a null neighbour, and a second call fails its check because the table is gone.
    MNU_CUtil::SolveNeighbors(&page);
    EXPECT_EQ(a->GetNeighbor(MNU_DIR_DOWN), b);
    EXPECT_EQ(a->GetNeighbor(MNU_DIR_UP), nullptr);
    EXPECT_EQ(b->GetNeighbor(MNU_DIR_UP), a);
    EXPECT_EQ(a->m_NeighborTags, nullptr);
    EXPECT_EQ(MNU_CUtil::FindElement(&page, "qUiT"), b);
    EXPECT_DEATH(MNU_CUtil::SolveNeighbors(&page), "pElement->m_NeighborTags");
}

TEST(DisplayStates, RectAndImageStatesInterpolateEveryValue)
{
    MNU_CInterpolator::Create();
    MNU_CImageState from, to, now;
    to.m_wX0 = 100;
    to.m_wX1 = 120;
    to.SetRotation(90.0f);
    to.m_aulColors[2] = 0x00FF8000;
    to.m_fTilingU = 3.0f;
    // A fraction of 0.5 between the defaults of from and the values of to. The default right edge
    // is 20, giving (20 + 120) / 2 = 70, and the default tiling is 1, giving (1 + 3) / 2 = 2.
    MNU_SInterpolationFrame frame{1.0f, 0.5f, E_LINEAR, &from, &to};
    now.Interpolate(frame);
    EXPECT_EQ(now.m_wX0, 50);
    EXPECT_EQ(now.m_wX1, 70);
    EXPECT_FLOAT_EQ(now.GetRotation(), 45.0f);
    EXPECT_FLOAT_EQ(now.m_fTilingU, 2.0f);
    // Each colour channel is blended separately from the default 0xFF and its fraction dropped: FF
    // with 00 gives 127.5, stored as 7F, and FF with 80 gives 191.5, stored as BF.
    EXPECT_EQ(now.m_aulColors[2], 0x7FFFBF7Fu);

    // A rect state moves keeping its size; Add offsets both corners.
    MNU_CRectState rect;
    // The default rectangle is 20 wide and its second y lies 20 below the first, so moving it to
    // (10, 30) puts the far corner at (30, 10). Adding (5, -5) then shifts that corner to (35, 5).
    rect.SetPosition(10, 30);
    EXPECT_EQ(rect.m_wX1, 30);
    EXPECT_EQ(rect.m_wY1, 10);
    MNU_CState offset;
    offset.SetPosition(5, -5);
    rect.Add(offset);
    EXPECT_EQ(rect.m_wX0, 15);
    EXPECT_EQ(rect.m_wY1, 5);
    MNU_CInterpolator::Destroy();
}
} // namespace

namespace
{
TEST(KeyframeActions, JumpsBetweenTwoKeyframesEndAndStopAndContinueDriveTheClock)
{
    MNU_CInterpolator::Create();
    Log log;
    MNU_CArea area;
    MNU_CElement* pElement = AddFocusable(&area, &log, "E");
    MNU_CKeyframe* k0 = Keyframe(0, 0, 0);
    MNU_CKeyframe* k10 = Keyframe(10, 10, 0);
    auto* toTen = new MNU_CGotoFrameAction;
    toTen->m_iFrame = 10;
    toTen->m_pTarget = &area;
    auto* toZero = new MNU_CGotoFrameAction;
    toZero->m_pTarget = &area;
    k0->AddAction(toTen);
    k10->AddAction(toZero);
    pElement->AddKeyframe(k0);
    pElement->AddKeyframe(k10);
    // Reaching frame 10 jumps to the other keyframe, whose action jumps back again. Either end is
    // accepted as the result; what matters is that the call returns.
    area.SetTime(1.0f, true);
    EXPECT_TRUE(area.GetTime() == 0.0f || area.GetTime() == 1.0f);

    auto* stop = new MNU_CStopAction;
    stop->m_pTarget = &area;
    auto* go = new MNU_CContinueAction;
    go->m_pTarget = &area;
    MNU_CArea other;
    MNU_CElement* pOther = AddFocusable(&other, &log, "O");
    MNU_CKeyframe* a = Keyframe(0, 0, 0);
    MNU_CKeyframe* b = Keyframe(5, 0, 0);
    // These actions sit on keyframes of one area but control another. Going to 0.5 s reaches frame
    // 5 and stops area; going back to 0 reaches frame 0 and lets it play again, so actions also
    // run when time moves backwards.
    a->AddAction(go);
    b->AddAction(stop);
    pOther->AddKeyframe(a);
    pOther->AddKeyframe(b);
    other.SetTime(0.5f, true);
    EXPECT_FALSE(area.m_bPlaying);
    other.SetTime(0.0f, true);
    EXPECT_TRUE(area.m_bPlaying);
    MNU_CInterpolator::Destroy();
}
} // namespace
