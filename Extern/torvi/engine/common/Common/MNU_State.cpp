/*
 * Fills in, copies and shifts display states. For each field, Interpolate takes the values of the
 * frame's previous and next state and has MNU_CInterpolator blend them; integer fields and colour
 * bytes are then cut back to their type, while floats are stored as they come. The image and text
 * states let the rectangle state do its share first and add their own fields after it. Add and the
 * plain state's CopyFrom ask the other state for its position through a virtual call, whereas the
 * other copies need a source of a matching type.
 */
#include "MNU_State.h"

#include "MNU_Check.h"
#include "MNU_Interpolator.h"

#include <algorithm>
#include <iterator>
#include <cmath>
#include <limits>

namespace
{
// Cuts 12.9 to 12 and -12.9 to -12, and holds 300 at 255 for an unsigned byte. The limits of the 8
// and 16-bit types used here are exact in a float, and NaN gives 0, so the final cast stays in
// range.
template <class T>
T Truncated(float f)
{
    // Truncation toward zero, held inside the type's range.
    const float lo = static_cast<float>(std::numeric_limits<T>::min());
    const float hi = static_cast<float>(std::numeric_limits<T>::max());
    if (!(f == f))
        return 0;
    return static_cast<T>(std::clamp(std::trunc(f), lo, hi));
}

// The state passed in must be a T or derived from it; the assertion catches a keyframe of the
// wrong kind before its fields are read.
template <class T>
const T& Same(const MNU_CStateBase& other)
{
    const T* p = dynamic_cast<const T*>(&other);
    MNU_ASSERT(p);
    return *p;
}

float Value(float a, float b, const MNU_SInterpolationFrame& frame)
{
    return MNU_CInterpolator::Interpolate(a, b, frame);
}
} // namespace

int16_t MNU_InterpolateShort(int16_t a, int16_t b, const MNU_SInterpolationFrame& frame)
{
    return Truncated<int16_t>(Value(a, b, frame));
}

int8_t MNU_InterpolateByte(int8_t a, int8_t b, const MNU_SInterpolationFrame& frame)
{
    return Truncated<int8_t>(Value(a, b, frame));
}

uint32_t MNU_InterpolateColor(uint32_t a, uint32_t b, const MNU_SInterpolationFrame& frame)
{
    uint32_t result = 0;
    // The bytes are blended apart so that none carries into its neighbour: a result of 127.5
    // becomes 127, and one above 255 is held at 255.
    for (int shift = 0; shift < 32; shift += 8)
    {
        const float ca = static_cast<float>((a >> shift) & 0xFF);
        const float cb = static_cast<float>((b >> shift) & 0xFF);
        result |= static_cast<uint32_t>(Truncated<uint8_t>(Value(ca, cb, frame))) << shift;
    }
    return result;
}

void MNU_CState::Interpolate(const MNU_SInterpolationFrame& frame)
{
    const MNU_CState& prev = Same<MNU_CState>(*frame.m_pPrev);
    const MNU_CState& next = Same<MNU_CState>(*frame.m_pNext);
    m_wX = MNU_InterpolateShort(prev.m_wX, next.m_wX, frame);
    m_wY = MNU_InterpolateShort(prev.m_wY, next.m_wY, frame);
}

void MNU_CState::CopyFrom(const MNU_CStateBase& other)
{
    // Goes through the virtual call, so the source can be a state of another type, such as a
    // rectangle, whose first corner is then taken.
    other.GetPosition(m_wX, m_wY);
}

void MNU_CState::Add(const MNU_CStateBase& other)
{
    int16_t x, y;
    other.GetPosition(x, y);
    // The sum is formed as an int and cut back to 16 bits without clamping, so positions have to
    // stay in range.
    m_wX = static_cast<int16_t>(m_wX + x);
    m_wY = static_cast<int16_t>(m_wY + y);
}

void MNU_CRectState::Interpolate(const MNU_SInterpolationFrame& frame)
{
    const MNU_CRectState& prev = Same<MNU_CRectState>(*frame.m_pPrev);
    const MNU_CRectState& next = Same<MNU_CRectState>(*frame.m_pNext);
    m_fRotation = Value(prev.m_fRotation, next.m_fRotation, frame);
    m_wX0 = MNU_InterpolateShort(prev.m_wX0, next.m_wX0, frame);
    m_wX1 = MNU_InterpolateShort(prev.m_wX1, next.m_wX1, frame);
    m_wY0 = MNU_InterpolateShort(prev.m_wY0, next.m_wY0, frame);
    m_wY1 = MNU_InterpolateShort(prev.m_wY1, next.m_wY1, frame);
}

