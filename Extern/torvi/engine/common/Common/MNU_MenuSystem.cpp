/*
 * Creates the menu library's singletons, keeps the list of loaded packages and tears both down in
 * order. Loading has two stages: the visitor first parses the file, then the package accepts it to
 * be filled in. A package joins the list only after that, and the list decides what shutdown
 * deletes.
 */
#include "MNU_MenuSystem.h"

#include "FNT_FontServer.h"
#include "MNU_Factory.h"
#include "MNU_Interpolator.h"
#include "MNU_LoadVisitor.h"
#include "MNU_Package.h"

int16_t MNU_g_wPageWidth = 640;
int16_t MNU_g_wPageHeight = 480;

MNU_CMenuSystem* MNU_CMenuSystem::m_pInstance = nullptr;

MNU_CMenuSystem::MNU_CMenuSystem(MNU_CVisitorFactory* pVisitorFactory, MNU_CWidgetFactory* pWidgetFactory,
                                 FNT_CFontFactory* pFontFactory)
{
    MNU_CFactory::Create(pWidgetFactory, pVisitorFactory);
    MNU_CInterpolator::Create();
    FNT_CFontServer::Create(pFontFactory);
    m_pInstance = this;
}

MNU_CMenuSystem::~MNU_CMenuSystem()
{
    if (!m_bShutDown)
        Shutdown();
    // A system constructed later may have taken over the pointer, so it is cleared only when it
    // still refers to this one.
    if (m_pInstance == this)
        m_pInstance = nullptr;
}

MNU_CPackage* MNU_CMenuSystem::LoadPackage(const std::string& strRootFolder, const char* szFileName)
{
    MNU_CPackage* pPackage = MNU_CFactory::GetInstance()->CreatePackage(szFileName);
    MNU_CLoadVisitor* pVisitor = MNU_CFactory::GetInstance()->CreateVisitor(pPackage, strRootFolder, this);
    if (!pVisitor || !pVisitor->LoadFile(szFileName))
    {
        // The visitor may be null here, which delete ignores.
        delete pVisitor;
        delete pPackage;
        return nullptr;
    }
    pPackage->Accept(pVisitor);
    m_Packages.push_back(pPackage);
    // The page size follows the latest load; unloading does not restore the earlier one.
    MNU_g_wPageWidth = pPackage->m_wPageWidth;
    MNU_g_wPageHeight = pPackage->m_wPageHeight;
    delete pVisitor;
    return pPackage;
}

void MNU_CMenuSystem::UnloadPackage(MNU_CPackage*& pPackage)
{
    // Taken off the list first, so that Shutdown cannot delete it again.
    m_Packages.remove(pPackage);
    delete pPackage;
    pPackage = nullptr;
}

void MNU_CMenuSystem::Shutdown()
{
    if (m_bShutDown)
        return;
    m_bShutDown = true;
    // Packages first: they hand their fonts back to the server.
    for (MNU_CPackage* pPackage : m_Packages)
        delete pPackage;
    m_Packages.clear();
    FNT_CFontServer::Destroy();
    MNU_CInterpolator::Destroy();
    MNU_CFactory::Destroy();
    m_PageStack.FreeStorage();
}
