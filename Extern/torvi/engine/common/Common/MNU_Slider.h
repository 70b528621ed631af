// A value between a minimum and a maximum, moved in whole steps by keys and
// the two end buttons or dragged with the handle along the track.
#pragma once

#include "MNU_Link.h"
#include "MNU_State.h"
#include "MNU_Util.h"
#include "MNU_Widget.h"

#include <cstdint>

class MNU_CFocusable;

class MNU_CSlider : public MNU_CWidget
{
public:
    // E_NONE_PART is 0, so a part's rectangle sits at index part - 1. Layout relies on the order
    // when it loops from E_DECREASE to E_TRACK.
    enum ePart
    {
        E_NONE_PART,
        E_DECREASE,
        E_INCREASE,
        E_HANDLE,
        E_TRACK
    };
    enum eOrientation
    {
        E_HORIZONTAL,
        E_VERTICAL
    };
    // Bits of m_ucFlags. OnStateChanged takes the first two from the element, while DRAGGING
    // belongs to the pointer and key handlers.
    enum eFlags : uint8_t
    {
        SELECTED = 1 << 0,
        ENABLED = 1 << 1,
        DRAGGING = 1 << 2
    };

    // The state supplies just a position; the size comes from the linked areas.
    MNU_CSlider() : MNU_CWidget(new MNU_CState) {}

    void Accept(MNU_CWidgetVisitor* pVisitor) override { pVisitor->VisitSlider(this); }
    void Draw() override;
    int GetType() const override { return MNU_WT_SLIDER; }
    void GetRect(MNU_SRect& rect) const override;
    bool OnKeyDown(MNU_CElement* pElement, const MNU_SKeyEvent& event) override;
    bool OnPointerDown(MNU_CElement* pElement, const MNU_SPointerEvent& event) override;
    bool OnPointerUp(MNU_CElement* pElement, const MNU_SPointerEvent& event) override;
    bool OnPointerMove(MNU_CElement* pElement, const MNU_SPointerEvent& event) override;
    bool OnPointerLeave(MNU_CElement* pElement) override;
    void OnStateChanged(MNU_CElement* pElement) override;
    // True from a press on the handle until the release or a key press.
    bool CapturesPointer() const override { return (m_ucFlags & DRAGGING) != 0; }
    void GetHotSpot(int16_t& x, int16_t& y) const override;

    void SetRange(int32_t iMin, int32_t iMax);
    static int32_t Reading(float fValue);
    int32_t GetReading() const { return Reading(m_fValue); }
    bool CanDecrease() const { return m_iMin < GetReading(); }
    bool CanIncrease() const { return GetReading() < m_iMax; }
    void Decrease();
    void Increase();
    // Returns an ePart value; a disabled slider gives E_NONE_PART.
    int HitTest(int16_t x, int16_t y) const;
    void SetFromPoint(int16_t x, int16_t y);

    // Rectangles in the order decrease, increase, handle, track.
    const MNU_SRect& GetPartRect(int iPart) const { return m_aRects[iPart - 1]; }

    MNU_CAreaLink m_DecreaseLink;
    MNU_CAreaLink m_IncreaseLink;
    MNU_CAreaLink m_HandleLink;
    MNU_CAreaLink m_TrackLink;
    int32_t m_iMin = 0;
    int32_t m_iMax = 10;
    // May hold a fraction during and after a drag; GetReading() gives the whole number that
    // comparisons use.
    float m_fValue = 0.0f;
    // Gap kept between the handle and both ends of the track, along the axis.
    int32_t m_iMargin = 0;
    // Both hold ePart values and decide the look through PartState.
    int32_t m_iPressed = E_NONE_PART;
    int32_t m_iHovered = E_NONE_PART;
    int32_t m_eOrientation = E_HORIZONTAL;
    uint8_t m_ucFlags = ENABLED;

private:
    void Layout() const;
    int PartState(int iPart) const;
    MNU_CArea* PartArea(int iPart) const;
    // Activates the element when the whole-number reading moved from `iBefore`.
    void Notify(MNU_CFocusable* pFocusable, int32_t iBefore);

    // Mutable because Layout refreshes it from const queries such as GetRect and HitTest. Valid
    // after a Layout call.
    mutable MNU_SRect m_aRects[4];
};
