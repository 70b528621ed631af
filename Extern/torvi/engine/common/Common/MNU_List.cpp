/*
 * Lays out, draws and steers a scrolling list whose rows all share one item area. Layout computes
 * the header, items and footer rectangles and the first visible row from the current item;
 * drawing, hit tests and pointer release run it first and then work from its cached results. Input
 * changes m_iCurrentItem, and the next Layout scrolls to it. m_iPressed and m_iHovered hold either
 * an item index or a negative part code, which Draw turns into the state shown.
 */
#include "MNU_List.h"

#include "MNU_Area.h"
#include "MNU_Check.h"
#include "MNU_DisplayStack.h"
#include "MNU_Element.h"
#include "MNU_Instance.h"
#include "MNU_Text.h"

#include <cstring>

using MNU_Compose::Focusable;
using MNU_Compose::Inside;

namespace
{
// Shifts the area's own bounds so that their top left corner lands on x, y, wherever they started:
// bounds from 5 to 25 with x = 100 end up at 100 to 120.
MNU_SRect BoundsAt(const MNU_CArea* pArea, int x, int y)
{
    MNU_SRect bounds;
    pArea->GetBounds(bounds);
    return MNU_Compose::Moved(bounds, x - bounds.m_wX0, y - bounds.m_wY0);
}

// Stands in for a part that has no area: a rectangle without size at the place the part would have
// taken.
MNU_SRect EmptyAt(int x, int y)
{
    return MNU_Compose::Moved(MNU_SRect{}, x, y);
}
} // namespace

void MNU_CList::Clear()
{
    // The column names stay, so a refilled list keeps its column indices. The scroll position is
    // put right by the next Layout.
    m_Items.clear();
    m_iCurrentItem = -1;
}

int MNU_CList::AddItem(const std::u16string& label, int32_t iValue)
{
    m_Items.push_back({label, iValue, {}});
    // The first item becomes the current one, so a list filled from empty starts with a selection.
    if (m_Items.size() == 1)
        m_iCurrentItem = 0;
    return ItemCount() - 1;
}

// Finds or creates: an unknown name is appended and its new index returned. Adding a column makes
// the items that already have cells too short, and each needs another SetCell before DrawRow will
// draw its cells again.
int MNU_CList::FindColumn(const char* szElementName)
{
    MNU_ASSERT(szElementName);
    for (size_t i = 0; i < m_ColumnNames.size(); ++i)
        if (m_ColumnNames[i] == szElementName)
            return static_cast<int>(i);
    m_ColumnNames.emplace_back(szElementName);
    return static_cast<int>(m_ColumnNames.size()) - 1;
}

void MNU_CList::SetCell(int iItemIndex, int iColumnIndex, const std::u16string& text)
{
    MNU_ASSERT(iItemIndex >= 0 && iItemIndex < static_cast<int>(m_Items.size()));
    MNU_ASSERT(iColumnIndex >= 0 && iColumnIndex < static_cast<int>(m_ColumnNames.size()));
    SItem& item = m_Items[static_cast<size_t>(iItemIndex)];
    // Cells are made on demand, for all columns known by now, so one call is enough to bring an
    // item to full width; the other cells stay empty.
    if (item.m_Columns.size() < m_ColumnNames.size())
        item.m_Columns.resize(m_ColumnNames.size());
    item.m_Columns[static_cast<size_t>(iColumnIndex)].m_Text = text;
}

void MNU_CList::SetCell(int iItemIndex, int iColumnIndex, const char* szLabel)
{
    MNU_ASSERT(szLabel);
    std::u16string text;
    // One byte gives one character of the same code. Without the step through unsigned char, a
    // byte such as 0xE9 could be sign-extended to 0xFFE9.
    for (const char* p = szLabel; *p; ++p)
        text.push_back(static_cast<char16_t>(static_cast<unsigned char>(*p)));
    SetCell(iItemIndex, iColumnIndex, text);
}

