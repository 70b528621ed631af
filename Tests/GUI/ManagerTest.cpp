// The manager: handles, removal by owner, allocation failures, the bounded
// page stack and the message boxes.
#include "GUITestSupport.h"

namespace
{
using guitest::g_Recorded;
using guitest::GUITest;

using ManagerTest = GUITest;

// Plain, list and grid pages share one run of indices. A owns 0 and 2 and B owns 1, so removing A
// leaves two gaps around a page that must keep its index.
TEST_F(ManagerTest, RemovedHandlesAreReusedLowestFirst)
{
    const int32_t a0 = M().CreatePage(m_p_OwnerA);
    const int32_t b1 = M().CreatePage(m_p_OwnerB);
    const int32_t a2 = M().CreateListPage(m_p_OwnerA);
    EXPECT_EQ(a0, 0);
    EXPECT_EQ(b1, 1);
    EXPECT_EQ(a2, 2);
    const int32_t item = M().CreateItem(m_p_OwnerA);

    M().RemoveOwnerElements(m_p_OwnerA);
    EXPECT_EQ(M().GetPage(0), nullptr);
    EXPECT_NE(M().GetPage(1), nullptr);
    EXPECT_EQ(M().GetItem(item), nullptr);

    // The gaps are filled from the lowest up, whatever the kind or owner: the grid page takes 0,
    // the next page 2, and only then does the run grow to 3.
    EXPECT_EQ(M().CreateGridPage(m_p_OwnerB, 2, 2), 0);
    EXPECT_EQ(M().CreatePage(m_p_OwnerB), 2);
    EXPECT_EQ(M().CreatePage(m_p_OwnerB), 3);
    EXPECT_NE(M().GetGridPage(0), nullptr);
    // Index 0 held no list page before and now holds a grid page; the typed getter answers null
    // for a page of another kind instead of casting it.
    EXPECT_EQ(M().GetListPage(0), nullptr);
    EXPECT_EQ(M().CreateItem(m_p_OwnerB), item);
}

TEST_F(ManagerTest, AnUnknownTransitionKindKeepsAnEmptyEntry)
{
    // Kind 2 makes no object, yet a valid index comes back. This differs from a failed allocation,
    // which gives -1, so callers must also check what GetTransition returns.
    const int32_t empty = M().CreateTransition(m_p_OwnerA, 2, 0, 255, 1.0f, 0.0f, 1.0f);
    EXPECT_EQ(M().GetTransition(empty), nullptr);
    const int32_t real = M().CreateTransition(m_p_OwnerA, 1, 0, 255, 1.0f, 0.0f, 1.0f);
    EXPECT_EQ(real, empty); // the empty entry is the first free one
    EXPECT_NE(M().GetTransition(real), nullptr);
}

TEST_F(ManagerTest, AnAllocationFailureIsReportedWithoutAnIndex)
{
    // The flag goes up only after SetUp, so the manager itself exists and just the creations below
    // fail.
    g_Recorded.failAllocations = true;
    EXPECT_EQ(M().CreatePage(m_p_OwnerA), -1);
    EXPECT_EQ(M().CreateItem(m_p_OwnerA), -1);
    EXPECT_EQ(M().CreateTransition(m_p_OwnerA, 0, 0, 255, 1.0f, 0.0f, 1.0f), -1);
    EXPECT_TRUE(Logged("out of memory, no page made"));
    g_Recorded.failAllocations = false;
    // No null entry was kept: the next page takes index 0.
    EXPECT_EQ(M().CreatePage(m_p_OwnerA), 0);
    EXPECT_EQ(M().GetPage(1), nullptr);
}

TEST_F(ManagerTest, ObjectsOfOtherOwnersForgetRemovedOnes)
{
    // A's page holds B's items, sets, transitions and actions: removing B
    // must leave A's page with nothing that points at freed memory.
    const int32_t page = M().CreatePage(m_p_OwnerA);
    const int32_t item = M().CreateItem(m_p_OwnerB);
    const int32_t set = M().CreateVisualSet(m_p_OwnerB);
    const int32_t fade = M().CreateTransition(m_p_OwnerB, 1, 0, 255, 1.0f, 0.0f, 1.0f);
    // The action belongs to A but names B's item by index, so it outlives the item and can still
    // be run after the removal.
    const int32_t select = M().CreateSelectItemAction(m_p_OwnerA, item);
    M().GetItem(item)->SetFocusVisualSet(M().GetVisualSet(set));
    M().GetPage(page)->AddItem(M().GetItem(item), 0, true);
    M().GetPage(page)->AddTransition(M().GetTransition(fade), 0);
    M().GetPage(page)->AddAction(M().GetAction(select));
    M().GetPage(page)->Open(1, 0, nullptr);
    // Without a running transition here, the check for an empty list after the removal would prove
    // nothing.
    ASSERT_FALSE(M().GetActiveTransitions().empty());

    M().RemoveOwnerElements(m_p_OwnerB);
    EXPECT_TRUE(M().GetActiveTransitions().empty());
    EXPECT_EQ(M().GetPage(page)->GetCurrentItem(), nullptr);
    // Updating after the removal makes the manager walk its pages and transitions, where a pointer
    // left to one of B's objects would be used.
    Frames(3);
    // The index held by the action now leads to no item; running it must leave the page without a
    // current item.
    M().GetAction(select)->Run(M().GetPage(page));
    EXPECT_EQ(M().GetPage(page)->GetCurrentItem(), nullptr);
}

TEST_F(ManagerTest, RemovingEverythingEmptiesTheStackAndTheBoxes)
{
    const int32_t page = PageWithItems(M().CreatePage(m_p_OwnerA), 1);
    M().SetMessageBoxPage(0, page);
    M().ShowMessageBox("Quit?", 0, 0, "Yes", "No", nullptr);
    ASSERT_EQ(M().GetStackCount(), 1);
    // A null owner matches everything, so the page of owner A goes too, although its box is still
    // shown.
    M().RemoveOwnerElements(nullptr);
    EXPECT_EQ(M().GetTopPage(), nullptr);
    // The slot must drop its page pointer as well, or the next box would open a page that no
    // longer exists.
    EXPECT_EQ(M().GetSlot(0).pst_Page, nullptr);
    EXPECT_EQ(M().GetBoxFlags(), 0);
    EXPECT_EQ(M().GetBoxId(), 0);
    EXPECT_EQ(M().GetPage(page), nullptr);
}

TEST_F(ManagerTest, ThePageStackRefusesA33rdPage)
{
    // The pages go straight onto the stack without being opened, which fills it to its limit with
    // no need for items or frames.
    for (int32_t i = 0; i < GUI_C_StackSize; ++i)
        ASSERT_TRUE(M().PushPage(M().GetPage(M().CreatePage(m_p_OwnerA))));
    // This page has an enabled item, so the full stack is what keeps it from opening.
    const int32_t extra = PageWithItems(M().CreatePage(m_p_OwnerA), 1);
    M().GetPage(extra)->Open(1, GUI_C_OpenCover, M().GetTopPage());
    EXPECT_EQ(M().GetStackCount(), GUI_C_StackSize);
    // A refused Open leaves the page idle, not opening, so it does not wait for a place on the
    // stack.
    EXPECT_EQ(M().GetPage(extra)->GetState(), GUI_C_PageIdle);
    EXPECT_TRUE(Logged("page stack is full"));
}

class MessageBoxTest : public GUITest
{
protected:
    // The base SetUp runs first because everything after it reaches the manager through M().
    void SetUp() override
    {
        GUITest::SetUp();
        // A game page below the boxes, and a page per slot: two choices
        // and a decoration item holding the text and the frame.
        m_i_Game = PageWithItems(M().CreatePage(m_p_OwnerA), 1);
        m_i_First = BoxPage();
        m_i_Stacked = BoxPage();
        M().SetMessageBoxPage(0, m_i_First);
        M().SetMessageBoxPage(GUI_C_StackedSlot, m_i_Stacked);
        // The game page is opened before any box, so it lies at the bottom of the stack and is
        // what a closing box must uncover.
        Page(m_i_Game)->Open(1, 0, nullptr);
        Frames(2);
        ASSERT_EQ(Page(m_i_Game)->GetState(), GUI_C_PageOpen);
    }

