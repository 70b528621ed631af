// Elements pair a widget with its keyframes; focusable elements add focus,
// five display states, neighbours and element handlers.
#pragma once

#include "MNU_Handlers.h"
#include "MNU_Util.h"
#include "MNU_Visitor.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class MNU_CWidget;
class MNU_CKeyframe;

class MNU_CElement : public MNU_CVisitable
{
public:
    // The size counts the terminator, so a name has at most 31 characters.
    static constexpr int MAX_NAME = 32;

    // Takes ownership of the widget.
    explicit MNU_CElement(MNU_CWidget* pWidget);
    ~MNU_CElement() override;
    // A copy would hold the same m_pWidget pointer, and an element owns its widget, so copying is
    // ruled out.
    MNU_CElement(const MNU_CElement&) = delete;
    MNU_CElement& operator=(const MNU_CElement&) = delete;

    void Accept(MNU_CWidgetVisitor* pVisitor) override { pVisitor->VisitElement(this); }

    void SetName(const char* szName);
    const char* GetName() const { return m_szName; }
    MNU_CWidget* GetWidget() const { return m_pWidget; }

    void SetTime(float fTime, int32_t iFrameDurationMs, bool bFireActions);
    int FindKeyframe(float fTime, int32_t iFrameDurationMs) const;
    void Draw();
    void AddKeyframe(MNU_CKeyframe* pKeyframe);
    void AddDrawHandler(MNU_CDrawHandler* pHandler);
    const std::vector<MNU_CKeyframe*>& GetKeyframes() const { return m_Keyframes; }

    bool m_bVisible = true;
    int32_t m_iCurrentFrame = 0;

protected:
    // Filled with zeros, so GetName gives an empty string until a name is set.
    char m_szName[MAX_NAME] = {};
    MNU_CWidget* m_pWidget;
    std::vector<MNU_CKeyframe*> m_Keyframes;
    std::vector<MNU_CDrawHandler*> m_DrawHandlers;
};

class MNU_CFocusable : public MNU_CElement
{
public:
    static constexpr int NB_STATES = 5;
    // Bits that can be set together, unlike the single value of eState: an enabled element under
    // the pointer holds ENABLED | OVER, which is 2 + 16 = 18.
    enum eFlags : uint8_t
    {
        DEFAULT = 1 << 0,
        ENABLED = 1 << 1,
        PRESSED = 1 << 2,
        SELECTED = 1 << 3,
        OVER = 1 << 4
    };
    // The values index a button template's m_Timings by way of MNU_Compose::GoToState, so their
    // order matters: E_STATE_DISABLED is 2 and needs a template with at least three timings.
    enum eState
    {
        E_STATE_ENABLED,
        E_STATE_PRESSED,
        E_STATE_DISABLED,
        E_STATE_SELECTED,
        E_STATE_OVER
    };

    explicit MNU_CFocusable(MNU_CWidget* pWidget);

    void Accept(MNU_CWidgetVisitor* pVisitor) override { pVisitor->VisitFocusable(this); }
    virtual int GetState() const;
    virtual void Focus();
    virtual void Unfocus();
    // MNU_CRadioButton overrides this to check itself before the handlers hear of it.
    virtual void Activate();
    virtual void Cancel();

    void SetEnabled(bool bEnabled);
    void SetPressed(bool bPressed);
    void SetSelected(bool bSelected);
    void SetOver(bool bOver);
    void SetDefault(bool bDefault);
    bool IsEnabled() const { return (m_ucFlags & ENABLED) != 0; }
    bool IsSelected() const { return (m_ucFlags & SELECTED) != 0; }
    bool IsDefault() const { return (m_ucFlags & DEFAULT) != 0; }
    uint8_t GetFlags() const { return m_ucFlags; }

    void AddHandler(MNU_CHandler* pHandler);
    // Tells the handlers, last added first, until one answers true.
    template <class TCall>
    bool NotifyHandlers(TCall call)
    {
        // The walk holds iterators into m_Handlers, so call must not add a handler to this element
        // while it runs.
        return MNU_Notify(m_Handlers, call);
    }

    MNU_CElement* MoveFocus(int eDirection);
    // eDirection is not checked and must lie from 0 to MNU_NB_DIRECTIONS - 1; null means there is
    // no neighbour that way.
    MNU_CElement* GetNeighbor(int eDirection) const { return m_apNeighbors[eDirection]; }
    void SetNeighbor(int eDirection, MNU_CElement* pElement) { m_apNeighbors[eDirection] = pElement; }

    // Neighbour names as read, freed once solved.
    std::unique_ptr<std::array<std::string, MNU_NB_DIRECTIONS>> m_NeighborTags;

protected:
    // Applies an accepted change of flags and tells the widget.
    void ChangeFlags(uint8_t ucFlags);

    uint8_t m_ucFlags = ENABLED;
    // These links also define radio groups: MNU_CRadioButton::SetChecked unchecks the radio
    // buttons it can reach through them, so a changed link can change a group.
    MNU_CElement* m_apNeighbors[MNU_NB_DIRECTIONS] = {};
    std::vector<MNU_CHandler*> m_Handlers;
};