void MNU_CList::Layout() const
{
    // When the guard is refused, the rectangles and metrics of the last finished layout stay in
    // place and callers work with those.
    CBusy busy(this, BUSY_MEASURING);
    if (!busy)
        return;
    int16_t px, py;
    m_pState->GetPosition(px, py);
    int x = px, y = py;
    const bool bTopBottom = m_eLayout == E_TOP_AND_BOTTOM;
    MNU_ASSERT(m_eLayout == E_TOP_AND_BOTTOM || m_eLayout == E_LEFT_AND_RIGHT);
    // Moves the pen past a part: down when the parts are stacked, to the right when they stand
    // side by side.
    auto advance = [&](const MNU_SRect& r)
    {
        if (bTopBottom)
            y += r.m_wY1 - r.m_wY0;
        else
            x += r.m_wX1 - r.m_wX0;
    };

    MNU_CArea* pHeader = m_HeaderLink.GetArea();
    m_HeaderRect = pHeader ? BoundsAt(pHeader, x, y) : EmptyAt(x, y);
    if (pHeader)
        advance(m_HeaderRect);

    MNU_CArea* pItems = m_ItemLink.GetArea();
    m_metrics.m_iDrawCount = 0;
    if (pItems)
    {
        // As many rows as fit, but no more than there are items: 5 rows with 3 items draw 3, with
        // 8 items 5.
        m_metrics.m_iDrawCount = ItemCount() > 0 && m_iRowCount < ItemCount() ? m_iRowCount : ItemCount();
        if (m_metrics.m_iDrawCount < 0)
            m_metrics.m_iDrawCount = 0;
        // Scrolls only as far as needed to bring the current item into view. With 5 rows from item
        // 0, moving to item 7 makes 7 - 5 + 1 = 3 the first, so 3 to 7 show; going back to item 2
        // then makes 2 the first.
        if (m_iCurrentItem >= 0 && m_iCurrentItem < m_metrics.m_iFirstItem)
            m_metrics.m_iFirstItem = m_iCurrentItem;
        else if (m_iCurrentItem >= m_metrics.m_iFirstItem + m_metrics.m_iDrawCount)
            m_metrics.m_iFirstItem = m_iCurrentItem - m_metrics.m_iDrawCount + 1;
        // Items removed since the last layout may leave the rows past the end.
        if (m_metrics.m_iFirstItem + m_metrics.m_iDrawCount > ItemCount())
            m_metrics.m_iFirstItem = ItemCount() - m_metrics.m_iDrawCount;
        if (m_metrics.m_iFirstItem < 0)
            m_metrics.m_iFirstItem = 0;
        pItems->GetBounds(m_ItemBounds);
        m_ItemsRect = MNU_Compose::Moved(m_ItemBounds, x - m_ItemBounds.m_wX0, y - m_ItemBounds.m_wY0);
        const int iHeight = m_ItemsRect.m_wY1 - m_ItemsRect.m_wY0;
        // The height follows m_iRowCount, not the number of rows drawn, so the footer stays put
        // when there are few items. A template 20 high with 5 rows starting at 100 ends at 200.
        // The product is formed in 64 bits, so a large row count can't overflow int.
        m_ItemsRect.m_wY1 = static_cast<int16_t>(m_ItemsRect.m_wY0 + int64_t{iHeight} * m_iRowCount);
        advance(m_ItemsRect);
    }
    else
    {
        m_ItemsRect = EmptyAt(x, y);
    }

    MNU_CArea* pFooter = m_FooterLink.GetArea();
    m_FooterRect = pFooter ? BoundsAt(pFooter, x, y) : EmptyAt(x, y);

    // Centres a part and the items on each other across the direction of stacking, by moving the
    // narrower of the two. A footer 60 wide below items 100 wide moves 20 to the right; one 140
    // wide makes the items move 20 instead.
    auto centre = [&](MNU_SRect& part)
    {
        if (bTopBottom)
        {
            const int iPart = part.m_wX1 - part.m_wX0, iItems = m_ItemsRect.m_wX1 - m_ItemsRect.m_wX0;
            if (iPart < iItems)
                part = MNU_Compose::Moved(part, (iItems - iPart) / 2, 0);
            else
                m_ItemsRect = MNU_Compose::Moved(m_ItemsRect, (iPart - iItems) / 2, 0);
        }
        else
        {
            const int iPart = part.m_wY1 - part.m_wY0, iItems = m_ItemsRect.m_wY1 - m_ItemsRect.m_wY0;
            if (iPart < iItems)
                part = MNU_Compose::Moved(part, 0, (iItems - iPart) / 2);
            else
                m_ItemsRect = MNU_Compose::Moved(m_ItemsRect, 0, (iPart - iItems) / 2);
        }
    };
    if (pFooter)
        centre(m_FooterRect);
    if (pHeader)
        centre(m_HeaderRect);
}

