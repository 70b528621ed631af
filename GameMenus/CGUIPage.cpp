// The page state machine: opening over the page below, covering and
// uncovering it, closing back to it, and running the actions of the
// current item while open.
#include "CGUIPage.h"

#include "CGUIAction.h"
#include "CGUIItem.h"
#include "CGUIManager.h"
#include "CGUITransition.h"
#include "CGUIVisualSet.h"

#include <algorithm>

namespace
{
CGUIManager* Manager()
{
    return ENG_gpo_GUIManager;
}

void RestartStopwatch()
{
    if (Manager())
        Manager()->RestartActionStopwatch();
}

bool StackedBoxShown()
{
    return Manager() && Manager()->IsStackedBoxShown();
}

bool IsTop(const CGUIPage* page)
{
    return Manager() && Manager()->IsTopPage(page);
}

// A message-box page opens and closes at once; a few steps are always
// enough, the bound only keeps a page that cannot settle from hanging.
constexpr int32_t c_BoxSteps = 16;
} // namespace

// Returns a copy, selectable items first, so a loop over it does not depend on the page's vectors
// staying unchanged.
std::vector<CGUIItem*> CGUIPage::AllItems() const
{
    std::vector<CGUIItem*> all = m_apo_Items;
    all.insert(all.end(), m_apo_Decoration.begin(), m_apo_Decoration.end());
    return all;
}

void CGUIPage::AddAction(CGUIAction* action)
{
    if (action)
        m_apo_Actions.push_back(action);
}

CGUIItem* CGUIPage::AddItem(CGUIItem* item, int32_t list, bool makeDefault)
{
    if (!item)
        return nullptr;
    if (list == 0)
    {
        m_apo_Items.push_back(item);
        if (makeDefault || !m_po_Default)
            m_po_Default = item;
    }
    else
        m_apo_Decoration.push_back(item);
    return item;
}

void CGUIPage::AddTransition(CGUITransition* transition, int32_t list)
{
    if (transition && list >= 0 && list < 4)
        m_aapo_Transitions[list].push_back(transition);
}

bool CGUIPage::IsInState(bool alsoCovered, bool alsoState7) const
{
    return m_i_State == GUI_C_PageOpen || (alsoCovered && m_i_State == GUI_C_PageCovered) ||
           (alsoState7 && m_i_State == GUI_C_PageState7);
}

bool CGUIPage::IsTransitionListRunning(int32_t list) const
{
    return GUI_IsRunning(m_aapo_Transitions[list]);
}

bool CGUIPage::IsParentResting() const
{
    return !m_po_Parent || m_po_Parent->m_i_State == GUI_C_PageOpen || m_po_Parent->m_i_State == GUI_C_PageCovered ||
           m_po_Parent->m_i_State == GUI_C_PageState7;
}

// Searches forward, then backward from the given item, without wrapping. In A B C D with C and D
// disabled, B leads to A. An item that is not in the list, null included, gives the last enabled
// item, because the backward search then starts from the end.
CGUIItem* CGUIPage::NextEnabledItem(const CGUIItem* from) const
{
    const auto at = std::find(m_apo_Items.begin(), m_apo_Items.end(), from);
    if (at != m_apo_Items.end())
    {
        for (auto it = at + 1; it != m_apo_Items.end(); ++it)
            if ((*it)->IsEnabled())
                return *it;
    }
    for (auto it = std::make_reverse_iterator(at); it != m_apo_Items.rend(); ++it)
        if ((*it)->IsEnabled())
            return *it;
    return nullptr;
}

