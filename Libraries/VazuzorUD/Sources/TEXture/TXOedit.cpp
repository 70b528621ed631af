// Text objects edited by scripts: string edits, numbers, shown ranges,
// layout, letter places and sizes, and texts written onto geometries.
#include "TXOedit.h"

#include "TXOfont.h"
#include "TXOprivate.h"
#include "TXOstruct.h"

#include "DISdata.h"
#include "GEOstruct.h"
#include "OBJstruct.h"
#include "TEXprivate.h"
#include "VISstruct.h"
#include "WORstruct.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

namespace
{
constexpr float LetterSize = 0.05f;
// Keeps FormatFloat within the callers' 64 bytes: the largest float has 39 digits before the
// point, so a sign, the point and 9 decimals make 50 characters.
constexpr int32_t MaxDecimals = 9;

// An object's text object and its string n, when both exist.
struct Edit
{
    // May be set while s is null, when the object has text but no string n; the bool test
    // therefore looks at s.
    TXO_tdst_TextObject* t = nullptr;
    TXO_tdst_String* s = nullptr;
    explicit operator bool() const { return s != nullptr; }
};

// Turns the object and string number that scripts pass into pointers. The string pointer leads
// into the object's own table, so writes through it change the object directly.
Edit EditOf(const OBJ_tdst_GameObject* o, int32_t n)
{
    Edit e;
    e.t = TXO_GetTextObject(o);
    if (e.t && e.t->dst_Strings && n >= 0 && n < e.t->uc_NbStrings)
        e.s = e.t->dst_Strings.Get() + n;
    return e;
}

// The string's letters that lie in the letter array.
int32_t Count(const TXO_tdst_TextObject* t, const TXO_tdst_String* s)
{
    // Tested first because the subtraction below is unsigned and would wrap. With 100 letters,
    // uw_First 90 and uw_Number 20, the result is 10.
    if (s->uw_First >= t->ul_NbLetters)
        return 0;
    return static_cast<int32_t>(std::min<uint32_t>(s->uw_Number, t->ul_NbLetters - s->uw_First));
}

TXO_tdst_Letter* First(const TXO_tdst_TextObject* t, const TXO_tdst_String* s)
{
    // May point one past the last letter when the string starts beyond the array; read through it
    // only when Count gives more than 0.
    return t->dst_Letters.Get() + std::min<uint32_t>(s->uw_First, t->ul_NbLetters);
}

// Strings flagged to keep their positions hold letter places that a new layout would overwrite.
void LayoutUnlessKept(TXO_tdst_TextObject* t, int32_t n, int32_t from)
{
    if (!(t->dst_Strings.Get()[n].uw_Flags & TXO_C_String_KeepPositions))
        TXO_LayoutString(t, n, from, 0);
}

int16_t Short(int32_t v)
{
    return static_cast<int16_t>(v);
}

// "%.Nf" with the count of decimals as an argument, never as format text.
void FormatFloat(char* out, size_t size, float value, int32_t decimals)
{
    std::snprintf(out, size, "%.*f", std::clamp(decimals, 0, MaxDecimals), static_cast<double>(value));
}
} // namespace