// Places the template bounds iRow heights below the top of the items rectangle; subtracting the
// bounds' own origin cancels any offset they have. With items at 100 and rows 20 high, row 3
// starts at 160. Needs m_ItemBounds and m_ItemsRect from Layout.
MNU_SRect MNU_CList::RowRect(int iRow) const
{
    const MNU_SRect& b = m_ItemBounds;
    return MNU_Compose::Moved(b, m_ItemsRect.m_wX0 - b.m_wX0,
                              m_ItemsRect.m_wY0 + int64_t{iRow} * (b.m_wY1 - b.m_wY0) - b.m_wY0);
}

void MNU_CList::GetRect(MNU_SRect& rect) const
{
    Layout();
    rect = m_HeaderRect;
    MNU_Compose::Widen(rect, m_ItemsRect);
    MNU_Compose::Widen(rect, m_FooterRect);
}

// Works on the rectangles of the last Layout and doesn't run it, so callers must. The row found is
// counted from the top of the view; adding m_iFirstItem turns it into an item index.
int MNU_CList::ItemAt(int16_t x, int16_t y) const
{
    if (!m_ItemLink.GetArea() || !Inside(m_ItemsRect, x, y) || m_metrics.m_iDrawCount <= 0)
        return E_NOTHING;
    for (int iRow = 0; iRow < m_metrics.m_iDrawCount; ++iRow)
        if (Inside(RowRect(iRow), x, y))
        {
            MNU_ASSERT(m_metrics.m_iFirstItem + iRow < ItemCount());
            return m_metrics.m_iFirstItem + iRow;
        }
    return E_NOTHING;
}

int MNU_CList::HitTest(int16_t x, int16_t y) const
{
    Layout();
    // At the first item the header isn't reported, in step with Draw, which shows it disabled
    // there. The footer is treated the same way at the last item, and the point is then tried
    // against the rows.
    if (m_HeaderLink.GetArea() && Inside(m_HeaderRect, x, y) && m_iCurrentItem != 0)
        return E_HEADER;
    if (m_FooterLink.GetArea() && Inside(m_FooterRect, x, y) && m_iCurrentItem != ItemCount() - 1)
        return E_FOOTER;
    return ItemAt(x, y);
}

// Returns whether the current item changed, as Next, First and Last do. OnKeyDown relies on that
// to tell a move inside the list from one that has to leave it.
bool MNU_CList::Previous()
{
    if (m_Items.empty() || m_iCurrentItem == 0)
        return false;
    --m_iCurrentItem;
    return true;
}

bool MNU_CList::Next()
{
    if (m_Items.empty() || m_iCurrentItem + 1 == ItemCount())
        return false;
    ++m_iCurrentItem;
    return true;
}

bool MNU_CList::First()
{
    if (m_Items.empty() || m_iCurrentItem == 0)
        return false;
    m_iCurrentItem = 0;
    return true;
}

bool MNU_CList::Last()
{
    if (m_Items.empty() || m_iCurrentItem == ItemCount() - 1)
        return false;
    m_iCurrentItem = ItemCount() - 1;
    return true;
}

void MNU_CList::Refocus(MNU_CFocusable* pFocusable)
{
    pFocusable->Focus();
}

bool MNU_CList::OnKeyDown(MNU_CElement* pElement, const MNU_SKeyEvent& event)
{
    MNU_CFocusable* pFocusable = Focusable(pElement);
    MNU_CWidget::OnKeyDown(pElement, event);
    bool bMoved = false;
    switch (event.m_iKey)
    {
    case 35:
        bMoved = Last();
        break;
    case 36:
        bMoved = First();
        break;
    case 38:
        // At the first item there is nowhere left to go in the list, so focus moves on to the
        // neighbour in that direction; the next case does the same at the last item.
        if (!(bMoved = Previous()))
            pFocusable->MoveFocus(MNU_DIR_UP);
        break;
    case 40:
        if (!(bMoved = Next()))
            pFocusable->MoveFocus(MNU_DIR_DOWN);
        break;
    case 37:
        pFocusable->MoveFocus(MNU_DIR_LEFT);
        break;
    case 39:
        pFocusable->MoveFocus(MNU_DIR_RIGHT);
        break;
    default:
        break;
    }
    if (bMoved)
    {
        Refocus(pFocusable);
        // Draw prefers pressed and hovered over selected, so a stale pointer state left on the new
        // row would hide that it is now the current one.
        m_iPressed = m_iHovered = E_NOTHING;
    }
    return false;
}