// A page with a box id plays no transitions: opening and closing set full blend and switch
// visibility directly, and the cover and uncover lists do nothing. Other pages start the list on
// the visual sets of all their items.
void CGUIPage::StartTransitionList(int32_t list)
{
    const std::vector<CGUIItem*> items = AllItems();
    if (m_uw_BoxId)
    {
        if (list != GUI_C_PageOpenList && list != GUI_C_PageCloseList)
            return;
        for (CGUIItem* item : items)
        {
            if (CGUIVisualSet* set = item->GetVisualSet())
            {
                set->SetBlend(255);
                set->SetVisible(list == GUI_C_PageOpenList ? 1 : 0);
            }
        }
        return;
    }
    std::vector<CGUIVisualSet*> targets;
    for (CGUIItem* item : items)
        if (CGUIVisualSet* set = item->GetVisualSet())
            targets.push_back(set);
    GUI_StartAll(m_aapo_Transitions[list], targets);
}

// Acts only on an open page and leaves it covering; Update makes it covered once the cover list
// has stopped.
void CGUIPage::Cover()
{
    if (m_i_State != GUI_C_PageOpen)
        return;
    m_i_State = GUI_C_PageCovering;
    if (m_po_Current)
        m_po_Current->HideVisualSet(m_uw_BoxId != 0);
    for (CGUIItem* item : AllItems())
        item->Cover(m_uw_BoxId != 0);
    StartTransitionList(GUI_C_PageCoverList);
}

void CGUIPage::Uncover()
{
    if (m_i_State != GUI_C_PageCovered)
        return;
    m_i_State = GUI_C_PageUncovering;
    for (CGUIItem* item : AllItems())
        item->Uncover(m_uw_BoxId != 0);
    if (m_po_Current)
        m_po_Current->ShowVisualSet(m_uw_BoxId != 0);
    StartTransitionList(GUI_C_PageUncoverList);
}

// Settles the parent, takes a place on the stack, then starts the opening. A parent passed in is
// only linked; one found on top of the stack is covered or closed according to the mode.
void CGUIPage::Open(int32_t reset, int32_t mode, CGUIPage* parent)
{
    if (m_i_State != GUI_C_PageIdle || !Manager())
        return;
    bool parentFromStack = false;
    if (parent)
        m_po_Parent = parent;
    else
    {
        CGUIPage* top = Manager()->GetTopPage();
        if (top && top != this && top->IsInState(false, true))
        {
            if (mode == GUI_C_OpenAfterClose)
            {
                // This page opens once the page below has closed.
                top->Close(1, this, reset);
                return;
            }
            m_po_Parent = top;
            parentFromStack = true;
        }
        else
            m_po_Parent = nullptr;
    }
    // Pushed before the page below is touched, so a full stack leaves that page open. It also
    // means a replaced page is no longer on top when its Close runs, and so does not uncover its
    // own parent.
    if (!Manager()->PushPage(this))
        return;
    if (parentFromStack)
    {
        if (mode == GUI_C_OpenCover)
            m_po_Parent->Cover();
        else if (mode == GUI_C_OpenReplace)
            m_po_Parent->Close(0, nullptr, 1);
    }
    m_i_State = GUI_C_PageOpening;
    // Without reset, a page opened again keeps the item that was current when it closed.
    if (!m_po_Current || reset)
        m_po_Current = m_po_Default;
    // When no item is enabled the disabled one stays current, and Update holds the page in the
    // opening state.
    if (m_po_Current && !m_po_Current->IsEnabled())
    {
        if (CGUIItem* next = NextEnabledItem(m_po_Current))
            m_po_Current = next;
    }
    StartTransitionList(GUI_C_PageOpenList);
    for (CGUIItem* item : AllItems())
        item->Show(m_uw_BoxId != 0);
    // A message-box page is stepped here so that it can be open when the call returns. A parent
    // still playing its cover transitions can outlast these steps, and the page then stays
    // opening.
    for (int32_t i = 0; m_uw_BoxId && m_i_State == GUI_C_PageOpening && i < c_BoxSteps; ++i)
        Update();
}

