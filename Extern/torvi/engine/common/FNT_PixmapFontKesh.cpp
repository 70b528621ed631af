/*
 * Loads a pixmap font and draws text with it. Load takes the file's bytes from the archive or else
 * the disk, has them parsed into glyphs and an alpha map, and turns that map into the texture held
 * in m_pTexture. DrawText then looks up each character's glyph and draws its part of that texture
 * as a quad. Without a texture it draws nothing, so a successful Load has to come first.
 */
#include "FNT_PixmapFontKesh.h"

#include "MNU_KeshFiles.h"
#include "MNU_MenuSystem.h"
#include "PCGraphicsDraw.h"
#include "PCLog.h"
#include "PCTextureMgr.h"

#include <cmath>
#include <string>

FNT_CPixmapFontKesh::~FNT_CPixmapFontKesh()
{
    ReleaseTexture();
}

void FNT_CPixmapFontKesh::ReleaseTexture()
{
    PCTextureMgr::Get().ReleaseTexture(m_pTexture);
    m_pTexture = nullptr;
}

bool FNT_CPixmapFontKesh::Load(const char* szFolder, const char* szName)
{
    // The name is set before loading because CreateTexture is given GetName().
    SetName(szName);
    const std::string path = std::string(szFolder) + szName + ".mft";
    // The old texture goes before the new file is read, so a failed load leaves the font with no
    // texture.
    ReleaseTexture();
    std::vector<uint8_t> data;
    // The disk is tried when the archive has no such entry. A file that was read but fails to
    // parse ends the load; the other source is not tried.
    const bool bLoaded = (LoadFileFromArchive(path.c_str(), data) || LoadFileFromDisk(path.c_str(), data)) &&
                         Parse(data.data(), data.size()) && CreateTexture(GetName());
    if (!bLoaded)
        PCLog_Printf("[Error] FNT_CPixmapFontKesh::Load() - Unable to load '%s%s.mft\n", szFolder, szName);
    return bLoaded;
}

bool FNT_CPixmapFontKesh::LoadFileFromArchive(const char* szPath, std::vector<uint8_t>& data)
{
    return mnukesh::ReadFromArchive(szPath, data);
}

bool FNT_CPixmapFontKesh::LoadFileFromDisk(const char* szPath, std::vector<uint8_t>& data)
{
    return mnukesh::ReadFromDisk(szPath, data, "FNT_CPixmapFontKesh", "Font");
}

bool FNT_CPixmapFontKesh::CreateTexture(const char* szName)
{
    const size_t pixels = m_AlphaMap.size();
    // An 18-byte TGA header, then four bytes per pixel: a 256 by 128 map takes 18 + 131072 =
    // 131090 bytes.
    std::vector<uint8_t> image(18 + 4 * pixels, 0);
    image[2] = 2; // uncompressed true colour
    image[12] = static_cast<uint8_t>(m_uwAlphaWidth);
    image[13] = static_cast<uint8_t>(m_uwAlphaWidth >> 8);
    image[14] = static_cast<uint8_t>(m_uwAlphaHeight);
    image[15] = static_cast<uint8_t>(m_uwAlphaHeight >> 8);
    image[16] = 32;
    image[17] = 0x20; // rows from the top
    for (size_t i = 0; i < pixels; ++i)
    {
        uint8_t* p = &image[18 + 4 * i];
        // Colour is constant white and the alpha carries the shape, which leaves the text colour
        // to the ulColor given to each quad.
        p[0] = p[1] = p[2] = 255;
        p[3] = m_AlphaMap[i];
    }
    m_pTexture = PCTextureMgr::Get().CreateTextureFromMemory(szName, image.data(), static_cast<UINT>(image.size()), 1);
    return m_pTexture != nullptr;
}

void FNT_CPixmapFontKesh::DrawText(const char16_t* pChars, float x, float y, float fScale, uint32_t ulColor,
                                   bool bBold, bool bItalic, bool /*bUnderline*/, int iCount)
{
    if (!pChars || !m_pTexture)
        return;
    float sx, sy;
    mnukesh::ScreenScale(sx, sy);
    // Italic is a shift of the whole text, not a slant.
    const SGlyph* pAt = GetGlyph(u'@');
    // With an '@' 16 wide and sx 2 the shift is 8 pixels; fScale plays no part in it.
    const float fShift = bItalic && pAt ? static_cast<float>(pAt->m_ucWidth) * sx * 0.25f : 0.0f;
    const float fPageHeight = MNU_g_wPageHeight;
    float fPen = x;
    for (int i = 0; i < iCount; ++i)
    {
        // Characters without a glyph (below 32, above 255) are skipped.
        const SGlyph* g = GetGlyph(pChars[i]);
        if (!g)
            continue;
        const float gx = (fScale * g->m_cOffsetX + fPen) * sx;
        // Page y grows upwards and screen y downwards. With page height 480, y 400, offset 10 and
        // scale 1, the glyph's top is 70 units down, times sy.
        const float gy = (fPageHeight - (y + fScale * g->m_cOffsetY)) * sy;
        // The pen moves before the empty-glyph test, so a blank such as a space still takes up its
        // advance.
        fPen += fScale * g->m_ucAdvance;
        if (g->m_ucWidth == 0 || g->m_ucHeight == 0)
            continue;
        const float x0 = std::floor(gx) - 0.5f, y0 = std::floor(gy) - 0.5f;
        const float x1 = std::ceil(gx + fScale * g->m_ucWidth * sx) - 0.5f;
        const float y1 = std::ceil(gy + fScale * g->m_ucHeight * sy) - 0.5f;
        Xbox_v_DrawRotatedQuad(fShift + x0, y0, fShift + x1, y1, g->m_fU0, g->m_fV0, g->m_fU1, g->m_fV1, ulColor,
                               ulColor, ulColor, ulColor, 0.0f, 1, m_pTexture);
        // Bold is a second copy of the quad, one scaled page unit to the right; the advance stays
        // the same.
        if (bBold)
            Xbox_v_DrawRotatedQuad(fShift + x0 + fScale * sx, y0, fShift + x1 + fScale * sx, y1, g->m_fU0, g->m_fV0,
                                   g->m_fU1, g->m_fV1, ulColor, ulColor, ulColor, ulColor, 0.0f, 1, m_pTexture);
    }
}
