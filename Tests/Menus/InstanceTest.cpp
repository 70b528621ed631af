/*
 * Checks widgets that show another area, the template, at a place of their own. Pointer and key
 * events go to an instance's element, whose state changes select a pose in the linked template,
 * and drawing the instance draws the template's children with its label and material put in.
 * Several instances may share one template, so whatever an instance lends it for a draw has to be
 * taken back afterwards. The link must point at its area before an instance is updated, drawn or
 * measured.
 */
#include "WidgetsTestSupport.h"

#include "MNU_Instance.h"

using namespace mnutest;

namespace
{
// The template has two texts, so a test can see that something reaches all its children and not
// just the first.
struct InstanceFixture : WidgetFixture
{
    InstanceFixture()
    {
        captionA = AddText(&templ, &font, "A", u"own A");
        captionB = AddText(&templ, &font, "B", u"own B", 0, 50, 20, 40);
    }

    // The widget and element types are chosen separately, because a check box or radio button
    // needs an element class that can hold the checked state. The link is set before the element
    // is added to its area.
    template <class TWidget, class TElement = MNU_CFocusable>
    TElement* AddInstance(MNU_CArea* pArea, const char* name, int16_t x, int16_t y, MNU_CArea* pLinked)
    {
        auto* pWidget = new TWidget;
        Target(pWidget->m_Link, pLinked);
        pWidget->GetState()->SetPosition(x, y);
        auto* pElement = new TElement(pWidget);
        pElement->SetName(name);
        pElement->AddHandler(&handler);
        pArea->AddElement(pElement);
        return pElement;
    }

