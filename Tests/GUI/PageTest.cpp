// Pages: opening on an enabled item, covering, closing, the open that waits
// for the page below to close, and the list and grid pages' navigation.
#include "GUITestSupport.h"

namespace
{
using guitest::g_Recorded;
using guitest::GUITest;

using PageTest = GUITest;

// Each change of state takes two steps: the call sets the passing state at once, and the next
// Update completes it.
TEST_F(PageTest, OpeningOverAnOpenPageCoversItAndClosingUncoversIt)
{
    CGUIPage* below = M().GetPage(PageWithItems(M().CreatePage(m_p_OwnerA), 1));
    CGUIPage* above = M().GetPage(PageWithItems(M().CreatePage(m_p_OwnerA), 1));
    below->Open(1, GUI_C_OpenCover, nullptr);
    EXPECT_EQ(below->GetState(), GUI_C_PageOpening);
    Frames(1);
    EXPECT_EQ(below->GetState(), GUI_C_PageOpen);

    above->Open(1, GUI_C_OpenCover, nullptr);
    // No parent was passed to Open; it takes the page on top of the stack as its parent.
    EXPECT_EQ(above->GetParent(), below);
    EXPECT_EQ(below->GetState(), GUI_C_PageCovering);
    EXPECT_EQ(M().GetStackCount(), 2);
    Frames(1);
    EXPECT_EQ(below->GetState(), GUI_C_PageCovered);
    EXPECT_EQ(above->GetState(), GUI_C_PageOpen);

    above->Close(0, nullptr, 1);
    // Close starts uncovering the page below itself, so one frame is enough to finish both the
    // closing and the uncovering.
    EXPECT_EQ(below->GetState(), GUI_C_PageUncovering);
    Frames(1);
    EXPECT_EQ(above->GetState(), GUI_C_PageIdle);
    EXPECT_EQ(below->GetState(), GUI_C_PageOpen);
    EXPECT_EQ(M().GetTopPage(), below);
    EXPECT_EQ(M().GetStackCount(), 1);
}

TEST_F(PageTest, ADisabledDefaultOpensOnTheNextEnabledItem)
{
    std::vector<int32_t> items;
    CGUIPage* page = M().GetPage(PageWithItems(M().CreatePage(m_p_OwnerA), 3, &items));
    page->SetDefaultItem(M().GetItem(items[1]));
    M().GetItem(items[1])->SetEnabled(false);
    page->Open(1, 0, nullptr);
    // The search goes forward from the default: item 1 is disabled, so item 2 is taken before item
    // 0.
    EXPECT_EQ(page->GetCurrentItem(), M().GetItem(items[2]));

    // Past the last one it falls back to the last enabled one before it.
    page->Close(0, nullptr, 1);
    Frames(2);
    // The first Close came while the page was still opening. This second one, after two frames,
    // makes sure that the page is idle before it is opened again.
    page->Close(0, nullptr, 1);
    Frames(2);
    ASSERT_EQ(page->GetState(), GUI_C_PageIdle);
    // Items 1 and 2 are now both disabled. Nothing lies after item 2, so the search turns back,
    // passes item 1 and ends on item 0.
    M().GetItem(items[2])->SetEnabled(false);
    page->SetDefaultItem(M().GetItem(items[2]));
    page->Open(1, 0, nullptr);
    EXPECT_EQ(page->GetCurrentItem(), M().GetItem(items[0]));
}

TEST_F(PageTest, APageWithNoEnabledItemStaysOpening)
{
    std::vector<int32_t> items;
    CGUIPage* page = M().GetPage(PageWithItems(M().CreatePage(m_p_OwnerA), 2, &items));
    for (int32_t i : items)
        M().GetItem(i)->SetEnabled(false);
    page->Open(1, 0, nullptr);
    // One frame is enough for a page with an enabled item, so five show that this one is held and
    // not just slow.
    Frames(5);
    EXPECT_EQ(page->GetState(), GUI_C_PageOpening);
}

TEST_F(PageTest, ModeThreeClosesThePageBelowBeforeOpening)
{
    CGUIPage* below = M().GetPage(PageWithItems(M().CreatePage(m_p_OwnerA), 1));
    CGUIPage* next = M().GetPage(PageWithItems(M().CreatePage(m_p_OwnerA), 1));
    below->Open(1, 0, nullptr);
    Frames(1);
    ASSERT_EQ(below->GetState(), GUI_C_PageOpen);

    // The new page stays idle until the one below has finished closing; the manager has to
    // remember the request and start it from Update.
    next->Open(1, GUI_C_OpenAfterClose, nullptr);
    EXPECT_EQ(below->GetState(), GUI_C_PageClosing);
    EXPECT_EQ(next->GetState(), GUI_C_PageIdle);
    Frames(1);
    EXPECT_EQ(below->GetState(), GUI_C_PageIdle);
    // Only the start is checked: whether the page is still opening or already open after this
    // frame is left free.
    EXPECT_NE(next->GetState(), GUI_C_PageIdle);
    EXPECT_EQ(M().GetTopPage(), next);
    EXPECT_EQ(M().GetStackCount(), 1);
    // The old page has left the stack by the time the new one opens, so there is nothing to take
    // as a parent.
    EXPECT_EQ(next->GetParent(), nullptr);
}

TEST_F(PageTest, ModeOneReplacesThePageBelow)
{
    CGUIPage* below = M().GetPage(PageWithItems(M().CreatePage(m_p_OwnerA), 1));
    CGUIPage* next = M().GetPage(PageWithItems(M().CreatePage(m_p_OwnerA), 1));
    below->Open(1, 0, nullptr);
    Frames(1);
    next->Open(1, GUI_C_OpenReplace, nullptr);
    // In this mode the old page begins to close while the new one is already opening, with no wait
    // between them.
    EXPECT_EQ(below->GetState(), GUI_C_PageClosing);
    Frames(3);
    EXPECT_EQ(below->GetState(), GUI_C_PageIdle);
    EXPECT_EQ(next->GetState(), GUI_C_PageOpen);
    EXPECT_EQ(M().GetTopPage(), next);
}

TEST_F(PageTest, AnOpenPageRunsTheActionsOfItsCurrentItem)
{
    std::vector<int32_t> items;
    CGUIPage* page = M().GetPage(PageWithItems(M().CreatePage(m_p_OwnerA), 2, &items));
    // The current item's action selects the second item; then the close
    // action of the second closes the page.
    M().GetItem(items[0])->AddAction(M().GetAction(M().CreateSelectItemAction(m_p_OwnerA, items[1])));
    M().GetItem(items[1])->AddAction(M().GetAction(M().CreateCloseAction(m_p_OwnerA, 0, -1, 1)));
    page->Open(1, 0, nullptr);
    Frames(1);
    ASSERT_EQ(page->GetState(), GUI_C_PageOpen);
    Frames(1);
    // Only the old item's action ran in this frame; the close action of the newly selected item
    // must wait for the next one.
    EXPECT_EQ(page->GetCurrentItem(), M().GetItem(items[1]));
    // The manager answers with the item's index, not a pointer. Page 0 is the page made first in
    // this test.
    EXPECT_EQ(M().GetPageCurrentItem(0), items[1]);
    Frames(1);
    EXPECT_EQ(page->GetState(), GUI_C_PageClosing);
    Frames(1);
    EXPECT_EQ(page->GetState(), GUI_C_PageIdle);
    EXPECT_EQ(M().GetTopPage(), nullptr);
}

// The a field is the number of q values and b the number of p values: in the 4 by 3 cases q wraps
// after 3 and p after 2. Directions 0 and 1 step p down and up, 2 and 3 step q.
struct GridCase
{
    int32_t a, b, p, q, direction;
    int32_t p2, q2;
};

class GridTest : public GUITest, public ::testing::WithParamInterface<GridCase>
{
};

TEST_P(GridTest, MovesLandOnTheExpectedCell)
{
    const GridCase c = GetParam();
    CGUIGridPage* grid = M().GetGridPage(M().CreateGridPage(m_p_OwnerA, c.a, c.b));
    ASSERT_NE(grid, nullptr);
    // The grid has no items, so the cases check the position alone and not what is selected there.
    grid->SetPosition(c.p, c.q);
    grid->Navigate(c.direction);
    EXPECT_EQ(grid->GetP(), c.p2);
    EXPECT_EQ(grid->GetQ(), c.q2);
}

// Row 5 of the 7 by 7 grid has its own steps: forward from 2 gives 5 and back from 6 gives 4,
// where plain steps would give 3 and 5. The smaller grid shows the plain steps and wraps.
INSTANTIATE_TEST_SUITE_P(
    Grid, GridTest,
    ::testing::Values(GridCase{7, 7, 5, 3, 2, 5, 1}, // back from 3 or 4 on row 5 lands on 1
                      GridCase{7, 7, 5, 4, 2, 5, 1}, GridCase{7, 7, 5, 5, 3, 5, 0}, // forward from 5: 6 mod 7 + 1 wraps
                      GridCase{7, 7, 5, 2, 3, 5, 5}, GridCase{7, 7, 5, 6, 2, 5, 4},
                      GridCase{7, 7, 6, 3, 2, 6, 3},                                // row 6 only reselects
                      GridCase{7, 7, 6, 3, 3, 6, 3}, GridCase{4, 3, 0, 2, 0, 2, 2}, // p wraps both ways
                      GridCase{4, 3, 2, 2, 1, 0, 2}, GridCase{4, 3, 1, 0, 2, 1, 3}, // q wraps both ways
                      GridCase{4, 3, 1, 3, 3, 1, 0}));

TEST_F(PageTest, AGridSelectsTheNearestFilledCellInsideItsTable)
{
    // 2 x 4 cells: row 3, column 1 gives index 13, past the 8 cells.
    CGUIGridPage* grid = M().GetGridPage(M().CreateGridPage(m_p_OwnerA, 2, 4));
    const int32_t i5 = M().CreateItem(m_p_OwnerA);
    const int32_t i7 = M().CreateItem(m_p_OwnerA);
    // SetCell numbers a cell as its first argument plus 4 times its second: (3, 1) is 3 + 4 = 7.
    // Navigate uses p x 4 + q instead, so p = 3 and q = 1 give 13. The same pair can therefore
    // mean different cells.
    grid->SetCell(M().GetItem(i5), 1, 1); // cell 5
    grid->SetCell(M().GetItem(i7), 3, 1); // cell 7
    grid->SetCell(M().GetItem(i7), 0, 2); // cell 8: outside, refused
    EXPECT_TRUE(Logged("outside the 2 x 4 grid"));
    // The refused call must not add its item to the page either: only the two accepted ones are
    // counted.
    EXPECT_EQ(grid->GetItems(0).size(), 2u);

    grid->SetPosition(3, 0);
    grid->Navigate(3); // q = 1: index 13, held to the last cell
    EXPECT_EQ(grid->GetCurrentItem(), M().GetItem(i7));
    // Navigate changes the position, so it is set again before each move to keep the moves
    // independent.
    grid->SetPosition(1, 1);
    grid->Navigate(0); // p = 0, index 1: nothing filled at or below it
    EXPECT_EQ(grid->GetCurrentItem(), nullptr);
    grid->SetPosition(1, 1);
    // Index 9 is first held to 7, the last of the 8 cells, and the search for a filled cell then
    // goes down from there.
    grid->Navigate(1); // p = 2, index 9: back to cell 7
    EXPECT_EQ(grid->GetCurrentItem(), M().GetItem(i7));
    grid->SetPosition(0, 1);
    grid->Navigate(1); // p = 1, index 5
    EXPECT_EQ(grid->GetCurrentItem(), M().GetItem(i5));
}

class ListTest : public GUITest
{
protected:
    // The rows' texts are read through each item's present visual set, so every row needs a set
    // with an element 0, also when it is not selected.
    std::vector<std::string> Rows()
    {
        std::vector<std::string> rows;
        for (const CGUIItem* item : m_po_List->GetItems(0))
            rows.emplace_back(item->GetVisualSet()->GetElement(0)->GetText());
        return rows;
    }
    // At most six strings can be asked for, the size of the array. They are added before Open, and
    // the one frame after it brings the page to its open state.
    void MakeList(int32_t rows, int32_t strings)
    {
        const int32_t page = PageWithItems(M().CreateListPage(m_p_OwnerA), rows, &m_ai_Items);
        m_po_List = M().GetListPage(page);
        for (int32_t s = 0; s < strings; ++s)
            m_po_List->AddString(m_asz_Strings[s]);
        m_po_List->Open(1, 0, nullptr);
        Frames(1);
    }

