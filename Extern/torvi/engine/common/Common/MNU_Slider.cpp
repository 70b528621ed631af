/*
 * Runs a slider built from four linked areas: two end buttons, a track and a handle. Layout puts
 * each part into its current state, measures it and lines the parts up from the widget's position;
 * hit tests, pointer input and drawing then work on the rectangles it stored. Keys and pointer
 * events change m_fValue, a float, but the outside is told through Notify just when the
 * whole-number reading differs. m_iPressed, m_iHovered and the DRAGGING flag carry a press from
 * one pointer event to the next and also choose how the parts look.
 */
#include "MNU_Slider.h"

#include "MNU_Area.h"
#include "MNU_Check.h"
#include "MNU_Element.h"
#include "MNU_Instance.h"

#include <algorithm>
#include <cmath>

using MNU_Compose::Focusable;
using MNU_Compose::Inside;

namespace
{
// The handle's travel along the track; margins from data may be any size, so
// it is kept where multiplying it by a reading cannot overflow.
int64_t TravelOf(int iTrack, int iHandle, int32_t iMargin)
{
    // A track of 200 with a handle of 20 and a margin of 5 leaves 170. Two 32-bit factors give at
    // most 2^62, which fits the 64-bit product in Layout. The result is negative when the handle
    // does not fit.
    return std::clamp<int64_t>(int64_t{iTrack} - iHandle - 2 * int64_t{iMargin}, INT32_MIN, INT32_MAX);
}
} // namespace

int32_t MNU_CSlider::Reading(float fValue)
{
    // Adding a half before the cast rounds values from zero up to the nearest whole: 3.4 gives 3
    // and 3.5 gives 4. Double is used because a float cannot hold 2147483647 exactly.
    const double d = static_cast<double>(fValue) + 0.5;
    // A NaN fails to equal itself; casting it to an integer would be undefined.
    if (!(d == d))
        return 0;
    return static_cast<int32_t>(std::clamp(d, -2147483648.0, 2147483647.0));
}

void MNU_CSlider::SetRange(int32_t iMin, int32_t iMax)
{
    // Layout divides by the size of the range, so it must not be empty. The current value is left
    // as it is.
    MNU_ASSERT(iMin < iMax);
    m_iMin = iMin;
    m_iMax = iMax;
}

void MNU_CSlider::Decrease()
{
    // Steps by one, stops at the minimum and drops the fraction a drag may have left: 3.4 goes to
    // 2.4 and then to 2. Telling the element is left to the caller.
    m_fValue = static_cast<float>(Reading(std::max(m_fValue - 1.0f, static_cast<float>(m_iMin))));
}

void MNU_CSlider::Increase()
{
    m_fValue = static_cast<float>(Reading(std::min(m_fValue + 1.0f, static_cast<float>(m_iMax))));
}

MNU_CArea* MNU_CSlider::PartArea(int iPart) const
{
    switch (iPart)
    {
    case E_DECREASE:
        return m_DecreaseLink.GetArea();
    case E_INCREASE:
        return m_IncreaseLink.GetArea();
    case E_HANDLE:
        return m_HandleLink.GetArea();
    default:
        // A link may yield no area, so callers test the result for null.
        return m_TrackLink.GetArea();
    }
}

int MNU_CSlider::PartState(int iPart) const
{
    // The order of the tests is the priority: disabled, pressed, hovered, selected, then plain
    // enabled. An end button also shows as disabled once the value has reached its end of the
    // range.
    const bool bEnabled = (m_ucFlags & ENABLED) != 0;
    bool bAvailable = bEnabled;
    if (iPart == E_DECREASE)
        bAvailable = bEnabled && CanDecrease();
    else if (iPart == E_INCREASE)
        bAvailable = bEnabled && CanIncrease();
    if (!bAvailable)
        return MNU_CFocusable::E_STATE_DISABLED;
    if (m_iPressed == iPart)
        return MNU_CFocusable::E_STATE_PRESSED;
    if (m_iHovered == iPart)
        return MNU_CFocusable::E_STATE_OVER;
    if (iPart == E_HANDLE && (m_ucFlags & SELECTED))
        return MNU_CFocusable::E_STATE_SELECTED;
    return MNU_CFocusable::E_STATE_ENABLED;
}