// Changes a string's length inside the one letter array that all strings of the object share. The
// array itself does not grow, so a longer string pushes the later ones along and may cut them.
// With 10 letters, string 0 at 0-2 and string 1 at 3-6, resizing string 0 to 5 moves string 1's
// four letters to 5-8 and its uw_First to 5. Letters gained by the string are not filled here; the
// caller does that.
void TXO_ResizeString(TXO_tdst_TextObject* t, int32_t n, int32_t count)
{
    if (!t || !t->dst_Strings || n < 0 || n >= t->uc_NbStrings)
        return;
    TXO_tdst_String* strings = t->dst_Strings.Get();
    TXO_tdst_String& s = strings[n];
    const int32_t total = static_cast<int32_t>(t->ul_NbLetters);
    const int32_t first = std::min<int32_t>(s.uw_First, total);
    const int32_t old = std::min<int32_t>(s.uw_Number, total - first);
    const int32_t now = std::clamp(count, 0, total - first);
    // The stored number is compared too, so one that reaches past the array is still corrected
    // even when the usable length stays the same.
    if (now == old && now == s.uw_Number)
        return;
    // The later strings' letters follow the string's new end.
    const int32_t tailStart = first + old;
    // The furthest end of the later strings, clipped to the array; it stays at tailStart when they
    // have no letters.
    int32_t tailEnd = tailStart;
    for (int32_t k = n + 1; k < t->uc_NbStrings; ++k)
        tailEnd = std::max<int32_t>(tailEnd, std::min<int32_t>(strings[k].uw_First + strings[k].uw_Number, total));
    TXO_tdst_Letter* letters = t->dst_Letters.Get();
    // Growth can leave less room than the tail needs, and then its last letters are dropped: a
    // tail of 4 with the new end at 8 of 10 keeps 2. The move below can overlap itself, hence
    // memmove.
    const int32_t moved = std::min(tailEnd - tailStart, total - (first + now));
    if (letters && moved > 0)
        std::memmove(letters + first + now, letters + tailStart, moved * sizeof(TXO_tdst_Letter));
    const int32_t usedEnd = first + now + std::max(moved, 0);
    // After shrinking, the places the tail has left are zeroed so that no old letters stay behind
    // it.
    if (letters && usedEnd < tailEnd)
        std::fill(letters + usedEnd, letters + tailEnd, TXO_tdst_Letter{});
    s.uw_Number = static_cast<uint16_t>(now);
    // The whole new length becomes shown, but uw_ShownStart is left as it was; TXO_SetString
    // resets it itself.
    s.uw_ShownCount = static_cast<uint16_t>(now);
    for (int32_t k = n + 1; k < t->uc_NbStrings; ++k)
    {
        TXO_tdst_String& prev = strings[k - 1];
        TXO_tdst_String& cur = strings[k];
        // The string before is already corrected when this one is placed, so the loop has to run
        // upwards.
        const int32_t start = std::min(prev.uw_First + prev.uw_Number, total);
        cur.uw_First = static_cast<uint16_t>(start);
        if (start + cur.uw_Number > total)
        {
            cur.uw_Number = static_cast<uint16_t>(total - start);
            cur.uw_ShownCount = std::min(cur.uw_ShownCount, cur.uw_Number);
        }
    }
}

// Places letters in running lines, starting at letter from; a count of 0 or less goes on to the
// string's end. Widths and heights must be set beforehand, as they give the advance and the line
// height.
void TXO_LayoutString(TXO_tdst_TextObject* t, int32_t n, int32_t from, int32_t count)
{
    if (!t || !t->dst_Strings || !t->dst_Letters || n < 0 || n >= t->uc_NbStrings)
        return;
    TXO_tdst_String& s = t->dst_Strings.Get()[n];
    const int32_t number = Count(t, &s);
    if (from < 0 || from >= number)
        return;
    const int32_t end = count <= 0 ? number : std::min(number, from + count);
    TXO_tdst_Letter* l = First(t, &s);
    const bool proportional = (s.uw_Flags & TXO_C_String_Proportional) != 0;
    // The first letter's present place is the anchor for all that follows. That is how
    // TXO_SetLetterPosition can move one letter and have the rest flow on from it.
    int32_t lineX = l[from].w_X, lineY = l[from].w_Y, runX = lineX, bottom = lineY;
    bool afterSeen = false;
    int32_t afterX = 0;
    int32_t font = -1;
    const TXO_tdst_Font* glyphs = nullptr;
    TXO_ResetFontCache(t);
    for (int32_t i = from; i < end; ++i)
    {
        TXO_tdst_Letter& c = l[i];
        if (proportional)
        {
            const int32_t f = static_cast<int32_t>((c.ul_Code & TXO_C_Letter_Font) >> 8);
            if (f != font)
            {
                font = f;
                glyphs = TXO_GetFont(t, f);
            }
            // A letter whose font is not found is passed over entirely: it keeps its place, takes
            // no width, and a line end on it is not acted on.
            if (!glyphs)
                continue;
        }
        if (c.ul_Code & TXO_C_Letter_LeftOfLine)
        {
            // Hangs in the margin, 4 units clear of the line start, without moving runX: with
            // lineX 100 and a width of 12 it goes to 84.
            c.w_X = Short(lineX - c.w_W - 4);
            c.w_Y = Short(lineY);
        }
        else if (!proportional && (c.ul_Code & TXO_C_Letter_AfterPrevious))
        {
            // The first such letter keeps its own place, and later ones are set against the right
            // edge of the one before. They take no part in the normal run, so runX does not
            // change.
            if (afterSeen)
                c.w_X = Short(afterX);
            afterSeen = true;
            afterX = c.w_X + c.w_W;
        }
        else
        {
            c.w_X = Short(runX);
            c.w_Y = Short(lineY);
            runX += c.w_W;
        }
        bottom = std::max(bottom, c.w_Y + c.w_H);
        if (c.ul_Code & TXO_C_Letter_LineEnd)
        {
            // The line end letter has already been placed on its own line. The next line starts
            // under the lowest letter so far: heights 10 and 14 at y 0 put it at 14.
            lineY = bottom;
            runX = lineX;
        }
    }
}

