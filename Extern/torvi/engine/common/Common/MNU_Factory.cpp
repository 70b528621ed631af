/*
 * Turns type numbers into the menu library's objects: areas, widgets, elements, states, keyframes
 * and actions. Create sets up the single instance and has to run before GetInstance is used.
 * Images, texts, placeholders and materials come from the engine's widget factory, load visitors
 * and packages from its visitor factory, and the rest is made here with new. CreateElement builds
 * on CreateWidget, and CreateKeyframe on CreateState, so a new widget type has to be made known to
 * both chains.
 */
#include "MNU_Factory.h"

#include "MNU_Area.h"
#include "MNU_Button.h"
#include "MNU_Check.h"
#include "MNU_EditBox.h"
#include "MNU_Element.h"
#include "MNU_Instance.h"
#include "MNU_Keyframe.h"
#include "MNU_List.h"
#include "MNU_Material.h"
#include "MNU_Package.h"
#include "MNU_Slider.h"
#include "MNU_State.h"
#include "MNU_Widget.h"

MNU_CFactory* MNU_CFactory::m_pSingleton = nullptr;

namespace
{
// The widgets the library makes itself, as opposed to the engine's image,
// text and placeholder; MOVIE and unknown types are neither.
bool IsLibraryWidget(int eType)
{
    // The range test alone would let the four engine and movie types through if they lie between
    // its ends, so each is excluded by name.
    return eType >= MNU_WT_AREAINST && eType <= MNU_WT_SLIDER && eType != MNU_WT_MOVIE && eType != MNU_WT_IMAGE &&
           eType != MNU_WT_TEXT && eType != MNU_WT_PLACEHOLDER;
}
} // namespace

void MNU_CFactory::Create(MNU_CWidgetFactory* pWidgetFactory, MNU_CVisitorFactory* pVisitorFactory)
{
    MNU_ASSERT(!m_pSingleton);
    MNU_ASSERT(pWidgetFactory);
    MNU_ASSERT(pVisitorFactory);
    m_pSingleton = new MNU_CFactory(pWidgetFactory, pVisitorFactory);
}

MNU_CFactory* MNU_CFactory::GetInstance()
{
    MNU_ASSERT(m_pSingleton != NULL);
    return m_pSingleton;
}

void MNU_CFactory::Destroy()
{
    // Deleting null does nothing, so this may run without a Create; clearing the pointer lets a
    // later Create pass its assertion.
    delete m_pSingleton;
    m_pSingleton = nullptr;
}

MNU_CFactory::~MNU_CFactory()
{
    // Both factories were handed over in Create and are released with delete, so they must have
    // been made with new.
    delete m_pWidgetFactory;
    delete m_pVisitorFactory;
}

MNU_CArea* MNU_CFactory::CreateArea(int eAreaClass)
{
    switch (eAreaClass)
    {
    case MNU_AREA_PAGE:
        return new MNU_CPage;
    case MNU_AREA_AREA:
        return new MNU_CArea;
    case MNU_AREA_BUTTON:
        return new MNU_CButton;
    case MNU_AREA_CHECKBOX:
        return new MNU_CCheckBox;
    case MNU_AREA_CURSOR:
        return new MNU_CCursor;
    default:
        MNU_ASSERT(false);
        return nullptr;
    }
}

MNU_CWidget* MNU_CFactory::CreateWidget(int eWidgetType)
{
    switch (eWidgetType)
    {
    case MNU_WT_IMAGE:
        return m_pWidgetFactory->CreateImage();
    case MNU_WT_TEXT:
        return m_pWidgetFactory->CreateText();
    case MNU_WT_PLACEHOLDER:
        return m_pWidgetFactory->CreatePlaceholder();
    default:
        break;
    }
    switch (eWidgetType)
    {
    case MNU_WT_AREAINST:
        return new MNU_CAreaInstance;
    case MNU_WT_BUTTONINST:
        return new MNU_CButtonInstance;
    case MNU_WT_CHECKBOXINST:
        return new MNU_CCheckBoxInstance;
    case MNU_WT_RADIOBUTTONINST:
        return new MNU_CRadioButtonInstance;
    case MNU_WT_EDITBOX:
        return new MNU_CEditBox;
    case MNU_WT_LIST:
        return new MNU_CList;
    case MNU_WT_SLIDER:
        return new MNU_CSlider;
    default:
        MNU_ASSERT(false);
        return nullptr;
    }
}

