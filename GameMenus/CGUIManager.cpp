// The in-game interface manager: the object vectors the scripts index, the
// page stack, the frame update and the removal of an owner's objects.
#include "CGUIManager.h"

#include "CGUIAction.h"
#include "CGUIInput.h"
#include "CGUIItem.h"
#include "CGUIPage.h"
#include "CGUITransition.h"
#include "CGUIVisualSet.h"
#include "GUIprivate.h"
#include "PCLog.h"
#include "PCMenuGlue.h"
#include "base/Clock.h"

#include <algorithm>
#include <new>

// Owns the interface objects and drives them each frame. Scripts hold indices into one vector per
// kind of object; the Create methods hand these out and the Get methods turn them back into
// pointers, or null. Update sets the common time, runs the page on top of the stack and then
// advances the active transitions. Objects refer to each other by plain pointers, so removal by
// owner first takes the departing ones out of the vectors, then has the rest forget them, and only
// then frees them.
CGUIManager* ENG_gpo_GUIManager = nullptr;

namespace
{
// A new object takes the first empty entry, else is appended; its index is
// its handle. An object that could not be made is reported, never stored.
template <class T> int32_t Store(std::vector<T*>& v, T* object, const char* what)
{
    if (!object)
    {
        PCLog_Printf("GUI: out of memory, no %s made\n", what);
        return -1;
    }
    // Reusing entries keeps the vectors short, but an index outlives its object: once the object
    // is removed, the same number can name a newer one.
    const auto empty = std::find(v.begin(), v.end(), nullptr);
    if (empty != v.end())
    {
        *empty = object;
        return static_cast<int32_t>(empty - v.begin());
    }
    v.push_back(object);
    return static_cast<int32_t>(v.size()) - 1;
}

template <class T> T* At(const std::vector<T*>& v, int32_t index)
{
    return index >= 0 && index < static_cast<int32_t>(v.size()) ? v[static_cast<size_t>(index)] : nullptr;
}

uint64_t SecondsToTicks(float seconds)
{
    // Written as a negation so that NaN, which fails every comparison, also gives 0 instead of
    // reaching the cast.
    if (!(seconds > 0.0f))
        return 0;
    return static_cast<uint64_t>(static_cast<double>(nok::Clock::GetInstance()->m_ull_TicksPerSecond) *
                                 static_cast<double>(seconds));
}

uint8_t Byte(int32_t v)
{
    // Clamped before the cast, which would otherwise wrap: 300 becomes 255, not 44.
    return static_cast<uint8_t>(std::clamp(v, 0, 255));
}

// Moves the owner's objects of one vector to the list of those that go.
template <class T> void Collect(std::vector<T*>& v, void* owner, std::vector<CGUIObject*>& gone)
{
    for (T*& object : v)
    {
        // A null owner matches every object. The entry is emptied and not erased, since erasing
        // would shift the indices the scripts hold for later objects.
        if (object && (!owner || object->GetOwner() == owner))
        {
            gone.push_back(object);
            object = nullptr;
        }
    }
}

template <class T> void ForgetAll(const std::vector<T*>& v, const std::vector<CGUIObject*>& gone)
{
    // Collect has already emptied the entries of departing objects, so only those that stay are
    // called, once for each departing object.
    for (T* object : v)
        if (object)
            for (const CGUIObject* g : gone)
                object->Forget(g);
}

template <class T> void FreeVector(std::vector<T*>& v)
{
    // Swapping with an empty temporary gives the memory back; clear() would keep the capacity.
    std::vector<T*>().swap(v);
}
} // namespace

CGUIManager* CGUIManager::Create()
{
    void* p = GUI_Allocate(sizeof(CGUIManager));
    // Built in place in memory from GUI_Allocate, so it must not be deleted: Destroy calls the
    // destructor by hand and then GUI_Release.
    ENG_gpo_GUIManager = p ? new (p) CGUIManager() : nullptr;
    if (!ENG_gpo_GUIManager)
        PCLog_Printf("GUI: out of memory, no interface manager\n");
    return ENG_gpo_GUIManager;
}

void CGUIManager::Destroy()
{
    CGUIManager* m = ENG_gpo_GUIManager;
    if (!m)
        return;
    // The objects go while the global still points to the manager, so code run by their removal
    // can still reach it.
    m->RemoveOwnerElements(nullptr);
    ENG_gpo_GUIManager = nullptr;
    m->~CGUIManager();
    GUI_Release(m);
}

void CGUIManager::UpdateTime()
{
    // The clock starts at the first call, not at creation, so the time spent before the first
    // update does not count.
    if (!m_b_ClockStarted)
    {
        m_o_TransitionClock.Restart();
        m_b_ClockStarted = true;
    }
    m_ull_Time = m_o_TransitionClock.GetTicks();
}