void TXO_SetString(const OBJ_tdst_GameObject* o, int32_t n, const char* text)
{
    const Edit e = EditOf(o, n);
    if (!e || !text)
        return;
    TXO_SetFontContextMaterial(o);
    TXO_ResetFontCache(e.t);
    // The resize must come before the build, since the build writes uw_Number letters from
    // uw_First. When the array lacks room, uw_Number ends up below the text's length and the text
    // is cut there.
    TXO_ResizeString(e.t, n, TXO_CountLetters(text));
    TXO_BuildLetters(e.t, e.s->uw_First, text, e.s->uw_Number, LetterSize, LetterSize, 0xFFFFFFFFu);
    LayoutUnlessKept(e.t, n, 0);
    e.s->uw_ShownStart = 0;
    e.s->uw_ShownCount = e.s->uw_Number;
}

void TXO_InsertString(const OBJ_tdst_GameObject* o, int32_t n, int32_t position, const char* text)
{
    const Edit e = EditOf(o, n);
    const int32_t add = text ? TXO_CountLetters(text) : 0;
    if (!e || add == 0)
        return;
    TXO_SetFontContextMaterial(o);
    TXO_ResetFontCache(e.t);
    const int32_t old = Count(e.t, e.s);
    // Resolved against the old length, so this must stay ahead of the resize.
    const int32_t p = TXO_ResolvePosition(e.t, e.s, position);
    uint32_t colour = 0xFFFFFFFFu;
    // New letters take the colour of the letter they are put in front of, or of the last one when
    // appended; only an empty string falls back to the default.
    if (p < old)
        colour = First(e.t, e.s)[p].ul_Color;
    else if (old > 0)
        colour = First(e.t, e.s)[old - 1].ul_Color;
    TXO_ResizeString(e.t, n, old + add);
    const int32_t now = Count(e.t, e.s);
    const int32_t room = now - old; // what the letter array let the string grow by
    if (room <= 0)
        return;
    TXO_tdst_Letter* l = First(e.t, e.s);
    // Opens the gap for the new letters: with 5 old letters, position 2 and room for 3, letters
    // 2-4 move to 5-7 and the new ones fill 2-4.
    std::memmove(l + p + room, l + p, (old - p) * sizeof(TXO_tdst_Letter));
    TXO_BuildLetters(e.t, e.s->uw_First + p, text, room, LetterSize, LetterSize, colour);
    LayoutUnlessKept(e.t, n, 0);
}

void TXO_SetStringFloat(const OBJ_tdst_GameObject* o, int32_t n, float value, int32_t decimals)
{
    char text[64];
    FormatFloat(text, sizeof text, value, decimals);
    TXO_SetString(o, n, text);
}

void TXO_InsertFloat(const OBJ_tdst_GameObject* o, int32_t n, int32_t position, float value, int32_t decimals)
{
    char text[64];
    FormatFloat(text, sizeof text, value, decimals);
    TXO_InsertString(o, n, position, text);
}

void TXO_InsertInt(const OBJ_tdst_GameObject* o, int32_t n, int32_t position, int32_t value)
{
    // Long enough for the longest value, -2147483648, with its 11 characters and the closing 0.
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    TXO_InsertString(o, n, position, text);
}

