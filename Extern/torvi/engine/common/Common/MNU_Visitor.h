// One visit per object kind, so the package reader and the link solver walk
// the object model without type tests. Every visit is empty here.
#pragma once

// Declares a visitor with one virtual method per kind of object, and the interface through which
// an object receives it. A caller hands a visitor to Accept, and the object's override calls the
// method for its own kind, as MNU_CText does with VisitText. A visitor therefore overrides just
// the kinds it handles. Forward declarations are enough here because the methods take pointers and
// never look inside them.
class MNU_CPackage;
class MNU_CText;
class MNU_CImage;
class MNU_CList;
class MNU_CEditBox;
class MNU_CPlaceholder;
class MNU_CSlider;
class MNU_CAreaInstance;
class MNU_CButtonInstance;
class MNU_CCheckBoxInstance;
class MNU_CRadioButtonInstance;
class MNU_CArea;
class MNU_CPage;
class MNU_CButton;
class MNU_CCheckBox;
class MNU_CCursor;
class MNU_CElement;
class MNU_CKeyframe;
class MNU_CStateBase;
class MNU_CRectState;
class MNU_CState;
class MNU_CTextState;
class MNU_CImageState;
class MNU_CFocusable;
class MNU_CCheckable;
class MNU_CRadioButton;
class MNU_CAreaLink;
class MNU_CMaterial;
class MNU_CAction;
class FNT_CFont;
class FNT_CPixmapFont;
class FNT_CExternalFont;
class MNU_CLoadVisitor;

class MNU_CWidgetVisitor
{
public:
    virtual ~MNU_CWidgetVisitor() = default;
    virtual void VisitPackage(MNU_CPackage*) {}
    virtual void VisitText(MNU_CText*) {}
    virtual void VisitImage(MNU_CImage*) {}
    virtual void VisitList(MNU_CList*) {}
    virtual void VisitEditBox(MNU_CEditBox*) {}
    virtual void VisitPlaceholder(MNU_CPlaceholder*) {}
    virtual void VisitSlider(MNU_CSlider*) {}
    virtual void VisitAreaInstance(MNU_CAreaInstance*) {}
    virtual void VisitButtonInstance(MNU_CButtonInstance*) {}
    virtual void VisitCheckBoxInstance(MNU_CCheckBoxInstance*) {}
    virtual void VisitRadioButtonInstance(MNU_CRadioButtonInstance*) {}
    virtual void VisitArea(MNU_CArea*) {}
    virtual void VisitPage(MNU_CPage*) {}
    virtual void VisitButton(MNU_CButton*) {}
    virtual void VisitCheckBox(MNU_CCheckBox*) {}
    virtual void VisitCursor(MNU_CCursor*) {}
    virtual void VisitElement(MNU_CElement*) {}
    virtual void VisitKeyframe(MNU_CKeyframe*) {}
    virtual void VisitStateBase(MNU_CStateBase*) {}
    virtual void VisitRectState(MNU_CRectState*) {}
    virtual void VisitState(MNU_CState*) {}
    virtual void VisitTextState(MNU_CTextState*) {}
    virtual void VisitImageState(MNU_CImageState*) {}
    virtual void VisitFocusable(MNU_CFocusable*) {}
    // Takes a MNU_CCheckable, while VisitCheckBox takes a MNU_CCheckBox and VisitCheckBoxInstance
    // a MNU_CCheckBoxInstance; an override with the wrong parameter type would hide the method
    // instead of replacing it.
    virtual void VisitCheckBoxElement(MNU_CCheckable*) {}
    virtual void VisitRadioButtonElement(MNU_CRadioButton*) {}
    virtual void VisitAreaLink(MNU_CAreaLink*) {}
    virtual void VisitMaterial(MNU_CMaterial*) {}
    // The three action visits share one parameter type, so the method called is what tells the
    // kinds apart.
    virtual void VisitGotoFrameAction(MNU_CAction*) {}
    virtual void VisitContinueAction(MNU_CAction*) {}
    virtual void VisitStopAction(MNU_CAction*) {}
    virtual void VisitFont(FNT_CFont*) {}
    virtual void VisitPixmapFont(FNT_CPixmapFont*) {}
    virtual void VisitExternalFont(FNT_CExternalFont*) {}
};

class MNU_CVisitable
{
public:
    virtual ~MNU_CVisitable() = default;
    // MNU_CWidget overrides this with an empty body, so a widget class that adds no override of
    // its own is passed over silently.
    virtual void Accept(MNU_CWidgetVisitor* pVisitor) = 0;
};
