// Menu pages built by script: title and legend lines, the wrap-around
// up/down links, the ten-item list, the back action and the string slots.
#include "AIfunctions_msg.h"
#include "AIinterp.h"
#include "MenusBench.h"
#include "INOjoy.h"
#include "MenusProcs.h"

namespace menus
{
namespace
{
constexpr uint32_t Up = 1u << 12;
constexpr uint32_t Down = 1u << 14;
constexpr uint32_t Back = 1u << 3;

// Makes the shared inputs, sounds and close action by hand instead of calling BuildMenu(), so each
// test sees just the pages it creates. They must exist before Page() is called.
class MenuPages : public MenusTest
{
protected:
    void SetUp() override
    {
        MenusTest::SetUp();
        // The shared inputs and sounds, as the build routine makes them.
        const int32_t actions[12] = {0, 3, 12, 12, 14, 14, 15, 15, 13, 13, 9, 1};
        // Input i is made from actions[i]: inputs 2 and 3 both answer to action 12, which is the
        // Up mask.
        for (uint32_t i = 0; i < 12; i++)
            Int("mi_Inputs", i) = M().CreatePressInput(m_Menu, 0, actions[i]);
        Int("mi_NavigateSound") = M().CreateSoundAction(m_Menu, 2, Menus_C_SndNavigate);
        Int("mi_ConfirmSound") = M().CreateSoundAction(m_Menu, 2, Menus_C_SndConfirm);
        Int("mi_CloseAction") = M().CreateCloseAction(m_Menu, 0, -1, 0);
        Int("mt_LegendTexts") = static_cast<int32_t>(Menus_C_LegendBank);
    }

    // Builds a page with its title in string slot 20 at 0.4, 0.3 and a step of 0.05. Items are not
    // told their page: they join the one created last. Linking comes at the end because it works
    // on the items listed by then.
    int32_t Page(int32_t flags, int32_t items, std::vector<int32_t>* out = nullptr)
    {
        const AI_tdst_TextRef title = {Menus_C_GameBank, 0};
        int32_t page = -1;
        fn_PageCreate(m_Menu, &page, m_Menu, &title, 20, 0.4f, 0.3f, 0.05f, flags);
        for (int32_t i = 0; i < items; i++)
        {
            // Entry 0 is the title's text, so the items use the entries from 1.
            const AI_tdst_TextRef text = {Menus_C_GameBank, i + 1};
            int32_t item = -1;
            fn_PageAddTogglableItem(m_Menu, &item, m_Menu, &text);
            if (out)
                out->push_back(item);
        }
        fn_PageLinkItems(m_Menu, m_Menu);
        return page;
    }

