// The engine's pixmap font: the ".mft" file from the data archive or the
// disk, its alpha map as a named texture, its glyphs on the driver's quads.
#pragma once

#include "FNT_Font.h"

#include <cstdint>
#include <vector>

struct PCNamedTexture;

class FNT_CPixmapFontKesh : public FNT_CPixmapFont
{
public:
    FNT_CPixmapFontKesh() = default;
    ~FNT_CPixmapFontKesh() override;
    FNT_CPixmapFontKesh(const FNT_CPixmapFontKesh&) = delete;
    FNT_CPixmapFontKesh& operator=(const FNT_CPixmapFontKesh&) = delete;

    bool Load(const char* szFolder, const char* szName) override;
    void DrawText(const char16_t* pChars, float x, float y, float fScale, uint32_t ulColor, bool bBold, bool bItalic,
                  bool bUnderline, int iCount) override;

    bool Parse(const uint8_t* pData, size_t ulSize) { return FNT_CPixmapFont::Parse(pData, ulSize); }
    // The alpha map as a white image whose alpha is the map.
    bool CreateTexture(const char* szName);
    static bool LoadFileFromArchive(const char* szPath, std::vector<uint8_t>& data);
    static bool LoadFileFromDisk(const char* szPath, std::vector<uint8_t>& data);

    PCNamedTexture* GetTexture() const { return m_pTexture; }

private:
    void ReleaseTexture();

    PCNamedTexture* m_pTexture = nullptr;
};
