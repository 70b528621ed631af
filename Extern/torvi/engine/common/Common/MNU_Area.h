// Areas: named lists of elements with a clock of their own; pages are areas
// shown on the page stack, cursors are areas drawn at the pointer.
#pragma once

#include "MNU_Events.h"
#include "MNU_Handlers.h"
#include "MNU_Util.h"
#include "MNU_Visitor.h"
#include "MNU_Widget.h"

#include <cstdint>
#include <vector>

// Owns its elements through raw pointers and deletes them in the destructor. The time given to
// SetTime is shared by all of them, while each keeps its own keyframes.
class MNU_CArea : public MNU_CVisitable
{
public:
    static constexpr int MAX_NAME = 32;

    MNU_CArea() = default;
    ~MNU_CArea() override;
    // A copy would hold the same element pointers and delete them a second time.
    MNU_CArea(const MNU_CArea&) = delete;
    MNU_CArea& operator=(const MNU_CArea&) = delete;

    // Each subclass overrides this to call the visit method for its own type.
    void Accept(MNU_CWidgetVisitor* pVisitor) override { pVisitor->VisitArea(this); }
    virtual void Update(float fDt);
    virtual void Draw();
    virtual int GetType() const { return MNU_AREA_AREA; }

    void SetName(const char* szName);
    const char* GetName() const { return m_szName; }
    void SetTime(float fTime, bool bFireActions);
    float GetTime() const { return m_fTime; }
    void SetVisible(bool bVisible, bool bRecursive);
    void GetBounds(MNU_SRect& rect) const;
    // Takes ownership of the element.
    void AddElement(MNU_CElement* pElement);
    // Deletes the element.
    void RemoveElement(MNU_CElement* pElement);
    const std::vector<MNU_CElement*>& GetElements() const { return m_Elements; }

    int32_t m_iFrameDuration = 100; // ms
    // Gates Update only; SetTime moves the area whether it plays or not.
    bool m_bPlaying = false;
    bool m_bVisible = true;

protected:
    char m_szName[MAX_NAME] = {};
    // In drawing order, back to front.
    std::vector<MNU_CElement*> m_Elements;
    // In seconds, while the frame duration is in milliseconds.
    float m_fTime = 0.0f;
};

// An area whose drawing is shifted by its hot spot.
class MNU_CCursor : public MNU_CArea
{
public:
    void Accept(MNU_CWidgetVisitor* pVisitor) override { pVisitor->VisitCursor(this); }
    void Draw() override;
    int GetType() const override { return MNU_AREA_CURSOR; }

    // Added to the pointer position, so a negative value moves the picture left.
    int16_t m_wHotSpotX = 0;
    int16_t m_wHotSpotY = 0;
};

// The element pointers below refer to elements the area owns; the page never deletes through them.
class MNU_CPage : public MNU_CArea
{
public:
    void Accept(MNU_CWidgetVisitor* pVisitor) override { pVisitor->VisitPage(this); }
    void Update(float fDt) override;
    int GetType() const override { return MNU_AREA_PAGE; }

    void DrawCursor(int16_t x, int16_t y);
    void PushCursor(MNU_CCursor* pCursor, bool bPlaying);
    MNU_CCursor* RemoveCursor();

    void AddHandler(MNU_CPageHandler* pHandler);
    void AddElementHandler(MNU_CHandler* pHandler);
    void AddDrawHandler(MNU_CDrawHandler* pHandler);

    void NotifyShow();
    void NotifyHide();
    void NotifyCovered(MNU_CPage* pAbove);
    void NotifyUncovered(MNU_CPage* pLeaving);

    void RefreshFocus();
    MNU_CFocusable* ElementAt(int16_t x, int16_t y) const;

    void OnPointerDown(const MNU_SPointerEvent& event);
    void OnPointerUp(const MNU_SPointerEvent& event);
    void OnDoubleClick(const MNU_SPointerEvent& event);
    void OnPointerMove(const MNU_SPointerEvent& event);

    MNU_CFocusable* GetFocused() const { return m_pFocused; }
    // Changes the page's record only: no flag is set and no handler is called.
    void SetFocused(MNU_CFocusable* pElement) { m_pFocused = pElement; }
    MNU_CFocusable* GetHovered() const { return m_pHovered; }
    MNU_CFocusable* GetPressed() const { return m_pPressed; }
    MNU_CFocusable* GetCaptured() const { return m_pCaptured; }

private:
    MNU_CFocusable* m_pFocused = nullptr;
    MNU_CFocusable* m_pHovered = nullptr;
    // Set by a press and compared at the release to tell whether both hit the same element.
    MNU_CFocusable* m_pPressed = nullptr;
    // While set, pointer events skip the hit test and go to this element.
    MNU_CFocusable* m_pCaptured = nullptr;
    // Not owned; the page only calls them.
    std::vector<MNU_CPageHandler*> m_Handlers;
    // The last entry is the current cursor. The page does not delete cursors, and RemoveCursor
    // returns them to the caller.
    std::vector<MNU_CCursor*> m_Cursors;
};
