// The text widget: a wide-character string drawn with a package font inside
// the rectangle of its state, aligned, wrapped, clipped or ellipsized.
#pragma once

#include "MNU_State.h"
#include "MNU_Util.h"
#include "MNU_Widget.h"

#include <cstdint>
#include <string>

class FNT_CFont;

class MNU_CText : public MNU_CWidget
{
public:
    enum eAlignment
    {
        E_LEFT,
        E_CENTER,
        E_RIGHT
    };
    enum eStyle : uint8_t
    {
        BOLD = 1 << 0,
        UNDERLINED = 1 << 1,
        ITALICS = 1 << 2,
        WRAPPING = 1 << 3,
        CLIPPING = 1 << 4,
        ELLIPSIS = 1 << 5,
        AUTOSIZED = 1 << 6
    };

    MNU_CText();

    void Accept(MNU_CWidgetVisitor* pVisitor) override { pVisitor->VisitText(this); }
    void Draw() override;
    int GetType() const override { return MNU_WT_TEXT; }
    void GetRect(MNU_SRect& rect) const override;

    float GetScale() const;
    int GetLineOffset(const char16_t* pLine) const;
    static int CountLines(const std::u16string& text);
    int Wrap(std::u16string& text) const;
    int Ellipsize(std::u16string& text) const;
    void Measure(MNU_SRect& rect) const;

    MNU_CTextState* GetTextState() const { return static_cast<MNU_CTextState*>(m_pState); }
    const std::u16string& GetText() const { return m_Text; }
    void SetText(const std::u16string& text) { m_Text = text; }
    bool HasStyle(uint8_t ucStyle) const { return (m_ucStyle & ucStyle) != 0; }

    // A caption that replaces every text widget's own while set (button
    // instances set it around drawing their template).
    static void SetLabelOverride(const std::u16string* pLabel) { LabelOverride = pLabel; }

    FNT_CFont* m_pFont = nullptr;
    uint8_t m_eAlignment : 3;
    uint8_t m_ucStyle = 0;

private:
    std::u16string TextInUse() const;
    int Width() const;

    std::u16string m_Text;
    static const std::u16string* LabelOverride;
};