    CGUIVisualSet* SetOf(int32_t item) { return M().GetItem(item)->GetFocusVisualSet(); }
};

TEST_F(MenuPages, LegendLinesFollowTheFlags)
{
    struct Case
    {
        int32_t Flags;
        std::vector<int32_t> Entries;
    };
    // Flag 2 gives entry 8, even together with 4. Flag 4 alone gives 10 and flag 1 gives 9. Flag 8
    // adds entry 13 as a second line.
    const Case cases[] = {{6, {8}}, {4, {10}}, {1 | 8, {9, 13}}, {2 | 8, {8, 13}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Flags);
        const int32_t page = Page(c.Flags, 0);
        const std::vector<CGUIItem*>& decoration = M().GetPage(page)->GetItems(1);
        // The title comes first and the legend second, both as decoration.
        ASSERT_EQ(decoration.size(), 2u);
        const CGUIVisualSet* legend = decoration[1]->GetFocusVisualSet();
        ASSERT_EQ(legend->GetElementCount(), static_cast<int32_t>(c.Entries.size()));
        for (size_t i = 0; i < c.Entries.size(); i++)
        {
            const auto* e = static_cast<const CGUITextRefElement*>(legend->GetElement(static_cast<int32_t>(i)));
            EXPECT_EQ(e->m_i_Entry, c.Entries[i]);
            // The title holds slot 20, so the legend lines take 21 and 22, and the second one sits
            // 0.055 above the first.
            EXPECT_EQ(e->m_i_String, 21 + static_cast<int32_t>(i));
            EXPECT_EQ(e->m_ul_Flags, 8u);
            EXPECT_FLOAT_EQ(e->m_st_Position.y, 0.925f - 0.055f * static_cast<float>(i));
        }
        // The first item takes the slot after the last legend line.
        EXPECT_EQ(Int("mi_StringSlot"), 21 + static_cast<int32_t>(c.Entries.size()));
    }
}

TEST_F(MenuPages, UpAndDownWrapAroundThePage)
{
    std::vector<int32_t> items;
    const int32_t page = Page(0, 3, &items);
    CGUIPage* p = M().GetPage(page);
    // Up from the first item reaches the last, and Down from the last reaches the first.
    Fire(page, items[0], Up);
    EXPECT_EQ(p->GetCurrentItem(), M().GetItem(items[2]));
    Fire(page, items[2], Down);
    EXPECT_EQ(p->GetCurrentItem(), M().GetItem(items[0]));
    Fire(page, items[1], Down);
    EXPECT_EQ(p->GetCurrentItem(), M().GetItem(items[2]));
    // Items sit one step apart from 0.1 under the title.
    EXPECT_FLOAT_EQ(SetOf(items[0])->GetElement(0)->m_st_Position.y, 0.4f);
    // The title is at 0.3, so the first item is at 0.4 and the third, two steps of 0.05 further,
    // at 0.5.
    EXPECT_FLOAT_EQ(SetOf(items[2])->GetElement(0)->m_st_Position.y, 0.5f);
    EXPECT_EQ(Int("mi_TitleFlags"), 4);
}

TEST_F(MenuPages, OneItemHasNoLinksAndTheTitleFlagsStillReset)
{
    std::vector<int32_t> items;
    // A value other than 4, so the reset at the end can be seen even though there is nothing to
    // link.
    Int("mi_TitleFlags") = 5;
    const int32_t page = Page(0, 1, &items);
    // With no current item, any link that fired would set one.
    M().GetPage(page)->SetCurrentItem(nullptr);
    Fire(page, items[0], Up | Down);
    EXPECT_EQ(M().GetPage(page)->GetCurrentItem(), nullptr);
    EXPECT_EQ(Int("mi_TitleFlags"), 4);
}

// The list has room for ten items. One more is still created and its id returned, but it is
// logged, left out of the list and so never linked.
TEST_F(MenuPages, TheEleventhItemIsMadeButNotListed)
{
    std::vector<int32_t> items;
    Page(0, 11, &items);
    EXPECT_TRUE(Logged("Menus fn_PageAddTogglableItem: Too much items used in page"));
    EXPECT_EQ(Int("mi_ItemCount"), 10);
    EXPECT_EQ(Int("mi_ItemList", 9), items[9]);
    ASSERT_NE(M().GetItem(items[10]), nullptr);
    // Down from the tenth goes back to the first, not to the eleventh.
    const int32_t page = Int("mi_BuildPage");
    Fire(page, items[9], Down);
    EXPECT_EQ(M().GetPage(page)->GetCurrentItem(), M().GetItem(items[0]));
}

TEST_F(MenuPages, BackSendsTheCommandWithThePage)
{
    const int32_t page = Page(1, 1);
    M().GetPage(page)->Open(0, 0, nullptr);
    // The page takes some frames to open, and the state is asserted before any input is tried.
    for (int32_t i = 0; i < 10; i++)
        Step();
    ASSERT_EQ(M().GetPage(page)->GetState(), GUI_C_PageOpen);
    // The front end tests no inputs here: the test does, as a pad would.
    JoyActionMask = Back;
    // Ends at the first index without an input. Each input reads the action mask set above.
    for (int32_t i = 0; CGUIInput* input = M().GetInput(i); i++)
        input->Test();
    // The tested inputs turn into actions in this update, so the message is not in the box before
    // it.
    M().Update();
    const std::vector<AI_tdst_Message> box = fix::ScriptBench::Messages(m_Menu);
    ASSERT_EQ(box.size(), 1u);
    EXPECT_EQ(box[0].i_Type, Menus_C_MsgCommand);
    EXPECT_EQ(box[0].i_Id, Menus_C_CmdBack);
    // The page's id travels with the command, which lets the handler tell the sound page's Back
    // from another page's.
    EXPECT_EQ(box[0].i_Param, page);
}

// With the title in slot 63, the next item gets 64. That is logged as too high, but the item is
// still made and keeps the number.
TEST_F(MenuPages, StringSlotsPastTheEndAreReported)
{
    const AI_tdst_TextRef title = {Menus_C_GameBank, 0};
    int32_t page = -1;
    fn_PageCreate(m_Menu, &page, m_Menu, &title, 63, 0.4f, 0.3f, 0.05f, 0);
    int32_t item = -1;
    fn_PageAddBlankFadableItem(m_Menu, &item, m_Menu, 0);
    EXPECT_TRUE(Logged("Menus fn_PageAddFadableItem: Index of string too high"));
    EXPECT_EQ(SetOf(item)->GetElement(0)->m_i_String, 64);
}
} // namespace
} // namespace menus