bool CGUIManager::Update()
{
    // The time comes first, as the page and the transitions work from it. Transitions come last,
    // so one that the page adds to the active list is advanced in the same frame.
    UpdateTime();
    if (CGUIPage* top = GetTopPage())
        top->Update();
    UpdateTransitions();
    // Read after the page has run, so a page that empties the stack in this frame already gives
    // false.
    return m_i_StackCount != 0;
}

// The index is checked again inside the loop because one Update may take several transitions off
// the list and leave it shorter than the index.
void CGUIManager::UpdateTransitions()
{
    // From last to first: a transition that finishes leaves the list.
    for (size_t i = m_apo_Active.size(); i-- > 0;)
        if (i < m_apo_Active.size())
            m_apo_Active[i]->Update();
}

void CGUIManager::AddActiveTransition(CGUITransition* transition)
{
    // Kept unique, as a transition listed twice would be advanced twice a frame.
    if (std::find(m_apo_Active.begin(), m_apo_Active.end(), transition) == m_apo_Active.end())
        m_apo_Active.push_back(transition);
}

void CGUIManager::RemoveActiveTransition(CGUITransition* transition)
{
    m_apo_Active.erase(std::remove(m_apo_Active.begin(), m_apo_Active.end(), transition), m_apo_Active.end());
}

void CGUIManager::RestartActionStopwatch()
{
    m_o_ActionStopwatch.Restart();
}

uint64_t CGUIManager::GetActionTicks() const
{
    return m_o_ActionStopwatch.GetTicks();
}

void CGUIManager::RemoveOwnerElements(void* owner)
{
    // (1) the stack keeps the order of what stays.
    int32_t kept = 0;
    // Compacts in place: kept never passes i, so no entry is overwritten before it is read. Pages
    // of owners A, B, A with A removed leave B alone and a count of 1. A null owner keeps nothing.
    for (int32_t i = 0; i < m_i_StackCount; ++i)
        if (owner && m_apo_Stack[i]->GetOwner() != owner)
            m_apo_Stack[kept++] = m_apo_Stack[i];
    std::fill(m_apo_Stack + kept, m_apo_Stack + GUI_C_StackSize, nullptr);
    m_i_StackCount = kept;

    // (2) a box of the owner clears every box.
    const bool boxOfOwner = std::any_of(m_ast_Slots, m_ast_Slots + GUI_C_SlotCount,
                                        [owner](const GUIMessageBoxSlot& s)
                                        { return s.pst_Page && (!owner || s.pst_Page->GetOwner() == owner); });
    // This has to come before the objects are freed, since the test above reads the owner through
    // each slot's page.
    if (boxOfOwner)
    {
        for (GUIMessageBoxSlot& s : m_ast_Slots)
            s = GUIMessageBoxSlot();
        m_i_BoxAnswer = 0;
        m_i_StackedAnswer = 0;
        m_uw_BoxId = 0;
        m_uw_StackedId = 0;
        m_i_BoxFlags = 0;
    }

    // (3) the owner's objects; those of other owners forget them first.
    std::vector<CGUIObject*> gone;
    // Inputs are listed apart because they come from plain new and need plain delete, while the
    // other kinds come from GUI_New and go through GUI_Delete.
    std::vector<CGUIObject*> goneInputs;
    Collect(m_apo_Pages, owner, gone);
    Collect(m_apo_Inputs, owner, goneInputs);
    Collect(m_apo_Actions, owner, gone);
    Collect(m_apo_Items, owner, gone);
    Collect(m_apo_Transitions, owner, gone);
    Collect(m_apo_VisualSets, owner, gone);
    gone.insert(gone.end(), goneInputs.begin(), goneInputs.end());
    // Must run before the deletion below: a survivor would otherwise hold a dangling pointer when
    // it is next used.
    ForgetAll(m_apo_Pages, gone);
    ForgetAll(m_apo_Actions, gone);
    ForgetAll(m_apo_Items, gone);
    ForgetAll(m_apo_Transitions, gone);
    for (GUIMessageBoxSlot& s : m_ast_Slots)
    {
        for (const CGUIObject* g : gone)
        {
            // Picks the visual sets out of the mixed list. The cast reads the object's type
            // information, so the object must still be alive here.
            const auto* set = dynamic_cast<const CGUIVisualSet*>(g);
            if (!set)
                continue;
            // A slot keeps no element of a set that goes.
            for (int32_t j = 0; j < set->GetElementCount(); ++j)
            {
                const CGUIDisplayElement* e = set->GetElement(j);
                if (s.pst_Text == e)
                    s.pst_Text = nullptr;
                if (s.pst_Frame == e)
                    s.pst_Frame = nullptr;
                for (CGUIDisplayElement*& c : s.apst_Choices)
                    if (c == e)
                        c = nullptr;
            }
        }
    }
    for (CGUIObject* object : gone)
    {
        if (std::find(goneInputs.begin(), goneInputs.end(), object) != goneInputs.end())
            delete object;
        else
            GUI_Delete(object);
    }

    // (4) everything gone: the vectors too.
    if (!owner)
    {
        // Every entry is null by now, so no object is lost, and the next one created gets index 0
        // again.
        FreeVector(m_apo_Pages);
        FreeVector(m_apo_Inputs);
        FreeVector(m_apo_Actions);
        FreeVector(m_apo_Items);
        FreeVector(m_apo_Transitions);
        FreeVector(m_apo_VisualSets);
        FreeVector(m_apo_Active);
    }
}