// Starts the closing and stores the request; FinishClose carries it out once the transitions have
// stopped and the items are hidden. The state changes first, so another Close meanwhile does
// nothing.
void CGUIPage::Close(int32_t closeAll, CGUIPage* next, int32_t value)
{
    if (m_i_State != GUI_C_PageOpen || !Manager())
        return;
    m_i_CloseAll = closeAll;
    m_po_Next = next;
    m_i_Value = value;
    m_i_State = GUI_C_PageClosing;
    const bool instant = m_uw_BoxId != 0;
    for (CGUIItem* item : AllItems())
        item->Hide(instant);
    if (IsTop(this))
    {
        // The parent is uncovered while this page is still closing. This happens with closeAll
        // too, since the parent must be open before FinishClose can close it in turn.
        if (m_po_Parent && !StackedBoxShown())
            m_po_Parent->Uncover();
        else if (!closeAll)
        {
            // Taken off the stack for a moment to see the page below, and pushed back unless that
            // page opens again.
            Manager()->PopPage();
            CGUIPage* top = Manager()->GetTopPage();
            if (!StackedBoxShown() && top && top->m_i_State != GUI_C_PageOpen)
            {
                // The page below was left unopened: it opens again over
                // the closing page.
                Manager()->PopPage();
                // The closing page becomes the parent of the one opening, so Update still reaches
                // it although it is off the stack. FinishClose later replaces that link with the
                // closing page's own parent.
                top->Open(0, GUI_C_OpenCover, this);
            }
            else
                Manager()->PushPage(this);
        }
    }
    if (m_po_Current)
        m_po_Current->HideVisualSet(instant);
    StartTransitionList(GUI_C_PageCloseList);
    if (!instant)
        return;
    for (int32_t i = 0; m_i_State != GUI_C_PageIdle && i < c_BoxSteps; ++i)
        Update();
    // An uncovering parent with no transitions running becomes open here, without waiting for its
    // next Update.
    if (m_po_Parent && m_po_Parent->m_i_State == GUI_C_PageUncovering &&
        !m_po_Parent->IsTransitionListRunning(GUI_C_PageUncoverList))
    {
        RestartStopwatch();
        m_po_Parent->m_i_State = GUI_C_PageOpen;
    }
}

// A disabled item that stays disabled after running its actions is refused and the old one remains
// current. Null is accepted and leaves no current item.
void CGUIPage::SetCurrentItem(CGUIItem* item)
{
    if (item == m_po_Current)
        return;
    if (item && !item->IsEnabled())
    {
        // The item may enable itself through its actions.
        item->RunActions(this);
        if (!item->IsEnabled())
            return;
    }
    // In the other states only the selection changes; a page that is opening shows the current
    // item's visual set when it becomes open.
    if (m_i_State == GUI_C_PageOpen || m_i_State == GUI_C_PageState7)
    {
        if (m_po_Current)
            m_po_Current->HideVisualSet(false);
        if (item)
            item->ShowVisualSet(false);
    }
    m_po_Current = item;
}

void CGUIPage::FinishClose()
{
    RestartStopwatch();
    const bool wasTop = IsTop(this);
    if (wasTop)
        Manager()->PopPage();
    // The request is copied out and the page made idle before other pages are called, because Open
    // works only on an idle page and these calls may lead back to this one.
    CGUIPage* next = m_po_Next;
    const int32_t closeAll = m_i_CloseAll;
    const int32_t value = m_i_Value;
    m_i_State = GUI_C_PageIdle;
    m_i_CloseAll = 0;
    m_po_Next = nullptr;
    m_i_Value = 1;
    if (m_po_Parent)
    {
        // The request passes down the parents. With C over B over A, closing C with closeAll
        // closes B, then A; A has no parent, so it clears the stack and opens the next page.
        if (closeAll)
            m_po_Parent->Close(1, next, value);
    }
    else if (closeAll)
    {
        Manager()->ClearStack();
        if (next)
            next->Open(value, GUI_C_OpenCover, nullptr);
    }
    // When another page took the top during the closing, it inherits this page's parent: if C
    // replaced B over A, C's parent becomes A. Otherwise C would wait on an idle page, which does
    // not count as resting.
    if (!wasTop && !m_uw_BoxId)
    {
        if (CGUIPage* top = Manager()->GetTopPage(); top && top != this)
            top->m_po_Parent = m_po_Parent;
    }
}