MNU_CElement* MNU_CFactory::CreateElement(int eWidgetType)
{
    if (eWidgetType < 0 || eWidgetType > MNU_WT_SLIDER || eWidgetType == MNU_WT_MOVIE)
        MNU_ASSERT(false);
    // The widget comes first because the element's constructor takes ownership of it. A null
    // widget, from an unknown type or from the engine's factory, yields no element.
    MNU_CWidget* pWidget = CreateWidget(eWidgetType);
    if (!pWidget)
        return nullptr;
    // Widgets whose events go through MNU_Compose::Focusable need an element derived from
    // MNU_CFocusable, because that helper casts without a runtime check. A new focusable widget
    // type therefore needs its own case here; the default gives it a plain element.
    switch (eWidgetType)
    {
    case MNU_WT_BUTTONINST:
    case MNU_WT_EDITBOX:
    case MNU_WT_LIST:
    case MNU_WT_SLIDER:
        return new MNU_CFocusable(pWidget);
    case MNU_WT_CHECKBOXINST:
        return new MNU_CCheckable(pWidget);
    case MNU_WT_RADIOBUTTONINST:
        return new MNU_CRadioButton(pWidget);
    default:
        return new MNU_CElement(pWidget);
    }
}

MNU_CStateBase* MNU_CFactory::CreateState(int eWidgetType)
{
    // The state class has to match the one the widget creates for itself, such as MNU_CState for
    // the instances, since widgets cast their state pointer to that class without a check.
    switch (eWidgetType)
    {
    case MNU_WT_IMAGE:
        return new MNU_CImageState;
    case MNU_WT_TEXT:
        return new MNU_CTextState;
    case MNU_WT_PLACEHOLDER:
        return new MNU_CRectState;
    default:
        if (!IsLibraryWidget(eWidgetType))
            MNU_ASSERT(false);
        return new MNU_CState;
    }
}

MNU_CKeyframe* MNU_CFactory::CreateKeyframe(int eWidgetType)
{
    MNU_CStateBase* pState = CreateState(eWidgetType);
    return pState ? new MNU_CKeyframe(pState) : nullptr;
}

MNU_CAction* MNU_CFactory::CreateAction(int eAction)
{
    // A new action has a null target, and its Run does nothing until the target is set from its
    // link.
    switch (eAction)
    {
    case MNU_ACTION_GOTOFRAME:
        return new MNU_CGotoFrameAction;
    case MNU_ACTION_STOP:
        return new MNU_CStopAction;
    case MNU_ACTION_CONTINUE:
        return new MNU_CContinueAction;
    default:
        MNU_ASSERT(false);
        return nullptr;
    }
}

MNU_CLoadVisitor* MNU_CFactory::CreateVisitor(MNU_CPackage* pPackage, const std::string& strRootFolder,
                                              MNU_CMenuSystem* pMenuSystem)
{
    return m_pVisitorFactory->CreateLoadVisitor(pPackage, strRootFolder, pMenuSystem);
}

MNU_CMaterial* MNU_CFactory::CreateMaterial()
{
    return m_pWidgetFactory->CreateMaterial();
}

MNU_CPackage* MNU_CVisitorFactory::CreatePackage(const char* szName)
{
    return new MNU_CPackage(szName);
}

MNU_CPackage* MNU_CFactory::CreatePackage(const char* szName)
{
    return m_pVisitorFactory->CreatePackage(szName);
}
