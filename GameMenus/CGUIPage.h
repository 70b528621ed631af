// Pages of the in-game interface (plain, list and grid): a state machine
// that plays the transitions of its items as it opens, is covered, is
// uncovered and closes, and runs their actions while open.
#pragma once

#include "CGUIObject.h"

#include <cstdint>
#include <vector>

class CGUIAction;
class CGUIItem;
class CGUITransition;
class CGUIVisualSet;

// Page states; nothing enters state 7, which some checks name.
enum : int32_t
{
    GUI_C_PageIdle = 0,
    GUI_C_PageOpening = 1,
    GUI_C_PageOpen = 2,
    GUI_C_PageCovering = 3,
    GUI_C_PageCovered = 4,
    GUI_C_PageUncovering = 5,
    GUI_C_PageClosing = 6,
    GUI_C_PageState7 = 7,
};

// Transition lists of a page.
enum : int32_t
{
    GUI_C_PageOpenList = 0,
    GUI_C_PageUncoverList = 1,
    GUI_C_PageCoverList = 2,
    GUI_C_PageCloseList = 3,
};

// Page kinds.
enum : int32_t
{
    GUI_C_PlainPage = 0,
    GUI_C_GridPage = 1,
    GUI_C_ListPage = 2,
};

// Open modes.
enum : int32_t
{
    GUI_C_OpenCover = 0,
    GUI_C_OpenReplace = 1,
    GUI_C_OpenAfterClose = 3,
};

class CGUIPage : public CGUIObject
{
public:
    explicit CGUIPage(void* owner) : CGUIObject(owner) {}

    // Nothing unless idle.
    virtual void Open(int32_t reset, int32_t mode, CGUIPage* parent);
    // Nothing unless open.
    virtual void Close(int32_t closeAll, CGUIPage* next, int32_t value);
    virtual void SetCurrentItem(CGUIItem* item);
    virtual void Navigate(int32_t) {}
    virtual int32_t Kind() const { return GUI_C_PlainPage; }

    void AddAction(CGUIAction* action);
    // List 0 joins the selectable items (the default when asked or when
    // there is none), list 1 the decoration. Answers the item.
    CGUIItem* AddItem(CGUIItem* item, int32_t list, bool makeDefault);
    void AddTransition(CGUITransition* transition, int32_t list);

    // True when open; also when covered or in state 7 when asked.
    bool IsInState(bool alsoCovered, bool alsoState7) const;
    bool IsBusy() const { return m_i_State != GUI_C_PageIdle; }
    int32_t GetState() const { return m_i_State; }
    CGUIItem* GetCurrentItem() const { return m_po_Current; }
    CGUIItem* GetDefaultItem() const { return m_po_Default; }
    void SetDefaultItem(CGUIItem* item) { m_po_Default = item; }
    CGUIPage* GetParent() const { return m_po_Parent; }
    void SetParent(CGUIPage* parent) { m_po_Parent = parent; }
    const std::vector<CGUIItem*>& GetItems(int32_t list) const { return list == 0 ? m_apo_Items : m_apo_Decoration; }
    uint16_t GetBoxId() const { return m_uw_BoxId; }
    void SetBoxId(uint16_t id) { m_uw_BoxId = id; }
    bool IsTransitionListRunning(int32_t list) const;

    // Once a frame, for the top page.
    void Update();

    void Forget(const CGUIObject* gone) override;

protected:
    // The enabled item after the given one in list 1, else the last enabled
    // one before it; null when none is enabled.
    CGUIItem* NextEnabledItem(const CGUIItem* from) const;

    std::vector<CGUIItem*> m_apo_Items;

private:
    bool IsParentResting() const;
    void StartTransitionList(int32_t list);
    void Cover();
    void Uncover();
    void FinishClose();
    std::vector<CGUIItem*> AllItems() const;

    std::vector<CGUIAction*> m_apo_Actions;
    std::vector<CGUIItem*> m_apo_Decoration;
    std::vector<CGUITransition*> m_aapo_Transitions[4];
    int32_t m_i_State = GUI_C_PageIdle;
    CGUIPage* m_po_Parent = nullptr;
    CGUIItem* m_po_Default = nullptr;
    CGUIItem* m_po_Current = nullptr;
    CGUIPage* m_po_Next = nullptr;
    int32_t m_i_CloseAll = 0;
    int32_t m_i_Value = 1;
    uint16_t m_uw_BoxId = 0;
};

// A page that shows a scrolling list of strings in the rows of its
// selectable items.
class CGUIListPage final : public CGUIPage
{
public:
    using CGUIPage::CGUIPage;
    void Open(int32_t reset, int32_t mode, CGUIPage* parent) override;
    void Navigate(int32_t direction) override;
    int32_t Kind() const override { return GUI_C_ListPage; }

    // The page keeps the string itself, not a copy.
    void AddString(const char* text);
    // The first string equal to the text.
    void RemoveString(const char* text);
    void ClearStrings();
    int32_t GetStringCount() const { return static_cast<int32_t>(m_apsz_Strings.size()); }
    int32_t GetScrollPos() const { return m_i_Position; }
    // The index of the string in the first row.
    int32_t GetFirstRowIndex() const;
    const char* GetCurrentString() const;
    void FillItems();
    int32_t GetRowOffset() const { return m_i_RowOffset; }

private:
    std::vector<const char*> m_apsz_Strings;
    int32_t m_i_Position = 0; // the index of the current string
    int32_t m_i_Entry = 0;    // the current row among the selectable items
    int32_t m_i_RowOffset = 0;
};

// A page whose selectable items sit in a table of A x B cells.
class CGUIGridPage final : public CGUIPage
{
public:
    CGUIGridPage(void* owner, int32_t a, int32_t b);
    void Open(int32_t reset, int32_t mode, CGUIPage* parent) override;
    void Navigate(int32_t direction) override;
    int32_t Kind() const override { return GUI_C_GridPage; }

    // Cell x + y x B; a cell outside the table is refused.
    void SetCell(CGUIItem* item, int32_t x, int32_t y);
    int32_t GetP() const { return m_i_P; }
    int32_t GetQ() const { return m_i_Q; }
    void SetPosition(int32_t p, int32_t q)
    {
        m_i_P = p;
        m_i_Q = q;
    }
    void Forget(const CGUIObject* gone) override;

private:
    std::vector<CGUIItem*> m_apo_Cells;
    int32_t m_i_A;
    int32_t m_i_B;
    int32_t m_i_P = 0;
    int32_t m_i_Q = 0;
};