int32_t CGUIManager::CreatePage(void* owner)
{
    return Store(m_apo_Pages, static_cast<CGUIPage*>(GUI_New<CGUIPage>(owner)), "page");
}

int32_t CGUIManager::CreateListPage(void* owner)
{
    // Store deduces its type from both the vector and the object, so a derived pointer has to be
    // cast to the base class for the two to agree.
    return Store(m_apo_Pages, static_cast<CGUIPage*>(GUI_New<CGUIListPage>(owner)), "list page");
}

int32_t CGUIManager::CreateGridPage(void* owner, int32_t a, int32_t b)
{
    return Store(m_apo_Pages, static_cast<CGUIPage*>(GUI_New<CGUIGridPage>(owner, a, b)), "grid page");
}

int32_t CGUIManager::CreateItem(void* owner)
{
    return Store(m_apo_Items, GUI_New<CGUIItem>(owner), "item");
}

int32_t CGUIManager::CreateVisualSet(void* owner)
{
    return Store(m_apo_VisualSets, GUI_New<CGUIVisualSet>(owner), "visual set");
}

// Inputs come from the general heap.
int32_t CGUIManager::CreatePressInput(void* owner, int32_t pad, int32_t action)
{
    // The nothrow form returns null when memory runs out, which Store reports and turns into -1;
    // plain new would throw past it.
    return Store(m_apo_Inputs, static_cast<CGUIInput*>(new (std::nothrow) CGUIPressInput(owner, pad, action)), "input");
}

int32_t CGUIManager::CreateReleaseInput(void* owner, int32_t pad, int32_t action)
{
    return Store(m_apo_Inputs, static_cast<CGUIInput*>(new (std::nothrow) CGUIReleaseInput(owner, pad, action)),
                 "input");
}

int32_t CGUIManager::CreateStickInput(void* owner, int32_t pad, int32_t stick, int32_t direction)
{
    return Store(m_apo_Inputs, static_cast<CGUIInput*>(new (std::nothrow) CGUIStickInput(owner, pad, stick, direction)),
                 "input");
}

int32_t CGUIManager::CreateActionList(void* owner, int32_t first, int32_t second)
{
    // The indices become pointers now, so the list keeps these two actions even if an index later
    // names another. An index without an action passes null.
    return Store(m_apo_Actions,
                 static_cast<CGUIAction*>(GUI_New<CGUIActionList>(owner, GetAction(first), GetAction(second))),
                 "action");
}

int32_t CGUIManager::CreateSelectItemAction(void* owner, int32_t item)
{
    return Store(m_apo_Actions, static_cast<CGUIAction*>(GUI_New<CGUISelectItemAction>(owner, GetItem(item))),
                 "action");
}

int32_t CGUIManager::CreateInputAction(void* owner)
{
    return Store(m_apo_Actions, static_cast<CGUIAction*>(GUI_New<CGUINavigateAction>(owner)), "action");
}

int32_t CGUIManager::CreateCloseAction(void* owner, int32_t closeAll, int32_t page, int32_t value)
{
    return Store(m_apo_Actions,
                 static_cast<CGUIAction*>(GUI_New<CGUICloseAction>(owner, closeAll, GetPage(page), value)), "action");
}

int32_t CGUIManager::CreateOpenPageAction(void* owner, int32_t page, int32_t reset, int32_t mode)
{
    return Store(m_apo_Actions,
                 static_cast<CGUIAction*>(GUI_New<CGUIOpenPageAction>(owner, GetPage(page), reset, mode)), "action");
}

int32_t CGUIManager::CreateMessageAction(void* owner, const void* message)
{
    return Store(m_apo_Actions, static_cast<CGUIAction*>(GUI_New<CGUIMessageAction>(owner, message)), "action");
}

int32_t CGUIManager::CreateSoundAction(void* owner, int32_t group, uint32_t soundEvent)
{
    return Store(m_apo_Actions, static_cast<CGUIAction*>(GUI_New<CGUISoundAction>(owner, group, soundEvent)), "action");
}

