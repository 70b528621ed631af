// List pages: a list of strings scrolled through the rows of the page's
// selectable items, the selection moving down the first half of the rows
// before the list itself scrolls.
#include "CGUIItem.h"
#include "CGUIPage.h"
#include "CGUIVisualSet.h"

#include <cstring>

// Shows a window of strings in a fixed set of item rows and keeps the selected string and the
// selected row in step. The position names the string, the entry names the row, and the row offset
// is the distance from the top row to the selected one; entry and offset change together. Navigate
// moves these and then FillItems rewrites every row. Open resets them only if the base class
// really opened the page, which the second busy test tells.
void CGUIListPage::Open(int32_t reset, int32_t mode, CGUIPage* parent)
{
    if (IsBusy())
        return;
    CGUIPage::Open(reset, mode, parent);
    if (!IsBusy())
        return;
    m_i_Position = 0;
    m_i_RowOffset = 0;
    m_i_Entry = 0;
    FillItems();
}

void CGUIListPage::FillItems()
{
    const int32_t count = GetStringCount();
    // The string of the top row: position 5 with row offset 2 starts at string 3.
    int32_t s = m_i_Position - m_i_RowOffset;
    for (CGUIItem* item : m_apo_Items)
    {
        const char* text = s >= 0 && s < count ? m_apsz_Strings[static_cast<size_t>(s)] : " ";
        ++s;
        if (CGUIVisualSet* set = item->GetVisualSet())
        {
            set->SetText(text);
            set->Refresh(true);
        }
    }
}

void CGUIListPage::Navigate(int32_t direction)
{
    const int32_t rows = static_cast<int32_t>(m_apo_Items.size());
    const int32_t last = GetStringCount() - 1;
    if (direction == 1 || direction == 3)
    {
        // With 6 rows and 10 strings the row moves down with positions 1, 2 and 3; at position 4
        // it stays on row 3 and the top row shows string 1.
        if (m_i_Position < rows / 2 && m_i_Position < last && m_i_Entry + 1 < rows)
        {
            ++m_i_Entry;
            ++m_i_RowOffset;
            SetCurrentItem(m_apo_Items[static_cast<size_t>(m_i_Entry)]);
        }
        if (m_i_Position < last)
            ++m_i_Position;
    }
    else
    {
        // Mirrors the way down: with 6 rows, going from position 4 to 3 scrolls the list, and from
        // 3 to 2 moves the row up.
        if (m_i_Entry > 0 && rows / 2 >= m_i_Position)
        {
            --m_i_Entry;
            --m_i_RowOffset;
            SetCurrentItem(m_apo_Items[static_cast<size_t>(m_i_Entry)]);
        }
        if (m_i_Position > 0)
            --m_i_Position;
    }
    FillItems();
}

void CGUIListPage::AddString(const char* text)
{
    // Only the pointer is kept, so the text must outlive its place in the list.
    if (text)
        m_apsz_Strings.push_back(text);
}

void CGUIListPage::RemoveString(const char* text)
{
    if (!text)
        return;
    for (size_t i = 0; i < m_apsz_Strings.size(); ++i)
    {
        if (std::strcmp(m_apsz_Strings[i], text) != 0)
            continue;
        // The current string moves on first, so it never names the string
        // that goes.
        int32_t current = m_i_Position + 1;
        m_apsz_Strings.erase(m_apsz_Strings.begin() + static_cast<std::ptrdiff_t>(i));
        // Removing string 0 at position 2 gives 3, then 2, and Navigate(0) steps back to 1, the
        // new index of the same string.
        if (static_cast<int32_t>(i) < current)
            --current;
        m_i_Position = current;
        Navigate(0);
        return;
    }
}

void CGUIListPage::ClearStrings()
{
    m_apsz_Strings.clear();
    m_i_Position = 0;
    m_i_RowOffset = 0;
    m_i_Entry = 0;
}

int32_t CGUIListPage::GetFirstRowIndex() const
{
    return m_i_RowOffset >= 1 ? m_i_Position - m_i_RowOffset : m_i_Position;
}

const char* CGUIListPage::GetCurrentString() const
{
    return m_i_Position >= 0 && m_i_Position < GetStringCount() ? m_apsz_Strings[static_cast<size_t>(m_i_Position)]
                                                                : nullptr;
}