    MNU_CButton templ;
    MNU_CText* captionA;
    MNU_CText* captionB;
};

TEST_F(InstanceFixture, PressOnOneButtonReleaseOnAnotherActivatesTheSecond)
{
    MNU_CPage page;
    MNU_CFocusable* a = AddInstance<MNU_CButtonInstance>(&page, "A", 0, 0, &templ);
    MNU_CFocusable* b = AddInstance<MNU_CButtonInstance>(&page, "B", 200, 0, &templ);
    // x = 10 lies inside A, and the later x = 210 lies inside B, which starts at 200.
    MNU_SPointerEvent at{1, 10, 10};
    page.OnPointerMove(at);
    page.OnPointerDown(at);
    EXPECT_EQ(a->GetState(), MNU_CFocusable::E_STATE_PRESSED);
    at.m_wX = 210;
    page.OnPointerMove(at);
    EXPECT_EQ(a->GetState(), MNU_CFocusable::E_STATE_SELECTED) << "leaving unpresses";
    log.clear();
    // Pressed again over B with the log just cleared. B takes the press and activates on the
    // release; A must not appear, although it was pressed first.
    page.OnPointerDown(at);
    page.OnPointerUp(at);
    EXPECT_NE(std::find(log.begin(), log.end(), "h activate B"), log.end());
    EXPECT_EQ(std::find(log.begin(), log.end(), "h activate A"), log.end());
    EXPECT_EQ(b->GetState(), MNU_CFocusable::E_STATE_OVER);
}

// Key 13 activates and key 133 cancels, both on release, while key 40 moves the focus down as soon
// as it is pressed. Key 38 on B logs nothing because B has no upper neighbour.
TEST_F(InstanceFixture, KeysMoveTheFocusOnPressAndConfirmOnRelease)
{
    MNU_CPage page;
    MNU_CFocusable* a = AddInstance<MNU_CButtonInstance>(&page, "A", 0, 0, &templ);
    MNU_CFocusable* b = AddInstance<MNU_CButtonInstance>(&page, "B", 0, 50, &templ);
    a->SetNeighbor(MNU_DIR_DOWN, b);
    a->Focus();
    log.clear();
    a->GetWidget()->OnKeyDown(a, {13, 0});
    EXPECT_TRUE(log.empty()) << "Enter acts on its release";
    a->GetWidget()->OnKeyUp(a, {13, 0});
    a->GetWidget()->OnKeyUp(a, {133, 0});
    b->GetWidget()->OnKeyDown(b, {38, 0});
    a->GetWidget()->OnKeyDown(a, {40, 0});
    EXPECT_EQ(log, (Log{"h activate A", "h cancel A", "h unfocus A", "h focus B"}));
    EXPECT_TRUE(b->IsSelected());
}

TEST_F(InstanceFixture, StateChangesPoseTheTemplateAndDrawingPutsTheCaptionInEveryText)
{
    MNU_CPage page;
    MNU_CFocusable* a = AddInstance<MNU_CButtonInstance>(&page, "A", 5, 7, &templ);
    auto* pWidget = static_cast<MNU_CButtonInstance*>(a->GetWidget());
    // Set before the focus changes, since the pose time depends on it: frame 30 at 100 ms each is
    // 3.0 s.
    templ.m_iFrameDuration = 100;
    a->Focus();
    EXPECT_FLOAT_EQ(pWidget->m_fAreaTime, 3.0f) << "SELECTED stands at frame 30";

    pWidget->Draw();
    EXPECT_EQ(Drawn(), (std::vector<std::u16string>{u"own A", u"own B"})) << "no label: the template's texts";
    // A label replaces the text of each caption in the template; an empty one leaves their own
    // texts. Drawn() gives just the texts since its last call, so the second list holds two
    // entries.
    pWidget->m_Label = u"Go";
    pWidget->Draw();
    EXPECT_EQ(Drawn(), (std::vector<std::u16string>{u"Go", u"Go"}));
    EXPECT_EQ(MNU_CDisplayStack::GetCount(), 0);

    MNU_SRect rect;
    // The template's bounds, 100 wide and 40 high, moved to the instance's position (5, 7).
    pWidget->GetRect(rect);
    EXPECT_EQ(rect.m_wX0, 5);
    EXPECT_EQ(rect.m_wX1, 105);
    EXPECT_EQ(rect.m_wY0, 7);
    EXPECT_EQ(rect.m_wY1, 47);
}

TEST_F(InstanceFixture, MaterialOverrideOnlyWhileAChildDraws)
{
    // Notes the global override at the moment each child is about to draw, which cannot be seen
    // from outside the draw.
    struct Probe : MNU_CDrawHandler
    {
        bool OnPreDraw(MNU_CElement*) override
        {
            seen.push_back(MNU_CMaterial::MaterialOverride);
            return false;
        }
        std::vector<MNU_CMaterial*> seen;
    } probe;
    for (MNU_CElement* pChild : templ.GetElements())
        pChild->AddDrawHandler(&probe);
    TestMaterial material;
    MNU_CButtonInstance instance;
    Target(instance.m_Link, &templ);
    instance.Draw();
    instance.m_pMaterial = &material;
    instance.Draw();
    // Two children in two draws give four entries: null without a material of its own, then the
    // instance's material. Afterwards the override is null again, so later drawing is not
    // affected.
    EXPECT_EQ(probe.seen, (std::vector<MNU_CMaterial*>{nullptr, nullptr, &material, &material}));
    EXPECT_EQ(MNU_CMaterial::MaterialOverride, nullptr);
}

TEST_F(InstanceFixture, CheckBoxInstanceOnAPlainButtonReportsTheCheckedState)
{
    MNU_CPage page;
    auto* c = AddInstance<MNU_CCheckBoxInstance, MNU_CCheckable>(&page, "C", 0, 0, &templ);
    c->Focus();
    // Taken after the focus, so it is the time of the selected pose. The plain button has no pose
    // for the checked state, which is reported, and the template time must stay where it was.
    const float fBefore = static_cast<MNU_CButtonInstance*>(c->GetWidget())->m_fAreaTime;
    c->Activate();
    EXPECT_TRUE(c->IsChecked());
    EXPECT_TRUE(errors.Any("has no pose for state 8"));
    EXPECT_FLOAT_EQ(static_cast<MNU_CButtonInstance*>(c->GetWidget())->m_fAreaTime, fBefore);
}

// r1, r2 and r3 form a chain, and r4 hangs on it only through a plain button. The search for group
// members passes from radio button to radio button, so r3 reaches r1 by way of r2 but stops before
// r4.
TEST_F(InstanceFixture, RadioButtonsUncheckTheirGroupThroughRadioNeighboursOnly)
{
    MNU_CPage page;
    MNU_CCheckBox box;
    auto radio = [&](const char* name)
    { return AddInstance<MNU_CRadioButtonInstance, MNU_CRadioButton>(&page, name, 0, 0, &box); };
    MNU_CRadioButton* r1 = radio("R1");
    MNU_CRadioButton* r2 = radio("R2");
    MNU_CRadioButton* r3 = radio("R3");
    MNU_CRadioButton* r4 = radio("R4");
    MNU_CFocusable* plain = AddInstance<MNU_CButtonInstance>(&page, "P", 0, 0, &templ);
    r1->SetNeighbor(MNU_DIR_DOWN, r2);
    r2->SetNeighbor(MNU_DIR_UP, r1);
    r2->SetNeighbor(MNU_DIR_DOWN, r3);
    r3->SetNeighbor(MNU_DIR_UP, r2);
    r2->SetNeighbor(MNU_DIR_RIGHT, plain);
    plain->SetNeighbor(MNU_DIR_RIGHT, r4);
    r4->SetNeighbor(MNU_DIR_LEFT, plain);
    r1->Activate();
    r4->Activate();
    // The qualified call goes straight to the base class version, past any override in the radio
    // button, so r3 has to clear a group that was not set up by Activate alone.
    r2->MNU_CCheckable::SetChecked(true);
    log.clear();
    r3->Activate();
    EXPECT_FALSE(r1->IsChecked());
    EXPECT_FALSE(r2->IsChecked());
    EXPECT_TRUE(r3->IsChecked());
    EXPECT_TRUE(r4->IsChecked()) << "behind a plain button";
    // Unchecking the others tells their handlers nothing; only the activated button speaks.
    EXPECT_EQ(log, (Log{"h activate R3"}));
    r3->Activate();
    EXPECT_EQ(log.size(), 1u) << "a checked radio button stays checked and silent";
    EXPECT_TRUE(r3->IsChecked());
}

// Synchronized instances push their own time into the shared area, so 2.0 is overwritten by 5.0.
// With the flag off, Update(9.0) leaves it at 5.0.
TEST_F(InstanceFixture, AreaInstancesDriveTheirAreaWhenSynchronizedAndUnsolvedOnesDoNothing)
{
    MNU_CArea shown;
    AddText(&shown, &font, "T", u"shown");
    MNU_CAreaInstance a, b, lost;
    Target(a.m_Link, &shown);
    Target(b.m_Link, &shown);
    a.m_bSynchronized = b.m_bSynchronized = true;
    a.Update(2.0f);
    b.Update(5.0f);
    EXPECT_FLOAT_EQ(shown.GetTime(), 5.0f) << "the last updated wins";
    b.m_bSynchronized = false;
    b.Update(9.0f);
    EXPECT_FLOAT_EQ(shown.GetTime(), 5.0f);

    a.Draw();
    EXPECT_EQ(Drawn(), (std::vector<std::u16string>{u"shown"}));
    Target(lost.m_Link, nullptr);
    lost.Draw();
    // Filled with non-zero values so that the zeros below prove that GetRect wrote the rectangle.
    // The four values joined by OR are zero only if each of them is.
    MNU_SRect rect = Rect(1, 2, 3, 4);
    lost.GetRect(rect);
    EXPECT_TRUE(Drawn().empty());
    EXPECT_EQ(rect.m_wX0 | rect.m_wX1 | rect.m_wY0 | rect.m_wY1, 0);
}

// The area contains an instance of itself, so setting its time, drawing it and measuring it would
// each recurse without end if the instance did not notice that its area is already in use.
TEST_F(InstanceFixture, AnInstanceOfItsOwnAreaNeitherLoopsNorOverflowsTheDisplayStack)
{
    MNU_CArea self;
    AddText(&self, &font, "T", u"x");
    auto* pWidget = new MNU_CAreaInstance;
    Target(pWidget->m_Link, &self);
    pWidget->m_bSynchronized = true;
    auto* pElement = new MNU_CElement(pWidget);
    // Without a keyframe the element would not be drawn or updated, and the test would pass
    // without entering the recursion.
    pElement->AddKeyframe(new MNU_CKeyframe(new MNU_CState));
    self.AddElement(pElement);
    self.SetTime(1.0f, true);
    self.Draw();
    MNU_SRect rect;
    // The bounds themselves are not compared; the call only has to return.
    self.GetBounds(rect);
    EXPECT_EQ(Drawn().size(), 2u) << "the area once, then once through the instance";
    EXPECT_EQ(MNU_CDisplayStack::GetCount(), 0);
}
} // namespace
