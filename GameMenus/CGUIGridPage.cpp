// Grid pages: items in a table of A x B cells, walked by row p and column q
// with the special moves of the table's irregular fifth and sixth rows.
#include "CGUIItem.h"
#include "CGUIPage.h"

#include "PCLog.h"

#include <algorithm>

CGUIGridPage::CGUIGridPage(void* owner, int32_t a, int32_t b)
    : CGUIPage(owner), m_i_A(std::max(a, 0)), m_i_B(std::max(b, 0))
{
    m_apo_Cells.assign(static_cast<size_t>(m_i_A) * static_cast<size_t>(m_i_B), nullptr);
}

void CGUIGridPage::Open(int32_t reset, int32_t mode, CGUIPage* parent)
{
    if (IsBusy())
        return;
    CGUIPage::Open(reset, mode, parent);
    if (!IsBusy())
        return;
    m_i_P = m_i_B - 1;
    m_i_Q = 0;
}

void CGUIGridPage::SetCell(CGUIItem* item, int32_t x, int32_t y)
{
    const int32_t cell = x + y * m_i_B;
    if (x < 0 || y < 0 || cell >= static_cast<int32_t>(m_apo_Cells.size()))
    {
        PCLog_Printf("GUI: cell %d, %d lies outside the %d x %d grid\n", x, y, m_i_A, m_i_B);
        return;
    }
    AddItem(item, 0, false);
    m_apo_Cells[static_cast<size_t>(cell)] = item;
}

void CGUIGridPage::Navigate(int32_t direction)
{
    const int32_t a = m_i_A;
    const int32_t b = m_i_B;
    if (a <= 0 || b <= 0)
        return;
    int32_t& p = m_i_P;
    int32_t& q = m_i_Q;
    switch (direction)
    {
    case 0:
        p = p - 1 < 0 ? b - 1 : p - 1;
        break;
    case 1:
        p = (p + 1) % b;
        break;
    case 2:
        if (p == 6)
            break;
        if (q == 6 && p == 5)
            q = 5 % a;
        if ((q == 3 || q == 4) && p == 5)
            q = 2 % a;
        q = q - 1 < 0 ? (a - 1) % a : (q - 1) % a;
        break;
    case 3:
        if (p == 6)
            break;
        if (q == 5 && p == 5)
            q = 6 % a;
        if (q == 2 && p == 5)
            q = 4 % a;
        q = (q + 1) % a;
        break;
    default:
        break;
    }
    // With B > A the index can pass the end of the table: it is held to
    // the last cell.
    int32_t cell = std::min(p * b + q, static_cast<int32_t>(m_apo_Cells.size()) - 1);
    while (cell >= 0 && !m_apo_Cells[static_cast<size_t>(cell)])
        --cell;
    SetCurrentItem(cell >= 0 ? m_apo_Cells[static_cast<size_t>(cell)] : nullptr);
}

void CGUIGridPage::Forget(const CGUIObject* gone)
{
    CGUIPage::Forget(gone);
    std::replace_if(
        m_apo_Cells.begin(), m_apo_Cells.end(), [gone](const CGUIItem* c) { return c == gone; }, nullptr);
}
