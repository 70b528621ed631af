// The engine binding of the menu library (its image, material and pixmap font
// and its reading from the data archive) is built later: until then images
// and materials are not made, fonts are the library's own, and packages are
// read from disk by the library's reader.
#include "FNT_Font.h"
#include "MNU_Factory.h"
#include "MNU_Instance.h"
#include "MNU_LoadVisitor.h"
#include "MNU_MenuSystem.h"
#include "MNU_Text.h"

namespace
{
class CLibraryWidgets : public MNU_CWidgetFactory
{
public:
    MNU_CWidget* CreateImage() override { return nullptr; }
    MNU_CWidget* CreateText() override { return new MNU_CText; }
    MNU_CWidget* CreatePlaceholder() override { return new MNU_CPlaceholder; }
    MNU_CMaterial* CreateMaterial() override { return nullptr; }
};

class CDiskReader : public MNU_CVisitorFactory
{
public:
    MNU_CLoadVisitor* CreateLoadVisitor(MNU_CPackage* pPackage, const std::string& strRootFolder,
                                        MNU_CMenuSystem* pMenuSystem) override
    {
        return new MNU_CLoadVisitor(pPackage, strRootFolder, &pMenuSystem->GetPackages());
    }
};
} // namespace

MNU_CVisitorFactory* MNU_CreateEngineVisitorFactory()
{
    return new CDiskReader;
}

MNU_CWidgetFactory* MNU_CreateEngineWidgetFactory()
{
    return new CLibraryWidgets;
}

FNT_CFontFactory* FNT_CreateEngineFontFactory()
{
    return new FNT_CFontFactory;
}
