// The widget base: draws an element and reacts to its input. The base passes
// every event to the element's handlers and answers false.
#pragma once

#include "MNU_Events.h"
#include "MNU_State.h"
#include "MNU_Visitor.h"

#include <cstdint>

struct MNU_SRect
{
    int16_t m_wX0 = 0;
    int16_t m_wX1 = 0;
    int16_t m_wY0 = 0;
    int16_t m_wY1 = 0;
};

class MNU_CWidget : public MNU_CVisitable
{
public:
    // Takes ownership of the display state.
    explicit MNU_CWidget(MNU_CStateBase* pState) : m_pState(pState) {}
    ~MNU_CWidget() override;
    MNU_CWidget(const MNU_CWidget&) = delete;
    MNU_CWidget& operator=(const MNU_CWidget&) = delete;

    void Accept(MNU_CWidgetVisitor*) override {}
    virtual void Draw() = 0;
    virtual int GetType() const = 0;
    // Rect-state types copy their rectangle; others leave the output alone.
    virtual void GetRect(MNU_SRect& rect) const;
    virtual void Update(float /*fTime*/) {}
    virtual bool OnKeyDown(MNU_CElement* pElement, const MNU_SKeyEvent& event);
    virtual bool OnKeyUp(MNU_CElement* pElement, const MNU_SKeyEvent& event);
    // True keeps the page's focus as the widget left it.
    virtual bool OnPointerDown(MNU_CElement* pElement, const MNU_SPointerEvent& event);
    virtual bool OnPointerUp(MNU_CElement* pElement, const MNU_SPointerEvent& event);
    virtual bool OnDoubleClick(MNU_CElement* pElement, const MNU_SPointerEvent& event);
    virtual bool OnPointerMove(MNU_CElement* pElement, const MNU_SPointerEvent& event);
    virtual bool OnPointerEnter(MNU_CElement* pElement);
    virtual bool OnPointerLeave(MNU_CElement* pElement);
    virtual void OnStateChanged(MNU_CElement*) {}
    virtual bool CapturesPointer() const { return false; }
    virtual void GetHotSpot(int16_t& x, int16_t& y) const;

    MNU_CStateBase* GetState() const { return m_pState; }

protected:
    // Widgets that draw, measure or drive other areas may meet themselves
    // again through links in the data; a second entry is refused.
    enum eBusy : uint8_t
    {
        BUSY_MEASURING = 1 << 0,
        BUSY_DRAWING = 1 << 1,
        BUSY_UPDATING = 1 << 2
    };
    class CBusy
    {
    public:
        CBusy(const MNU_CWidget* pWidget, uint8_t ucBit)
            : m_pWidget(pWidget), m_ucBit(ucBit), m_bEntered((pWidget->m_ucBusy & ucBit) == 0)
        {
            pWidget->m_ucBusy = static_cast<uint8_t>(pWidget->m_ucBusy | ucBit);
        }
        ~CBusy()
        {
            if (m_bEntered)
                m_pWidget->m_ucBusy = static_cast<uint8_t>(m_pWidget->m_ucBusy & ~m_ucBit);
        }
        CBusy(const CBusy&) = delete;
        CBusy& operator=(const CBusy&) = delete;
        explicit operator bool() const { return m_bEntered; }

    private:
        const MNU_CWidget* m_pWidget;
        uint8_t m_ucBit;
        bool m_bEntered;
    };

    MNU_CStateBase* m_pState;
    mutable uint8_t m_ucBusy = 0;
};