void MNU_CRectState::CopyFrom(const MNU_CStateBase& other)
{
    // Needs all four edges, so unlike the plain state it accepts just a rectangle state or one
    // derived from it.
    const MNU_CRectState& source = Same<MNU_CRectState>(other);
    m_fRotation = source.m_fRotation;
    m_wX0 = source.m_wX0;
    m_wX1 = source.m_wX1;
    m_wY0 = source.m_wY0;
    m_wY1 = source.m_wY1;
}

void MNU_CRectState::Add(const MNU_CStateBase& other)
{
    int16_t x, y;
    other.GetPosition(x, y);
    // Both edges move by the same offset, which keeps the size.
    m_wX0 = static_cast<int16_t>(m_wX0 + x);
    m_wX1 = static_cast<int16_t>(m_wX1 + x);
    m_wY0 = static_cast<int16_t>(m_wY0 + y);
    m_wY1 = static_cast<int16_t>(m_wY1 + y);
}

void MNU_CRectState::SetPosition(int16_t x, int16_t y)
{
    // The far edges go first because they need the old near ones. Moving a rectangle from 10..30
    // to x = 100 gives 100 + 20 = 120; with m_wX0 set first, the width would come out as 30 - 100.
    m_wX1 = static_cast<int16_t>(x + (m_wX1 - m_wX0));
    m_wY1 = static_cast<int16_t>(y + (m_wY1 - m_wY0));
    m_wX0 = x;
    m_wY0 = y;
}

void MNU_CImageState::Interpolate(const MNU_SInterpolationFrame& frame)
{
    // Blends the edges and rotation. The casts below then require both keyframes to be image
    // states, not just rectangles.
    MNU_CRectState::Interpolate(frame);
    const MNU_CImageState& prev = Same<MNU_CImageState>(*frame.m_pPrev);
    const MNU_CImageState& next = Same<MNU_CImageState>(*frame.m_pNext);
    m_wCenterX = MNU_InterpolateShort(prev.m_wCenterX, next.m_wCenterX, frame);
    m_wCenterY = MNU_InterpolateShort(prev.m_wCenterY, next.m_wCenterY, frame);
    m_fTilingU = Value(prev.m_fTilingU, next.m_fTilingU, frame);
    m_fTilingV = Value(prev.m_fTilingV, next.m_fTilingV, frame);
    m_fOffsetU = Value(prev.m_fOffsetU, next.m_fOffsetU, frame);
    m_fOffsetV = Value(prev.m_fOffsetV, next.m_fOffsetV, frame);
    // Each corner colour is blended with its counterpart at the same index.
    for (int i = 0; i < 4; ++i)
        m_aulColors[i] = MNU_InterpolateColor(prev.m_aulColors[i], next.m_aulColors[i], frame);
}

void MNU_CImageState::CopyFrom(const MNU_CStateBase& other)
{
    // The base copy covers the rectangle and rotation; a field added to this class must be added
    // here and in Interpolate.
    MNU_CRectState::CopyFrom(other);
    const MNU_CImageState& source = Same<MNU_CImageState>(other);
    m_wCenterX = source.m_wCenterX;
    m_wCenterY = source.m_wCenterY;
    m_fTilingU = source.m_fTilingU;
    m_fTilingV = source.m_fTilingV;
    m_fOffsetU = source.m_fOffsetU;
    m_fOffsetV = source.m_fOffsetV;
    std::copy(std::begin(source.m_aulColors), std::end(source.m_aulColors), m_aulColors);
}

void MNU_CTextState::Interpolate(const MNU_SInterpolationFrame& frame)
{
    MNU_CRectState::Interpolate(frame);
    const MNU_CTextState& prev = Same<MNU_CTextState>(*frame.m_pPrev);
    const MNU_CTextState& next = Same<MNU_CTextState>(*frame.m_pNext);
    m_ulColor = MNU_InterpolateColor(prev.m_ulColor, next.m_ulColor, frame);
    m_ulShadowColor = MNU_InterpolateColor(prev.m_ulShadowColor, next.m_ulShadowColor, frame);
    // Height stays a float, so text can grow smoothly instead of in whole steps.
    m_fHeight = Value(prev.m_fHeight, next.m_fHeight, frame);
    m_cShadowX = MNU_InterpolateByte(prev.m_cShadowX, next.m_cShadowX, frame);
    m_cShadowY = MNU_InterpolateByte(prev.m_cShadowY, next.m_cShadowY, frame);
    m_fVerticalOffset = Value(prev.m_fVerticalOffset, next.m_fVerticalOffset, frame);
}

void MNU_CTextState::CopyFrom(const MNU_CStateBase& other)
{
    MNU_CRectState::CopyFrom(other);
    const MNU_CTextState& source = Same<MNU_CTextState>(other);
    m_ulColor = source.m_ulColor;
    m_ulShadowColor = source.m_ulShadowColor;
    m_fHeight = source.m_fHeight;
    m_cShadowX = source.m_cShadowX;
    m_cShadowY = source.m_cShadowY;
    m_fVerticalOffset = source.m_fVerticalOffset;
}
