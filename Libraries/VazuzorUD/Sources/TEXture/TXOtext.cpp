// Text objects: escapes, letters built from texts, letter addressing and the
// per-index operations on a string's letters.
#include "TXOstruct.h"

#include "OBJstruct.h"
#include "PCInput.h"
#include "TXOvars.h"
#include "VISstruct.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Gives 0 to 15, or -1 for another character, which is where Hexadecimal stops.
int HexDigit(char c)
{
    if (IsDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Length of an argument: up to the next backslash or the text's end.
int32_t ArgumentLength(const char* a)
{
    int32_t n = 0;
    while (a[n] && a[n] != '\\')
        ++n;
    return n;
}

// Stops at the first character that is not a digit, so "12a" gives 12 and an empty argument gives
// 0. Large numbers wrap at 32 bits.
uint32_t Decimal(const char* a, int32_t n)
{
    uint32_t v = 0;
    for (int32_t i = 0; i < n && IsDigit(a[i]); ++i)
        v = v * 10 + static_cast<uint32_t>(a[i] - '0');
    return v;
}

// Past eight digits the oldest are shifted out. For a colour, "FF8000" gives 0x00FF8000: with six
// digits the alpha byte is 0.
uint32_t Hexadecimal(const char* a, int32_t n)
{
    uint32_t v = 0;
    for (int32_t i = 0; i < n && HexDigit(a[i]) >= 0; ++i)
        v = (v << 4) | static_cast<uint32_t>(HexDigit(a[i]));
    return v;
}

float DecimalWithPoint(const char* a, int32_t n)
{
    // A scale of 0 means that no point has been read yet. For "12.5", v goes 1, 12, then 12 + 5 *
    // 0.1. A second point or a minus sign ends the number, so "-5" gives 0.
    double v = 0.0, scale = 0.0;
    for (int32_t i = 0; i < n; ++i)
    {
        if (IsDigit(a[i]))
        {
            if (scale == 0.0)
                v = v * 10.0 + (a[i] - '0');
            else
            {
                v += (a[i] - '0') * scale;
                scale *= 0.1;
            }
        }
        else if (a[i] == '.' && scale == 0.0)
            scale = 0.1;
        else
            break;
    }
    return static_cast<float>(std::min(v, 1e9));
}

// Scale units as stored: the product truncated to 16 bits.
int16_t Units(float scale, float value)
{
    const float p = scale * value;
    // The clamp keeps the conversion to 32 bits defined, and a product that is not finite becomes
    // 0. The cast to 16 bits then keeps the low bits: scale 640 with value 0.5 gives 320, but with
    // value 60 the product 38400 is stored as -27136.
    const float clamped = std::isfinite(p) ? std::clamp(p, -2147483520.0f, 2147483520.0f) : 0.0f;
    return static_cast<int16_t>(static_cast<int32_t>(clamped));
}

// Runs through a text as the letter builder does, handing each letter to
// `emit` (character and whether it ends a line) and each line end that
// flags the previous letter to `flag`; stops when emit returns false.
struct State
{
    // Settings stay in force for the letters that follow until another escape changes them. Walk
    // only adds bits to ul_Flags, so a flag once set holds to the end of the text.
    uint32_t ul_Class = 0, ul_Font = 0, ul_Flags = 0;
    // The colour, and f_W and f_H below, have no default: the caller fills them in before Walk.
    uint32_t ul_Color;
    float f_X = 0.0f, f_Y = 0.0f, f_W, f_H;
};

// TXO_CountLetters and TXO_BuildLetters both go through here, so that a count made beforehand
// matches the letters built later. An escape changes the state before the next letter is emitted,
// and emit reads that state.
template <class Emit, class Flag> void Walk(const char* text, State& s, Emit emit, Flag flag)
{
    if (!text)
        return;
    bool any = false, lastLineEnd = false;
    auto letter = [&](uint8_t c, bool lineEnd)
    {
        any = true;
        lastLineEnd = lineEnd;
        return emit(c, lineEnd);
    };
    auto lineEnd = [&]()
    {
        // A line end needs no letter of its own when the previous letter can carry it. At the
        // start of the text, or after another line end, a space is emitted to hold it: A, newline,
        // newline, B gives three letters, with A flagged, a flagged space, and B.
        if (any && !lastLineEnd)
        {
            lastLineEnd = true;
            flag();
            return true;
        }
        return letter(' ', true);
    };
    // The inserted text is taken letter by letter without interpretation, so a backslash or
    // newline inside it becomes an ordinary letter. A null text inserts nothing.
    auto inserted = [&](const char* t)
    {
        for (size_t i = 0; t && t[i]; ++i)
            if (!letter(static_cast<uint8_t>(t[i]), false))
                return false;
        return true;
    };
    const char* p = text;
    while (*p)
    {
        // Dropping the carriage return makes CR LF count as one line end.
        if (*p == '\r')
        {
            ++p;
            continue;
        }
        if (*p == '\n')
        {
            ++p;
            if (!lineEnd())
                return;
            continue;
        }
        if (*p != '\\')
        {
            if (!letter(static_cast<uint8_t>(*p++), false))
                return;
            continue;
        }
        TXO_tdst_Escape e;
        // The parser returns at least 1, so the loop moves on even for an unknown escape. p is
        // already past the escape when the cases below run.
        p += TXO_ParseEscape(p, &e);
        bool go = true;
        switch (e.l_Kind)
        {
        case TXO_C_Esc_LineEnd:
            go = lineEnd();
            break;
        case TXO_C_Esc_Class:
            // Four bits are all that the class field of the letter code holds; a larger value
            // would spill into the bits above it.
            s.ul_Class = e.ul_Value & 0xF;
            break;
        case TXO_C_Esc_Color:
            s.ul_Color = e.ul_Value;
            break;
        case TXO_C_Esc_X:
            s.f_X = e.f_Value;
            // Of the four place and size escapes, only this one also sets a flag.
            s.ul_Flags |= TXO_C_Letter_AfterPrevious;
            break;
        case TXO_C_Esc_Y:
            s.f_Y = e.f_Value;
            break;
        case TXO_C_Esc_Width:
            s.f_W = e.f_Value;
            break;
        case TXO_C_Esc_Height:
            s.f_H = e.f_Value;
            break;
        case TXO_C_Esc_Button:
            go = inserted(PCInput_GetButtonText(e.ul_Value));
            break;
        case TXO_C_Esc_Variable:
            go = inserted(TXO_GetTextVariable(e.ul_Value));
            break;
        case TXO_C_Esc_Font:
            s.ul_Font = e.ul_Value & 0xFF;
            break;
        case TXO_C_Esc_Char:
            go = letter(static_cast<uint8_t>(e.ul_Value), false);
            break;
        case TXO_C_Esc_LeftOfLine:
            s.ul_Flags |= TXO_C_Letter_LeftOfLine;
            break;
        case TXO_C_Esc_Special:
            // The letter comes first, then p steps over the skipped characters without
            // interpreting them, even a backslash.
            go = letter(0xF7, false);
            // The characters it skips never run past the text's end.
            for (int32_t i = 0; i < e.l_Skip && *p; ++i)
                ++p;
            break;
        default:
            break;
        }
        if (!go)
            return;
    }
}
} // namespace

// t must point at a backslash. An escape that is unknown or cut short by the text's end mostly
// keeps the kind None, which Walk passes over without emitting a letter.
int32_t TXO_ParseEscape(const char* t, TXO_tdst_Escape* e)
{
    *e = TXO_tdst_Escape{TXO_C_Esc_None, 0, 0.0f, 0};
    const char c = t[1];
    auto withArgument = [&](int32_t kind)
    {
        const int32_t n = ArgumentLength(t + 2);
        e->l_Kind = kind;
        switch (kind)
        {
        case TXO_C_Esc_Color:
            e->ul_Value = Hexadecimal(t + 2, n);
            break;
        case TXO_C_Esc_X:
        case TXO_C_Esc_Y:
        case TXO_C_Esc_Width:
        case TXO_C_Esc_Height:
            e->f_Value = DecimalWithPoint(t + 2, n);
            break;
        default:
            e->ul_Value = Decimal(t + 2, n);
            break;
        }
        // The backslash that ends an argument belongs to the escape. For \cFF0000\A, n is 6 and 9
        // characters are taken, leaving A. An escape right after an argument therefore needs its
        // own backslash: in \x5\y3 the second one only closes the 5, and y3 becomes letters.
        // Without a closing backslash the argument runs to the end of the text.
        return 2 + n + (t[2 + n] == '\\' ? 1 : 0);
    };
    switch (c)
    {
    case 'n':
        e->l_Kind = TXO_C_Esc_LineEnd;
        return 2;
    case 'm':
        return withArgument(TXO_C_Esc_Class);
    case 'c':
        return withArgument(TXO_C_Esc_Color);
    case 'x':
        return withArgument(TXO_C_Esc_X);
    case 'y':
        return withArgument(TXO_C_Esc_Y);
    case 'w':
        return withArgument(TXO_C_Esc_Width);
    case 'h':
        return withArgument(TXO_C_Esc_Height);
    case 'P':
        return withArgument(TXO_C_Esc_Font);
    case 'a':
        return withArgument(TXO_C_Esc_Char);
    case 'p':
        // A digit, then the character naming the button.
        if (!t[2])
            return 2;
        if (!t[3])
            return 3;
        // The button is the code of the fourth character, and the third is passed over: \p1A gives
        // 65 and takes 4 characters.
        e->l_Kind = TXO_C_Esc_Button;
        e->ul_Value = static_cast<uint8_t>(t[3]);
        return 4;
    case 'd':
        // Digit 2 is taken by a button, so variable 2 cannot be reached from a text; the other
        // digits select variables 0, 1 and 3 to 9.
        if (t[2] == '2')
        {
            e->l_Kind = TXO_C_Esc_Button;
            e->ul_Value = 77;
            return 3;
        }
        if (!IsDigit(t[2]))
            return 2;
        e->l_Kind = TXO_C_Esc_Variable;
        e->ul_Value = static_cast<uint32_t>(t[2] - '0');
        return 3;
    case '-':
        e->l_Kind = TXO_C_Esc_LeftOfLine;
        return 2;
    case 'u':
        e->l_Kind = TXO_C_Esc_Special;
        if (!t[2])
            return 2;
        // Adds up the two lowest bits of the character's code: '0' skips none, '1' and '2' skip
        // one, '3' skips two.
        e->l_Skip = (t[2] & 1) + ((t[2] >> 1) & 1);
        return 3;
    case '\0':
        // Takes just the backslash, so the caller lands on the closing 0 and stops.
        return 1;
    default:
        // The backslash alone is skipped.
        return 1;
    }
}

// Counts what the builder would emit, including inserted button and variable texts and the spaces
// that hold line ends. The state is filled in only because Walk needs one.
int32_t TXO_CountLetters(const char* text)
{
    State s;
    s.ul_Color = 0;
    s.f_W = s.f_H = 0.0f;
    int32_t n = 0;
    Walk(
        text, s,
        [&](uint8_t, bool)
        {
            ++n;
            return true;
        },
        [] {});
    return n;
}

// The width, height and colour are starting values that escapes in the source may replace. Places
// and sizes are multiplied by the object's scales as they are stored, so both scales must be set
// beforehand.
int32_t TXO_BuildLetters(TXO_tdst_TextObject* t, int32_t first, const char* source, int32_t count, float width,
                         float height, uint32_t colour)
{
    if (!t || !t->dst_Letters || first < 0 || static_cast<uint32_t>(first) >= t->ul_NbLetters)
        return 0;
    count = std::min<int32_t>(count, static_cast<int32_t>(t->ul_NbLetters) - first);
    TXO_tdst_Letter* letters = t->dst_Letters.Get() + first;
    State s;
    s.ul_Color = colour;
    s.f_W = width;
    s.f_H = height;
    int32_t n = 0;
    // The emit callback writes a letter before it compares n with count, so a count of 0 must not
    // reach it.
    if (count <= 0)
        return 0;
    Walk(
        source, s,
        [&](uint8_t c, bool lineEnd)
        {
            TXO_tdst_Letter& l = letters[n++];
            // Each part has its own bits: class 2, font 3 and 'A' give 0x00020341.
            l.ul_Code = s.ul_Flags | (s.ul_Class << 16) | (s.ul_Font << 8) | c |
                        (lineEnd ? uint32_t(TXO_C_Letter_LineEnd) : 0u);
            l.w_X = Units(t->w_XScale, s.f_X);
            l.w_Y = Units(t->w_YScale, s.f_Y);
            l.w_W = Units(t->w_XScale, s.f_W);
            l.w_H = Units(t->w_YScale, s.f_H);
            l.ul_Color = s.ul_Color;
            // False after the last letter that fits ends the walk, which keeps n within the array.
            return n < count;
        },
        [&]
        {
            if (n > 0)
                letters[n - 1].ul_Code |= TXO_C_Letter_LineEnd;
        });
    return n;
}

// The chain runs from object to visual to graphic object, and a gap anywhere gives null. The type
// test must come before the cast, as a visual may hold other kinds of object.
TXO_tdst_TextObject* TXO_GetTextObject(const OBJ_tdst_GameObject* o)
{
    const VIS_tdst_Visual* v = o ? OBJ_pst_GetVisual(o) : nullptr;
    GOBJ_tdst_Object* g = v ? v->pst_Object.Get() : nullptr;
    return g && GOBJ_ul_GetType(g) == GOBJ_C_Type_Text ? reinterpret_cast<TXO_tdst_TextObject*>(g) : nullptr;
}

// n is checked against the capacity, so a string without letters is still returned. An object
// without letters has no strings to offer.
TXO_tdst_String* TXO_GetString(TXO_tdst_TextObject* t, int32_t n)
{
    if (!t || !t->ul_NbLetters || !t->dst_Strings || n < 0 || n >= t->uc_NbStrings)
        return nullptr;
    return t->dst_Strings.Get() + n;
}

// Points at f_X; f_Y and f_Z come right after it in the string.
float* TXO_GetStringOrigin(TXO_tdst_TextObject* t, int32_t n)
{
    TXO_tdst_String* s = TXO_GetString(t, n);
    return s ? &s->f_X : nullptr;
}

namespace
{
// The letters of a string, never past the letter array.
int32_t LettersOf(const TXO_tdst_TextObject* t, const TXO_tdst_String* s)
{
    // Limiting first keeps the subtraction below from wrapping. With 10 letters in the object, a
    // string starting at 8 with 5 letters counts 2, and one starting at 12 counts 0.
    const uint32_t first = std::min<uint32_t>(s->uw_First, t->ul_NbLetters);
    return static_cast<int32_t>(std::min<uint32_t>(s->uw_Number, t->ul_NbLetters - first));
}

// Takes and returns indices within the string, not within the letter array; -1 when no letter from
// there on has the class. The letter array must exist.
int32_t FirstOfClass(const TXO_tdst_TextObject* t, const TXO_tdst_String* s, uint32_t cls, int32_t from)
{
    const int32_t n = LettersOf(t, s);
    const TXO_tdst_Letter* l = t->dst_Letters.Get() + s->uw_First;
    for (int32_t i = std::max(from, 0); i < n; ++i)
        if (((l[i].ul_Code & TXO_C_Letter_Class) >> 16) == cls)
            return i;
    return -1;
}
} // namespace

// Turns a position code into an index within the string; the string's length stands for "no such
// letter". From 0 up it is a plain index and -2 is the start of the shown range. Below -9 it names
// a class and gives the letter after the first one of that class: -10 is class 0, -11 class 1, and
// -25 class 15, since 6 + 25 = 31 and 31 & 15 = 15. Other negative values give the length.
int32_t TXO_ResolvePosition(const TXO_tdst_TextObject* t, const TXO_tdst_String* s, int32_t position)
{
    const int32_t n = LettersOf(t, s);
    if (position < -9)
    {
        const int32_t i = FirstOfClass(t, s, static_cast<uint32_t>(6 - position) & 15, 0);
        position = i < 0 ? n : i + 1;
    }
    else if (position == -2)
        position = s->uw_ShownStart;
    return position < 0 || position >= n ? n : position;
}

// Takes a position that is already resolved. A count below -9 stops before the next letter of the
// class, coded as for positions, so -25 for both selects the letters between the first two of
// class 15. With 10 letters and position 4, a count of 3 gives 3, while 0 or 8 gives the remaining
// 6.
int32_t TXO_ResolveCount(const TXO_tdst_TextObject* t, const TXO_tdst_String* s, int32_t position, int32_t count)
{
    const int32_t n = LettersOf(t, s);
    position = std::clamp(position, 0, n);
    if (count < -9)
    {
        const int32_t i = FirstOfClass(t, s, static_cast<uint32_t>(6 - count) & 15, position);
        return (i < 0 ? n : i) - position;
    }
    if (count == -2)
        return std::clamp(s->uw_ShownStart + s->uw_ShownCount - position, 0, n - position);
    if (count > 0 && count <= n - position)
        return count;
    return n - position;
}

namespace
{
// A string of an object's text object with its letters, or nothing.
struct Target
{
    TXO_tdst_TextObject* t = nullptr;
    TXO_tdst_String* s = nullptr;
    TXO_tdst_Letter* l = nullptr; // the string's first letter
    // True only when the string and the letter array both exist, so one test covers all three
    // pointers.
    explicit operator bool() const { return s != nullptr; }
};

Target TargetOf(const OBJ_tdst_GameObject* o, int32_t n)
{
    Target r;
    r.t = TXO_GetTextObject(o);
    r.s = TXO_GetString(r.t, n);
    // The limit keeps the pointer inside the array or just past its end when the string starts too
    // far on.
    if (r.s && r.t->dst_Letters)
        r.l = r.t->dst_Letters.Get() + std::min<uint32_t>(r.s->uw_First, r.t->ul_NbLetters);
    else
        r.s = nullptr;
    return r;
}

// Calls f on each letter of the resolved range.
template <class F> void ForRange(const Target& r, int32_t position, int32_t count, F f)
{
    // The position goes first because the count depends on it. One that matches nothing becomes
    // the string's length, which leaves a count of 0 and no calls.
    const int32_t p = TXO_ResolvePosition(r.t, r.s, position);
    const int32_t c = TXO_ResolveCount(r.t, r.s, p, count);
    for (int32_t i = p; i < p + c; ++i)
        f(r.l[i]);
}

// The letter at a resolved position, or null past the string.
TXO_tdst_Letter* LetterAt(const Target& r, int32_t position)
{
    const int32_t p = TXO_ResolvePosition(r.t, r.s, position);
    return p < LettersOf(r.t, r.s) ? r.l + p : nullptr;
}
} // namespace

// -1 means that there is no such string, 0 that it is empty.
int32_t TXO_GetStringLetterCount(const OBJ_tdst_GameObject* o, int32_t n)
{
    const Target r = TargetOf(o, n);
    return r ? LettersOf(r.t, r.s) : -1;
}

// Replaces the whole set, so to change one flag, read the others with TXO_GetStringFlags and pass
// them along.
void TXO_SetStringFlags(const OBJ_tdst_GameObject* o, int32_t n, uint32_t flags)
{
    if (const Target r = TargetOf(o, n))
        r.s->uw_Flags = static_cast<uint16_t>(flags);
}

int32_t TXO_GetStringFlags(const OBJ_tdst_GameObject* o, int32_t n)
{
    const Target r = TargetOf(o, n);
    return r ? r.s->uw_Flags : 0;
}

void TXO_SetStringPosition(const OBJ_tdst_GameObject* o, int32_t n, float x, float y, float z)
{
    if (const Target r = TargetOf(o, n))
    {
        r.s->f_X = x;
        r.s->f_Y = y;
        r.s->f_Z = z;
    }
}

// The flags are given in the low byte and replace the top byte of the code: 1 sets HalfX. The line
// end bit lies below that byte and is kept.
void TXO_SetLettersFlags(const OBJ_tdst_GameObject* o, int32_t n, int32_t position, int32_t count, uint32_t flags)
{
    if (const Target r = TargetOf(o, n))
        ForRange(r, position, count,
                 [&](TXO_tdst_Letter& l) { l.ul_Code = (l.ul_Code & ~TXO_C_Letter_Flags) | (flags << 24); });
}

uint32_t TXO_GetLetterFlags(const OBJ_tdst_GameObject* o, int32_t n, int32_t position)
{
    const Target r = TargetOf(o, n);
    const TXO_tdst_Letter* l = r ? LetterAt(r, position) : nullptr;
    return l ? l->ul_Code >> 24 : 0;
}

// The value covers the font as well as the character: 0x0341 sets font 3 and 'A', and a bare 0x41
// resets the font to 0. TXO_GetLetterChar returns the same pair.
void TXO_SetLetterChar(const OBJ_tdst_GameObject* o, int32_t n, int32_t position, uint32_t value)
{
    const Target r = TargetOf(o, n);
    if (TXO_tdst_Letter* l = r ? LetterAt(r, position) : nullptr)
        l->ul_Code = (l->ul_Code & 0xFFFF0000u) | (value & 0xFFFFu);
}

uint32_t TXO_GetLetterChar(const OBJ_tdst_GameObject* o, int32_t n, int32_t position)
{
    const Target r = TargetOf(o, n);
    const TXO_tdst_Letter* l = r ? LetterAt(r, position) : nullptr;
    return l ? l->ul_Code & 0xFFFFu : 0;
}

void TXO_SetLettersColor(const OBJ_tdst_GameObject* o, int32_t n, int32_t position, int32_t count, uint32_t colour)
{
    TXO_SetLettersColorMasked(o, n, position, count, colour, 0xFFFFFFFFu);
}

uint32_t TXO_GetLetterColor(const OBJ_tdst_GameObject* o, int32_t n, int32_t position)
{
    const Target r = TargetOf(o, n);
    const TXO_tdst_Letter* l = r ? LetterAt(r, position) : nullptr;
    return l ? l->ul_Color : 0;
}

// The mask leaves the three colour bytes alone, and the shift drops all but the low byte of alpha.
void TXO_SetLettersAlpha(const OBJ_tdst_GameObject* o, int32_t n, int32_t position, int32_t count, uint32_t alpha)
{
    TXO_SetLettersColorMasked(o, n, position, count, alpha << 24, 0xFF000000u);
}

// Bits set in the mask come from colour and the others stay: with mask 0xFF000000 and colour
// 0x80000000, 0xFF112233 becomes 0x80112233.
void TXO_SetLettersColorMasked(const OBJ_tdst_GameObject* o, int32_t n, int32_t position, int32_t count,
                               uint32_t colour, uint32_t mask)
{
    if (const Target r = TargetOf(o, n))
        ForRange(r, position, count, [&](TXO_tdst_Letter& l) { l.ul_Color = (colour & mask) | (l.ul_Color & ~mask); });
}

void TXO_SetLettersFont(const OBJ_tdst_GameObject* o, int32_t n, int32_t position, int32_t count, uint32_t value,
                        int32_t filter)
{
    const Target r = TargetOf(o, n);
    if (!r || filter >= 512)
        return;
    ForRange(r, position, count,
             [&](TXO_tdst_Letter& l)
             {
                 const int32_t font = static_cast<int32_t>((l.ul_Code & TXO_C_Letter_Font) >> 8);
                 // A negative filter takes all letters, 0 to 255 only those of that font, and 256
                 // to 511 those of any font but filter - 256. With 258, letters of font 2 are left
                 // out.
                 if (filter >= 256 ? font == filter - 256 : (filter >= 0 && font != filter))
                     return;
                 l.ul_Code = (l.ul_Code & ~TXO_C_Letter_Font) | ((value & 0xFF) << 8) | ((value >> 8) << 16);
             });
}

void TXO_UpperCaseLetters(const OBJ_tdst_GameObject* o, int32_t n, int32_t position, int32_t count)
{
    if (const Target r = TargetOf(o, n))
        ForRange(r, position, count,
                 [&](TXO_tdst_Letter& l)
                 {
                     const uint32_t c = l.ul_Code & TXO_C_Letter_Char;
                     // Only a to z change. The code is at least 97, so subtracting 32 from the
                     // whole word never borrows from the font bits above.
                     if (c >= 97 && c <= 122)
                         l.ul_Code -= 32;
                 });
}

// Stores what to draw behind the string but leaves its flags alone; TXO_C_String_Background is set
// separately.
void TXO_SetStringBackground(const OBJ_tdst_GameObject* o, int32_t n, uint32_t subMaterial, uint32_t character)
{
    if (const Target r = TargetOf(o, n))
        r.s->ul_Background = (character & 0xFF) | ((subMaterial & 0xFF) << 8);
}

// The arguments go left, top, right, bottom, whereas the struct keeps left and right together, so
// the fields are set by name.
void TXO_SetStringBox(const OBJ_tdst_GameObject* o, int32_t n, float left, float top, float right, float bottom)
{
    if (const Target r = TargetOf(o, n))
    {
        r.s->f_Left = left;
        r.s->f_Top = top;
        r.s->f_Right = right;
        r.s->f_Bottom = bottom;
    }
}

void TXO_SetStringBorder(const OBJ_tdst_GameObject* o, int32_t n, float border)
{
    if (const Target r = TargetOf(o, n))
        r.s->f_Border = border;
}

void TXO_SetStringBoxColor(const OBJ_tdst_GameObject* o, int32_t n, uint32_t colour)
{
    if (const Target r = TargetOf(o, n))
        r.s->aul_BoxColor[0] = colour;
}

void TXO_SetStringBoxColors(const OBJ_tdst_GameObject* o, int32_t n, uint32_t c0, uint32_t c1, uint32_t c2, uint32_t c3)
{
    if (const Target r = TargetOf(o, n))
    {
        r.s->aul_BoxColor[0] = c0;
        r.s->aul_BoxColor[1] = c1;
        r.s->aul_BoxColor[2] = c2;
        r.s->aul_BoxColor[3] = c3;
    }
}

// The box is zeroed first, so a missing string and an empty range both give zeros. Letters at x 10
// with width 20 and x 35 with width 5 give 10 to 40.
void TXO_GetLettersBox(const OBJ_tdst_GameObject* o, int32_t n, int32_t position, int32_t count, int32_t box[4])
{
    box[0] = box[1] = box[2] = box[3] = 0;
    const Target r = TargetOf(o, n);
    if (!r)
        return;
    bool any = false;
    ForRange(r, position, count,
             [&](const TXO_tdst_Letter& l)
             {
                 const int32_t x0 = l.w_X, y0 = l.w_Y, x1 = l.w_X + l.w_W, y1 = l.w_Y + l.w_H;
                 // The first letter replaces the zeros; otherwise they would count as a corner and
                 // pull the smallest x of 10 down to 0.
                 box[0] = any ? std::min(box[0], x0) : x0;
                 box[1] = any ? std::min(box[1], y0) : y0;
                 box[2] = any ? std::max(box[2], x1) : x1;
                 box[3] = any ? std::max(box[3], y1) : y1;
                 any = true;
             });
}

void TXO_GetLettersExtentX(const OBJ_tdst_GameObject* o, int32_t n, int32_t position, int32_t count, int32_t* min,
                           int32_t* max)
{
    int32_t box[4];
    TXO_GetLettersBox(o, n, position, count, box);
    *min = box[0];
    *max = box[2];
}

namespace
{
// The box in screen fractions: divided by the object's scales.
void FractionBox(const OBJ_tdst_GameObject* o, int32_t n, int32_t position, int32_t count, float out[4])
{
    int32_t box[4];
    TXO_GetLettersBox(o, n, position, count, box);
    const TXO_tdst_TextObject* t = TXO_GetTextObject(o);
    // A scale of 0, or no text object, divides by 1 instead. This reverses the scaling done when
    // letters are built: 320 units at scale 640 give 0.5.
    const float sx = t && t->w_XScale ? t->w_XScale : 1.0f;
    const float sy = t && t->w_YScale ? t->w_YScale : 1.0f;
    out[0] = box[0] / sx;
    out[1] = box[1] / sy;
    out[2] = box[2] / sx;
    out[3] = box[3] / sy;
}
} // namespace

void TXO_GetLettersTopLeft(const OBJ_tdst_GameObject* o, int32_t n, int32_t position, int32_t count, float* x, float* y)
{
    float b[4];
    FractionBox(o, n, position, count, b);
    *x = b[0];
    *y = b[1];
}

void TXO_GetLettersBottomRight(const OBJ_tdst_GameObject* o, int32_t n, int32_t position, int32_t count, float* x,
                               float* y)
{
    float b[4];
    FractionBox(o, n, position, count, b);
    *x = b[2];
    *y = b[3];
}

// The absolute value keeps the size from going negative when stored widths or heights are
// negative.
void TXO_GetLettersSize(const OBJ_tdst_GameObject* o, int32_t n, int32_t position, int32_t count, float* w, float* h)
{
    float b[4];
    FractionBox(o, n, position, count, b);
    *w = std::fabs(b[2] - b[0]);
    *h = std::fabs(b[3] - b[1]);
}