    // Items 0 and 1 go to group 0 as the choices and item 2 to group 1. That last item's set gets
    // a second element, so it can hold both the text and the frame.
    int32_t BoxPage()
    {
        const int32_t page = M().CreatePage(m_p_OwnerA);
        const MATH_tdst_Vector zero{0.0f, 0.0f, 0.0f};
        for (int32_t k = 0; k < 3; ++k)
        {
            const int32_t item = M().CreateItem(m_p_OwnerA);
            const int32_t set = M().CreateVisualSet(m_p_OwnerA);
            CGUIVisualSet* s = M().GetVisualSet(set);
            s->AddElementAndRefresh(nullptr, "", 0, -1, 0, 0, 0, &zero, &zero);
            if (k == 2)
                s->AddElementAndRefresh(nullptr, "", 1, -1, 0, 0, 0, &zero, &zero);
            // One set serves as both focus and normal set, so an item keeps the same text element
            // whether or not it is selected.
            M().GetItem(item)->SetFocusVisualSet(s);
            M().GetItem(item)->SetNormalVisualSet(s);
            Page(page)->AddItem(M().GetItem(item), k == 2 ? 1 : 0, false);
        }
        return page;
    }

    CGUIPage* Page(int32_t i) { return M().GetPage(i); }

    int32_t m_i_Game = 0;
    int32_t m_i_First = 0;
    int32_t m_i_Stacked = 0;
};

TEST_F(MessageBoxTest, ABoxOpensOverTheGameAndItsAnswerClosesIt)
{
    // Ids start at 1 in a fresh manager, and 0 is the answer for a refused box. The third argument
    // is the default choice, so 1 selects the second item.
    const uint16_t id = M().ShowMessageBox("Save?", 0, 1, "Yes", "No", nullptr);
    EXPECT_EQ(id, 1);
    EXPECT_EQ(M().GetTopPage(), Page(m_i_First));
    // No frame has run since the call: the box page is open and the game page covered at once,
    // without the opening and covering steps that ordinary pages pass through.
    EXPECT_EQ(Page(m_i_First)->GetState(), GUI_C_PageOpen);
    EXPECT_EQ(Page(m_i_First)->GetCurrentItem(), Page(m_i_First)->GetItems(0)[1]); // the default choice
    EXPECT_EQ(Page(m_i_Game)->GetState(), GUI_C_PageCovered);
    EXPECT_STREQ(M().GetSlot(0).pst_Text->GetText(), "Save?");
    EXPECT_STREQ(M().GetSlot(0).apst_Choices[1]->GetText(), "No");
    EXPECT_EQ(M().GetBoxFlags() & GUI_C_BoxShown, GUI_C_BoxShown);

    // The answer is an arbitrary number that is stored as given. The page closes within the same
    // call, and the game page is open again without a frame.
    M().AnswerMessageBox(Page(m_i_First), 7);
    EXPECT_EQ(M().GetBoxAnswer(), 7);
    EXPECT_EQ(M().GetBoxSlot(), GUI_C_NoSlot);
    EXPECT_EQ(Page(m_i_First)->GetState(), GUI_C_PageIdle);
    EXPECT_EQ(M().GetTopPage(), Page(m_i_Game));
    EXPECT_EQ(Page(m_i_Game)->GetState(), GUI_C_PageOpen);
    // Closing empties the slot's text, so the old question does not stay in the element.
    EXPECT_STREQ(M().GetSlot(0).pst_Text->GetText(), "");
}

TEST_F(MessageBoxTest, AStackedBoxKeepsTheFirstBoxAndShowsItAgainOnClose)
{
    const uint16_t first = M().ShowMessageBox("Quit?", 0, 0, "Yes", "No", nullptr);
    const uint16_t stacked = M().ShowMessageBox("Sure?", GUI_C_StackedSlot, 0, "Yes", nullptr, nullptr);
    EXPECT_EQ(stacked, first + 1);
    EXPECT_TRUE(M().IsStackedBoxShown());
    // The plain id and slot still describe the first box while the stacked one is on top; the
    // stacked box has an id of its own.
    EXPECT_EQ(M().GetBoxId(), first);
    EXPECT_EQ(M().GetBoxSlot(), 0);
    EXPECT_EQ(M().GetStackedId(), stacked);
    EXPECT_EQ(M().GetTopPage(), Page(m_i_Stacked));
    // The first box's page is closed rather than covered, so it has to be opened again when the
    // stacked box goes away.
    EXPECT_EQ(Page(m_i_First)->GetState(), GUI_C_PageIdle);

    M().AnswerMessageBox(Page(m_i_Stacked), 5);
    EXPECT_EQ(M().GetStackedAnswer(), 5);
    // The two answers are stored apart: 5 goes to the stacked one, and the first box still counts
    // as unanswered with 0.
    EXPECT_EQ(M().GetBoxAnswer(), 0);
    EXPECT_FALSE(M().IsStackedBoxShown());
    // The first box is back, with its id.
    EXPECT_EQ(M().GetTopPage(), Page(m_i_First));
    EXPECT_EQ(Page(m_i_First)->GetState(), GUI_C_PageOpen);
    // The first box comes back under its old id, so code that waits for that id still finds it.
    EXPECT_EQ(Page(m_i_First)->GetBoxId(), first);
    EXPECT_EQ(M().GetBoxFlags() & GUI_C_BoxShown, GUI_C_BoxShown);

    M().AnswerMessageBox(Page(m_i_First), 2);
    EXPECT_EQ(M().GetBoxAnswer(), 2);
    EXPECT_EQ(M().GetTopPage(), Page(m_i_Game));
}

TEST_F(MessageBoxTest, AnAnswerFromAForeignBoxGoesToTheStackedAnswer)
{
    M().ShowMessageBox("Quit?", 0, 0, "Yes", "No", nullptr);
    M().AnswerMessageBox(Page(m_i_Game), 9); // the game page serves no box
    EXPECT_EQ(M().GetStackedAnswer(), 9);
    // The shown box is still waiting, so its own answer must stay 0.
    EXPECT_EQ(M().GetBoxAnswer(), 0);
}

TEST_F(MessageBoxTest, TheFrontEndHearsTheBoxWithItsChoiceCount)
{
    struct Case
    {
        const char* c1;
        const char* c2;
        const char* c3;
        int32_t count;
    };
    // Choices that are null or empty are not counted, wherever they stand: the third case has text
    // only in the middle and gives 1, not 2.
    const Case cases[] = {
        {"Yes", "No", "Cancel", 3}, {"OK", nullptr, nullptr, 1}, {"", "No", "", 1}, {nullptr, nullptr, nullptr, 0}};
    for (const Case& c : cases)
    {
        // Emptying the record lets each case expect exactly one call and read it at index 0.
        g_Recorded.boxes.clear();
        const uint16_t id = M().ShowMessageBox("Text", 0, 0, c.c1, c.c2, c.c3);
        ASSERT_EQ(g_Recorded.boxes.size(), 1u);
        EXPECT_EQ(g_Recorded.boxes[0].box, id);
        EXPECT_EQ(g_Recorded.boxes[0].text, "Text");
        EXPECT_EQ(g_Recorded.boxes[0].choices, c.count);
        // Each case closes its box so that the next one starts with none shown.
        M().CloseMessageBox();
    }
}

TEST_F(MessageBoxTest, ABadSlotIsRefused)
{
    // The refusal is reported as id 0, which no shown box has, for slots past either end of the
    // range.
    EXPECT_EQ(M().ShowMessageBox("Text", 6, 0, "OK", nullptr, nullptr), 0);
    EXPECT_EQ(M().ShowMessageBox("Text", -1, 0, "OK", nullptr, nullptr), 0);
    M().SetMessageBoxPage(9, m_i_First);
    // Refused boxes must not be announced to the front end either.
    EXPECT_TRUE(g_Recorded.boxes.empty());
    EXPECT_TRUE(Logged("slot 9 does not exist"));
}
} // namespace
