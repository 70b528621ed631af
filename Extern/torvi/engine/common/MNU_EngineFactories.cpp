// The engine's factories, which the menu system installs when it is made
// without factories of its own.
#include "FNT_PixmapFontKesh.h"
#include "MNU_Check.h"
#include "MNU_Factory.h"
#include "MNU_ImageKesh.h"
#include "MNU_Instance.h"
#include "MNU_LoadVisitorKesh.h"
#include "MNU_MaterialKesh.h"
#include "MNU_MenuSystem.h"
#include "MNU_PackageKesh.h"
#include "MNU_Text.h"
#include "PCLog.h"

namespace
{
// Creates the engine's own image and material, and the plain text and placeholder widgets. Each
// call returns a new object and keeps no pointer to it.
class CEngineWidgets : public MNU_CWidgetFactory
{
public:
    MNU_CWidget* CreateImage() override { return new MNU_CImageKesh; }
    MNU_CWidget* CreateText() override { return new MNU_CText; }
    MNU_CWidget* CreatePlaceholder() override { return new MNU_CPlaceholder; }
    MNU_CMaterial* CreateMaterial() override { return new MNU_CMaterialKesh; }
};

// Creates the reader that looks in the data archive first, and the package it fills.
class CEngineReaders : public MNU_CVisitorFactory
{
public:
    MNU_CLoadVisitor* CreateLoadVisitor(MNU_CPackage* pPackage, const std::string& strRootFolder,
                                        MNU_CMenuSystem* pMenuSystem) override
    {
        return new MNU_CLoadVisitorKesh(pPackage, strRootFolder, pMenuSystem);
    }
    MNU_CPackage* CreatePackage(const char* szName) override { return new MNU_CPackageKesh(szName); }
};

class CEngineFonts : public FNT_CFontFactory
{
public:
    FNT_CFont* CreateFont(int eKind) override
    {
        // The pixmap kind alone is replaced here; other kinds go to the base factory.
        if (eKind == FNT_KIND_PIXMAP)
            return new FNT_CPixmapFontKesh;
        return FNT_CFontFactory::CreateFont(eKind);
    }
};

void LogMenuError(const char* szLine)
{
    // The line is passed as an argument, so a percent sign in menu data is not taken for a format.
    PCLog_Printf("%s", szLine);
}
} // namespace

MNU_CVisitorFactory* MNU_CreateEngineVisitorFactory()
{
    return new CEngineReaders;
}

MNU_CWidgetFactory* MNU_CreateEngineWidgetFactory()
{
    return new CEngineWidgets;
}

FNT_CFontFactory* FNT_CreateEngineFontFactory()
{
    return new CEngineFonts;
}

// The body runs after the delegated constructor has finished, so this sink is not yet in place for
// errors reported while that constructor runs.
MNU_CMenuSystem::MNU_CMenuSystem()
    : MNU_CMenuSystem(MNU_CreateEngineVisitorFactory(), MNU_CreateEngineWidgetFactory(), FNT_CreateEngineFontFactory())
{
    // Menu data errors go to the game's log.
    MNU_SetErrorSink(LogMenuError);
}