int32_t CGUIManager::CreateAnswerAction(void* owner, int32_t value)
{
    return Store(m_apo_Actions, static_cast<CGUIAction*>(GUI_New<CGUIAnswerAction>(owner, value)), "action");
}

int32_t CGUIManager::CreateTransition(void* owner, int32_t kind, int32_t from, int32_t to, float fade, float delay,
                                      float total)
{
    if (kind != GUI_C_TransitionBlend && kind != GUI_C_TransitionAlpha)
    {
        // Another kind keeps an empty entry: the scripts still get an index.
        const auto empty = std::find(m_apo_Transitions.begin(), m_apo_Transitions.end(), nullptr);
        if (empty != m_apo_Transitions.end())
            return static_cast<int32_t>(empty - m_apo_Transitions.begin());
        m_apo_Transitions.push_back(nullptr);
        return static_cast<int32_t>(m_apo_Transitions.size()) - 1;
    }
    // From and to are held to 0 to 255 and the three times turn from seconds into ticks, a
    // negative time counting as 0.
    return Store(m_apo_Transitions,
                 GUI_New<CGUITransition>(owner, kind, Byte(from), Byte(to), SecondsToTicks(fade), SecondsToTicks(delay),
                                         SecondsToTicks(total)),
                 "transition");
}

CGUIPage* CGUIManager::GetPage(int32_t index) const
{
    return At(m_apo_Pages, index);
}

CGUIListPage* CGUIManager::GetListPage(int32_t index) const
{
    CGUIPage* p = GetPage(index);
    // The kind is checked before the static cast, which checks nothing itself; the index of
    // another kind of page gives null.
    return p && p->Kind() == GUI_C_ListPage ? static_cast<CGUIListPage*>(p) : nullptr;
}

CGUIGridPage* CGUIManager::GetGridPage(int32_t index) const
{
    CGUIPage* p = GetPage(index);
    return p && p->Kind() == GUI_C_GridPage ? static_cast<CGUIGridPage*>(p) : nullptr;
}

CGUIItem* CGUIManager::GetItem(int32_t index) const
{
    return At(m_apo_Items, index);
}

CGUIInput* CGUIManager::GetInput(int32_t index) const
{
    return At(m_apo_Inputs, index);
}

CGUIAction* CGUIManager::GetAction(int32_t index) const
{
    return At(m_apo_Actions, index);
}

CGUITransition* CGUIManager::GetTransition(int32_t index) const
{
    return At(m_apo_Transitions, index);
}

CGUIVisualSet* CGUIManager::GetVisualSet(int32_t index) const
{
    return At(m_apo_VisualSets, index);
}

int32_t CGUIManager::IndexOfItem(const CGUIItem* item) const
{
    // Without this test a null item would match the first empty entry and return its index.
    if (!item)
        return -1;
    const auto it = std::find(m_apo_Items.begin(), m_apo_Items.end(), item);
    return it == m_apo_Items.end() ? -1 : static_cast<int32_t>(it - m_apo_Items.begin());
}

int32_t CGUIManager::GetPageCurrentItem(int32_t page) const
{
    const CGUIPage* p = GetPage(page);
    const int32_t i = p ? IndexOfItem(p->GetCurrentItem()) : -1;
    // No page, no current item and an unknown item all give 0, so a caller cannot tell them from
    // item 0.
    return i < 0 ? 0 : i;
}

CGUIPage* CGUIManager::GetTopPage() const
{
    return m_i_StackCount > 0 ? m_apo_Stack[m_i_StackCount - 1] : nullptr;
}

bool CGUIManager::IsTopPage(const CGUIPage* page) const
{
    // The null test matters with an empty stack, where the top page is null and a null argument
    // would compare equal.
    return page && GetTopPage() == page;
}

bool CGUIManager::PushPage(CGUIPage* page)
{
    // A full stack is left as it was, so the caller has to check the result before it treats the
    // page as open.
    if (m_i_StackCount >= GUI_C_StackSize)
    {
        PCLog_Printf("GUI: the page stack is full (%d pages), the page does not open\n", GUI_C_StackSize);
        return false;
    }
    m_apo_Stack[m_i_StackCount++] = page;
    return true;
}

void CGUIManager::PopPage()
{
    // Does nothing on an empty stack. The page itself is not freed; it keeps its entry in the page
    // vector and can be pushed again.
    if (m_i_StackCount > 0)
        m_apo_Stack[--m_i_StackCount] = nullptr;
}

void CGUIManager::ClearStack()
{
    std::fill(m_apo_Stack, m_apo_Stack + GUI_C_StackSize, nullptr);
    m_i_StackCount = 0;
}

int32_t GUI_GetPCMenuAnswer(int32_t)
{
    // The argument is ignored: whatever value is passed, the answer is that of the current
    // request.
    return PCMenuGlue_GetRequestAnswer();
}
