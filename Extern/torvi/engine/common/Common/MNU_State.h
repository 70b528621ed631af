// Display states: what a keyframe sets on its widget (position, rectangle,
// colours) and what the display stack offsets.
#pragma once

#include "MNU_Visitor.h"

#include <cstdint>

// One moment between two keyframes, handed unchanged to each field's interpolation.
struct MNU_SInterpolationFrame
{
    float m_fSpan = 0.0f;    // seconds from the previous keyframe to the next
    float m_fElapsed = 0.0f; // seconds since the previous keyframe
    int m_eKind = 0;
    // Borrowed pointers. Interpolate reads through both without a null test, and they must match
    // the type of the state being filled.
    const MNU_CStateBase* m_pPrev = nullptr;
    const MNU_CStateBase* m_pNext = nullptr;
};

// Common face of the states, letting a caller move, copy or blend one without knowing its type.
// The position is virtual because a plain state stores a point and a rectangle derives it from a
// corner.
class MNU_CStateBase : public MNU_CVisitable
{
public:
    // Overwrites this state with the blend of the frame's two keyframes; the old values play no
    // part.
    virtual void Interpolate(const MNU_SInterpolationFrame& frame) = 0;
    virtual void CopyFrom(const MNU_CStateBase& other) = 0;
    // Adds the other state's position.
    virtual void Add(const MNU_CStateBase& other) = 0;
    virtual void GetPosition(int16_t& x, int16_t& y) const = 0;
    // Absolute, where Add is relative.
    virtual void SetPosition(int16_t x, int16_t y) = 0;
    virtual void SetRotation(float fRotation) { m_fRotation = fRotation; }
    virtual float GetRotation() const { return m_fRotation; }

protected:
    float m_fRotation = 0.0f; // degrees
};

// A bare point, for widgets such as the slider whose size comes from elsewhere.
class MNU_CState : public MNU_CStateBase
{
public:
    void Accept(MNU_CWidgetVisitor* pVisitor) override { pVisitor->VisitState(this); }
    void Interpolate(const MNU_SInterpolationFrame& frame) override;
    void CopyFrom(const MNU_CStateBase& other) override;
    void Add(const MNU_CStateBase& other) override;
    void GetPosition(int16_t& x, int16_t& y) const override
    {
        x = m_wX;
        y = m_wY;
    }
    void SetPosition(int16_t x, int16_t y) override
    {
        m_wX = x;
        m_wY = y;
    }

    int16_t m_wX = 0;
    int16_t m_wY = 0;
};

// A rectangle kept as four edges, so a move has to change all of them. Width is m_wX1 - m_wX0.
class MNU_CRectState : public MNU_CStateBase
{
public:
    void Accept(MNU_CWidgetVisitor* pVisitor) override { pVisitor->VisitRectState(this); }
    void Interpolate(const MNU_SInterpolationFrame& frame) override;
    void CopyFrom(const MNU_CStateBase& other) override;
    void Add(const MNU_CStateBase& other) override;
    // The position is the corner (m_wX0, m_wY0).
    void GetPosition(int16_t& x, int16_t& y) const override
    {
        x = m_wX0;
        y = m_wY0;
    }
    // Moves that corner and takes the opposite one along, so the size stays the same.
    void SetPosition(int16_t x, int16_t y) override;

    int16_t m_wX0 = 0;
    int16_t m_wX1 = 20;
    int16_t m_wY0 = 20;
    int16_t m_wY1 = 0;
};

// Adds a centre, texture tiling and offset, and four colours. Add and the position calls are
// inherited and touch just the edges.
class MNU_CImageState : public MNU_CRectState
{
public:
    void Accept(MNU_CWidgetVisitor* pVisitor) override { pVisitor->VisitImageState(this); }
    void Interpolate(const MNU_SInterpolationFrame& frame) override;
    void CopyFrom(const MNU_CStateBase& other) override;

    int16_t m_wCenterX = 5;
    int16_t m_wCenterY = 5;
    float m_fTilingU = 1.0f;
    float m_fTilingV = 1.0f;
    float m_fOffsetU = 0.0f;
    float m_fOffsetV = 0.0f;
    uint32_t m_aulColors[4] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
};

// Adds the text's colours, height and offsets to the rectangle.
class MNU_CTextState : public MNU_CRectState
{
public:
    void Accept(MNU_CWidgetVisitor* pVisitor) override { pVisitor->VisitTextState(this); }
    void Interpolate(const MNU_SInterpolationFrame& frame) override;
    void CopyFrom(const MNU_CStateBase& other) override;

    uint32_t m_ulColor = 0xFFFFFFFF;
    uint32_t m_ulShadowColor = 0xFFFFFFFF;
    // Distance between baselines; divided by the font's nominal size it gives the drawing scale.
    float m_fHeight = 10.0f;
    int8_t m_cShadowX = 0; // to the right
    int8_t m_cShadowY = 0; // upward
    // Fraction of the whole text height by which the lines are raised: 0.5 with two lines of
    // height 10 raises them by 10.
    float m_fVerticalOffset = 0.0f;
};

// One interpolated value of the frame, truncated toward zero into the type's
// range; colours are interpolated byte by byte.
int16_t MNU_InterpolateShort(int16_t a, int16_t b, const MNU_SInterpolationFrame& frame);
int8_t MNU_InterpolateByte(int8_t a, int8_t b, const MNU_SInterpolationFrame& frame);
uint32_t MNU_InterpolateColor(uint32_t a, uint32_t b, const MNU_SInterpolationFrame& frame);