void CGUIPage::Update()
{
    // The parent steps first, so the checks below see its new state. A resting parent is not
    // stepped, so its actions do not run beneath this page.
    if (m_po_Parent && !IsParentResting())
        m_po_Parent->Update();
    switch (m_i_State)
    {
    case GUI_C_PageOpening:
    {
        if (IsTransitionListRunning(GUI_C_PageOpenList))
            break;
        RestartStopwatch();
        const std::vector<CGUIItem*> items = AllItems();
        const bool shown = std::all_of(items.begin(), items.end(), [](const CGUIItem* i) { return i->IsShown(); });
        // A page whose items are all disabled stays opening.
        if (!shown || !IsParentResting() || (m_po_Current && !m_po_Current->IsEnabled()))
            break;
        if (m_po_Current)
            m_po_Current->ShowVisualSet(m_uw_BoxId != 0);
        m_i_State = GUI_C_PageOpen;
        break;
    }
    case GUI_C_PageOpen:
    {
        // Until the parent is covered, this page neither updates its items nor runs actions.
        if (m_po_Parent && m_po_Parent->m_i_State != GUI_C_PageCovered && m_po_Parent->m_i_State != GUI_C_PageState7)
            break;
        for (CGUIItem* item : AllItems())
            item->UpdateLook();
        if (m_po_Current && m_po_Current->IsEnabled())
        {
            m_po_Current->RunActions(this);
            for (CGUIAction* action : m_apo_Actions)
                action->Run(this);
        }
        else if (CGUIItem* next = NextEnabledItem(m_po_Current))
            SetCurrentItem(next);
        else
            Close(0, nullptr, 1);
        break;
    }
    case GUI_C_PageCovering:
        if (!IsTransitionListRunning(GUI_C_PageCoverList))
        {
            RestartStopwatch();
            m_i_State = GUI_C_PageCovered;
        }
        break;
    case GUI_C_PageUncovering:
        if (!IsTransitionListRunning(GUI_C_PageUncoverList))
        {
            RestartStopwatch();
            m_i_State = GUI_C_PageOpen;
        }
        break;
    case GUI_C_PageClosing:
    {
        if (IsTransitionListRunning(GUI_C_PageCloseList) || !IsParentResting())
            break;
        bool hidden = true;
        // IsHidden stands on the left so that it is called for each item, even after one has
        // answered false.
        for (CGUIItem* item : AllItems())
            hidden = item->IsHidden() && hidden;
        if (hidden)
            FinishClose();
        break;
    }
    default:
        break;
    }
}

// Runs before the object is deleted and compares addresses only. The vectors are emptied of it
// first, so the new default is taken from the items that remain.
void CGUIPage::Forget(const CGUIObject* gone)
{
    const auto drop = [gone](auto& v) { v.erase(std::remove(v.begin(), v.end(), gone), v.end()); };
    drop(m_apo_Actions);
    drop(m_apo_Items);
    drop(m_apo_Decoration);
    for (auto& list : m_aapo_Transitions)
        drop(list);
    if (m_po_Parent == gone)
        m_po_Parent = nullptr;
    if (m_po_Default == gone)
        m_po_Default = m_apo_Items.empty() ? nullptr : m_apo_Items.front();
    // With no current item, an open page picks one through NextEnabledItem on its next update,
    // which gives the last enabled item.
    if (m_po_Current == gone)
        m_po_Current = nullptr;
    if (m_po_Next == gone)
        m_po_Next = nullptr;
}