void TXO_DeleteLetters(const OBJ_tdst_GameObject* o, int32_t n, int32_t position, int32_t count)
{
    const Edit e = EditOf(o, n);
    if (!e)
        return;
    const int32_t number = Count(e.t, e.s);
    const int32_t p = TXO_ResolvePosition(e.t, e.s, position);
    const int32_t c = TXO_ResolveCount(e.t, e.s, p, count);
    if (c <= 0)
        return;
    TXO_tdst_Letter* l = First(e.t, e.s);
    // Closes the gap: deleting 3 of 8 letters from position 2 moves letters 5-7 down to 2-4. This
    // has to come before the resize, which pulls the later strings over the places freed at the
    // end.
    std::memmove(l + p, l + p + c, (number - p - c) * sizeof(TXO_tdst_Letter));
    TXO_ResizeString(e.t, n, number - c);
    LayoutUnlessKept(e.t, n, 0);
}

int32_t TXO_GetLetters(const OBJ_tdst_GameObject* o, int32_t n, int32_t position, int32_t count, char* out)
{
    const Edit e = EditOf(o, n);
    if (!e || !e.t->dst_Letters || !out)
        return 0;
    const int32_t p = TXO_ResolvePosition(e.t, e.s, position);
    const int32_t c = TXO_ResolveCount(e.t, e.s, p, count);
    const TXO_tdst_Letter* l = First(e.t, e.s);
    // The caller's buffer must hold as many bytes as letters are resolved, which is the value
    // returned.
    for (int32_t i = 0; i < c; ++i)
        out[i] = static_cast<char>(l[p + i].ul_Code & TXO_C_Letter_Char);
    return c;
}

void TXO_SetShownRange(const OBJ_tdst_GameObject* o, int32_t n, int32_t position, int32_t count)
{
    const Edit e = EditOf(o, n);
    if (!e)
        return;
    // The range is kept relative to the string's first letter. A position at or past the end
    // leaves the old range as it was.
    const int32_t p = TXO_ResolvePosition(e.t, e.s, position);
    if (p >= Count(e.t, e.s))
        return;
    const int32_t c = TXO_ResolveCount(e.t, e.s, p, count);
    e.s->uw_ShownStart = static_cast<uint16_t>(p);
    e.s->uw_ShownCount = static_cast<uint16_t>(c);
}

namespace
{
// The index of the k-th letter of [from, to) that the test accepts; -1 when
// there are fewer.
template <class F> int32_t NthLetter(const TXO_tdst_Letter* l, int32_t from, int32_t to, int32_t k, F test)
{
    // k counts from 1, so a k of 0 or less finds nothing. seen only advances on letters that pass
    // the test.
    for (int32_t i = from, seen = 0; i < to; ++i)
        if (test(l[i]) && ++seen == k)
            return i;
    return -1;
}

bool IsLineEnd(const TXO_tdst_Letter& l)
{
    return (l.ul_Code & TXO_C_Letter_LineEnd) != 0;
}

bool IsSeparator(const TXO_tdst_Letter& l)
{
    return ((l.ul_Code & TXO_C_Letter_Class) >> 16) == TXO_C_ClassSeparator;
}
} // namespace

// Turns line numbers, counted from 0, into a shown range. With six letters and line ends on
// letters 1 and 3, firstLine 1 and lineCount 1 give start 2 and end 4, so letters 2 and 3 show.
void TXO_ShowLines(const OBJ_tdst_GameObject* o, int32_t n, int32_t firstLine, int32_t lineCount)
{
    const Edit e = EditOf(o, n);
    if (!e || !e.t->dst_Letters)
        return;
    const int32_t number = Count(e.t, e.s);
    const TXO_tdst_Letter* l = First(e.t, e.s);
    int32_t start = 0;
    if (firstLine > 0)
    {
        // Only line ends before the last letter start a line.
        const int32_t i = NthLetter(l, 0, number - 1, firstLine, IsLineEnd);
        // When there are fewer lines than asked for, the shown range stays unchanged.
        if (i < 0)
            return;
        start = i + 1;
    }
    // A lineCount of 0 or less leaves end at start, which shows nothing.
    int32_t end = start;
    if (lineCount > 0)
    {
        const int32_t i = NthLetter(l, start, number, lineCount, IsLineEnd);
        end = i < 0 ? number : i + 1;
    }
    e.s->uw_ShownStart = static_cast<uint16_t>(start);
    e.s->uw_ShownCount = static_cast<uint16_t>(end - start);
}

