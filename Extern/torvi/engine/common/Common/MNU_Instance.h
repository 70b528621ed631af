// Instances show an area of a package at their element's place: the area
// instance just draws it, button instances drive a button template with
// their element's state and put their own caption and material into it.
#pragma once

#include "MNU_Check.h"
#include "MNU_Link.h"
#include "MNU_State.h"
#include "MNU_Util.h"
#include "MNU_Widget.h"

#include <cstdint>
#include <string>

class MNU_CFocusable;

class MNU_CAreaInstance : public MNU_CWidget
{
public:
    MNU_CAreaInstance() : MNU_CWidget(new MNU_CState) {}

    void Accept(MNU_CWidgetVisitor* pVisitor) override { pVisitor->VisitAreaInstance(this); }
    void Draw() override;
    int GetType() const override { return MNU_WT_AREAINST; }
    void GetRect(MNU_SRect& rect) const override;
    void Update(float fTime) override;

    MNU_CArea* GetLinkedArea() const { return m_Link.GetArea(); }
    const MNU_CState* GetPositionState() const { return static_cast<const MNU_CState*>(m_pState); }

    bool m_bSynchronized = false;
    MNU_CAreaLink m_Link;
};

class MNU_CButtonInstance : public MNU_CAreaInstance
{
public:
    void Accept(MNU_CWidgetVisitor* pVisitor) override { pVisitor->VisitButtonInstance(this); }
    void Draw() override;
    int GetType() const override { return MNU_WT_BUTTONINST; }
    void GetRect(MNU_SRect& rect) const override;
    bool OnKeyDown(MNU_CElement* pElement, const MNU_SKeyEvent& event) override;
    bool OnKeyUp(MNU_CElement* pElement, const MNU_SKeyEvent& event) override;
    bool OnPointerDown(MNU_CElement* pElement, const MNU_SPointerEvent& event) override;
    bool OnPointerUp(MNU_CElement* pElement, const MNU_SPointerEvent& event) override;
    bool OnPointerEnter(MNU_CElement* pElement) override;
    bool OnPointerLeave(MNU_CElement* pElement) override;
    void OnStateChanged(MNU_CElement* pElement) override;

    float m_fAreaTime = 0.0f;
    std::u16string m_Label;
    MNU_CMaterial* m_pMaterial = nullptr;
};

class MNU_CCheckBoxInstance : public MNU_CButtonInstance
{
public:
    void Accept(MNU_CWidgetVisitor* pVisitor) override { pVisitor->VisitCheckBoxInstance(this); }
    int GetType() const override { return MNU_WT_CHECKBOXINST; }
};

class MNU_CRadioButtonInstance : public MNU_CButtonInstance
{
public:
    void Accept(MNU_CWidgetVisitor* pVisitor) override { pVisitor->VisitRadioButtonInstance(this); }
    int GetType() const override { return MNU_WT_RADIOBUTTONINST; }
};

class MNU_CPlaceholder : public MNU_CWidget
{
public:
    MNU_CPlaceholder() : MNU_CWidget(new MNU_CRectState) {}

    void Accept(MNU_CWidgetVisitor* pVisitor) override { pVisitor->VisitPlaceholder(this); }
    void Draw() override {}
    int GetType() const override { return MNU_WT_PLACEHOLDER; }
};

// Sets the caption and material overrides for the children of one template
// while it lives; an empty caption sets none.
class MNU_COverrides
{
public:
    MNU_COverrides(const std::u16string* pLabel, MNU_CMaterial* pMaterial);
    ~MNU_COverrides();
    MNU_COverrides(const MNU_COverrides&) = delete;
    MNU_COverrides& operator=(const MNU_COverrides&) = delete;
};

// Helpers the composite widgets share.
namespace MNU_Compose
{
// Union of two rectangles.
void Widen(MNU_SRect& rect, const MNU_SRect& other);
// The rectangle moved by (x, y), wrapping into 16 bits.
MNU_SRect Moved(MNU_SRect rect, int64_t x, int64_t y);
// The element of a focusable widget's event (contract check "pElement").
MNU_CFocusable* Focusable(MNU_CElement* pElement);
// Edges included.
bool Inside(const MNU_SRect& rect, int16_t x, int16_t y);
// Enter (13, 128) activates, Escape (27, 129, 133) cancels; false for others.
bool ConfirmOrCancel(MNU_CFocusable* pFocusable, int iKey);
// True for BUTTON and CHECKBOX areas: those take states.
bool TakesStates(const MNU_CArea* pArea);
// Moves a BUTTON or CHECKBOX area to the pose of a state; other areas and
// states beyond the area's timings are left alone (the latter reported).
void GoToState(MNU_CArea* pArea, int iState, bool bFireActions);
// False, reported, when the display stack has no room for one more level.
bool CanNest();
// Draws the area with (x, y) pushed as a position.
void DrawAt(MNU_CArea* pArea, int16_t x, int16_t y);
} // namespace MNU_Compose