bool MNU_CList::OnKeyUp(MNU_CElement* pElement, const MNU_SKeyEvent& event)
{
    MNU_CFocusable* pFocusable = Focusable(pElement);
    MNU_CWidget::OnKeyUp(pElement, event);
    if (!MNU_Compose::ConfirmOrCancel(pFocusable, event.m_iKey))
        return false;
    // Ends any pointer press in progress once the key has confirmed or cancelled.
    m_iPressed = m_iHovered = E_NOTHING;
    return true;
}

bool MNU_CList::OnPointerDown(MNU_CElement* pElement, const MNU_SPointerEvent& event)
{
    Focusable(pElement);
    MNU_CWidget::OnPointerDown(pElement, event);
    // Remembers where the press began; OnPointerUp acts on a part or row only if the release falls
    // on the same one.
    m_iPressed = m_iHovered = HitTest(event.m_wX, event.m_wY);
    return false;
}

bool MNU_CList::OnPointerUp(MNU_CElement* pElement, const MNU_SPointerEvent& event)
{
    MNU_CFocusable* pFocusable = Focusable(pElement);
    MNU_CWidget::OnPointerUp(pElement, event);
    // ItemAt and the rectangles below depend on an up-to-date layout.
    Layout();
    if (m_HeaderLink.GetArea() && Inside(m_HeaderRect, event.m_wX, event.m_wY) && m_iPressed == E_HEADER)
    {
        if (Previous())
            Refocus(pFocusable);
    }
    else if (m_FooterLink.GetArea() && Inside(m_FooterRect, event.m_wX, event.m_wY) && m_iPressed == E_FOOTER)
    {
        if (Next())
            Refocus(pFocusable);
    }
    else
    {
        const int iItem = ItemAt(event.m_wX, event.m_wY);
        // The test for zero or more keeps E_NOTHING from matching E_NOTHING when both press and
        // release missed the rows.
        if (iItem >= 0 && iItem == m_iPressed)
        {
            m_iCurrentItem = iItem;
            Refocus(pFocusable);
        }
        pFocusable->Activate();
    }
    m_iPressed = E_NOTHING;
    return false;
}

bool MNU_CList::OnPointerMove(MNU_CElement* pElement, const MNU_SPointerEvent& event)
{
    Focusable(pElement);
    MNU_CWidget::OnPointerMove(pElement, event);
    m_iHovered = HitTest(event.m_wX, event.m_wY);
    // Sliding off the pressed part cancels the press for good: coming back hovers it again but
    // doesn't press it.
    if (m_iHovered != m_iPressed)
        m_iPressed = E_NOTHING;
    return false;
}

bool MNU_CList::OnPointerLeave(MNU_CElement* pElement)
{
    Focusable(pElement);
    MNU_CWidget::OnPointerLeave(pElement);
    m_iPressed = m_iHovered = E_NOTHING;
    return false;
}

void MNU_CList::OnStateChanged(MNU_CElement* pElement)
{
    MNU_CFocusable* pFocusable = dynamic_cast<MNU_CFocusable*>(pElement);
    MNU_ASSERT(pFocusable);
    // Copies the element's selected state into a flag, because Draw gets no element and needs to
    // know whether to show the current row.
    if (pFocusable->IsSelected())
        m_ucFlags |= ELEMENT_SELECTED;
    else
        m_ucFlags = static_cast<uint8_t>(m_ucFlags & ~ELEMENT_SELECTED);
}

void MNU_CList::GetHotSpot(int16_t& x, int16_t& y) const
{
    Layout();
    if (!m_ItemLink.GetArea() || m_iCurrentItem == -1)
    {
        MNU_CWidget::GetHotSpot(x, y);
        return;
    }
    // Position of the current item among the visible rows. Layout has just scrolled it into view,
    // which the assertion checks.
    const int iCurrentItemButton = m_iCurrentItem - m_metrics.m_iFirstItem;
    MNU_ASSERT(iCurrentItemButton < m_metrics.m_iDrawCount);
    const MNU_SRect row = RowRect(iCurrentItemButton);
    x = static_cast<int16_t>(row.m_wX0 + (row.m_wX1 - row.m_wX0) / 2);
    // Halfway across the row and three quarters down it: a row from 40 to 60 gives 60 - 20 / 4 =
    // 55.
    y = static_cast<int16_t>(row.m_wY1 - (row.m_wY1 - row.m_wY0) / 4);
}

// Disabled outranks pressed, and pressed outranks hovered, so an arrow at the end of the list
// stays disabled under the pointer.
int MNU_CList::ScrollState(int iPart, bool bDisabled) const
{
    if (bDisabled)
        return MNU_CFocusable::E_STATE_DISABLED;
    if (m_iPressed == iPart)
        return MNU_CFocusable::E_STATE_PRESSED;
    if (m_iHovered == iPart)
        return MNU_CFocusable::E_STATE_OVER;
    return MNU_CFocusable::E_STATE_ENABLED;
}