void MNU_CSlider::Layout() const
{
    CBusy busy(this, BUSY_MEASURING);
    // A nested call leaves the rectangles as they are instead of measuring again.
    if (!busy)
        return;
    const int64_t iRange = static_cast<int64_t>(m_iMax) - m_iMin;
    MNU_ASSERT(iRange > 0);
    int m = 0;
    for (int iPart = E_DECREASE; iPart <= E_TRACK; ++iPart)
    {
        MNU_SRect& rect = m_aRects[iPart - 1];
        rect = MNU_SRect{};
        if (MNU_CArea* pArea = PartArea(iPart))
        {
            // The state goes first because the bounds are taken from the area as it then stands.
            MNU_Compose::GoToState(pArea, PartState(iPart), false);
            pArea->GetBounds(rect);
        }
        // m becomes the largest far edge across the row; place() centres the parts against it.
        m = std::max<int>(m, m_eOrientation == E_HORIZONTAL ? rect.m_wY1 : rect.m_wX1);
    }
    int16_t px, py;
    m_pState->GetPosition(px, py);
    const bool bHorizontal = m_eOrientation == E_HORIZONTAL;
    // Places a part with its start along the row at `along`, centred across it.
    auto place = [&](int iPart, int64_t along)
    {
        MNU_SRect& r = m_aRects[iPart - 1];
        // A part from 0 to 10 across a row of m = 20 is shifted by (0 + 20 - 10) / 2 = 5.
        if (bHorizontal)
            r = MNU_Compose::Moved(r, along - r.m_wX0, py + (r.m_wY0 + m - r.m_wY1) / 2 - r.m_wY0);
        else
            r = MNU_Compose::Moved(r, px + (r.m_wX0 + m - r.m_wX1) / 2 - r.m_wX0, along - r.m_wY0);
    };
    MNU_SRect& dec = m_aRects[E_DECREASE - 1];
    MNU_SRect& inc = m_aRects[E_INCREASE - 1];
    MNU_SRect& handle = m_aRects[E_HANDLE - 1];
    MNU_SRect& track = m_aRects[E_TRACK - 1];
    if (bHorizontal)
    {
        // The order matters: the track starts where the decrease button ends, the increase button
        // where the track ends, and the handle needs the track in its final place.
        place(E_DECREASE, px);
        place(E_TRACK, dec.m_wX1);
        place(E_INCREASE, track.m_wX1);
        const int64_t t = TravelOf(track.m_wX1 - track.m_wX0, handle.m_wX1 - handle.m_wX0, m_iMargin);
        // With a range of 0 to 10, a track from 100 to 300, a handle of 20 and a margin of 10, the
        // travel is 160 and reading 5 puts the handle at 100 + 10 + 80 = 190. Multiplying before
        // dividing keeps the precision.
        place(E_HANDLE, track.m_wX0 + m_iMargin + GetReading() * t / iRange);
    }
    else
    {
        place(E_DECREASE, py);
        place(E_TRACK, dec.m_wY1);
        place(E_INCREASE, track.m_wY1);
        const int64_t t = TravelOf(track.m_wY1 - track.m_wY0, handle.m_wY1 - handle.m_wY0, m_iMargin);
        // The vertical handle follows the raw value, fractions included, where the horizontal one
        // moves by whole readings.
        const double d = static_cast<double>(t) * static_cast<double>(m_fValue) / static_cast<double>(iRange);
        const int iOffset = d == d ? static_cast<int>(std::clamp(d, -32768.0, 32767.0)) : 0;
        place(E_HANDLE, track.m_wY0 + int64_t{m_iMargin} + iOffset);
    }
    (void)inc;
}

void MNU_CSlider::GetRect(MNU_SRect& rect) const
{
    Layout();
    // Starts from a real part and not from an empty rectangle, which would pull the origin into
    // the result.
    rect = m_aRects[0];
    for (const MNU_SRect& part : m_aRects)
        MNU_Compose::Widen(rect, part);
}

