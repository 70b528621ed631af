/*
 * Edits one line of text and shows it through two linked areas, a field and a caret. Selection
 * drives editing: gaining it saves the text and starts an edit, losing it during an edit notifies
 * the activate handlers. Keys change the text and the caret index, which must stay between 0 and
 * the text length. Draw puts the text into the field's caption and then places the caret by
 * measuring the characters before it.
 */
#include "MNU_EditBox.h"

#include "FNT_Font.h"
#include "MNU_Area.h"
#include "MNU_Check.h"
#include "MNU_DisplayStack.h"
#include "MNU_Element.h"
#include "MNU_Instance.h"
#include "MNU_Text.h"

using MNU_Compose::Focusable;

namespace
{
// Widths from the font times a data-given scale, kept where sums stay exact.
int Truncate(float f)
{
    // Only NaN differs from itself. It and values beyond the range of int must be caught here,
    // because casting them is undefined.
    if (!(f == f))
        return 0;
    if (f > 30000.0f)
        return 30000;
    if (f < -30000.0f)
        return -30000;
    return static_cast<int>(f);
}
} // namespace

MNU_CText* MNU_CEditBox::FieldText() const
{
    MNU_CArea* pField = m_FieldLink.GetArea();
    if (!pField)
        return nullptr;
    // The first text widget in the field gives the font, scale and offset for measuring.
    for (MNU_CElement* pChild : pField->GetElements())
        if (pChild->GetWidget()->GetType() == MNU_WT_TEXT)
            return dynamic_cast<MNU_CText*>(pChild->GetWidget());
    return nullptr;
}

void MNU_CEditBox::SetText(const std::u16string& text)
{
    m_Text = text;
    // A limit of zero leaves only MAX_LENGTH, which keeps the length within the 16-bit caret.
    const size_t iLimit = m_wLimit > 0 ? static_cast<size_t>(m_wLimit) : MAX_LENGTH;
    if (m_Text.size() > iLimit)
        m_Text.resize(iLimit);
    m_wCaret = Length();
}

void MNU_CEditBox::GetRect(MNU_SRect& rect) const
{
    rect = MNU_SRect{};
    CBusy busy(this, BUSY_MEASURING);
    if (!busy)
        return;
    // The field's bounds are relative to the box, so they are moved by the box position
    // afterwards.
    if (MNU_CArea* pField = m_FieldLink.GetArea())
        pField->GetBounds(rect);
    int16_t x, y;
    m_pState->GetPosition(x, y);
    rect = MNU_Compose::Moved(rect, x, y);
}

void MNU_CEditBox::Update(float fTime)
{
    CBusy busy(this, BUSY_UPDATING);
    // The caret area runs on time differences. When the clock jumps back it gets no step, but the
    // new time is still remembered below.
    if (MNU_CArea* pCaret = m_CaretLink.GetArea(); pCaret && busy)
        if (fTime - m_fLastUpdate > 0.0f)
            pCaret->Update(fTime - m_fLastUpdate);
    m_fLastUpdate = fTime;
}

void MNU_CEditBox::PlaceCaret(const MNU_SPointerEvent& pointer)
{
    MNU_CText* pText = FieldText();
    if (!pText || !pText->m_pFont)
        return;
    // The end is the default, kept when no character's middle lies to the right of the pointer.
    m_wCaret = Length();
    const FNT_CFont* pFont = pText->m_pFont;
    const float fScale = pText->GetScale();
    int16_t x, y;
    m_pState->GetPosition(x, y);
    // Pointer position measured from where the line of text begins.
    const int p = pointer.m_wX - pText->GetTextState()->m_wX0 - x - pText->GetLineOffset(m_Text.c_str());
    if (p < -Truncate(static_cast<float>(pFont->GetCharWidth(u' ')) * fScale * 0.5f))
        return;
    int iBefore = 0;
    for (size_t i = 0; i < m_Text.size(); ++i)
    {
        const int iWidth = pFont->GetCharWidth(m_Text[i]);
        // The caret goes before the first character whose middle is right of the pointer. With two
        // characters 10 wide at scale 1, position 12 passes the middle at 5 but not the one at 15,
        // so the caret becomes 1; at 16 it stays at 2.
        if (fScale * (static_cast<float>(iBefore) + static_cast<float>(iWidth) * 0.5f) > static_cast<float>(p))
        {
            m_wCaret = static_cast<int16_t>(i);
            return;
        }
        iBefore += iWidth;
    }
}

void MNU_CEditBox::StopEditing()
{
    m_isEditing = false;
    m_wCaret = Length();
}

