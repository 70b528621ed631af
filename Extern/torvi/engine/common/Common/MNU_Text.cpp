/*
 * Lays out and draws a text widget. Draw takes a copy of the string, shortens it, wraps it or just
 * counts its lines according to the style, then walks it from newline to newline, placing each
 * line by its alignment and baseline. GetScale ties character widths to the state's height and is
 * shared by wrapping, measuring and drawing, so these agree on sizes. An autosized text has no
 * fixed box: Measure works its rectangle out from the string, and wrapping, ellipsis and clipping
 * are off.
 */
#include "MNU_Text.h"

#include "FNT_Font.h"
#include "MNU_Check.h"
#include "MNU_DisplayStack.h"
#include "MNU_MenuSystem.h"

#include <algorithm>
#include <cmath>

// While set, this string replaces the label of every text widget. It is not owned and must stay
// alive as long as the pointer is set.
const std::u16string* MNU_CText::LabelOverride = nullptr;

namespace
{
// Widths times a scale from data, truncated toward zero; kept in a range
// where the sums that follow cannot overflow.
int TruncatedWidth(float f)
{
    if (!(f == f))
        return 0;
    return static_cast<int>(std::clamp(std::trunc(f), -1.0e6f, 1.0e6f));
}
} // namespace

MNU_CText::MNU_CText() : MNU_CWidget(new MNU_CTextState), m_eAlignment(E_LEFT), m_Text(u"New text") {}

std::u16string MNU_CText::TextInUse() const
{
    // Returned by value, so Draw can insert line breaks without altering m_Text.
    return LabelOverride ? *LabelOverride : m_Text;
}

int MNU_CText::Width() const
{
    const MNU_CTextState* pState = GetTextState();
    return pState->m_wX1 - pState->m_wX0;
}

float MNU_CText::GetScale() const
{
    // A font made for no size at all is drawn unscaled.
    if (m_pFont && m_pFont->HasNominalSize() && m_pFont->m_ucNominalSize != 0)
        return GetTextState()->m_fHeight / static_cast<float>(m_pFont->m_ucNominalSize);
    return 1.0f;
}

int MNU_CText::CountLines(const std::u16string& text)
{
    // An empty string counts as one line, and a trailing newline adds an empty one.
    return 1 + static_cast<int>(std::count(text.begin(), text.end(), u'\n'));
}

int MNU_CText::GetLineOffset(const char16_t* pLine) const
{
    if (!m_pFont || m_eAlignment == E_LEFT)
        return 0;
    MNU_ASSERT(m_eAlignment == E_RIGHT || m_eAlignment == E_CENTER);
    const int w = TruncatedWidth(static_cast<float>(m_pFont->GetTextWidth(pLine)) * GetScale());
    // With no box to align in, the line is placed around m_wX0: a width of 40 gives -20 centred
    // and -40 to the right. In a box of 100 the same line gets 30 and 60.
    if (HasStyle(AUTOSIZED))
        return m_eAlignment == E_CENTER ? -(w / 2) : -w;
    const int W = Width();
    return m_eAlignment == E_CENTER ? (W - w) / 2 : W - w;
}

