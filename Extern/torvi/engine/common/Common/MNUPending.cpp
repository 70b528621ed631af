// The engine binding of the menu library (its image, material, pixmap font
// and package reader) and the instance, edit-box, list and slider widgets are
// built later: until then their factories make nothing, so no package loads
// and elements of those types are not created.
#include "FNT_Font.h"
#include "MNU_Factory.h"
#include "MNU_MenuSystem.h"

namespace
{
class CNoWidgets : public MNU_CWidgetFactory
{
public:
    MNU_CWidget* CreateImage() override { return nullptr; }
    MNU_CWidget* CreateText() override { return nullptr; }
    MNU_CWidget* CreatePlaceholder() override { return nullptr; }
    MNU_CMaterial* CreateMaterial() override { return nullptr; }
};

class CNoReader : public MNU_CVisitorFactory
{
public:
    MNU_CLoadVisitor* CreateLoadVisitor(MNU_CPackage*, const std::string&, MNU_CMenuSystem*) override
    {
        return nullptr;
    }
};
} // namespace

MNU_CVisitorFactory* MNU_CreateEngineVisitorFactory()
{
    return new CNoReader;
}

MNU_CWidgetFactory* MNU_CreateEngineWidgetFactory()
{
    return new CNoWidgets;
}

FNT_CFontFactory* FNT_CreateEngineFontFactory()
{
    return new FNT_CFontFactory;
}

MNU_CWidget* MNU_CreateInstanceWidget(int)
{
    return nullptr;
}

MNU_CFocusable* MNU_CreateRadioButtonElement(MNU_CWidget*)
{
    return nullptr;
}
