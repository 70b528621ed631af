// A scrolling list: rows drawn by one item template with each item's texts
// put into it, and a header and a footer that scroll by one item.
#pragma once

#include "MNU_Link.h"
#include "MNU_State.h"
#include "MNU_Util.h"
#include "MNU_Widget.h"

#include <cstdint>
#include <string>
#include <vector>

class MNU_CFocusable;

class MNU_CList : public MNU_CWidget
{
public:
    enum eLayout
    {
        E_TOP_AND_BOTTOM,
        E_LEFT_AND_RIGHT
    };
    // Bits of m_ucFlags. ELEMENT_SELECTED is kept up to date by OnStateChanged; the other two
    // choose when the current row is shown as selected.
    enum eFlags : uint8_t
    {
        SHOW_CURRENT = 1 << 1,
        SHOW_UNFOCUSED = 1 << 2,
        ELEMENT_SELECTED = 1 << 4
    };
    // Negative, so that these codes can share m_iPressed and m_iHovered with item indices, which
    // start at 0.
    enum ePart
    {
        E_NOTHING = -1,
        E_HEADER = -2,
        E_FOOTER = -3
    };

    struct SCell
    {
        std::u16string m_Text;
        MNU_CMaterial* m_pMaterial = nullptr;
    };
    struct SItem
    {
        std::u16string m_Label;
        int32_t m_iValue = 0;
        // Empty until SetCell sizes it; its cells are drawn only when it is as long as
        // m_ColumnNames.
        std::vector<SCell> m_Columns;
    };
    // The visible window: m_iDrawCount rows starting at item m_iFirstItem. The first item persists
    // between layouts, which is what keeps the scroll position.
    struct SMetrics
    {
        int32_t m_iDrawCount = 0;
        int32_t m_iFirstItem = 0;
    };

    MNU_CList() : MNU_CWidget(new MNU_CState) {}

    void Accept(MNU_CWidgetVisitor* pVisitor) override { pVisitor->VisitList(this); }
    void Draw() override;
    int GetType() const override { return MNU_WT_LIST; }
    void GetRect(MNU_SRect& rect) const override;
    bool OnKeyDown(MNU_CElement* pElement, const MNU_SKeyEvent& event) override;
    bool OnKeyUp(MNU_CElement* pElement, const MNU_SKeyEvent& event) override;
    bool OnPointerDown(MNU_CElement* pElement, const MNU_SPointerEvent& event) override;
    bool OnPointerUp(MNU_CElement* pElement, const MNU_SPointerEvent& event) override;
    bool OnPointerMove(MNU_CElement* pElement, const MNU_SPointerEvent& event) override;
    bool OnPointerLeave(MNU_CElement* pElement) override;
    void OnStateChanged(MNU_CElement* pElement) override;
    void GetHotSpot(int16_t& x, int16_t& y) const override;

    void Clear();
    int AddItem(const std::u16string& label, int32_t iValue);
    int FindColumn(const char* szElementName);
    void SetCell(int iItemIndex, int iColumnIndex, const std::u16string& text);
    void SetCell(int iItemIndex, int iColumnIndex, const char* szLabel);
    int HitTest(int16_t x, int16_t y) const;
    int ItemAt(int16_t x, int16_t y) const;

    bool Previous();
    bool Next();
    bool First();
    bool Last();

    // Gives the result of the last Layout without running it again.
    const SMetrics& GetMetrics() const { return m_metrics; }
    int GetItemBeingDrawn() const { return m_iItemBeingDrawn; }

    MNU_CAreaLink m_ItemLink;
    MNU_CAreaLink m_HeaderLink;
    MNU_CAreaLink m_FooterLink;
    // Rows the list has room for, whatever the number of items.
    int32_t m_iRowCount = 0;
    // Index of the selected item, or -1 for none.
    int32_t m_iCurrentItem = -1;
    int32_t m_iPressed = E_NOTHING;
    int32_t m_iHovered = E_NOTHING;
    // Holds an eLayout value; Layout asserts that it is one of the two.
    int32_t m_eLayout = E_TOP_AND_BOTTOM;
    uint8_t m_ucFlags = SHOW_CURRENT;
    std::vector<SItem> m_Items;
    // A column's index is its place here. While this is empty, a row shows its item's label
    // instead of cells.
    std::vector<std::string> m_ColumnNames;

private:
    void Layout() const;
    int ItemCount() const { return static_cast<int>(m_Items.size()); }
    MNU_SRect RowRect(int iRow) const;
    int ScrollState(int iPart, bool bDisabled) const;
    void DrawRow(MNU_CArea* pItemArea, int iIndex, const MNU_SRect& row);
    void Refocus(MNU_CFocusable* pFocusable);

    // Computed by Layout, which the const queries run too.
    mutable MNU_SRect m_HeaderRect;
    mutable MNU_SRect m_ItemsRect;
    mutable MNU_SRect m_FooterRect;
    // Bounds of one item template as the area gives them; RowRect shifts them to each row.
    mutable MNU_SRect m_ItemBounds;
    mutable SMetrics m_metrics;
    // Keeps the index of the last row drawn after Draw has finished.
    int m_iItemBeingDrawn = 0;
};
