// Random bytes as a pixmap font file (".mft"): parsed, then its metrics
// asked for every character and drawn as a text widget lays it out.
#include "FNT_Font.h"
#include "MNU_Interpolator.h"
#include "MNU_Text.h"

#include <cstdint>
#include <string>

namespace
{
class FuzzFont : public FNT_CPixmapFont
{
public:
    bool Load(const char*, const char*) override { return false; }
    void DrawText(const char16_t* chars, float, float, float, uint32_t, bool, bool, bool, int count) override
    {
        for (int i = 0; i < count; ++i)
            m_Sum += GetCharWidth(chars[i]);
    }
    int m_Sum = 0;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzFont font;
    if (!font.Parse(data, size))
        return 0;
    if (font.m_AlphaMap.size() != static_cast<size_t>(font.m_uwAlphaWidth) * font.m_uwAlphaHeight)
        __builtin_trap();
    std::u16string all;
    for (char16_t c = 1; c < 300; ++c)
        all += c;
    (void)font.GetTextWidth(all.c_str() + 31);

    // Lay a text out with the font's own metrics in a narrow box.
    MNU_CText text;
    text.m_pFont = &font;
    text.SetText(u"The quick brown fox\njumps over the lazy dog");
    MNU_CTextState* state = text.GetTextState();
    state->m_wX1 = static_cast<int16_t>(size % 97);
    state->m_wY1 = 200;
    state->m_fHeight = static_cast<float>(data[size / 2]) * 0.5f;
    for (uint8_t style : {uint8_t{0}, uint8_t{MNU_CText::WRAPPING}, uint8_t{MNU_CText::ELLIPSIS},
                          uint8_t{MNU_CText::AUTOSIZED | MNU_CText::CLIPPING}})
    {
        text.m_ucStyle = style;
        for (uint8_t alignment = 0; alignment < 3; ++alignment)
        {
            text.m_eAlignment = alignment & 7;
            text.Draw();
            MNU_SRect rect;
            text.GetRect(rect);
        }
    }
    return 0;
}