void MNU_CList::DrawRow(MNU_CArea* pItemArea, int iIndex, const MNU_SRect& row)
{
    const SItem& item = m_Items[static_cast<size_t>(iIndex)];
    // Checked before the push: each PushNested here is matched by the Drop at the end, and this
    // return must not leave one open.
    if (!MNU_Compose::CanNest())
        return;
    MNU_CDisplayStack::PushNested(row.m_wX0, row.m_wY0);
    if (m_ColumnNames.empty())
    {
        // The overrides hold while this object lives, so the label replaces the template's text
        // just for this Draw.
        MNU_COverrides overrides(&item.m_Label, nullptr);
        pItemArea->Draw();
    }
    else
    {
        // The item's cells must match the columns in number. If they don't, children named after a
        // column are skipped, while the others are still drawn with the label.
        const bool bCells = m_ColumnNames.size() == item.m_Columns.size();
        if (!bCells)
            MNU_ReportError("[Error] MNU_CList::Draw() - m_ColumnNames.size() == m_Items[iIndex].m_Columns.size() "
                            "failed for item %d\n",
                            iIndex);
        // This branch draws the children itself instead of calling the area's Draw, so it has to
        // honour the area's visibility here.
        if (pItemArea->m_bVisible)
            for (MNU_CElement* pChild : pItemArea->GetElements())
            {
                size_t iColumn = 0;
                // A child is tied to a column by its element name; the search ends at the size of
                // the list when no column has that name.
                while (iColumn < m_ColumnNames.size() && m_ColumnNames[iColumn] != pChild->GetName())
                    ++iColumn;
                if (iColumn == m_ColumnNames.size())
                {
                    MNU_COverrides overrides(&item.m_Label, nullptr);
                    pChild->Draw();
                }
                else if (bCells)
                {
                    const SCell& cell = item.m_Columns[iColumn];
                    MNU_COverrides overrides(&cell.m_Text, cell.m_pMaterial);
                    pChild->Draw();
                }
            }
    }
    MNU_CDisplayStack::Drop();
}

void MNU_CList::Draw()
{
    CBusy busy(this, BUSY_DRAWING);
    if (!busy)
        return;
    m_iItemBeingDrawn = 0;
    Layout();
    const int nItems = ItemCount();
    if (MNU_CArea* pHeader = m_HeaderLink.GetArea())
    {
        // Disabled with no items or at the first one, where Previous would do nothing.
        MNU_Compose::GoToState(pHeader, ScrollState(E_HEADER, nItems == 0 || m_iCurrentItem == 0), false);
        MNU_Compose::DrawAt(pHeader, m_HeaderRect.m_wX0, m_HeaderRect.m_wY0);
    }
    if (MNU_CArea* pItems = m_ItemLink.GetArea())
        for (int iRow = 0; iRow < m_metrics.m_iDrawCount; ++iRow)
        {
            const int i = m_metrics.m_iFirstItem + iRow;
            int iState = MNU_CFocusable::E_STATE_ENABLED;
            if (i == m_iPressed)
                iState = MNU_CFocusable::E_STATE_PRESSED;
            else if (i == m_iHovered)
                iState = MNU_CFocusable::E_STATE_OVER;
            else if (i == m_iCurrentItem && (m_ucFlags & SHOW_CURRENT) &&
                     (m_ucFlags & (SHOW_UNFOCUSED | ELEMENT_SELECTED)))
                iState = MNU_CFocusable::E_STATE_SELECTED;
            // All rows share one area, so it must be put into this row's state right before it is
            // drawn; otherwise it would still show the previous row's.
            MNU_Compose::GoToState(pItems, iState, false);
            // Set before the row is drawn, so that code run while drawing can ask through
            // GetItemBeingDrawn which item it serves.
            m_iItemBeingDrawn = i;
            DrawRow(pItems, i, RowRect(iRow));
        }
    if (MNU_CArea* pFooter = m_FooterLink.GetArea())
    {
        MNU_Compose::GoToState(pFooter, ScrollState(E_FOOTER, nItems == 0 || m_iCurrentItem == nItems - 1), false);
        MNU_Compose::DrawAt(pFooter, m_FooterRect.m_wX0, m_FooterRect.m_wY0);
    }
}
