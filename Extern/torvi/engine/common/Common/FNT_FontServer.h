// Keeps every loaded font once, with a count of the references handed out.
#pragma once

#include "FNT_Font.h"

#include <cstdint>
#include <string>
#include <vector>

class FNT_CFontServer
{
public:
    static void Create(FNT_CFontFactory* pFactory);
    static FNT_CFontServer* GetInstance();
    static void Destroy();
    static FNT_CFontServer* m_pSingleton;

    void SetFontPath(const std::string& strFontPath);
    const std::string& GetFontPath() const { return m_strFontPath; }
    FNT_CFont* GetFont(const char* szFontName, int eKind);
    FNT_CFont* FindFont(const char* szFontName);
    FNT_CFont* LoadFont(const char* szFontName, int eKind);
    void ReleaseFont(FNT_CFont* pFont);
    // Not registered and not loaded: package substitutes.
    FNT_CFont* CreateFont(int eKind);

    // The reference count of a registered font; -1 when it is not listed.
    int32_t GetRefCount(const FNT_CFont* pFont) const;

private:
    struct SEntry
    {
        FNT_CFont* m_pFont;
        int32_t m_iRefCount;
    };

    explicit FNT_CFontServer(FNT_CFontFactory* pFactory) : m_pFactory(pFactory) {}
    ~FNT_CFontServer();

    FNT_CFontFactory* m_pFactory;
    std::string m_strFontPath;
    std::vector<SEntry> m_Entries;
};