void MNU_CSlider::GetHotSpot(int16_t& x, int16_t& y) const
{
    Layout();
    const MNU_SRect& r = m_aRects[E_HANDLE - 1];
    x = static_cast<int16_t>(r.m_wX0 + (r.m_wX1 - r.m_wX0) / 2);
    // A quarter of the height in from m_wY1: for a handle from 0 to 40 this gives 30.
    y = static_cast<int16_t>(r.m_wY1 - (r.m_wY1 - r.m_wY0) / 4);
}

int MNU_CSlider::HitTest(int16_t x, int16_t y) const
{
    if (!(m_ucFlags & ENABLED))
        return E_NONE_PART;
    Layout();
    // A button that cannot move the value further is not hit. The handle is tested before the
    // track because it lies on top of it.
    if (Inside(m_aRects[E_DECREASE - 1], x, y) && CanDecrease())
        return E_DECREASE;
    if (Inside(m_aRects[E_INCREASE - 1], x, y) && CanIncrease())
        return E_INCREASE;
    if (Inside(m_aRects[E_HANDLE - 1], x, y))
        return E_HANDLE;
    if (Inside(m_aRects[E_TRACK - 1], x, y))
        return E_TRACK;
    return E_NONE_PART;
}

void MNU_CSlider::SetFromPoint(int16_t x, int16_t y)
{
    Layout();
    const MNU_SRect& track = m_aRects[E_TRACK - 1];
    const bool bHorizontal = m_eOrientation == E_HORIZONTAL;
    const int c = bHorizontal ? x : y;
    const int iStart = bHorizontal ? track.m_wX0 : track.m_wY0;
    const int iEnd = bHorizontal ? track.m_wX1 : track.m_wY1;
    // Points before the track give the minimum and points past it the maximum. A track of no
    // length also gives the maximum, which keeps the division below from dividing by zero.
    if (c < iStart)
        m_fValue = static_cast<float>(m_iMin);
    else if (c > iEnd || iEnd == iStart)
        m_fValue = static_cast<float>(m_iMax);
    else
        m_fValue = static_cast<float>((static_cast<double>(m_iMax) - m_iMin) * (c - iStart) / (iEnd - iStart));
}

void MNU_CSlider::Notify(MNU_CFocusable* pFocusable, int32_t iBefore)
{
    // Compares whole readings, so a drag from 2.6 to 3.2 activates nothing, as both read 3.
    if (GetReading() != iBefore)
        pFocusable->Activate();
}

bool MNU_CSlider::OnKeyDown(MNU_CElement* pElement, const MNU_SKeyEvent& event)
{
    MNU_CFocusable* pFocusable = Focusable(pElement);
    MNU_CWidget::OnKeyDown(pElement, event);
    const int32_t iBefore = GetReading();
    const bool bHorizontal = m_eOrientation == E_HORIZONTAL;
    // An arrow key along the slider's axis steps the value while there is room; across the axis,
    // or at the end of the range, it moves the focus instead. A horizontal slider at its maximum
    // thus passes MNU_DIR_RIGHT on.
    auto step = [&](bool bAlong, bool bUp, int eDirection)
    {
        if (bAlong && bUp && CanIncrease())
            Increase();
        else if (bAlong && !bUp && CanDecrease())
            Decrease();
        else
            pFocusable->MoveFocus(eDirection);
    };
    switch (event.m_iKey)
    {
    case 35:
        if (CanIncrease())
            m_fValue = static_cast<float>(m_iMax);
        break;
    case 36:
        if (CanDecrease())
            m_fValue = static_cast<float>(m_iMin);
        break;
    case 37:
        step(bHorizontal, false, MNU_DIR_LEFT);
        break;
    case 39:
        step(bHorizontal, true, MNU_DIR_RIGHT);
        break;
    case 38:
        step(!bHorizontal, false, MNU_DIR_UP);
        break;
    case 40:
        step(!bHorizontal, true, MNU_DIR_DOWN);
        break;
    default:
        break;
    }
    // A key ends a press or drag in progress, so the pointer release that follows no longer
    // changes the value. This comes before Notify, so the element is activated with the press
    // already cleared.
    m_iPressed = m_iHovered = E_NONE_PART;
    m_ucFlags = static_cast<uint8_t>(m_ucFlags & ~DRAGGING);
    Notify(pFocusable, iBefore);
    return false;
}

