// Every object of the library is made here; the engine binding plugs in the
// widgets, the material and the package reader it owns.
#pragma once

#include "MNU_Visitor.h"

#include <string>

class MNU_CWidget;
class MNU_CMenuSystem;

class MNU_CWidgetFactory
{
public:
    virtual ~MNU_CWidgetFactory() = default;
    virtual MNU_CWidget* CreateImage() = 0;
    virtual MNU_CWidget* CreateText() = 0;
    virtual MNU_CWidget* CreatePlaceholder() = 0;
    virtual MNU_CMaterial* CreateMaterial() = 0;
};

class MNU_CVisitorFactory
{
public:
    virtual ~MNU_CVisitorFactory() = default;
    virtual MNU_CLoadVisitor* CreateLoadVisitor(MNU_CPackage* pPackage, const std::string& strRootFolder,
                                                MNU_CMenuSystem* pMenuSystem) = 0;
    virtual MNU_CWidgetVisitor* CreateSecondVisitor() { return nullptr; }
    // The package a load fills; the engine has a class of its own.
    virtual MNU_CPackage* CreatePackage(const char* szName);
};

class MNU_CFactory
{
public:
    // Takes ownership of both factories.
    static void Create(MNU_CWidgetFactory* pWidgetFactory, MNU_CVisitorFactory* pVisitorFactory);
    static MNU_CFactory* GetInstance();
    static void Destroy();
    static MNU_CFactory* m_pSingleton;

    MNU_CArea* CreateArea(int eAreaClass);
    MNU_CElement* CreateElement(int eWidgetType);
    MNU_CWidget* CreateWidget(int eWidgetType);
    MNU_CStateBase* CreateState(int eWidgetType);
    MNU_CKeyframe* CreateKeyframe(int eWidgetType);
    MNU_CAction* CreateAction(int eAction);
    MNU_CLoadVisitor* CreateVisitor(MNU_CPackage* pPackage, const std::string& strRootFolder,
                                    MNU_CMenuSystem* pMenuSystem);
    MNU_CMaterial* CreateMaterial();
    MNU_CPackage* CreatePackage(const char* szName);

private:
    MNU_CFactory(MNU_CWidgetFactory* pWidgetFactory, MNU_CVisitorFactory* pVisitorFactory)
        : m_pWidgetFactory(pWidgetFactory), m_pVisitorFactory(pVisitorFactory)
    {
    }
    ~MNU_CFactory();

    MNU_CWidgetFactory* m_pWidgetFactory;
    MNU_CVisitorFactory* m_pVisitorFactory;
};
