/*
 * Owns a package's areas, materials and substitute fonts, which are deleted with it, while its
 * listed fonts are released to the font server. Font lookup tries the substitutes before that
 * list. A null name is looked up as an empty one among the substitutes and matches nothing in the
 * list.
 */
#include "MNU_Package.h"

#include "FNT_FontServer.h"
#include "MNU_Area.h"
#include "MNU_Check.h"
#include "MNU_Material.h"

#include <cstring>

MNU_CPackage::MNU_CPackage(const char* szName)
{
    MNU_ASSERT(szName);
    MNU_ASSERT(strlen(szName) < MAX_NAME);
    SetName(szName);
}

MNU_CPackage::~MNU_CPackage()
{
    for (MNU_CArea* pArea : m_Areas)
        delete pArea;
    for (MNU_CMaterial* pMaterial : m_Materials)
        delete pMaterial;
    for (auto& substitute : m_Substitutes)
        delete substitute.second;
    // The server may already be gone at a late shutdown; its own check then
    // reports the fonts still counted.
    if (FNT_CFontServer::m_pSingleton)
        for (FNT_CFont* pFont : m_Fonts)
            FNT_CFontServer::m_pSingleton->ReleaseFont(pFont);
}

void MNU_CPackage::SetName(const char* szName)
{
    // strncpy writes no terminator when the name fills the space, so the last byte is set
    // separately.
    std::strncpy(m_szName, szName ? szName : "", MAX_NAME - 1);
    m_szName[MAX_NAME - 1] = '\0';
}

FNT_CFont* MNU_CPackage::FindSubstitute(const char* szName) const
{
    auto it = m_Substitutes.find(szName ? szName : "");
    return it == m_Substitutes.end() ? nullptr : it->second;
}

FNT_CFont* MNU_CPackage::FindFont(const char* szName) const
{
    if (FNT_CFont* pSubstitute = FindSubstitute(szName))
        return pSubstitute;
    for (FNT_CFont* pFont : m_Fonts)
        if (szName && std::strcmp(pFont->GetName(), szName) == 0)
            return pFont;
    return nullptr;
}

void MNU_CPackage::AddSubstitute(const char* szName, FNT_CFont* pSubstitute)
{
    MNU_ASSERT(pSubstitute);
    // The first substitute for a name stays; a later one is deleted here, so the caller must not
    // use it afterwards.
    if (!m_Substitutes.emplace(szName ? szName : "", pSubstitute).second)
        delete pSubstitute;
}

void MNU_CPackage::SetDefaultMaterial(MNU_CMaterial* pMaterial)
{
    // Each material receives the new and the previous default, so the member changes only after
    // the loop.
    for (MNU_CMaterial* pEach : m_Materials)
        pEach->ShareTexture(pMaterial, m_pDefaultMaterial);
    m_pDefaultMaterial = pMaterial;
}
