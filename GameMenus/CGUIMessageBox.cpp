// Message boxes of the in-game interface: six slots, each served by a page
// whose elements show the text and up to three choices, and a stacked box
// (slot 4) shown over the current one that brings it back when it closes.
#include "AIfunctions_gfx.h"
#include "CGUIItem.h"
#include "CGUIManager.h"
#include "CGUIPage.h"
#include "CGUIVisualSet.h"
#include "GFX.h"
#include "PCLog.h"
#include "PCMenuGlue.h"
#include "TXOstruct.h"
#include "base/Clock.h"

#include <algorithm>

namespace
{
// How long ShowMessageBox waits for the page below to settle.
constexpr uint64_t c_RestSeconds = 5;

// An empty string counts as no text, so ShowMessageBox leaves a choice passed as "" out of the
// number it reports.
bool Given(const char* text)
{
    return text && text[0];
}

void SetElementText(CGUIDisplayElement* e, const char* text)
{
    if (e)
        e->SetText(text);
}
} // namespace

// The page's content decides the slot's elements: the first decoration item's visual set gives the
// text (element 0), the frame (element 1) and the frame effect (its first id), and the first three
// selectable items give the choices.
void CGUIManager::SetMessageBoxPage(int32_t slot, int32_t page)
{
    if (slot < 0 || slot >= GUI_C_SlotCount)
    {
        PCLog_Printf("GUI: message-box slot %d does not exist\n", slot);
        return;
    }
    GUIMessageBoxSlot& s = m_ast_Slots[slot];
    // Cleared before the lookup, so an index that names no page leaves the slot not set up instead
    // of keeping the old page's elements.
    s = GUIMessageBoxSlot();
    s.pst_Page = GetPage(page);
    if (!s.pst_Page)
        return;
    const std::vector<CGUIItem*>& decoration = s.pst_Page->GetItems(1);
    if (!decoration.empty())
    {
        if (const CGUIVisualSet* set = decoration.front()->GetNormalVisualSet())
        {
            s.pst_Text = set->GetElement(0);
            s.pst_Frame = set->GetElement(1);
            if (!set->GetEffectIds().empty())
                s.uw_FrameEffect = set->GetEffectIds().front();
        }
    }
    int32_t n = 0;
    for (const CGUIItem* item : s.pst_Page->GetItems(0))
    {
        if (n == 3)
            break;
        const CGUIVisualSet* set = item->GetNormalVisualSet();
        // n advances even for an item without a visual set, which keeps choice numbers equal to
        // item positions: if the second item has none, choice 1 is null and the third item still
        // fills choice 2.
        s.apst_Choices[n++] = set ? set->GetElement(0) : nullptr;
    }
}

bool CGUIManager::IsStackedBoxShown() const
{
    return m_i_BoxSlot != GUI_C_NoSlot && (m_i_BoxFlags & GUI_C_StackedBoxShown);
}

// Steps the interface from inside the call until the top page is open or the stack is empty. It
// returns at once when a stacked box goes over a current one, because the page below then stays
// covered and would never count as resting.
void CGUIManager::BringTopPageToRest()
{
    // The page below may still be playing its transitions: they run on the
    // clock, so the wait is bounded in time rather than in steps.
    const uint64_t limit = c_RestSeconds * nok::Clock::GetInstance()->m_ull_TicksPerSecond;
    PCStopwatch waited;
    waited.Restart();
    for (;;)
    {
        CGUIPage* top = GetTopPage();
        if (!top || top->IsInState(false, true) || IsStackedBoxShown())
            return;
        if (waited.GetTicks() > limit)
        {
            PCLog_Printf("GUI: the top page did not come to rest before a message box\n");
            return;
        }
        // Transitions run on the interface time, so it has to advance on every pass or the page
        // would wait on them until the limit.
        UpdateTime();
        top->Update();
        UpdateTransitions();
    }
}