// Like TXO_ShowLines, with separators as the borders, except that a range after the first word
// starts on the separator before it. In "ab cd ef", firstWord 1 and wordCount 1 give start 2 and
// end 6; less the closing separator that is 3 letters, the space and "cd".
void TXO_ShowWords(const OBJ_tdst_GameObject* o, int32_t n, int32_t firstWord, int32_t wordCount)
{
    const Edit e = EditOf(o, n);
    if (!e || !e.t->dst_Letters)
        return;
    const int32_t number = Count(e.t, e.s);
    const TXO_tdst_Letter* l = First(e.t, e.s);
    int32_t start = 0, from = 0;
    if (firstWord > 0)
    {
        start = NthLetter(l, 0, number, firstWord, IsSeparator);
        if (start < 0)
            return;
        e.s->uw_ShownStart = static_cast<uint16_t>(start);
        if (start == number - 1)
            return;
        from = start + 1;
    }
    e.s->uw_ShownStart = static_cast<uint16_t>(start);
    int32_t end = from;
    if (wordCount > 0)
    {
        const int32_t i = NthLetter(l, from, number, wordCount, IsSeparator);
        end = i < 0 ? number : i + 1;
    }
    // The closing separator is not shown.
    const int32_t shown = end - start - (end < number ? 1 : 0);
    // Asking for 0 words from the start gives 0 - 0 - 1 = -1, which must not wrap to a large
    // unsigned count.
    e.s->uw_ShownCount = static_cast<uint16_t>(std::max(shown, 0));
}

namespace
{
template <class F> int32_t CountIn(const OBJ_tdst_GameObject* o, int32_t n, int32_t position, int32_t count, F f)
{
    const Edit e = EditOf(o, n);
    if (!e || !e.t->dst_Letters)
        return 1;
    const int32_t p = TXO_ResolvePosition(e.t, e.s, position);
    const int32_t c = TXO_ResolveCount(e.t, e.s, p, count);
    const TXO_tdst_Letter* l = First(e.t, e.s);
    // Starts at 1 because borders are counted and there is one more part than borders: a single
    // line end makes two lines. The same 1 is returned when the string does not exist.
    int32_t found = 1;
    for (int32_t i = p; i < p + c; ++i)
        found += f(l[i]) ? 1 : 0;
    return found;
}
} // namespace

int32_t TXO_CountLines(const OBJ_tdst_GameObject* o, int32_t n, int32_t position, int32_t count)
{
    return CountIn(o, n, position, count, IsLineEnd);
}

// cls is the class number already shifted down, such as TXO_C_ClassSeparator. The result is one
// more than the number of matching letters.
int32_t TXO_CountClass(const OBJ_tdst_GameObject* o, int32_t n, int32_t position, int32_t count, uint32_t cls)
{
    return CountIn(o, n, position, count,
                   [cls](const TXO_tdst_Letter& l) { return ((l.ul_Code & TXO_C_Letter_Class) >> 16) == cls; });
}

int32_t TXO_GetLineLength(TXO_tdst_TextObject* t, int32_t n, int32_t line)
{
    if (!t || !t->dst_Strings || !t->dst_Letters || n < 0 || n >= t->uc_NbStrings)
        return 0;
    const TXO_tdst_String& s = t->dst_Strings.Get()[n];
    const int32_t number = Count(t, &s);
    const TXO_tdst_Letter* l = First(t, &s);
    int32_t current = 0, length = 0, longest = 0;
    for (int32_t i = 0; i < number; ++i)
    {
        ++length;
        // The last letter closes its line even without a line end. Lengths include the line end
        // letter: six letters with a line end on letter 1 make lines of 2 and 4.
        const bool last = i == number - 1;
        if ((l[i].ul_Code & TXO_C_Letter_LineEnd) || last)
        {
            if (current == line)
                return length;
            longest = std::max(longest, length);
            ++current;
            length = 0;
        }
    }
    return line < 0 ? longest : 0;
}

