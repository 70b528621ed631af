/*
 * Tests the edit box, list and slider, each of which draws itself from separate areas reached
 * through links. A Holder puts the widget on a focusable element in a page, and the fixtures build
 * the part areas and point the links at them. Tests send keys and pointer events straight to the
 * widget, then check its value, its layout and the shared log of handler calls. Geometry follows
 * from the part sizes set in the fixtures, so changing one of those moves the expected
 * coordinates.
 */
#include "WidgetsTestSupport.h"

#include "MNU_EditBox.h"
#include "MNU_List.h"
#include "MNU_Slider.h"

using namespace mnutest;

namespace
{
// Binds one widget to a named element with the recording handler. The name is what appears in the
// log lines, such as "h activate E".
template <class TWidget> struct Holder
{
    explicit Holder(RecordingHandler* pHandler, const char* name = "W")
    {
        pWidget = new TWidget;
        pElement = new MNU_CFocusable(pWidget);
        pElement->SetName(name);
        pElement->AddHandler(pHandler);
        page.AddElement(pElement);
    }
    // Bypasses the page and calls the widget directly, with the element passed along so that the
    // widget can move the focus or tell the handlers.
    bool Key(int iKey, int iChar = 0) { return pWidget->OnKeyDown(pElement, {iKey, iChar}); }
    void Type(const char* text)
    {
        // Text goes in one character at a time with key code 0, so none of it is taken for an
        // editing key.
        for (; *text; ++text)
            Key(0, *text);
    }

    MNU_CPage page;
    TWidget* pWidget;
    MNU_CFocusable* pElement;
};

struct EditFixture : WidgetFixture
{
    EditFixture()
    {
        field.m_iFrameDuration = 100;
        text = AddText(&field, &font, "T", u"");
        // The text starts at x 10, which the pointer and caret tests count from.
        box.pWidget->GetState()->SetPosition(10, 0);
        Target(box.pWidget->m_FieldLink, &field);
        Target(box.pWidget->m_CaretLink, &caret);
        AddBox(&caret, &log, "caret", Rect(0, 2, 0, 10));
    }
    MNU_CButton field;
    MNU_CArea caret;
    MNU_CText* text;
    Holder<MNU_CEditBox> box{&handler, "E"};
};

TEST_F(EditFixture, LimitCutsTypingAndSetText)
{
    MNU_CEditBox& e = *box.pWidget;
    e.m_wLimit = 8;
    // Ten characters are typed and the last two are refused. Key 8 then deletes the h, which makes
    // room for the Z.
    box.Type("abcdefghij");
    EXPECT_EQ(e.GetText(), u"abcdefgh");
    box.Key(8);
    box.Type("Z");
    EXPECT_EQ(e.GetText(), u"abcdefgZ");
    // Key 36 moves the caret to the start, 39 moves it one to the right, and 127 deletes the
    // character after it, the b.
    box.Key(36);
    box.Key(39);
    box.Key(127);
    EXPECT_EQ(e.GetText(), u"acdefgZ");
    EXPECT_EQ(e.GetCaret(), 1);
    e.SetText(u"0123456789");
    EXPECT_EQ(e.GetText(), u"01234567");
    // SetText leaves the caret behind the last character that was kept.
    EXPECT_EQ(e.GetCaret(), 8);
}

TEST_F(EditFixture, FocusBeginsEditingEscapeRestoresAndLosingTheFocusCommits)
{
    MNU_CEditBox& e = *box.pWidget;
    e.SetText(u"Ann");
    caret.m_bVisible = false; // as the solver leaves it
    box.pElement->Focus();
    EXPECT_TRUE(e.IsEditing());
    EXPECT_TRUE(caret.m_bVisible);
    EXPECT_TRUE(caret.m_bPlaying);
    box.Type("ie");
    log.clear();
    // Key 27 drops the typed "ie" and goes back to the text held when editing began. Editing ends,
    // but the element stays selected.
    box.Key(27);
    EXPECT_EQ(e.GetText(), u"Ann");
    EXPECT_FALSE(e.IsEditing());
    EXPECT_TRUE(box.pElement->IsSelected()) << "the focus stays";
    EXPECT_EQ(log, (Log{"h cancel E"}));

    // Up to a neighbour: the focus change commits.
    auto* other = AddFocusable(&box.page, &log, "O");
    box.pElement->SetNeighbor(MNU_DIR_UP, other);
    // Escape ended the editing without giving up the focus, so the focus is dropped and taken
    // again to start a new edit.
    box.pElement->Unfocus();
    box.pElement->Focus();
    box.Type("!");
    log.clear();
    box.Key(38);
    // The commit is reported before the focus leaves, so a handler hears of the new text while E
    // is still the one being left.
    EXPECT_EQ(log, (Log{"h activate E", "h unfocus E", "changed O"}));
    EXPECT_FALSE(e.IsEditing());
    EXPECT_FALSE(caret.m_bVisible);
    EXPECT_EQ(e.GetText(), u"Ann!");
}

TEST_F(EditFixture, PointerPlacesTheCaretByHalfCharacters)
{
    MNU_CEditBox& e = *box.pWidget;
    e.SetText(u"abcd"); // 10 units a character, from x 10
    struct Case
    {
        int16_t x;
        int16_t caret;
    };
    // At 10 units a character from x 10, x 16 is past the middle of the first one and gives 1, x
    // 14 is before it and gives 0, and x 34 gives 2. The cases share one box: at -100 the caret is
    // still 4, as the case before left it, so their order matters.
    for (const Case& c : {Case{200, 4}, Case{-100, 4}, Case{16, 1}, Case{14, 0}, Case{6, 0}, Case{34, 2}})
    {
        e.OnPointerDown(box.pElement, {1, c.x, 5});
        EXPECT_EQ(e.GetCaret(), c.caret) << "x " << c.x;
    }
}

TEST_F(EditFixture, DrawShowsTheTextAndTheCaretAfterTheCaretCharacter)
{
    MNU_CEditBox& e = *box.pWidget;
    e.SetText(u"abc");
    // Moves the caret from 3 back to 2, which puts it two characters of 10 units after the text
    // start: 10 + 20.
    box.Key(37);
    // Records where the caret is drawn. The element's own position is combined with the display
    // stack, because only both together give the place on screen.
    struct Where : MNU_CDrawHandler
    {
        bool OnPreDraw(MNU_CElement* pElement) override
        {
            MNU_CState probe;
            MNU_CDisplayStack::Apply(probe, *pElement->GetWidget()->GetState());
            probe.GetPosition(x, y);
            return false;
        }
        int16_t x = -1, y = -1;
    } where;
    caret.GetElements()[0]->AddDrawHandler(&where);
    caret.SetTime(0.0f, false);
    // The box was not focused in this test, so the caret is switched on by hand.
    caret.m_bVisible = true;
    e.Draw();
    EXPECT_EQ(Drawn(), (std::vector<std::u16string>{u"abc"}));
    EXPECT_EQ(where.x, 10 + 20);
    EXPECT_EQ(where.y, 10);

    // Without a caret area the box still edits and draws its field.
    Target(e.m_CaretLink, nullptr);
    box.Type("X");
    e.Draw();
    EXPECT_EQ(Drawn(), (std::vector<std::u16string>{u"abXc"}));
}

struct ListFixture : WidgetFixture
{
    ListFixture()
    {
        // At 100 ms a frame, a time of 2.0 s in the tests means timing 20, the disabled pose.
        for (MNU_CButton* pArea : {&header, &row, &footer})
            pArea->m_iFrameDuration = 100;
        AddBox(&header, &log, "up", Rect(0, 20, 0, 10));
        label = AddText(&row, &font, "T", u"row", 0, 40, 0, 10);
        AddBox(&footer, &log, "down", Rect(0, 20, 0, 10));
        MNU_CList& l = *list.pWidget;
        Target(l.m_HeaderLink, &header);
        Target(l.m_ItemLink, &row);
        Target(l.m_FooterLink, &footer);
        l.m_iRowCount = 3;
        // Five items in three rows, so the list has to scroll.
        for (const char16_t* s : {u"i0", u"i1", u"i2", u"i3", u"i4"})
            l.AddItem(s, 0);
    }
    // Draws first and then returns the texts drawn. Drawing also brings the visible rows and the
    // arrow states up to date, so tests call it even when they ignore the result.
    std::vector<std::u16string> Rows()
    {
        list.pWidget->Draw();
        return Drawn();
    }
    MNU_CButton header, row, footer;
    MNU_CText* label;
    Holder<MNU_CList> list{&handler, "L"};
};

TEST_F(ListFixture, RowsFollowTheCurrentItemWithTheLeastScrolling)
{
    MNU_CList& l = *list.pWidget;
    l.m_iCurrentItem = 4;
    EXPECT_EQ(Rows(), (std::vector<std::u16string>{u"i2", u"i3", u"i4"}));
    // From item 4 to 2 the current item stays within the rows i2 to i4, so nothing scrolls. One
    // more step reaches item 1 and moves the rows by one.
    list.Key(38);
    list.Key(38);
    EXPECT_EQ(l.m_iCurrentItem, 2);
    EXPECT_EQ(Rows(), (std::vector<std::u16string>{u"i2", u"i3", u"i4"}));
    list.Key(38);
    EXPECT_EQ(Rows(), (std::vector<std::u16string>{u"i1", u"i2", u"i3"}));
    list.Key(36);
    EXPECT_EQ(l.m_iCurrentItem, 0);
    EXPECT_EQ(Rows(), (std::vector<std::u16string>{u"i0", u"i1", u"i2"}));
    EXPECT_EQ(header.GetTime(), 2.0f) << "header DISABLED at item 0";
    EXPECT_EQ(footer.GetTime(), 0.0f);
    EXPECT_EQ(l.HitTest(10, 5), MNU_CList::E_NOTHING) << "a disabled header is not hit";
    list.Key(35);
    Rows();
    EXPECT_EQ(footer.GetTime(), 2.0f) << "footer DISABLED at the last item";

    MNU_SRect rect;
    l.GetRect(rect);
    // Header 10, three rows of 10 and footer 10. The width is that of the row, the widest part.
    EXPECT_EQ(rect.m_wY1, 10 + 30 + 10);
    EXPECT_EQ(rect.m_wX1, 40);
    // y 12 lies in the first row, below the header. y 45 falls on the footer, which is disabled at
    // the last item and so is not hit.
    EXPECT_EQ(l.HitTest(20, 12), 2) << "first row of items 2..4";
    EXPECT_EQ(l.HitTest(20, 45), MNU_CList::E_NOTHING);
}

TEST_F(ListFixture, EmptyListsAndZeroRowsShowNothing)
{
    MNU_CList& l = *list.pWidget;
    auto* other = AddFocusable(&list.page, &log, "O");
    list.pElement->SetNeighbor(MNU_DIR_UP, other);
    l.m_iRowCount = 0;
    EXPECT_TRUE(Rows().empty());
    l.Clear();
    l.m_iRowCount = 3;
    EXPECT_TRUE(Rows().empty());
    EXPECT_EQ(l.GetMetrics().m_iDrawCount, 0);
    EXPECT_EQ(header.GetTime(), 2.0f);
    EXPECT_EQ(footer.GetTime(), 2.0f);
    list.pElement->Focus();
    // An empty list has no item to go up to, so the key moves the focus to the neighbour instead.
    list.Key(38);
    EXPECT_TRUE(other->IsSelected());
}

TEST_F(ListFixture, ReleaseAfterMovingToAnotherItemActivatesWithoutChangingTheCurrent)
{
    MNU_CList& l = *list.pWidget;
    l.m_iCurrentItem = 0;
    // The first row starts at y 10, so 12 is just inside it and each 10 more is one row further:
    // 32 is item 2, 22 is item 1.
    l.OnPointerDown(list.pElement, {1, 10, 12 + 20}); // item 2
    l.OnPointerMove(list.pElement, {1, 10, 12 + 20});
    EXPECT_EQ(l.m_iPressed, 2);
    l.OnPointerMove(list.pElement, {1, 10, 12 + 10}); // item 1
    log.clear();
    l.OnPointerUp(list.pElement, {1, 10, 12 + 10});
    // Pressed on item 2 but released on item 1: the element still activates, yet the current item
    // stays 0. Press and release on the same item, as below, makes it current and reports that
    // before activating.
    EXPECT_EQ(l.m_iCurrentItem, 0);
    EXPECT_EQ(log, (Log{"h pointer up L", "h activate L"}));

    l.OnPointerDown(list.pElement, {1, 10, 12 + 20});
    log.clear();
    l.OnPointerUp(list.pElement, {1, 10, 12 + 20});
    EXPECT_EQ(l.m_iCurrentItem, 2);
    EXPECT_EQ(log, (Log{"h pointer up L", "h focus L", "h activate L"}));
    // The footer scrolls by one.
    l.OnPointerDown(list.pElement, {1, 10, 45});
    l.OnPointerUp(list.pElement, {1, 10, 45});
    // y 45 is on the footer, enabled because item 2 is not the last, so the current item goes from
    // 2 to 3.
    EXPECT_EQ(l.m_iCurrentItem, 3);
}

TEST_F(ListFixture, ColumnsGoToTheChildrenOfTheirNameAndMissingCellsAreReported)
{
    MNU_CList& l = *list.pWidget;
    AddText(&row, &font, "N1", u"n1");
    AddText(&row, &font, "N2", u"n2");
    l.m_iRowCount = 1;
    l.m_iCurrentItem = 0;
    const int n1 = l.FindColumn("N1");
    const int n2 = l.FindColumn("N2");
    // Asking again for a known name must return its index and not add a second column.
    EXPECT_EQ(l.FindColumn("N1"), n1);
    l.SetCell(0, n1, u"a");
    // A narrow string is widened byte by byte: 0xE9 becomes U+00E9.
    l.SetCell(0, n2, "b\xE9");
    EXPECT_EQ(Rows(), (std::vector<std::u16string>{u"i0", u"a", u"b\u00E9"}));
    EXPECT_TRUE(ErrorLines::Lines().empty());
    // Item 1 has no cells while the list has two columns. Its own text is still drawn, and the
    // mismatch is reported as an error.
    l.m_iCurrentItem = 1;
    EXPECT_EQ(Rows(), (std::vector<std::u16string>{u"i1"}));
    EXPECT_TRUE(errors.Any("m_ColumnNames.size() == m_Items[iIndex].m_Columns.size()"));
}

struct SliderFixture : WidgetFixture
{
    SliderFixture()
    {
        AddBox(&dec, &log, "dec", Rect(0, 10, 0, 10));
        AddBox(&track, &log, "track", Rect(0, 100, 0, 4));
        AddBox(&inc, &log, "inc", Rect(0, 10, 0, 10));
        AddBox(&handle, &log, "handle", Rect(0, 10, 0, 20));
        MNU_CSlider& s = *slider.pWidget;
        Target(s.m_DecreaseLink, &dec);
        Target(s.m_TrackLink, &track);
        Target(s.m_IncreaseLink, &inc);
        Target(s.m_HandleLink, &handle);
        // The margin is kept free at both ends of the track.
        s.m_iMargin = 5;
        s.GetState()->SetPosition(100, 50);
    }
    MNU_CButton dec, track, inc, handle;
    Holder<MNU_CSlider> slider{&handler, "S"};
};

TEST_F(SliderFixture, LayoutPlacesTheHandleInWholeSteps)
{
    MNU_CSlider& s = *slider.pWidget;
    s.m_fValue = 3.0f;
    MNU_SRect rect;
    s.GetRect(rect);
    const MNU_SRect& t = s.GetPartRect(MNU_CSlider::E_TRACK);
    EXPECT_EQ(t.m_wX0, 110);
    // The track is 100 wide. Less two margins of 5 and the handle's 10, 80 units remain for values
    // 0 to 10, so value 3 is 5 + 24 = 29 from its left end.
    EXPECT_EQ(s.GetPartRect(MNU_CSlider::E_HANDLE).m_wX0, t.m_wX0 + 29);
    // The handle is 20 high and the track 4, so the track sits (20 - 4) / 2 = 8 lower.
    EXPECT_EQ(t.m_wY0, 50 + 8) << "centred on the tallest part";
    EXPECT_EQ(s.GetPartRect(MNU_CSlider::E_INCREASE).m_wX0, 210);
    EXPECT_EQ(rect.m_wX1, 220);
    s.m_fValue = 3.4f;
    s.GetRect(rect);
    // 3.4 is shown at the place of 3: the handle moves in whole steps although the value keeps its
    // fraction.
    EXPECT_EQ(s.GetPartRect(MNU_CSlider::E_HANDLE).m_wX0, t.m_wX0 + 29);
}

TEST_F(SliderFixture, StepsRoundTheValueAndActivateOnlyWhenTheReadingChanges)
{
    MNU_CSlider& s = *slider.pWidget;
    s.m_fValue = 4.4f;
    // 4.4 is rounded to 4 before the step, giving 5 and 3, not 5.4 and 3.4.
    s.Increase();
    EXPECT_EQ(s.m_fValue, 5.0f);
    s.m_fValue = 4.4f;
    s.Decrease();
    EXPECT_EQ(s.m_fValue, 3.0f);

    auto* right = AddFocusable(&slider.page, &log, "R");
    slider.pElement->SetNeighbor(MNU_DIR_RIGHT, right);
    slider.pElement->Focus();
    s.m_fValue = 9.0f;
    log.clear();
    slider.Key(39);
    EXPECT_EQ(s.m_fValue, 10.0f);
    EXPECT_EQ(log, (Log{"h activate S"}));
    log.clear();
    slider.Key(39);
    EXPECT_EQ(s.m_fValue, 10.0f);
    EXPECT_TRUE(right->IsSelected()) << "at the maximum Right moves the focus";
    // Only the activations are counted, since the change of focus writes lines of its own.
    EXPECT_EQ(std::count(log.begin(), log.end(), "h activate S"), 0);
}

TEST_F(SliderFixture, DraggingFollowsThePointerClampsAndSurvivesLeaving)
{
    MNU_CSlider& s = *slider.pWidget;
    s.m_fValue = 0.0f;
    MNU_SRect rect;
    s.GetRect(rect);
    // A copy, so the press uses the place of the handle at value 0 even after the drag has moved
    // it.
    const MNU_SRect h = s.GetPartRect(MNU_CSlider::E_HANDLE);
    s.OnPointerDown(slider.pElement, {1, static_cast<int16_t>(h.m_wX0 + 1), static_cast<int16_t>(h.m_wY0 + 1)});
    EXPECT_TRUE(s.CapturesPointer());
    // Leaving does not end the drag: the slider holds the pointer until the release, and y 0 below
    // is already outside it.
    s.OnPointerLeave(slider.pElement);
    s.OnPointerMove(slider.pElement, {1, 160, 0});
    // 160 is the middle of the track, which runs from 110 to 210, so the value is half of 10.
    // Positions beyond either end stop at 10 and 0.
    EXPECT_FLOAT_EQ(s.m_fValue, 5.0f);
    s.OnPointerMove(slider.pElement, {1, 500, 0});
    EXPECT_FLOAT_EQ(s.m_fValue, 10.0f);
    s.OnPointerMove(slider.pElement, {1, -500, 0});
    EXPECT_FLOAT_EQ(s.m_fValue, 0.0f);
    s.OnPointerUp(slider.pElement, {1, -500, 0});
    EXPECT_FALSE(s.CapturesPointer());

    slider.pElement->SetEnabled(false);
    for (const MNU_SRect& part : {s.GetPartRect(1), s.GetPartRect(2), s.GetPartRect(3), s.GetPartRect(4)})
        EXPECT_EQ(s.HitTest(part.m_wX0, part.m_wY0), MNU_CSlider::E_NONE_PART);
    log.clear();
    // While disabled, a press and release must leave the value at the 0 where the drag ended.
    s.OnPointerDown(slider.pElement, {1, 205, 55});
    s.OnPointerUp(slider.pElement, {1, 205, 55});
    EXPECT_FLOAT_EQ(s.m_fValue, 0.0f);
}
} // namespace