bool MNU_CEditBox::OnKeyDown(MNU_CElement* pElement, const MNU_SKeyEvent& event)
{
    MNU_CFocusable* pFocusable = Focusable(pElement);
    MNU_CWidget::OnKeyDown(pElement, event);
    switch (event.m_iKey)
    {
    // Key 0 carries a typed character in m_iChar.
    case 0:
        if ((m_wLimit == 0 || Length() < m_wLimit) && m_Text.size() < MAX_LENGTH)
        {
            m_Text.insert(m_Text.begin() + m_wCaret, static_cast<char16_t>(event.m_iChar));
            ++m_wCaret;
        }
        return true;
    case 8:
        if (m_wCaret > 0)
            m_Text.erase(static_cast<size_t>(--m_wCaret), 1);
        return true;
    case 127:
        if (m_wCaret < Length())
            m_Text.erase(static_cast<size_t>(m_wCaret), 1);
        return true;
    case 35:
        m_wCaret = Length();
        return true;
    case 36:
        m_wCaret = 0;
        return true;
    case 37:
        if (m_wCaret > 0)
            --m_wCaret;
        return true;
    case 39:
        if (m_wCaret < Length())
            ++m_wCaret;
        return true;
    case 13:
        // The handlers hear of the activation here. Editing ends before the focus moves, otherwise
        // losing the selection would notify them a second time.
        pFocusable->Activate();
        StopEditing();
        pFocusable->MoveFocus(MNU_DIR_DOWN);
        return true;
    case 27:
        // The handlers run while the edited text is still in place; the saved one is restored
        // after them.
        pFocusable->Cancel();
        m_Text = m_SavedText;
        StopEditing();
        return true;
    case 38:
    case 40:
        // Here the focus moves first, so losing the selection commits the text. If no neighbour
        // takes the focus, editing goes on.
        if (pFocusable->MoveFocus(event.m_iKey == 38 ? MNU_DIR_UP : MNU_DIR_DOWN) != pFocusable)
            StopEditing();
        return true;
    default:
        return false;
    }
}

bool MNU_CEditBox::OnPointerDown(MNU_CElement* pElement, const MNU_SPointerEvent& event)
{
    Focusable(pElement);
    MNU_CWidget::OnPointerDown(pElement, event);
    PlaceCaret(event);
    // False leaves it to the page to give this element the focus, which starts the edit.
    return false;
}

bool MNU_CEditBox::OnPointerEnter(MNU_CElement* pElement)
{
    MNU_CFocusable* pFocusable = Focusable(pElement);
    MNU_CWidget::OnPointerEnter(pElement);
    pFocusable->SetOver(true);
    return false;
}

bool MNU_CEditBox::OnPointerLeave(MNU_CElement* pElement)
{
    MNU_CFocusable* pFocusable = Focusable(pElement);
    MNU_CWidget::OnPointerLeave(pElement);
    pFocusable->SetOver(false);
    return false;
}

void MNU_CEditBox::BeginEdit()
{
    // A second start would overwrite the saved text that cancelling restores.
    MNU_ASSERT(!m_isEditing);
    m_isEditing = true;
    m_SavedText = m_Text;
}

void MNU_CEditBox::OnStateChanged(MNU_CElement* pElement)
{
    MNU_CFocusable* pFocusable = Focusable(pElement);
    MNU_CArea* pField = m_FieldLink.GetArea();
    if (MNU_Compose::TakesStates(pField))
    {
        MNU_Compose::GoToState(pField, pFocusable->GetState(), true);
        // Draw returns the field to this time, so the box keeps its own pose even if something
        // else moves the area's clock.
        m_fAreaTime = pField->GetTime();
    }
    const bool bSelected = pFocusable->IsSelected();
    if (MNU_CArea* pCaret = m_CaretLink.GetArea())
    {
        // The caret shows and runs only while the box is selected.
        pCaret->SetVisible(bSelected, false);
        pCaret->m_bPlaying = bSelected;
    }
    if (bSelected && !m_isEditing)
    {
        BeginEdit();
    }
    else if (!bSelected && m_isEditing)
    {
        // Losing the focus commits the text.
        pFocusable->NotifyHandlers([pFocusable](MNU_CHandler* h) { return h->OnActivate(pFocusable); });
        m_isEditing = false;
    }
}

void MNU_CEditBox::Draw()
{
    CBusy busy(this, BUSY_DRAWING);
    MNU_CArea* pField = m_FieldLink.GetArea();
    if (!pField || !busy || !MNU_Compose::CanNest())
        return;
    // No actions here: they ran when the state changed and must not repeat with every drawing.
    pField->SetTime(m_fAreaTime, false);
    MNU_CDisplayStack::PushNested(*m_pState);
    {
        MNU_COverrides overrides(&m_Text, nullptr);
        // An empty text shows as empty, not as the template's own caption.
        const std::u16string empty;
        if (m_Text.empty())
            MNU_CText::SetLabelOverride(&empty);
        pField->Draw();
    }
    MNU_CDisplayStack::Drop();

    // The field's offset has been dropped by now, so the caret starts again from the box's own
    // position.
    MNU_CArea* pCaret = m_CaretLink.GetArea();
    if (!pCaret)
        return;
    int16_t x, y;
    m_pState->GetPosition(x, y);
    // Summed as int, with each added term capped at 30000 by Truncate.
    int iX = x, iY = y;
    if (MNU_CText* pText = FieldText(); pText && pText->m_pFont)
    {
        const float fScale = pText->GetScale();
        const std::u16string before = m_Text.substr(0, static_cast<size_t>(m_wCaret));
        // With the box at 100, no line offset, 24 units of text before the caret and scale 0.5,
        // the caret lands at 112.
        iX += Truncate(static_cast<float>(pText->GetLineOffset(m_Text.c_str())) +
                       static_cast<float>(pText->m_pFont->GetTextWidth(before.c_str())) * fScale);
        // A font without a nominal size falls back on the height in the text state.
        const float fSize = pText->m_pFont->m_ucNominalSize ? static_cast<float>(pText->m_pFont->m_ucNominalSize)
                                                            : pText->GetTextState()->m_fHeight;
        iY += Truncate(fSize * fScale);
    }
    MNU_Compose::DrawAt(pCaret, static_cast<int16_t>(iX), static_cast<int16_t>(iY));
}