void TXO_SetLetterPosition(const OBJ_tdst_GameObject* o, int32_t n, int32_t position, int32_t, float x, float y, float)
{
    const Edit e = EditOf(o, n);
    if (!e || !e.t->dst_Letters)
        return;
    const int32_t p = TXO_ResolvePosition(e.t, e.s, position);
    if (p >= Count(e.t, e.s))
        return;
    TXO_tdst_Letter& l = First(e.t, e.s)[p];
    // A fraction of the scale kept in the text object: 0.25 with a scale of 640 gives 160. The
    // result is relative to the string's pen, not to the screen corner.
    l.w_X = Short(static_cast<int32_t>(x * e.t->w_XScale));
    l.w_Y = Short(static_cast<int32_t>(y * e.t->w_YScale));
    LayoutUnlessKept(e.t, n, p);
}

// Sizes letters in one of three ways, chosen by the signs: both dimensions given, a negative width
// as a factor on the glyph's own size, or a width alone with the height following the glyph's
// shape.
void TXO_SetLettersSize(const OBJ_tdst_GameObject* o, int32_t n, int32_t position, int32_t count, float width,
                        float height)
{
    const Edit e = EditOf(o, n);
    if (!e || !e.t->dst_Letters)
        return;
    TXO_SetFontContextMaterial(o);
    TXO_ResetFontCache(e.t);
    float screenW = 640.0f, screenH = 480.0f;
    if (const WOR_tdst_World* w = WOR_gpst_CurrentWorld; w && w->pst_View && w->pst_View->pst_DisplayData)
    {
        screenW = w->pst_View->pst_DisplayData->st_Camera.f_ScreenWidth;
        screenH = w->pst_View->pst_DisplayData->st_Camera.f_ScreenHeight;
    }
    const int32_t p = TXO_ResolvePosition(e.t, e.s, position);
    const int32_t c = TXO_ResolveCount(e.t, e.s, p, count);
    TXO_tdst_Letter* l = First(e.t, e.s);
    for (int32_t i = p; i < p + c; ++i)
    {
        TXO_tdst_Letter& x = l[i];
        if (width >= 0.0f && height > 0.0f)
        {
            x.w_W = Short(static_cast<int32_t>(width * e.t->w_XScale));
            x.w_H = Short(static_cast<int32_t>(height * e.t->w_YScale));
            continue;
        }
        const TXO_tdst_Font* f = TXO_GetFont(e.t, static_cast<int32_t>((x.ul_Code & TXO_C_Letter_Font) >> 8));
        const TXO_tdst_Glyph* g = f ? &TXO_GlyphOf(f, x.ul_Code) : nullptr;
        if (width < 0.0f)
        {
            if (!g)
                continue;
            // The glyph's size in font pixels, times the factor, scaled from a 640 by 480 screen
            // to the real one. A width of -2, a font 256 wide and a U span of 0.0625 give 32 at
            // 640 and 64 at 1280.
            x.w_W = Short(
                static_cast<int32_t>(std::lround(-width * f->uw_Width * screenW * (g->f_U1 - g->f_U0) * 0.0015625f)));
            x.w_H = Short(static_cast<int32_t>(
                std::lround(-width * f->uw_Height * screenH * (g->f_V1 - g->f_V0) * 0.0020833334f)));
            continue;
        }
        x.w_W = Short(static_cast<int32_t>(width * e.t->w_XScale));
        const float du = g ? g->f_U1 - g->f_U0 : 0.0f;
        // Height from the glyph's V to U ratio: width 0.05, scales 640 and 480 and spans 0.0625 by
        // 0.125 give 32 by 48. Without a glyph or a U span the letter becomes square.
        if (g && du != 0.0f)
            x.w_H = Short(static_cast<int32_t>(e.t->w_YScale * width * (g->f_V1 - g->f_V0) / du));
        else
            x.w_H = x.w_W;
    }
    LayoutUnlessKept(e.t, n, 0);
}

