// Fonts of the menu texts. The library knows the pixmap font's file format
// and its metrics; loading its file and drawing its glyphs are the engine
// binding's. The external font draws nothing.
#pragma once

#include "MNU_Util.h"
#include "MNU_Visitor.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class FNT_CFont : public MNU_CVisitable
{
public:
    static constexpr int MAX_NAME_STRLEN = 64;

    virtual bool Load(const char* szFolder, const char* szName) = 0;
    // y counts upward from the bottom of the page, in menu units.
    virtual void DrawText(const char16_t* pChars, float x, float y, float fScale, uint32_t ulColor, bool bBold,
                          bool bItalic, bool bUnderline, int iCount) = 0;
    virtual int GetCharWidth(char16_t c) const = 0;
    // Up to the end of the text or its first character below 32.
    virtual int GetTextWidth(const char16_t* pText) const = 0;
    virtual bool HasNominalSize() const = 0;
    virtual int GetKind() const = 0;
    void Accept(MNU_CWidgetVisitor* pVisitor) override { pVisitor->VisitFont(this); }

    void SetName(const char* szName);
    const char* GetName() const { return m_szName; }

    uint8_t m_ucNominalSize = 0;

protected:
    char m_szName[MAX_NAME_STRLEN + 1] = {};
};

class FNT_CExternalFont : public FNT_CFont
{
public:
    bool Load(const char*, const char*) override { return false; }
    void DrawText(const char16_t*, float, float, float, uint32_t, bool, bool, bool, int) override {}
    int GetCharWidth(char16_t) const override { return 0; }
    int GetTextWidth(const char16_t*) const override { return 0; }
    bool HasNominalSize() const override { return false; }
    int GetKind() const override { return FNT_KIND_EXTERNAL; }
    void Accept(MNU_CWidgetVisitor* pVisitor) override { pVisitor->VisitExternalFont(this); }

    int32_t m_iOffsetY = 0; // kept with the font for its drawing
};

// The ".mft" format: glyphs for the characters 32 to 255 and an alpha map.
class FNT_CPixmapFont : public FNT_CFont
{
public:
    static constexpr int FIRST_CHAR = 32;
    static constexpr int NB_GLYPHS = 224;
    static constexpr size_t GLYPH_SIZE = 23;
    static constexpr size_t NAME_OFFSET = 15;
    static constexpr size_t SIZE_OFFSET = 79;
    static constexpr size_t GLYPHS_OFFSET = 84;
    static constexpr size_t KEPT_OFFSET = GLYPHS_OFFSET + NB_GLYPHS * GLYPH_SIZE; // 5236
    static constexpr size_t ALPHA_SIZE_OFFSET = KEPT_OFFSET + 8;                  // 5244
    static constexpr size_t HEADER_SIZE = ALPHA_SIZE_OFFSET + 4;                  // 5248

    struct SGlyph
    {
        uint16_t m_uwCode = 0;
        uint8_t m_ucWidth = 0;
        uint8_t m_ucHeight = 0;
        int8_t m_cOffsetX = 0;
        int8_t m_cOffsetY = 0;
        uint8_t m_ucAdvance = 0;
        float m_fU0 = 0.0f;
        float m_fV0 = 0.0f;
        float m_fU1 = 0.0f;
        float m_fV1 = 0.0f;
    };

    // Reads a whole ".mft" file; the name in the file replaces the font's.
    // False, with the font unchanged, when the data ends before a field.
    bool Parse(const uint8_t* pData, size_t ulSize);

    int GetCharWidth(char16_t c) const override;
    int GetTextWidth(const char16_t* pText) const override;
    bool HasNominalSize() const override { return true; }
    int GetKind() const override { return FNT_KIND_PIXMAP; }
    void Accept(MNU_CWidgetVisitor* pVisitor) override { pVisitor->VisitPixmapFont(this); }

    // The glyph of a character from 32 to 255, else none.
    const SGlyph* GetGlyph(char16_t c) const;

    uint32_t m_aulKept[2] = {};
    uint16_t m_uwAlphaWidth = 0;
    uint16_t m_uwAlphaHeight = 0;
    std::vector<uint8_t> m_AlphaMap;

protected:
    SGlyph m_aGlyphs[NB_GLYPHS];
};

class FNT_CFontFactory
{
public:
    virtual ~FNT_CFontFactory() = default;
    // The library makes external fonts; the binding adds the pixmap font.
    // Vector fonts are never made.
    virtual FNT_CFont* CreateFont(int eKind);
};