// The page needs its box id before this call, since a non-zero id is what makes Open finish at
// once. Reset is 1, so the selection starts on the default item.
void CGUIManager::ShowBoxPage(int32_t slot, CGUIPage* parent)
{
    CGUIPage* page = m_ast_Slots[slot].pst_Page;
    if (!page)
        return;
    m_i_BoxFlags |= GUI_C_BoxShown;
    page->Open(1, GUI_C_OpenCover, parent);
    FitFrame(slot);
}

uint16_t CGUIManager::ShowMessageBox(const char* text, int32_t slot, int32_t defaultChoice, const char* choice1,
                                     const char* choice2, const char* choice3)
{
    if (slot < 0 || slot >= GUI_C_SlotCount)
    {
        PCLog_Printf("GUI: message-box slot %d does not exist\n", slot);
        return 0;
    }
    const uint16_t id = ++m_uw_BoxCounter;
    if (slot == GUI_C_StackedSlot)
    {
        // Raised before the current box is closed: Close asks IsStackedBoxShown and then neither
        // uncovers the page below nor opens it again. The current box's slot and id are kept for
        // CloseMessageBox to bring it back.
        m_i_BoxFlags |= GUI_C_StackedBoxShown;
        if (m_i_BoxSlot != GUI_C_NoSlot)
        {
            if (CGUIPage* top = GetTopPage())
                top->Close(0, nullptr, 1);
        }
        m_i_StackedAnswer = 0;
        m_uw_StackedId = id;
    }
    else
    {
        CloseMessageBox();
        // Recorded after CloseMessageBox, which sets m_i_BoxSlot to GUI_C_NoSlot on its normal
        // path.
        m_i_BoxSlot = slot;
        m_i_BoxAnswer = 0;
        m_uw_BoxId = id;
    }
    BringTopPageToRest();

    GUIMessageBoxSlot& s = m_ast_Slots[slot];
    m_i_BoxFlags |= GUI_C_BoxShown;
    // The texts go in before the page opens, because FitFrame measures their letters.
    SetElementText(s.pst_Text, text);
    SetElementText(s.apst_Choices[0], choice1);
    SetElementText(s.apst_Choices[1], choice2);
    SetElementText(s.apst_Choices[2], choice3);

    if (CGUIPage* page = s.pst_Page)
    {
        const std::vector<CGUIItem*>& items = page->GetItems(0);
        if (!items.empty())
        {
            // A default outside the items falls back to the first: with two items, both 2 and -1
            // select item 0.
            const bool inRange = defaultChoice >= 0 && defaultChoice < static_cast<int32_t>(items.size());
            page->SetDefaultItem(items[inRange ? static_cast<size_t>(defaultChoice) : 0]);
        }
        page->SetBoxId(id);
        // A stacked box passes the top page as an explicit parent, which Open leaves as it is.
        // With null, Open takes the resting top page itself and covers it.
        ShowBoxPage(slot, IsStackedBoxShown() ? GetTopPage() : nullptr);
    }

    const int32_t choices = (Given(choice1) ? 1 : 0) + (Given(choice2) ? 1 : 0) + (Given(choice3) ? 1 : 0);
    PCMenuGlue_OnGameMessageBox(id, text, choices);
    return id;
}

void CGUIManager::CloseMessageBox()
{
    m_i_BoxFlags &= ~GUI_C_BoxShown;
    if (CGUIPage* top = GetTopPage(); top && top->GetBoxId())
    {
        // Closed while the id is still set, which makes the close instant; with the id cleared
        // first, the page would play its closing transitions over later frames.
        top->Close(0, nullptr, 1);
        top->SetBoxId(0);
    }
    if (m_i_BoxFlags & GUI_C_StackedBoxShown)
    {
        m_i_BoxFlags &= ~GUI_C_StackedBoxShown;
        if (m_i_BoxSlot != GUI_C_NoSlot)
        {
            // The box beneath comes back.
            if (CGUIPage* page = m_ast_Slots[m_i_BoxSlot].pst_Page)
            {
                // The box keeps the id it was first shown with, so its answer still goes to
                // m_i_BoxAnswer. Its texts are not set again.
                page->SetBoxId(m_uw_BoxId);
                ShowBoxPage(m_i_BoxSlot, GetTopPage());
            }
        }
        return;
    }
    m_i_BoxSlot = GUI_C_NoSlot;
    for (GUIMessageBoxSlot& s : m_ast_Slots)
    {
        SetElementText(s.pst_Text, "");
        SetElementText(s.pst_Frame, "");
        for (CGUIDisplayElement* c : s.apst_Choices)
            SetElementText(c, "");
    }
}