void TXO_SetMeshText(const OBJ_tdst_GameObject* o, const char* text, int32_t maxLetters)
{
    const VIS_tdst_Visual* v = o ? OBJ_pst_GetVisual(o) : nullptr;
    GOBJ_tdst_Object* g = v ? v->pst_Object.Get() : nullptr;
    if (!g || GOBJ_ul_GetType(g) != GOBJ_C_Type_Geometry || !text)
        return;
    auto* geo = reinterpret_cast<GEO_tdst_Object*>(g);
    if (geo->l_NbElements <= 0 || !geo->dst_Element || !geo->dst_UV)
        return;
    // The letters are built in a record of their own, in the display's scales.
    TXO_tdst_TextObject scratch{};
    scratch.w_FontNumber = -1;
    scratch.w_XScale = 640;
    scratch.w_YScale = 480;
    if (DISP_gpst_Current)
    {
        scratch.w_XScale = Short(static_cast<int32_t>(DISP_gpst_Current->st_Camera.f_XScale));
        scratch.w_YScale = Short(static_cast<int32_t>(DISP_gpst_Current->st_Camera.f_YScale));
    }
    const int32_t count = TXO_CountLetters(text);
    // Heap letters: the record's 4-byte field never holds a stack address.
    std::unique_ptr<TXO_tdst_Letter, void (*)(void*)> letters(
        static_cast<TXO_tdst_Letter*>(TEX_p_AllocZero(std::max(count, 1) * sizeof(TXO_tdst_Letter))), nok::Free);
    // The record only borrows the letters; the unique_ptr frees them on whichever return is taken.
    scratch.dst_Letters = letters.get();
    scratch.ul_NbLetters = static_cast<uint32_t>(count);
    TXO_BuildLetters(&scratch, 0, text, count, LetterSize, LetterSize, 0xFFFFFFFFu);

    TXO_SetFontContextMaterial(o);
    const TXO_tdst_Font* font = TXO_GetFontOfMaterial(OBJ_pst_GetVisual(TXO_pst_FontContext())->pst_Material, 0);
    if (!font)
        return;
    GEO_tdst_Element& el = geo->dst_Element.Get()[0];
    if (!el.dst_Triangles || el.l_NbTriangles <= 0)
        return;
    // Two triangles carry one letter, so 21 triangles hold 10 letters.
    int32_t written = std::min(count, el.l_NbTriangles / 2);
    if (maxLetters >= 0)
        written = std::min(written, maxLetters);
    // The element has a single sub-material, so the first letter's font number decides it for the
    // whole text.
    if (written > 0)
        el.l_SubMaterial = static_cast<int32_t>((letters.get()[0].ul_Code & TXO_C_Letter_Font) >> 8);
    // Writes through the triangle's UV index, so when corners share an entry the last write stays.
    // An index past the UV array is ignored.
    auto put = [&](const GEO_tdst_Triangle& tri, int corner, float u, float v)
    {
        const uint16_t i = tri.auw_UV[corner];
        if (i < geo->l_NbUVs)
            geo->dst_UV.Get()[i] = {u, v};
    };
    GEO_tdst_Triangle* tris = el.dst_Triangles.Get();
    for (int32_t k = 0; k < written; ++k)
    {
        const TXO_tdst_Glyph& gl = TXO_GlyphOf(font, letters.get()[k].ul_Code);
        const float uA = gl.f_U0, uB = gl.f_U1, vA = gl.f_V0, vB = gl.f_V1;
        // The mesh must hold its triangles in pairs with this corner order: corners 1 and 2 of the
        // first meet corners 1 and 0 of the second along the diagonal.
        const GEO_tdst_Triangle& a = tris[2 * k];
        const GEO_tdst_Triangle& b = tris[2 * k + 1];
        put(a, 0, uA, vB);
        put(a, 1, uA, vA);
        put(a, 2, uB, vB);
        put(b, 0, uB, vB);
        put(b, 1, uA, vA);
        put(b, 2, uB, vA);
    }
    // Unused triangles collapse to one texture point, so letters of a longer earlier text do not
    // remain on the mesh.
    for (int32_t k = 2 * written; k < el.l_NbTriangles; ++k)
        for (int corner = 0; corner < 3; ++corner)
            put(tris[k], corner, 0.0f, 0.0f);
}

void TXO_SetMeshTextAll(const OBJ_tdst_GameObject* o, const char* text)
{
    TXO_SetMeshText(o, text, -1);
}