// Breaks the string in place and returns the number of lines. With a box of 5, scale 1 and
// characters of width 1, "ab cdef" overflows at the e, goes back to the space and becomes two
// lines, "ab" and "cdef".
int MNU_CText::Wrap(std::u16string& text) const
{
    if (!m_pFont)
        return 0;
    const float W = static_cast<float>(Width());
    const float fScale = GetScale();
    int nLines = 1;
    size_t lineStart = 0;
    // Last space on the current line that still fitted; npos means there is nowhere to break
    // between words.
    size_t lastSpace = std::u16string::npos;
    int iSum = 0;
    auto breakAt = [&](size_t i) {
        ++nLines;
        iSum = 0;
        lastSpace = std::u16string::npos;
        lineStart = i + 1;
    };
    for (size_t i = 0; i < text.size();)
    {
        const char16_t c = text[i];
        if (c == u'\n')
        {
            breakAt(i);
            ++i;
            continue;
        }
        iSum += m_pFont->GetCharWidth(c);
        if (static_cast<float>(iSum) * fScale <= W)
        {
            if (c == u' ')
                lastSpace = i;
            ++i;
            continue;
        }
        // A space that overflows becomes the break itself, so it does not start the next line.
        if (c == u' ')
        {
            text[i] = u'\n';
            breakAt(i);
            ++i;
        }
        else if (lastSpace != std::u16string::npos)
        {
            // Saved first because breakAt resets lastSpace. Scanning resumes right after the
            // break, so the carried-over word is measured again on its new line.
            const size_t space = lastSpace;
            text[space] = u'\n';
            breakAt(space);
            i = space + 1;
        }
        else if (i == lineStart)
        {
            // A single character wider than the box is kept on its line. Breaking before it would
            // insert newlines without end.
            ++i;
        }
        else
        {
            // A word longer than the box is split here. The character moves to i + 1, where the
            // next pass measures it as the start of a line.
            text.insert(i, 1, u'\n');
            breakAt(i);
            ++i;
        }
    }
    return nLines;
}

int MNU_CText::Ellipsize(std::u16string& text) const
{
    if (!m_pFont)
        return 1;
    const float e = static_cast<float>(m_pFont->GetTextWidth(u"..."));
    const float W = static_cast<float>(Width());
    const float fScale = GetScale();
    int iSum = 0;
    for (size_t i = 0; i < text.size() && text[i] != u'\n'; ++i)
    {
        iSum += m_pFont->GetCharWidth(text[i]);
        // Room for the dots is set aside from the start. In a box of 100 at scale 1 with dots 12
        // wide, the character that takes the sum past 88 is replaced along with all that follows.
        if (static_cast<float>(iSum) * fScale > W - e)
        {
            text.replace(i, std::u16string::npos, u"...");
            break;
        }
    }
    return 1;
}

void MNU_CText::Measure(MNU_SRect& rect) const
{
    const MNU_CTextState* pState = GetTextState();
    rect.m_wX0 = rect.m_wX1 = pState->m_wX0;
    rect.m_wY0 = rect.m_wY1 = pState->m_wY0;
    // Without a font the result is an empty rectangle at the state's position.
    if (!m_pFont)
        return;
    const std::u16string text = TextInUse();
    const float fScale = GetScale();
    int iX1 = rect.m_wX0;
    // The <= lets an empty string, or the empty line after a last newline, go through once.
    for (size_t start = 0; start <= text.size();)
    {
        const int iLine = TruncatedWidth(static_cast<float>(m_pFont->GetTextWidth(text.c_str() + start)) * fScale);
        iX1 = std::max(iX1, rect.m_wX0 + iLine);
        const size_t end = text.find(u'\n', start);
        if (end == std::u16string::npos)
            break;
        start = end + 1;
    }
    const float fHeight = static_cast<float>(m_pFont->m_ucNominalSize) * static_cast<float>(CountLines(text)) * fScale;
    auto clampShort = [](float f) {
        // Casting a NaN or an out-of-range float would be undefined, so both are dealt with first.
        return f == f ? static_cast<int16_t>(std::clamp(std::trunc(f), -32768.0f, 32767.0f)) : int16_t{0};
    };
    rect.m_wX1 = clampShort(static_cast<float>(iX1));
    rect.m_wY1 = clampShort(static_cast<float>(rect.m_wY0) + fHeight);
    if (m_eAlignment == E_CENTER)
    {
        // Shifts the box as GetLineOffset shifts the lines: 100..140 becomes 80..120 when centred
        // and 60..100 when aligned right.
        const int16_t half = static_cast<int16_t>((rect.m_wX1 - rect.m_wX0) / 2);
        rect.m_wX0 = static_cast<int16_t>(rect.m_wX0 - half);
        rect.m_wX1 = static_cast<int16_t>(rect.m_wX1 - half);
    }
    else if (m_eAlignment == E_RIGHT)
    {
        const int16_t x1 = rect.m_wX1;
        rect.m_wX1 = rect.m_wX0;
        rect.m_wX0 = static_cast<int16_t>(2 * rect.m_wX0 - x1);
    }
}

