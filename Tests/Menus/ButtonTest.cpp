/*
 * Checks how buttons and checkable elements turn their flags into a state, and how a state becomes
 * a time on the timeline. A button looks up the state in its timings, multiplies by the frame
 * duration and shows the keyframe found there. Widgets and handlers write to one shared log, so
 * tests clear it before the step whose order of events they compare.
 */
#include "MenuTestSupport.h"

#include "MNU_Button.h"
#include "MNU_Interpolator.h"
#include "MNU_Keyframe.h"

using namespace mnutest;

namespace
{
// The interpolator is created before each test body and destroyed after it. The log and handler
// are declared before the area, so they outlive it.
struct ButtonFixture : ::testing::Test
{
    ButtonFixture() { MNU_CInterpolator::Create(); }
    ~ButtonFixture() override { MNU_CInterpolator::Destroy(); }

    // A checkable element with a test widget and a recording handler.
    MNU_CCheckable* NewCheckable()
    {
        auto* pWidget = new TestWidget(&log, MNU_WT_CHECKBOXINST);
        pWidget->m_Owner = "C";
        auto* pElement = new MNU_CCheckable(pWidget);
        pElement->SetName("C");
        pElement->AddHandler(&handler);
        area.AddElement(pElement);
        return pElement;
    }

    Log log;
    RecordingHandler handler{&log, "h"};
    MNU_CArea area;
};

TEST_F(ButtonFixture, StatesStandAtTheirTimingsOnTheTimeline)
{
    MNU_CButton button;
    EXPECT_EQ(button.m_Timings, (std::vector<int32_t>{0, 10, 20, 30, 40}));
    // One keyframe per pose; the element stands on the OVER pose at 4.0 s.
    auto* pWidget = new TestWidget(&log, MNU_WT_IMAGE);
    auto* pElement = new MNU_CElement(pWidget);
    for (int frame : {0, 10, 20, 30, 40})
    {
        auto* pKeyframe = new MNU_CKeyframe(new MNU_CState);
        pKeyframe->SetFrameIdx(frame);
        // Each pose stores its frame number as x, so the position alone tells which keyframe was
        // applied.
        pKeyframe->GetState()->SetPosition(static_cast<int16_t>(frame), 0);
        pElement->AddKeyframe(pKeyframe);
    }
    button.AddElement(pElement);
    button.GoToState(MNU_CFocusable::E_STATE_OVER, false);
    // Timing 40 at 0.1 s a frame is 4.0 s. The check box below reaches the same time from timing
    // 80 at 50 ms.
    EXPECT_FLOAT_EQ(button.GetTime(), 4.0f);
    EXPECT_EQ(pElement->m_iCurrentFrame, 4);
    int16_t x, y;
    pWidget->GetState()->GetPosition(x, y);
    EXPECT_EQ(x, 40);

    MNU_CCheckBox checkBox;
    EXPECT_EQ(checkBox.GetType(), MNU_AREA_CHECKBOX);
    EXPECT_EQ(checkBox.m_Timings.back(), 90);
    checkBox.m_iFrameDuration = 50;
    checkBox.GoToState(MNU_CCheckable::E_STATE_CHKSELECTED, false);
    EXPECT_FLOAT_EQ(checkBox.GetTime(), 4.0f);
    // The button has five timings, so 4 is the last valid index.
    EXPECT_DEATH(button.GoToState(5, false), "iStateIndex >= 0 && iStateIndex < ");
}

TEST_F(ButtonFixture, CheckedFlagDoublesTheStates)
{
    MNU_CCheckable* pElement = NewCheckable();
    pElement->SetOver(true);
    pElement->Focus();
    // Over outranks focus, and pressed outranks over. As the flags are cleared below, the state
    // falls back to selected, then to enabled.
    EXPECT_EQ(pElement->GetState(), MNU_CFocusable::E_STATE_OVER);
    pElement->SetChecked(true);
    EXPECT_EQ(pElement->GetState(), MNU_CCheckable::E_STATE_CHKOVER);
    pElement->SetPressed(true);
    EXPECT_EQ(pElement->GetState(), MNU_CCheckable::E_STATE_CHKPRESSED);
    pElement->SetPressed(false);
    pElement->SetOver(false);
    EXPECT_EQ(pElement->GetState(), MNU_CCheckable::E_STATE_CHKSELECTED);
    pElement->Unfocus();
    EXPECT_EQ(pElement->GetState(), MNU_CCheckable::E_STATE_CHKENABLED);
    pElement->SetEnabled(false);
    EXPECT_EQ(pElement->GetState(), MNU_CCheckable::E_STATE_CHKDISABLED);
}

TEST_F(ButtonFixture, ActivateFlipsTheCheckThenTellsTheHandlersOnlyWhenEnabled)
{
    MNU_CCheckable* pElement = NewCheckable();
    pElement->Activate();
    EXPECT_TRUE(pElement->IsChecked());
    EXPECT_EQ(log, (Log{"changed C", "h activate C"}));

    log.clear();
    // Setting the value it already has must not report a change.
    pElement->SetChecked(true);
    EXPECT_TRUE(log.empty());

    pElement->SetEnabled(false);
    // Cleared after disabling, so only what Activate writes is judged.
    log.clear();
    pElement->Activate();
    EXPECT_TRUE(pElement->IsChecked());
    EXPECT_TRUE(log.empty());
}
} // namespace
