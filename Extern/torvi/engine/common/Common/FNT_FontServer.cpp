/*
 * Shares loaded fonts by name through a single server object. GetFont asks FindFont, which adds a
 * reference to a listed font, and otherwise LoadFont, which creates, loads and lists a new one.
 * Each font obtained this way must go back through ReleaseFont. Create must come before
 * GetInstance, and the font path before the first load.
 */
#include "FNT_FontServer.h"

#include "MNU_Check.h"

#include <cstring>

FNT_CFontServer* FNT_CFontServer::m_pSingleton = nullptr;

void FNT_CFontServer::Create(FNT_CFontFactory* pFactory)
{
    MNU_ASSERT(!m_pSingleton);
    m_pSingleton = new FNT_CFontServer(pFactory);
}

FNT_CFontServer* FNT_CFontServer::GetInstance()
{
    MNU_ASSERT(m_pSingleton);
    return m_pSingleton;
}

void FNT_CFontServer::Destroy()
{
    delete m_pSingleton;
    // Clearing the pointer lets Create run again.
    m_pSingleton = nullptr;
}

FNT_CFontServer::~FNT_CFontServer()
{
    // ReleaseFont removes an entry with its last reference, so a font still listed here was not
    // given back by a user. The server also owns the factory.
    for (auto it = m_Entries.begin(); it != m_Entries.end(); ++it)
        MNU_ASSERT((*it).m_iRefCount == 0);
    for (SEntry& entry : m_Entries)
        delete entry.m_pFont;
    delete m_pFactory;
}

void FNT_CFontServer::SetFontPath(const std::string& strFontPath)
{
    MNU_ASSERT(strFontPath.size());
    MNU_ASSERT(strFontPath[strFontPath.size() - 1] == '\\');
    m_strFontPath = strFontPath;
}

FNT_CFont* FNT_CFontServer::GetFont(const char* szFontName, int eKind)
{
    MNU_ASSERT(szFontName);
    MNU_ASSERT(strlen(szFontName) <= FNT_CFont::MAX_NAME_STRLEN);
    // For a font already listed, eKind is not looked at.
    if (FNT_CFont* pFont = FindFont(szFontName))
        return pFont;
    return LoadFont(szFontName, eKind);
}

FNT_CFont* FNT_CFontServer::FindFont(const char* szFontName)
{
    for (auto it = m_Entries.begin(); it != m_Entries.end(); ++it)
    {
        // The match is on the name the font itself carries, which Parse takes from the file, and
        // case matters.
        if (std::strcmp((*it).m_pFont->GetName(), szFontName) != 0)
            continue;
        MNU_ASSERT((*it).m_iRefCount >= 0);
        ++(*it).m_iRefCount;
        return (*it).m_pFont;
    }
    return nullptr;
}

FNT_CFont* FNT_CFontServer::LoadFont(const char* szFontName, int eKind)
{
    FNT_CFont* pFont = m_pFactory ? m_pFactory->CreateFont(eKind) : nullptr;
    if (!pFont)
        return nullptr;
    // A font that fails to load is never listed, so the next request tries again.
    if (!pFont->Load(m_strFontPath.c_str(), szFontName))
    {
        delete pFont;
        return nullptr;
    }
    m_Entries.push_back({pFont, 1});
    return pFont;
}

void FNT_CFontServer::ReleaseFont(FNT_CFont* pFont)
{
    MNU_ASSERT(pFont);
    for (auto it = m_Entries.begin(); it != m_Entries.end(); ++it)
    {
        if (it->m_pFont != pFont)
            continue;
        if (it->m_iRefCount > 1)
        {
            --it->m_iRefCount;
            return;
        }
        // The last reference is going. The return after the erase matters, since erasing
        // invalidates the iterator. A font that is not listed is left alone.
        delete pFont;
        m_Entries.erase(it);
        return;
    }
}

FNT_CFont* FNT_CFontServer::CreateFont(int eKind)
{
    // The caller owns this font; ReleaseFont would not find it.
    return m_pFactory ? m_pFactory->CreateFont(eKind) : nullptr;
}

int32_t FNT_CFontServer::GetRefCount(const FNT_CFont* pFont) const
{
    for (const SEntry& entry : m_Entries)
        if (entry.m_pFont == pFont)
            return entry.m_iRefCount;
    return -1;
}