void MNU_CText::GetRect(MNU_SRect& rect) const
{
    MNU_ASSERT(MNU_CUtil::IsRectState(GetType()));
    if (HasStyle(AUTOSIZED))
    {
        Measure(rect);
        return;
    }
    MNU_CWidget::GetRect(rect);
}

void MNU_CText::Draw()
{
    if (!m_pFont)
        return;
    // Works on a local state, so what the display stack applies for this drawing is not written
    // back to the widget.
    MNU_CTextState state;
    MNU_CDisplayStack::Apply(state, *m_pState);

    std::u16string text = TextInUse();
    const bool bAutosized = HasStyle(AUTOSIZED);
    int nLines;
    // Ellipsis takes precedence when both styles are set.
    if (HasStyle(ELLIPSIS) && !bAutosized)
        nLines = Ellipsize(text);
    else if (HasStyle(WRAPPING) && !bAutosized)
        nLines = Wrap(text);
    else
        nLines = CountLines(text);

    const float fScale = GetScale();
    const float fHeight = state.m_fHeight;
    const float fShift = static_cast<float>(nLines) * state.m_fVerticalOffset * fHeight;
    const bool bClip = HasStyle(CLIPPING) && !bAutosized;
    const bool bShadow = state.m_cShadowX != 0 || state.m_cShadowY != 0;
    int k = 1;
    for (size_t start = 0; start <= text.size(); ++k)
    {
        size_t end = text.find(u'\n', start);
        if (end == std::u16string::npos)
            end = text.size();
        const int iCount = static_cast<int>(end - start);
        // k counts from 1, so with m_wY0 = 50, a height of 10 and no shift the baselines are 60,
        // 70 and so on.
        const float fBaseline = static_cast<float>(state.m_wY0) + static_cast<float>(k) * fHeight - fShift;
        bool bDraw = iCount > 0;
        if (bClip)
        {
            // With a positive height the baselines only grow, so once one is past the lower edge
            // the rest can be dropped. A line raised above the upper edge is skipped, as later
            // ones may still fit.
            if (fBaseline > static_cast<float>(state.m_wY1))
                break;
            if (fBaseline < static_cast<float>(state.m_wY0) + fHeight || fBaseline == static_cast<float>(state.m_wY1))
                bDraw = false;
        }
        if (bDraw)
        {
            const char16_t* pLine = text.c_str() + start;
            const float x = static_cast<float>(GetLineOffset(pLine) + state.m_wX0);
            // Baselines are measured down the page, while the font takes its height from the
            // bottom: 60 on a page of 480 becomes 420. This is also why a positive m_cShadowY
            // moves the shadow upward.
            const float Y = std::trunc(static_cast<float>(MNU_g_wPageHeight) - fBaseline);
            const bool bBold = HasStyle(BOLD), bItalic = HasStyle(ITALICS), bUnderline = HasStyle(UNDERLINED);
            // The shadow is drawn first so that the text covers it.
            if (bShadow)
                m_pFont->DrawText(pLine, x + state.m_cShadowX, Y + state.m_cShadowY, fScale, state.m_ulShadowColor, bBold,
                                  bItalic, bUnderline, iCount);
            // pLine runs on into the following lines, so iCount is what ends the drawing at the
            // newline.
            m_pFont->DrawText(pLine, x, Y, fScale, state.m_ulColor, bBold, bItalic, bUnderline, iCount);
        }
        if (end == text.size())
            break;
        start = end + 1;
    }
}
