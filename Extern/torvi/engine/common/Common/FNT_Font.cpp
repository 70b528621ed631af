/*
 * Decodes a pixmap font file held in memory and measures text with the result. Parse checks the
 * sizes, then fills the glyph table and the alpha map; GetGlyph is the one way from a character to
 * its table entry, and both width methods rely on it.
 */
#include "FNT_Font.h"

#include "MNU_Check.h"

#include <cstring>

void FNT_CFont::SetName(const char* szName)
{
    MNU_ASSERT(szName);
    // The buffer has room for 64 characters and the terminator; strcpy itself checks nothing.
    MNU_ASSERT(strlen(szName) <= MAX_NAME_STRLEN);
    std::strcpy(m_szName, szName);
}

FNT_CFont* FNT_CFontFactory::CreateFont(int eKind)
{
    // Other kinds give null, which callers must test. The caller owns the new font.
    if (eKind == FNT_KIND_EXTERNAL)
        return new FNT_CExternalFont;
    return nullptr;
}

namespace
{
uint16_t ReadU16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

uint32_t ReadU32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

float ReadF32(const uint8_t* p)
{
    const uint32_t bits = ReadU32(p);
    float f;
    // Copying the bits avoids reading an integer through a float pointer.
    std::memcpy(&f, &bits, sizeof f);
    return f;
}
} // namespace

bool FNT_CPixmapFont::Parse(const uint8_t* pData, size_t ulSize)
{
    if (!pData || ulSize < HEADER_SIZE)
        return false;
    const uint16_t uwWidth = ReadU16(pData + ALPHA_SIZE_OFFSET);
    const uint16_t uwHeight = ReadU16(pData + ALPHA_SIZE_OFFSET + 2);
    const size_t ulAlphaSize = static_cast<size_t>(uwWidth) * uwHeight;
    // The header check above keeps this subtraction from wrapping. A 256 by 128 map needs 5248 +
    // 32768 = 38016 bytes; extra bytes are ignored. Nothing is stored before this point, so a
    // failure leaves the font as it was.
    if (ulSize - HEADER_SIZE < ulAlphaSize)
        return false;

    // The name field may fill all 64 bytes without a terminator; the extra zero byte ends it.
    char szName[MAX_NAME_STRLEN + 1] = {};
    std::memcpy(szName, pData + NAME_OFFSET, MAX_NAME_STRLEN);
    SetName(szName);
    m_ucNominalSize = pData[SIZE_OFFSET];
    for (int i = 0; i < NB_GLYPHS; ++i)
    {
        // Records are packed, so fields are read byte by byte at unaligned offsets. 'A' is entry
        // 33 and starts at 84 + 33 * 23 = 843.
        const uint8_t* p = pData + GLYPHS_OFFSET + static_cast<size_t>(i) * GLYPH_SIZE;
        SGlyph& glyph = m_aGlyphs[i];
        glyph.m_uwCode = ReadU16(p);
        glyph.m_ucWidth = p[2];
        glyph.m_ucHeight = p[3];
        glyph.m_cOffsetX = static_cast<int8_t>(p[4]);
        glyph.m_cOffsetY = static_cast<int8_t>(p[5]);
        glyph.m_ucAdvance = p[6];
        glyph.m_fU0 = ReadF32(p + 7);
        glyph.m_fV0 = ReadF32(p + 11);
        glyph.m_fU1 = ReadF32(p + 15);
        glyph.m_fV1 = ReadF32(p + 19);
    }
    m_aulKept[0] = ReadU32(pData + KEPT_OFFSET);
    m_aulKept[1] = ReadU32(pData + KEPT_OFFSET + 4);
    m_uwAlphaWidth = uwWidth;
    m_uwAlphaHeight = uwHeight;
    m_AlphaMap.assign(pData + HEADER_SIZE, pData + HEADER_SIZE + ulAlphaSize);
    return true;
}

const FNT_CPixmapFont::SGlyph* FNT_CPixmapFont::GetGlyph(char16_t c) const
{
    if (c < FIRST_CHAR || c >= FIRST_CHAR + NB_GLYPHS)
        return nullptr;
    return &m_aGlyphs[c - FIRST_CHAR];
}

int FNT_CPixmapFont::GetCharWidth(char16_t c) const
{
    // Characters without a glyph take no room.
    const SGlyph* pGlyph = GetGlyph(c);
    return pGlyph ? pGlyph->m_ucAdvance : 0;
}

int FNT_CPixmapFont::GetTextWidth(const char16_t* pText) const
{
    int iWidth = 0;
    // The terminator is below 32 too, as is a line break, so at most one line is measured.
    // Characters above 255 add nothing, but the scan goes on.
    for (; pText && *pText >= FIRST_CHAR; ++pText)
        iWidth += GetCharWidth(*pText);
    return iWidth;
}
