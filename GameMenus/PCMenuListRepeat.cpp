// A list whose arrow is held keeps moving: the first step after 0.4 s, then
// one every 0.15 s, made of the same key events a player would send.
#include "MNU_Element.h"
#include "MNU_List.h"
#include "PCMenuGlue.h"
#include "PCMenuPages.h"

namespace
{
constexpr int32_t c_KeyUp = 38;
constexpr int32_t c_KeyDown = 40;
constexpr int32_t c_LeftButton = 1;
constexpr float c_FirstStep = 0.4f;
constexpr float c_NextStep = 0.15f;

MNU_CList* ListOf(MNU_CElement* element)
{
    if (!element)
        return nullptr;
    MNU_CWidget* widget = element->GetWidget();
    return widget && widget->GetType() == MNU_WT_LIST ? static_cast<MNU_CList*>(widget) : nullptr;
}

// The header is the up arrow and the footer the down arrow. On a row, or on an element that is no
// list, the result is false and *up is left unwritten.
bool OnArrow(MNU_CElement* element, int16_t x, int16_t y, bool* up)
{
    MNU_CList* list = ListOf(element);
    if (!list)
        return false;
    const int hit = list->HitTest(x, y);
    if (hit != MNU_CList::E_HEADER && hit != MNU_CList::E_FOOTER)
        return false;
    if (up)
        *up = hit == MNU_CList::E_HEADER;
    return true;
}

// Restarting the timer and clearing m_bRepeating makes a change of arrow wait the full 0.4 s
// again, even in the middle of a fast run.
void StartHold(PCMenuListRepeat& repeat, MNU_CElement* element, bool up)
{
    repeat.m_pList = element;
    repeat.m_bMovingUp = up;
    repeat.m_fTimer = 0.0f;
    repeat.m_bRepeating = false;
}
} // namespace

void PCMenuListRepeat_End(PCMenuListRepeat& repeat)
{
    repeat.m_bKeyHold = false;
    repeat.m_bPointerHold = false;
}

bool PCMenuListRepeat_OnKeyDown(PCMenuListRepeat& repeat, MNU_CElement* element, int32_t key)
{
    // Key events made by Update are ignored here: taken as a new press they would clear
    // m_bRepeating, and each step would wait 0.4 s instead of 0.15 s.
    if (repeat.m_bGenerating || (key != c_KeyUp && key != c_KeyDown))
        return false;
    repeat.m_bKeyHold = true;
    StartHold(repeat, element, key == c_KeyUp);
    // False even when a hold starts, so the press is not claimed here; the repeat only adds later
    // steps.
    return false;
}

bool PCMenuListRepeat_OnKeyUp(PCMenuListRepeat& repeat)
{
    // The release that Update sends after its own press must not end the player's hold.
    if (!repeat.m_bGenerating)
        repeat.m_bKeyHold = false;
    return false;
}

bool PCMenuListRepeat_OnPointerDown(PCMenuListRepeat& repeat, MNU_CElement* element, int32_t buttons, int16_t x,
                                    int16_t y)
{
    bool up = false;
    if (!(buttons & c_LeftButton) || !OnArrow(element, x, y, &up))
        return false;
    repeat.m_bPointerHold = true;
    StartHold(repeat, element, up);
    return false;
}

bool PCMenuListRepeat_OnPointerMove(PCMenuListRepeat& repeat, MNU_CElement* element, int32_t buttons, int16_t x,
                                    int16_t y)
{
    // Leaving the arrows ends the hold, and coming back does not restart it without a new press.
    // Sliding straight onto the other arrow keeps the hold and its first direction, as no
    // direction is read here.
    if ((buttons & c_LeftButton) && repeat.m_bPointerHold && !OnArrow(element, x, y, nullptr))
        repeat.m_bPointerHold = false;
    return false;
}

void PCMenuListRepeat_Update(PCMenuListRepeat& repeat, float dt)
{
    if (!repeat.m_bKeyHold && !repeat.m_bPointerHold)
        return;
    repeat.m_fTimer += dt;
    if (repeat.m_fTimer < (repeat.m_bRepeating ? c_NextStep : c_FirstStep))
        return;
    repeat.m_bRepeating = true;
    // The timer goes back to zero rather than keeping the rest, so an update makes one step at
    // most. With updates of 0.25 s the first step comes on the second (0.5 s), then one on each.
    repeat.m_fTimer = 0.0f;
    MNU_CList* list = ListOf(repeat.m_pList);
    if (!list)
        return;
    MNU_SKeyEvent event;
    event.m_iKey = repeat.m_bMovingUp ? c_KeyUp : c_KeyDown;
    // The flag must enclose both calls, so that handlers reached from them can tell these events
    // from the player's.
    repeat.m_bGenerating = true;
    list->OnKeyDown(repeat.m_pList, event);
    list->OnKeyUp(repeat.m_pList, event);
    repeat.m_bGenerating = false;
}

bool PCMenuListPageHandler::OnKeyDown(MNU_CElement* element, const MNU_SKeyEvent& event)
{
    return IsList(element) && PCMenuListRepeat_OnKeyDown(m_Repeat, element, event.m_iKey);
}

bool PCMenuListPageHandler::OnKeyUp(MNU_CElement* element, const MNU_SKeyEvent&)
{
    return IsList(element) && PCMenuListRepeat_OnKeyUp(m_Repeat);
}

bool PCMenuListPageHandler::OnPointerDown(MNU_CElement* element, const MNU_SPointerEvent& event)
{
    return IsList(element) && PCMenuListRepeat_OnPointerDown(m_Repeat, element, event.m_iButtons, event.m_wX, event.m_wY);
}

bool PCMenuListPageHandler::OnPointerMove(MNU_CElement* element, const MNU_SPointerEvent& event)
{
    return IsList(element) && PCMenuListRepeat_OnPointerMove(m_Repeat, element, event.m_iButtons, event.m_wX, event.m_wY);
}

bool PCMenuListPageHandler::OnPointerUp(MNU_CElement* element, const MNU_SPointerEvent& event)
{
    if (IsList(element) && (event.m_iButtons & c_LeftButton))
        PCMenuListRepeat_End(m_Repeat);
    return false;
}

bool PCMenuListPageHandler::OnPointerLeave(MNU_CElement* element)
{
    // End clears both kinds of hold, so a pointer leaving the list also stops a repeat started by
    // key.
    if (IsList(element))
        PCMenuListRepeat_End(m_Repeat);
    return false;
}

bool PCMenuListPageHandler::OnPointerEnter(MNU_CElement* element)
{
    if (!IsList(element))
        PCMenuGlue_PlayMenuSound(0);
    return false;
}

// Off the rows, for example on an arrow, the current item is returned instead. Only an element
// that is no list gives -1.
int32_t PCMenuListPageHandler::RowAt(MNU_CElement* element, const MNU_SPointerEvent& event)
{
    MNU_CList* list = ListOf(element);
    if (!list)
        return -1;
    const int row = list->ItemAt(event.m_wX, event.m_wY);
    return row >= 0 ? row : list->m_iCurrentItem;
}
