// Actions: what pages and items do every frame while open, once their
// inputs fire and their minimum interval has passed.
#include "CGUIAction.h"

#include "AIfunctions_msg.h"
#include "CGUIInput.h"
#include "CGUIItem.h"
#include "CGUIManager.h"
#include "CGUIPage.h"
#include "SOUNDbinding.h"

#include <algorithm>
#include <cstring>

namespace
{
// Removes every entry equal to the address and keeps the rest in order. The objects themselves are
// neither read nor deleted.
template <class T> void Erase(std::vector<T*>& v, const void* gone)
{
    v.erase(std::remove(v.begin(), v.end(), gone), v.end());
}
} // namespace

// Decides whether the action may run now: first the interval, then the inputs, of which one fired
// is enough. With an interval of 100 and a last run at 1000, it refuses until 1100. A run set off
// by inputs restarts the manager's stopwatch, while one without inputs records its own time.
bool CGUIAction::Gate()
{
    // Without a manager the time stays 0, so an action with an interval does not run.
    const uint64_t now = ENG_gpo_GUIManager ? ENG_gpo_GUIManager->GetActionTicks() : 0;
    // The clock can fall behind the last run. With a last run at 5000, an interval of 100 and a
    // clock now at 20, the wait would last until 5100; after the reset it ends at 100.
    if (now < m_ull_LastRun)
        m_ull_LastRun = 0;
    if (m_ull_Interval && now < m_ull_Interval + m_ull_LastRun)
        return false;
    if (!m_apo_Inputs.empty())
    {
        // Nothing tests the inputs: the front end answers for the player.
        const bool fired =
            std::any_of(m_apo_Inputs.begin(), m_apo_Inputs.end(), [](const CGUIInput* i) { return i->HasFired(); });
        if (!fired)
            return false;
        if (ENG_gpo_GUIManager)
            ENG_gpo_GUIManager->RestartActionStopwatch();
        return true;
    }
    if (m_ull_Interval)
        m_ull_LastRun = now;
    return true;
}

void CGUIAction::Run(CGUIPage* page)
{
    if (Gate())
        Effect(page);
}

void CGUIAction::AddInput(CGUIInput* input)
{
    if (input)
        m_apo_Inputs.push_back(input);
}

// Drops pointers to an object that is going away. Overrides call this one for the inputs, then
// clear the pointers they added.
void CGUIAction::Forget(const CGUIObject* gone)
{
    Erase(m_apo_Inputs, gone);
}

CGUIActionList::CGUIActionList(void* owner, CGUIAction* first, CGUIAction* second) : CGUIAction(owner)
{
    // AddChild ignores null, so a list can start with one child or none.
    AddChild(first);
    AddChild(second);
}

void CGUIActionList::AddChild(CGUIAction* child)
{
    // A composite among its own children would run forever.
    if (child && child != this)
        m_apo_Children.push_back(child);
}

void CGUIActionList::Forget(const CGUIObject* gone)
{
    CGUIAction::Forget(gone);
    Erase(m_apo_Children, gone);
}

void CGUIActionList::Effect(CGUIPage* page)
{
    // An effect must not add or remove children of this list while it runs, since that would
    // invalidate the loop.
    for (CGUIAction* child : m_apo_Children)
    {
        // A navigate child is handed the list's inputs, which tell it the direction. Its own
        // interval and inputs still have to let it through.
        if (child->Kind() == GUI_C_InputAction)
            static_cast<CGUINavigateAction*>(child)->RunWith(page, m_apo_Inputs);
        else
            child->Run(page);
    }
}

void CGUISelectItemAction::Effect(CGUIPage* page)
{
    if (page)
        page->SetCurrentItem(m_po_Item);
}

void CGUISelectItemAction::Forget(const CGUIObject* gone)
{
    CGUIAction::Forget(gone);
    if (m_po_Item == gone)
        m_po_Item = nullptr;
}

// Passes the same gate as Run but takes its directions from the caller's inputs, not its own.
void CGUINavigateAction::RunWith(CGUIPage* page, const std::vector<CGUIInput*>& inputs)
{
    if (Gate())
        NavigateBy(page, inputs);
}

void CGUINavigateAction::Effect(CGUIPage* page)
{
    NavigateBy(page, m_apo_Inputs);
}

// The kind is tested before the cast to a stick. Two fired sticks move the selection twice, in
// list order.
void CGUINavigateAction::NavigateBy(CGUIPage* page, const std::vector<CGUIInput*>& inputs)
{
    if (!page)
        return;
    // Only the sticks that fired move the selection, not every direction
    // of the list at once.
    for (const CGUIInput* input : inputs)
        if (input->GetKind() == GUI_C_StickInput && input->HasFired())
            page->Navigate(static_cast<const CGUIStickInput*>(input)->GetDirection());
}

void CGUICloseAction::Effect(CGUIPage* page)
{
    if (page)
        page->Close(m_i_CloseAll, m_po_Next, m_i_Value);
}

void CGUICloseAction::Forget(const CGUIObject* gone)
{
    CGUIAction::Forget(gone);
    if (m_po_Next == gone)
        m_po_Next = nullptr;
}

// The page running the action is ignored; the target is opened, or nothing happens once it has
// been forgotten.
void CGUIOpenPageAction::Effect(CGUIPage*)
{
    if (m_po_Target)
        m_po_Target->Open(m_i_Reset, m_i_Mode, nullptr);
}

void CGUIOpenPageAction::Forget(const CGUIObject* gone)
{
    CGUIAction::Forget(gone);
    if (m_po_Target == gone)
        m_po_Target = nullptr;
}

CGUIMessageAction::CGUIMessageAction(void* owner, const void* message) : CGUIAction(owner)
{
    // The message is kept as raw bytes, so both sizes must agree for the copies here and in
    // Effect.
    static_assert(sizeof(m_auc_Message) == sizeof(AI_tdst_Message));
    if (message)
        std::memcpy(m_auc_Message, message, sizeof(m_auc_Message));
    else
        std::memset(m_auc_Message, 0, sizeof(m_auc_Message));
}

void CGUIMessageAction::Effect(CGUIPage*)
{
    // The owner is stored as an untyped pointer, so whoever creates this action must pass a game
    // object or null.
    auto* owner = static_cast<OBJ_tdst_GameObject*>(m_p_Owner);
    // The owner's box holds five messages; a full box takes no more.
    if (!owner || AI_MSGGetCount(owner) >= 5)
        return;
    // Sending a local copy keeps the stored message unchanged for the next run.
    AI_tdst_Message copy;
    std::memcpy(&copy, m_auc_Message, sizeof(copy));
    AI_MSGSend(owner, &copy);
}

void CGUISoundAction::Effect(CGUIPage*)
{
    // A sound skipped here is not queued for later; the gate has already counted the run.
    if (SOUND_gb_SoundOn && !SOUND_gb_SoundDisabled)
        SOUND_PlayEvent(static_cast<OBJ_tdst_GameObject*>(m_p_Owner), m_i_Group, m_ul_Event, 0);
}

void CGUIAnswerAction::Effect(CGUIPage* page)
{
    if (ENG_gpo_GUIManager)
        ENG_gpo_GUIManager->AnswerMessageBox(page, m_i_Value);
}