    CGUIListPage* m_po_List = nullptr;
    std::vector<int32_t> m_ai_Items;
    const char* m_asz_Strings[6] = {"s0", "s1", "s2", "s3", "s4", "s5"};
};

TEST_F(ListTest, RowsPastTheLastStringShowASpace)
{
    MakeList(3, 1);
    // A row without a string holds a single space and not an empty text.
    EXPECT_EQ(Rows(), (std::vector<std::string>{"s0", " ", " "}));
    EXPECT_STREQ(m_po_List->GetCurrentString(), "s0");
}

TEST_F(ListTest, TheSelectionMovesDownHalfTheRowsThenTheListScrolls)
{
    MakeList(4, 6);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"s0", "s1", "s2", "s3"}));
    m_po_List->Navigate(1);
    m_po_List->Navigate(1);
    EXPECT_EQ(m_po_List->GetScrollPos(), 2);
    EXPECT_EQ(m_po_List->GetCurrentItem(), M().GetItem(m_ai_Items[2]));
    EXPECT_EQ(m_po_List->GetFirstRowIndex(), 0);
    // Half of 4 rows is 2, so the selection stays on row 2 and the first row moves instead:
    // position 3 less 2 gives first row 1.
    m_po_List->Navigate(1); // past half the rows: the list scrolls
    EXPECT_EQ(m_po_List->GetScrollPos(), 3);
    EXPECT_EQ(m_po_List->GetFirstRowIndex(), 1);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"s1", "s2", "s3", "s4"}));
    EXPECT_STREQ(m_po_List->GetCurrentString(), "s3");
    // Starting from position 3, five calls ask for more than the two strings left, so the position
    // must stop at 5 instead of wrapping to the top.
    for (int32_t i = 0; i < 5; ++i)
        m_po_List->Navigate(3);
    EXPECT_EQ(m_po_List->GetScrollPos(), 5); // held on the last string
    m_po_List->Navigate(0);
    EXPECT_EQ(m_po_List->GetScrollPos(), 4);
}

TEST_F(ListTest, RemovingAStringKeepsTheCurrentOneValid)
{
    MakeList(3, 3);
    m_po_List->Navigate(1);
    m_po_List->Navigate(1); // on s2, the last
    // The current position is 2 and only two strings remain, so it has to move back to 1, or it
    // would point past the end.
    m_po_List->RemoveString("s2");
    EXPECT_EQ(m_po_List->GetStringCount(), 2);
    EXPECT_STREQ(m_po_List->GetCurrentString(), "s1");
    // A text that is not in the list changes nothing.
    m_po_List->RemoveString("nothing");
    EXPECT_EQ(m_po_List->GetStringCount(), 2);
    m_po_List->ClearStrings();
    EXPECT_EQ(m_po_List->GetStringCount(), 0);
    // With no strings left there is no valid position, so callers must be ready for null here.
    EXPECT_EQ(m_po_List->GetCurrentString(), nullptr);
    // The rows are filled by hand before they are read, so the test does not depend on
    // ClearStrings writing them.
    m_po_List->FillItems();
    EXPECT_EQ(Rows(), (std::vector<std::string>{" ", " ", " "}));
}
} // namespace
