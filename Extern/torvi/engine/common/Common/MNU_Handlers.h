// The three ways the application hears the menus. Notifications walk the
// handlers from the last added to the first and stop at the first that
// answers true; a disabled handler is passed over.
#pragma once

#include "MNU_Events.h"

#include <vector>

class MNU_CElement;
class MNU_CPage;

class MNU_CHandler
{
public:
    virtual ~MNU_CHandler() = default;
    virtual bool OnFocus(MNU_CElement*) { return false; }
    virtual bool OnUnfocus(MNU_CElement*) { return false; }
    virtual bool OnActivate(MNU_CElement*) { return false; }
    virtual bool OnCancel(MNU_CElement*) { return false; }
    virtual bool OnKeyDown(MNU_CElement*, const MNU_SKeyEvent&) { return false; }
    virtual bool OnKeyUp(MNU_CElement*, const MNU_SKeyEvent&) { return false; }
    virtual bool OnPointerDown(MNU_CElement*, const MNU_SPointerEvent&) { return false; }
    virtual bool OnPointerUp(MNU_CElement*, const MNU_SPointerEvent&) { return false; }
    virtual bool OnDoubleClick(MNU_CElement*, const MNU_SPointerEvent&) { return false; }
    virtual bool OnPointerMove(MNU_CElement*, const MNU_SPointerEvent&) { return false; }
    virtual bool OnPointerEnter(MNU_CElement*) { return false; }
    virtual bool OnPointerLeave(MNU_CElement*) { return false; }

    bool m_bEnabled = true;
};

class MNU_CPageHandler
{
public:
    virtual ~MNU_CPageHandler() = default;
    virtual bool OnShow(MNU_CPage*) { return false; }
    virtual bool OnHide(MNU_CPage*) { return false; }
    virtual bool OnCovered(MNU_CPage*, MNU_CPage* /*pAbove*/) { return false; }
    virtual bool OnUncovered(MNU_CPage*, MNU_CPage* /*pLeaving*/) { return false; }
    virtual bool OnUpdate(MNU_CPage*, float /*fDt*/) { return false; }

    bool m_bEnabled = true;
};

class MNU_CDrawHandler
{
public:
    virtual ~MNU_CDrawHandler() = default;
    virtual bool OnPreDraw(MNU_CElement*) { return false; }
    virtual bool OnPostDraw(MNU_CElement*) { return false; }

    bool m_bEnabled = true;
};

// Last added first, until one answers true.
template <class THandler, class TCall>
bool MNU_Notify(const std::vector<THandler*>& handlers, TCall call)
{
    for (auto it = handlers.rbegin(); it != handlers.rend(); ++it)
        if ((*it)->m_bEnabled && call(*it))
            return true;
    return false;
}