bool MNU_CSlider::OnPointerDown(MNU_CElement* pElement, const MNU_SPointerEvent& event)
{
    Focusable(pElement);
    MNU_CWidget::OnPointerDown(pElement, event);
    // Pressing just records the part; the value changes on release or while dragging.
    m_iPressed = m_iHovered = HitTest(event.m_wX, event.m_wY);
    if (m_iPressed == E_HANDLE)
        m_ucFlags |= DRAGGING;
    return false;
}

bool MNU_CSlider::OnPointerUp(MNU_CElement* pElement, const MNU_SPointerEvent& event)
{
    MNU_CFocusable* pFocusable = Focusable(pElement);
    MNU_CWidget::OnPointerUp(pElement, event);
    const int iPart = HitTest(event.m_wX, event.m_wY);
    const int32_t iBefore = GetReading();
    // Acts when the release falls on the part that was pressed. The part is found before the value
    // changes, since a step also moves the handle.
    if (iPart == m_iPressed)
    {
        if (iPart == E_DECREASE)
            Decrease();
        else if (iPart == E_INCREASE)
            Increase();
        else if ((iPart == E_HANDLE && (m_ucFlags & DRAGGING)) || iPart == E_TRACK)
            SetFromPoint(event.m_wX, event.m_wY);
        Notify(pFocusable, iBefore);
    }
    m_iHovered = iPart;
    m_ucFlags = static_cast<uint8_t>(m_ucFlags & ~DRAGGING);
    m_iPressed = E_NONE_PART;
    return false;
}

bool MNU_CSlider::OnPointerMove(MNU_CElement* pElement, const MNU_SPointerEvent& event)
{
    MNU_CFocusable* pFocusable = Focusable(pElement);
    MNU_CWidget::OnPointerMove(pElement, event);
    if (m_ucFlags & DRAGGING)
    {
        const int32_t iBefore = GetReading();
        SetFromPoint(event.m_wX, event.m_wY);
        Notify(pFocusable, iBefore);
        // Returning here keeps the handle pressed while the pointer runs off it during a drag.
        return false;
    }
    m_iHovered = HitTest(event.m_wX, event.m_wY);
    // Sliding off the pressed part cancels the press, and coming back does not restore it.
    if (m_iPressed != m_iHovered)
        m_iPressed = E_NONE_PART;
    return false;
}

bool MNU_CSlider::OnPointerLeave(MNU_CElement* pElement)
{
    Focusable(pElement);
    MNU_CWidget::OnPointerLeave(pElement);
    // DRAGGING stays set, so later move events continue the drag.
    m_iPressed = m_iHovered = E_NONE_PART;
    return false;
}

void MNU_CSlider::OnStateChanged(MNU_CElement* pElement)
{
    MNU_CFocusable* pFocusable = dynamic_cast<MNU_CFocusable*>(pElement);
    MNU_ASSERT(pFocusable);
    // SELECTED and ENABLED are rebuilt from the element; a drag in progress is carried over.
    uint8_t ucFlags = static_cast<uint8_t>(m_ucFlags & DRAGGING);
    if (pFocusable->IsSelected())
        ucFlags |= SELECTED;
    if (pFocusable->IsEnabled())
        ucFlags |= ENABLED;
    m_ucFlags = ucFlags;
}

void MNU_CSlider::Draw()
{
    CBusy busy(this, BUSY_DRAWING);
    if (!busy)
        return;
    Layout();
    // The track comes before the handle so that the handle is painted over it.
    for (int iPart : {E_DECREASE, E_INCREASE, E_TRACK, E_HANDLE})
        if (MNU_CArea* pArea = PartArea(iPart))
        {
            // Set again because an area linked to two parts would still be in the state of the
            // part measured last.
            MNU_Compose::GoToState(pArea, PartState(iPart), false);
            const MNU_SRect& r = m_aRects[iPart - 1];
            MNU_Compose::DrawAt(pArea, r.m_wX0, r.m_wY0);
        }
}
