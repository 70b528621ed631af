#include "MenuTestSupport.h"

#include "MNU_DisplayStack.h"
#include "MNU_Text.h"

using namespace mnutest;

namespace
{
// A text widget over a 10-unit-wide monospaced font of nominal size 10, in a
// rectangle x 100..150, y 0..100, with text height 10 (scale 1).
struct TextFixture : ::testing::Test
{
    TextFixture()
    {
        text.m_pFont = &font;
        font.m_ucNominalSize = 10;
        MNU_CTextState* s = text.GetTextState();
        s->m_wX0 = 100;
        s->m_wX1 = 150;
        s->m_wY0 = 0;
        s->m_wY1 = 100;
    }
    // Lists the drawn lines in order and leaves the calls in the font.
    std::vector<std::u16string> Drawn() const
    {
        std::vector<std::u16string> lines;
        for (const auto& call : font.m_Calls)
            lines.push_back(call.m_Text);
        return lines;
    }
    void Style(uint8_t style) { text.m_ucStyle = style; }

    RecordingFont font;
    MNU_CText text;
};

TEST_F(TextFixture, NewWidgetSaysNewTextAndWithoutAFontDrawsNothing)
{
    EXPECT_EQ(text.GetText(), u"New text");
    text.m_pFont = nullptr;
    text.Draw();
    Style(MNU_CText::AUTOSIZED);
    MNU_SRect rect;
    // Autosized without a font, the rectangle shrinks to the point x0, y0 instead of keeping the
    // 150 and 100 of the state.
    text.GetRect(rect);
    EXPECT_EQ(rect.m_wX0, 100);
    EXPECT_EQ(rect.m_wX1, 100);
    EXPECT_EQ(rect.m_wY1, 0);
    EXPECT_TRUE(font.m_Calls.empty());
}

TEST_F(TextFixture, WrapSplitsOverlongWordsAndBreaksAtTheLastSpace)
{
    struct Case
    {
        std::u16string in;
        int16_t width;
        std::u16string out;
        int lines;
    };
    // A width of 50 holds five characters. The space at a break is replaced by the line feed, and
    // an overlong word is cut at the fifth character. A width of 5 holds none, yet each line still
    // takes one character, so the wrapping always gets on. An empty line counts as a line.
    const Case cases[] = {
        {u"abcdefghij", 50, u"abcde\nfghij", 2},
        {u"ab cdef", 50, u"ab\ncdef", 2},
        {u"ab cd ef", 50, u"ab cd\nef", 2},
        {u"ab", 5, u"a\nb", 2},
        {u"a\n\nb", 50, u"a\n\nb", 3},
        {u"ab cd efghijkl", 50, u"ab cd\nefghi\njkl", 3},
    };
    for (const Case& c : cases)
    {
        text.GetTextState()->m_wX1 = static_cast<int16_t>(100 + c.width);
        std::u16string s = c.in;
        EXPECT_EQ(text.Wrap(s), c.lines);
        EXPECT_EQ(s, c.out);
    }
}

TEST_F(TextFixture, EllipsisCutsTheFirstLineAndDropsTheRest)
{
    text.GetTextState()->m_wX1 = 160; // 60 wide, "..." takes 30
    std::u16string s = u"abcdefgh\nsecond";
    // 60 less the 30 of the dots leaves room for three characters. The second line is dropped, so
    // one line is returned.
    EXPECT_EQ(text.Ellipsize(s), 1);
    EXPECT_EQ(s, u"abc...");

    // Together with wrapping, the ellipsis does not drop the lines after the first.
    Style(MNU_CText::ELLIPSIS | MNU_CText::WRAPPING);
    text.SetText(u"ab\ncd");
    text.Draw();
    EXPECT_EQ(Drawn(), (std::vector<std::u16string>{u"ab", u"cd"}));
}

TEST_F(TextFixture, AutosizeIgnoresWrapEllipsisAndClipAndAnchorsByAlignment)
{
    // The first line is 80 wide in a rectangle of 50, and y1 = 5 lies above both baselines, so
    // wrapping, ellipsis or clipping would each show in the result.
    Style(MNU_CText::AUTOSIZED | MNU_CText::WRAPPING | MNU_CText::CLIPPING | MNU_CText::ELLIPSIS);
    text.GetTextState()->m_wY1 = 5;
    text.SetText(u"abcdefgh\nij");
    text.Draw();
    EXPECT_EQ(Drawn(), (std::vector<std::u16string>{u"abcdefgh", u"ij"}));

    struct Case
    {
        uint8_t alignment;
        int16_t x0, x1;
    };
    // The widest line, eight characters, sets the width of 80. It is laid to the right of x0 =
    // 100, around it (100 - 40 to 100 + 40) or to its left. The height is two lines of 10,
    // whatever y1 says.
    for (const Case& c : {Case{MNU_CText::E_LEFT, 100, 180}, Case{MNU_CText::E_CENTER, 60, 140},
                          Case{MNU_CText::E_RIGHT, 20, 100}})
    {
        text.m_eAlignment = c.alignment & 7;
        MNU_SRect rect;
        text.GetRect(rect);
        EXPECT_EQ(rect.m_wX0, c.x0);
        EXPECT_EQ(rect.m_wX1, c.x1);
        EXPECT_EQ(rect.m_wY0, 0);
        EXPECT_EQ(rect.m_wY1, 20);
    }
    // Autosized alignment is around x0, line by line.
    font.m_Calls.clear();
    // The loop leaves the alignment at E_RIGHT, so each line ends at x0 by its own width of 80 or
    // 20.
    text.Draw();
    EXPECT_FLOAT_EQ(font.m_Calls[0].m_fX, 100.0f - 80.0f);
    EXPECT_FLOAT_EQ(font.m_Calls[1].m_fX, 100.0f - 20.0f);
}

TEST_F(TextFixture, LinesStackDownFromTheTopAndTheOffsetLiftsTheBlock)
{
    text.SetText(u"a\nbb\nccc");
    text.Draw();
    ASSERT_EQ(font.m_Calls.size(), 3u);
    for (int k = 1; k <= 3; ++k)
        EXPECT_FLOAT_EQ(font.m_Calls[k - 1].m_fY, 480.0f - 0.0f - 10.0f * k);

    font.m_Calls.clear();
    // The offset is a fraction of the height of the whole block: 0.5 x 3 lines x 10 = 15, added
    // because y grows upwards.
    text.GetTextState()->m_fVerticalOffset = 0.5f;
    text.Draw();
    for (int k = 1; k <= 3; ++k)
        EXPECT_FLOAT_EQ(font.m_Calls[k - 1].m_fY, 480.0f - 10.0f * k + 15.0f);
}

TEST_F(TextFixture, ShadowIsDrawnFirstOffsetUpAndRight)
{
    MNU_CTextState* s = text.GetTextState();
    s->m_cShadowX = 3;
    s->m_cShadowY = 2;
    s->m_ulColor = 0xFF0000FF;
    s->m_ulShadowColor = 0x80000000;
    Style(MNU_CText::BOLD | MNU_CText::ITALICS);
    text.SetText(u"hi");
    text.Draw();
    ASSERT_EQ(font.m_Calls.size(), 2u);
    // The shadow has to be the first call, or it would cover the text.
    const auto& shadow = font.m_Calls[0];
    const auto& main = font.m_Calls[1];
    EXPECT_EQ(shadow.m_ulColor, 0x80000000u);
    EXPECT_EQ(main.m_ulColor, 0xFF0000FFu);
    EXPECT_FLOAT_EQ(shadow.m_fX - main.m_fX, 3.0f);
    EXPECT_FLOAT_EQ(shadow.m_fY - main.m_fY, 2.0f);
    EXPECT_TRUE(main.m_bBold && main.m_bItalic && !main.m_bUnderline);
}

TEST_F(TextFixture, CenterAndRightAlignEachLineOnItsOwnWidth)
{
    text.GetTextState()->m_wX1 = 200;
    text.SetText(u"ab\nabcd");
    text.m_eAlignment = MNU_CText::E_CENTER;
    text.Draw();
    EXPECT_FLOAT_EQ(font.m_Calls[0].m_fX, 140.0f);
    EXPECT_FLOAT_EQ(font.m_Calls[1].m_fX, 130.0f);
    font.m_Calls.clear();
    text.m_eAlignment = MNU_CText::E_RIGHT;
    text.Draw();
    EXPECT_FLOAT_EQ(font.m_Calls[0].m_fX, 180.0f);
    EXPECT_FLOAT_EQ(font.m_Calls[1].m_fX, 160.0f);
}

TEST_F(TextFixture, ClippingKeepsTheLinesWhoseBaselineFallsInside)
{
    Style(MNU_CText::CLIPPING);
    // The baselines are 10, 20, 30 and 40, so a bottom edge of 25 keeps two lines.
    text.GetTextState()->m_wY1 = 25;
    text.SetText(u"one\ntwo\nthree\nfour");
    text.Draw();
    EXPECT_EQ(Drawn(), (std::vector<std::u16string>{u"one", u"two"}));

    // A baseline exactly on y1 is skipped; one lifted above y0 + height too.
    font.m_Calls.clear();
    text.GetTextState()->m_wY1 = 20;
    text.GetTextState()->m_fVerticalOffset = 0.25f; // lifts by 10: baselines 0, 10, 20, 30
    text.Draw();
    // "two" has its baseline at 10, exactly y0 + height, and is drawn, while "three" at 20 = y1 is
    // not: the upper limit is included and the lower one excluded.
    EXPECT_EQ(Drawn(), (std::vector<std::u16string>{u"two"}));
}

TEST_F(TextFixture, ScaleFollowsTheNominalSizeAndTheDisplayStackMovesTheText)
{
    // The scale is text height over nominal size, 20 / 10. A font without a nominal size, or with
    // one of 0, gives 1 and so no division by zero.
    text.GetTextState()->m_fHeight = 20.0f;
    EXPECT_FLOAT_EQ(text.GetScale(), 2.0f);
    font.m_bNominal = false;
    EXPECT_FLOAT_EQ(text.GetScale(), 1.0f);
    font.m_bNominal = true;
    font.m_ucNominalSize = 0;
    EXPECT_FLOAT_EQ(text.GetScale(), 1.0f);
    font.m_ucNominalSize = 10;
    text.GetTextState()->m_fHeight = 10.0f;

    MNU_CState parent;
    parent.SetPosition(5, 7);
    MNU_CDisplayStack::Push(parent);
    std::u16string label = u"label";
    // The override is shared by all text widgets and replaces the widget's own string. It points
    // at a local, so it has to be reset before the test ends.
    MNU_CText::SetLabelOverride(&label);
    text.Draw();
    MNU_CText::SetLabelOverride(nullptr);
    MNU_CDisplayStack::Drop();
    ASSERT_EQ(font.m_Calls.size(), 1u);
    EXPECT_EQ(font.m_Calls[0].m_Text, u"label");
    EXPECT_FLOAT_EQ(font.m_Calls[0].m_fX, 105.0f);
    EXPECT_FLOAT_EQ(font.m_Calls[0].m_fY, 480.0f - 7.0f - 10.0f);
}

TEST_F(TextFixture, OnlyLineFeedsDrawNothing)
{
    // The string makes three empty lines, and an empty line causes no call to the font.
    text.SetText(u"\n\n");
    text.Draw();
    EXPECT_TRUE(font.m_Calls.empty());
}
} // namespace
