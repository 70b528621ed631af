// The menu library's root: the loaded packages and the page stack, and the
// factory, interpolator and font server singletons for its lifetime.
#pragma once

#include "MNU_PageStack.h"

#include <cstdint>
#include <list>
#include <string>

class MNU_CPackage;
class MNU_CWidgetFactory;
class MNU_CVisitorFactory;
class FNT_CFontFactory;

// The engine binding's factories (its library, torviEngine, also makes the
// menu system's default constructor).
MNU_CVisitorFactory* MNU_CreateEngineVisitorFactory();
MNU_CWidgetFactory* MNU_CreateEngineWidgetFactory();
FNT_CFontFactory* FNT_CreateEngineFontFactory();

// The current page size in menu units, set by every package load.
extern int16_t MNU_g_wPageWidth;
extern int16_t MNU_g_wPageHeight;

class MNU_CMenuSystem
{
public:
    // With the engine binding's factories.
    MNU_CMenuSystem();
    // Takes ownership of the three factories.
    MNU_CMenuSystem(MNU_CVisitorFactory* pVisitorFactory, MNU_CWidgetFactory* pWidgetFactory,
                    FNT_CFontFactory* pFontFactory);
    MNU_CMenuSystem(const MNU_CMenuSystem&) = delete;
    MNU_CMenuSystem& operator=(const MNU_CMenuSystem&) = delete;
    ~MNU_CMenuSystem();

    MNU_CPackage* LoadPackage(const std::string& strRootFolder, const char* szFileName);
    void UnloadPackage(MNU_CPackage*& pPackage);
    void Shutdown();

    MNU_CPageStack* GetPageStack() { return &m_PageStack; }
    const std::list<MNU_CPackage*>& GetPackages() const { return m_Packages; }

    static MNU_CMenuSystem* m_pInstance;

private:
    void Build(MNU_CVisitorFactory* pVisitorFactory, MNU_CWidgetFactory* pWidgetFactory,
               FNT_CFontFactory* pFontFactory);

    std::list<MNU_CPackage*> m_Packages;
    MNU_CPageStack m_PageStack{true, true};
    bool m_bShutDown = false;
};