void CGUIManager::AnswerMessageBox(CGUIPage* page, int32_t value)
{
    // Compared before CloseMessageBox clears the page's id. With box 7 beneath and box 8 stacked,
    // a page with id 8 writes the stacked answer, and box 7 then returns. A null page also counts
    // as stacked.
    if (page && page->GetBoxId() == m_uw_BoxId)
        m_i_BoxAnswer = value;
    else
        m_i_StackedAnswer = value;
    CloseMessageBox();
}

// Measures the rectangle around the text and choices, centres them vertically and sizes the frame
// panel to fit. Without any letters nothing moves.
void CGUIManager::FitFrame(int32_t slot)
{
    GUIMessageBoxSlot& s = m_ast_Slots[slot];
    CGUIDisplayElement* group[4] = {s.pst_Text, s.apst_Choices[0], s.apst_Choices[1], s.apst_Choices[2]};
    float left = 1e30f, top = 1e30f, right = -1e30f, bottom = -1e30f;
    bool any = false;
    for (const CGUIDisplayElement* e : group)
    {
        if (!e)
            continue;
        const auto* o = static_cast<const OBJ_tdst_GameObject*>(e->GetOwner());
        if (!TXO_GetTextObject(o) || TXO_GetStringLetterCount(o, e->m_i_String) <= 0)
            continue;
        float x0 = 0.0f, y0 = 0.0f, x1 = 0.0f, y1 = 0.0f;
        TXO_GetLettersTopLeft(o, e->m_i_String, 0, -1, &x0, &y0);
        TXO_GetLettersBottomRight(o, e->m_i_String, 0, -1, &x1, &y1);
        left = std::min(left, x0);
        top = std::min(top, y0);
        right = std::max(right, x1);
        bottom = std::max(bottom, y1);
        any = true;
    }
    if (!any)
        return;
    // Brings the vertical middle to 0.5: letters from 0.2 to 0.6 have their middle at 0.4 and move
    // by 0.1.
    const MATH_tdst_Vector centre{0.0f, 0.5f - (top + bottom) * 0.5f, 0.0f};
    for (CGUIDisplayElement* e : group)
        if (e)
            e->Move(centre);
    if (!s.uw_FrameEffect)
        return;
    // Margins are added before the limits: letters 0.3 wide give 0.4, raised to 0.5. Height has
    // only an upper limit, so letters 0.4 tall give 0.533334.
    const float width = std::clamp(right - left + 0.1f, 0.5f, 0.9f);
    const float height = std::min(bottom - top + 0.133334f, 0.85f);
    if (s.pst_Frame)
    {
        // The far edge of a panel centred on 0.5, less half the margin: width 0.5 gives 0.75 -
        // 0.05 = 0.7.
        s.pst_Frame->m_st_Position.x = (width + 1.0f) * 0.5f - 0.05f;
        s.pst_Frame->m_st_Position.y = (height + 1.0f) * 0.5f - 0.066667f;
    }
    GFX_tdst_List* list = AI_GFXListOf(s.uw_FrameEffect);
    const GFX_tdst_Effect* effect = list ? GFX_FindById(list, s.uw_FrameEffect) : nullptr;
    if (effect && effect->c_Type == GFX_C_Panel)
    {
        GFX_SetFloatParam(list, s.uw_FrameEffect, GFX_ParamId(GFX_C_Panel, 0, 2), width);
        GFX_SetFloatParam(list, s.uw_FrameEffect, GFX_ParamId(GFX_C_Panel, 0, 3), height);
    }
}
