// Text effects: kept inline in the text object, run by its draw over the
// quads built for the frame.
#include "TXOeffects.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "CLRops.h"
#include "GEOstruct.h"
#include "Math/MATHfloat.h"
#include "PCClock.h"

namespace
{
// Ids come from one counter for the whole run: they never repeat.
uint32_t s_ul_NextId = 0;

// The last effect found by id: its text object and place there.
struct Cache
{
    // Only compared with the object asked about and not read through, so an outdated pointer is
    // not followed.
    const TXO_tdst_TextObject* pst_Text;
    int32_t l_Index;
} s_st_Cache = {nullptr, -1};

// Needed whenever entries move or go, since the cached index may then name another effect.
void ClearCache()
{
    s_st_Cache = {nullptr, -1};
}

// Parameters are stored as raw 32-bit words. This reinterprets the bits, so 1.0f is held as
// 0x3F800000 and not as 1.
float F(const TXO_tdst_TextEffect* e, int32_t word)
{
    return std::bit_cast<float>(e->aul_Word[word]);
}

void SetF(TXO_tdst_TextEffect* e, int32_t word, float value)
{
    e->aul_Word[word] = std::bit_cast<uint32_t>(value);
}

// The word also carries flags such as the blink state, so it has to be masked before comparing.
uint32_t KindOf(const TXO_tdst_TextEffect* e)
{
    return e->aul_Word[TXO_C_EffectWord_Kind] & TXO_C_Effect_Kind;
}

int32_t Capacity(const TXO_tdst_TextObject* t)
{
    return std::min<int32_t>(t->uc_NbEffectsMax, TXO_C_EffectCapacity);
}

int32_t Count(const TXO_tdst_TextObject* t)
{
    return std::min<int32_t>(t->uc_NbEffects, Capacity(t));
}

// Removes entry i: the last one moves into its place.
void RemoveAt(TXO_tdst_TextObject* t, int32_t i)
{
    const int32_t last = Count(t) - 1;
    if (i < 0 || i > last)
        return;
    t->ast_Effects[i] = t->ast_Effects[last];
    t->uc_NbEffects = static_cast<uint8_t>(last);
    ClearCache();
}

// time += dt; finished once it reaches the duration.
int32_t Advance(TXO_tdst_TextEffect* e, int32_t timeWord, int32_t durationWord)
{
    // The effect has already been applied for this frame when this runs, so its first frame is
    // drawn with the time still at its starting value.
    const float time = F(e, timeWord) + g_PCClock.m_f_FrameSeconds;
    SetF(e, timeWord, time);
    return time >= F(e, durationWord) ? 1 : 0;
}

// time / duration, kept within [0, 1] (a duration of 0 counts as over).
float Progress(const TXO_tdst_TextEffect* e, int32_t timeWord, int32_t durationWord)
{
    const float duration = F(e, durationWord);
    // Written as a negation so that a NaN duration also counts as over.
    if (!(duration > 0.0f))
        return 1.0f;
    return std::clamp(F(e, timeWord) / duration, 0.0f, 1.0f);
}

// The quads of an effect's letters in the drawn geometry.
struct Quads
{
    GEO_tdst_Object* pst_Geo;
    const int32_t* pl_Quad; // quad number of each letter, -1 when not drawn
    int32_t l_First;        // letter range
    int32_t l_End;

    // Points of letter i's quad, null when it was not drawn.
    MATH_tdst_Vector* Points(int32_t i) const
    {
        const int32_t q = pl_Quad[i];
        // All four points must exist: quad 2 needs points 8 to 11, so at least 12. The product is
        // taken in 64 bits so that it cannot overflow.
        if (q < 0 || 4 * static_cast<int64_t>(q) + 4 > pst_Geo->l_NbPoints)
            return nullptr;
        return pst_Geo->dst_Point.Get() + 4 * q;
    }
    uint32_t* Colours(int32_t i) const
    {
        uint32_t* block = pst_Geo->dul_Colors.Get();
        const int32_t q = pl_Quad[i];
        // block[0] holds the number of colours, and the colours themselves follow from entry 1.
        if (!block || q < 0 || 4 * static_cast<int64_t>(q) + 4 > static_cast<int64_t>(block[0]))
            return nullptr;
        return block + 1 + 4 * q;
    }
    // Hands over the colour by reference together with its point, so that Gradient can colour by
    // place; letters without a quad are left out.
    template <class F> void EachColour(F&& f) const
    {
        for (int32_t i = l_First; i < l_End; ++i)
            if (uint32_t* c = Colours(i))
                for (int32_t k = 0; k < 4; ++k)
                    f(c[k], Points(i)[k]);
    }
};

// The letters an effect covers; false when there is nothing to run on.
bool QuadsOf(TXO_tdst_TextObject* t, GEO_tdst_Object* g, const TXO_tdst_TextEffect* e, Quads* out)
{
    const TXO_tdst_String* s = TXO_GetString(t, static_cast<int32_t>(e->aul_Word[TXO_C_EffectWord_String]));
    // An effect on a hidden or excluded string is paused and not ended: TXO_RunTextEffect returns
    // before its time is advanced.
    if (!s || !g || !g->dst_Point || !t->dl_Quads || (s->uw_Flags & (TXO_C_String_Hidden | TXO_C_String_NoEffects)))
        return false;
    // The range is stored relative to the string and resolved on each run, so the effect follows
    // when TXO_ResizeString moves the string.
    const int32_t p = TXO_ResolvePosition(t, s, static_cast<int32_t>(e->aul_Word[TXO_C_EffectWord_First]));
    const int32_t c = TXO_ResolveCount(t, s, p, static_cast<int32_t>(e->aul_Word[TXO_C_EffectWord_Count]));
    const int32_t first = s->uw_First + p;
    const int32_t end = std::min<int32_t>(first + c, static_cast<int32_t>(t->ul_NbLetters));
    if (c <= 0 || first >= end)
        return false;
    *out = {g, t->dl_Quads.Get(), first, end};
    return true;
}

void Fade(const Quads& q, TXO_tdst_TextEffect* e)
{
    // Word 6 is the time and word 5 the duration. The geometry is rebuilt from the letters'
    // colours for each draw, so the fade does not build up on itself.
    const float g = Progress(e, 6, 5);
    q.EachColour([&](uint32_t& c, const MATH_tdst_Vector&) { c = CLR_Blend(c, 0, g); });
}

void Blink(const Quads& q, TXO_tdst_TextEffect* e)
{
    const uint32_t a = e->aul_Word[7], b = e->aul_Word[8];
    const bool state = (e->aul_Word[TXO_C_EffectWord_Kind] & TXO_C_Effect_BlinkState) != 0;
    const float period = F(e, 5), time = F(e, 6);
    uint32_t colour;
    if (e->aul_Word[TXO_C_EffectWord_Kind] & TXO_C_Effect_Smooth)
    {
        // h runs from -0.5 to 0.5 over the period, so l goes 0.5, 0, 0.5 and 1 - l goes 0.5, 1,
        // 0.5. Both meet at 0.5, so the colour does not jump when the state flips.
        const float h = period > 0.0f ? (time - period * 0.5f) / period : 0.0f;
        const float l = 2.0f * h * h;
        colour = CLR_Blend(a, b, state ? 1.0f - l : l);
    }
    else
        colour = state ? a : b;
    q.EachColour([&](uint32_t& c, const MATH_tdst_Vector&) { c = colour; });
    // Blinking has no end: at the period the time restarts from 0 and the state bit in the kind
    // word flips.
    if (time + g_PCClock.m_f_FrameSeconds >= period)
    {
        SetF(e, 6, 0.0f);
        e->aul_Word[TXO_C_EffectWord_Kind] ^= TXO_C_Effect_BlinkState;
    }
    else
        SetF(e, 6, time + g_PCClock.m_f_FrameSeconds);
}

void Gradient(const Quads& q, const TXO_tdst_TextEffect* e)
{
    const MATH_tdst_Vector* first = nullptr;
    const MATH_tdst_Vector* last = nullptr;
    for (int32_t i = q.l_First; i < q.l_End; ++i)
        if (const MATH_tdst_Vector* p = q.Points(i))
        {
            first = first ? first : p;
            // Corner 3 lies opposite corner 0, so the box spans from the first drawn letter to the
            // last.
            last = p + 3;
        }
    if (!first)
        return;
    const float w = last->x - first->x, h = last->y - first->y;
    if (w == 0.0f || h == 0.0f)
        return;
    q.EachColour(
        [&](uint32_t& c, const MATH_tdst_Vector& p)
        {
            // The four colours go round the box: word 5 at the first corner, 6 across from it in
            // x, 7 at the opposite corner and 8 below the first.
            const float u = (p.x - first->x) / w, v = (p.y - first->y) / h;
            c = CLR_Blend(CLR_Blend(e->aul_Word[5], e->aul_Word[6], u), CLR_Blend(e->aul_Word[8], e->aul_Word[7], u),
                          v);
        });
}

void ColorChange(const Quads& q, const TXO_tdst_TextEffect* e)
{
    const uint32_t colour = CLR_Blend(e->aul_Word[7], e->aul_Word[8], Progress(e, 6, 5));
    q.EachColour([&](uint32_t& c, const MATH_tdst_Vector&) { c = colour; });
}

void Wave(const Quads& q, const TXO_tdst_TextEffect* e)
{
    // r is the time left, so the wave dies down as word 9 nears word 8: with word 5 at 0.5, a is 2
    // with 2 seconds left, 0.5 with 1 and 0 at the end.
    const float r = F(e, 8) - F(e, 9);
    const float m = F(e, 6) * r, a = F(e, 5) * r * r, frequency = F(e, 7);
    for (int32_t i = q.l_First; i < q.l_End; ++i)
        if (MATH_tdst_Vector* p = q.Points(i))
        {
            // One value for the whole quad, so the letter keeps its shape. The absolute value lets
            // it move to one side only, up the screen, as y runs down here.
            const float t = std::fabs(MTH_FastSin(m + (p[0].x + p[2].x) * 0.5f * frequency));
            for (int32_t k = 0; k < 4; ++k)
                p[k].y -= a * t;
        }
}

void Shake(const Quads& q, const TXO_tdst_TextEffect* e)
{
    const float left = 1.0f - Progress(e, 8, 7);
    // The strength falls with the square of the part left: halfway through, a quarter remains.
    const float o = left * left, ax = F(e, 5), ay = F(e, 6);
    for (int32_t i = q.l_First; i < q.l_End; ++i)
        if (MATH_tdst_Vector* p = q.Points(i))
        {
            // Drawn anew for each letter and frame, then applied to all four points so that the
            // letter is not distorted.
            const float dx = o * MTH_RandRange(-ax, ax), dy = -o * MTH_RandRange(-ay, ay);
            for (int32_t k = 0; k < 4; ++k)
            {
                p[k].x += dx;
                p[k].y += dy;
            }
        }
}
} // namespace

int32_t TXO_AddTextEffect(const OBJ_tdst_GameObject* o, uint32_t kind, int32_t string, int32_t first, int32_t count)
{
    TXO_tdst_TextObject* t = TXO_GetTextObject(o);
    if (!t || Count(t) >= Capacity(t))
        return -1;
    const int32_t i = Count(t);
    TXO_tdst_TextEffect& e = t->ast_Effects[i];
    // Parameters start at 0, so a timed effect with no duration set would be over after its first
    // run; set them before the next draw.
    e = {};
    e.aul_Word[TXO_C_EffectWord_Kind] = kind;
    e.aul_Word[TXO_C_EffectWord_Id] = ++s_ul_NextId;
    e.aul_Word[TXO_C_EffectWord_String] = static_cast<uint32_t>(string);
    e.aul_Word[TXO_C_EffectWord_First] = static_cast<uint32_t>(first);
    e.aul_Word[TXO_C_EffectWord_Count] = static_cast<uint32_t>(count);
    t->uc_NbEffects = static_cast<uint8_t>(i + 1);
    // Remembered so that setting the new effect's parameters by id finds it without a search.
    s_st_Cache = {t, i};
    return static_cast<int32_t>(e.aul_Word[TXO_C_EffectWord_Id]);
}

// Returns a pointer into the object's own array; removing an effect can put another one in that
// place, so it should not be kept.
TXO_tdst_TextEffect* TXO_FindTextEffect(TXO_tdst_TextObject* t, int32_t id)
{
    if (!t)
        return nullptr;
    const auto wanted = static_cast<uint32_t>(id);
    // The index and id are checked again, because the cache names only a place and the entry there
    // may have changed.
    if (s_st_Cache.pst_Text == t && s_st_Cache.l_Index < Count(t) &&
        t->ast_Effects[s_st_Cache.l_Index].aul_Word[TXO_C_EffectWord_Id] == wanted)
        return &t->ast_Effects[s_st_Cache.l_Index];
    ClearCache();
    for (int32_t i = 0; i < Count(t); ++i)
        if (t->ast_Effects[i].aul_Word[TXO_C_EffectWord_Id] == wanted)
        {
            s_st_Cache = {t, i};
            return &t->ast_Effects[i];
        }
    return nullptr;
}

void TXO_RemoveTextEffect(const OBJ_tdst_GameObject* o, int32_t id)
{
    TXO_tdst_TextObject* t = TXO_GetTextObject(o);
    if (!t)
        return;
    ClearCache();
    // A negative id removes all effects of the object.
    if (id < 0)
    {
        t->uc_NbEffects = 0;
        return;
    }
    for (int32_t i = 0; i < Count(t); ++i)
        if (t->ast_Effects[i].aul_Word[TXO_C_EffectWord_Id] == static_cast<uint32_t>(id))
        {
            RemoveAt(t, i);
            return;
        }
}

void TXO_RemoveStringEffects(TXO_tdst_TextObject* t, int32_t string)
{
    if (!t)
        return;
    // i stays put after a removal, since the entry moved into its place has not been tested yet.
    for (int32_t i = 0; i < Count(t);)
        if (t->ast_Effects[i].aul_Word[TXO_C_EffectWord_String] == static_cast<uint32_t>(string))
            RemoveAt(t, i);
        else
            ++i;
}

void TXO_SetTextEffectInt(const OBJ_tdst_GameObject* o, int32_t id, int32_t parameter, int32_t value)
{
    TXO_tdst_TextObject* t = TXO_GetTextObject(o);
    if (!t)
        return;
    // Parameter -1 is a removal command with id as its selector: 0 removes all effects, 1 those of
    // string value, and other ids do nothing.
    if (parameter == -1)
    {
        if (id == 0)
            TXO_RemoveTextEffect(o, -1);
        else if (id == 1)
            TXO_RemoveStringEffects(t, value);
        return;
    }
    TXO_tdst_TextEffect* e = TXO_FindTextEffect(t, id);
    if (!e)
        return;
    if (parameter == 0)
    {
        uint32_t& w = e->aul_Word[TXO_C_EffectWord_Kind];
        // Replaces only bits 16 to 23: 0x00010002 with value 3 becomes 0x00030002, so the kind in
        // the low bits stays.
        w = (w & ~0xFF0000u) | ((static_cast<uint32_t>(value) & 0xFF) << 16);
        return;
    }
    // Colour words: hundreds = the kind, then the word from its first one.
    struct Range
    {
        uint32_t kind;
        int32_t first, last, word;
    };
    static constexpr Range ranges[] = {
        {TXO_C_Effect_Blink, 200, 201, 7},
        {TXO_C_Effect_Gradient, 300, 303, 5},
        {TXO_C_Effect_ColorChange, 400, 401, 7},
    };
    // A parameter that does not belong to the effect's kind is ignored. For a gradient, 302 sets
    // word 5 + 302 - 300 = 7.
    for (const Range& r : ranges)
        if (KindOf(e) == r.kind && parameter >= r.first && parameter <= r.last)
            e->aul_Word[r.word + parameter - r.first] = static_cast<uint32_t>(value);
}

void TXO_SetTextEffectFloat(const OBJ_tdst_GameObject* o, int32_t id, int32_t parameter, float value)
{
    TXO_tdst_TextEffect* e = TXO_FindTextEffect(TXO_GetTextObject(o), id);
    if (!e)
        return;
    // Each kind's float parameters set words 5 and on.
    static constexpr int32_t floats[7][2] = {{0, -1},    {150, 150}, {250, 250}, {0, -1},
                                             {450, 450}, {550, 553}, {650, 652}};
    const uint32_t kind = KindOf(e);
    // The kind picks the row, and a row of 0 and -1 accepts nothing. For kind 5, parameter 551
    // sets the second parameter word.
    if (kind < 7 && parameter >= floats[kind][0] && parameter <= floats[kind][1])
        SetF(e, TXO_C_EffectWord_Param + parameter - floats[kind][0], value);
}

// Applies one effect to the frame's quads and returns 1 once it is finished, which tells
// TXO_RunTextEffects to remove it. Blink and Gradient return 0 and stay until removed by a call.
int32_t TXO_RunTextEffect(TXO_tdst_TextObject* t, GEO_tdst_Object* g, TXO_tdst_TextEffect* e)
{
    Quads q;
    if (!t || !e || !QuadsOf(t, g, e, &q))
        return 0;
    switch (KindOf(e))
    {
    case TXO_C_Effect_FadeOut:
        Fade(q, e);
        // The word numbers are time, then duration, and must match those the effect itself reads;
        // they differ from kind to kind.
        return Advance(e, 6, 5);
    case TXO_C_Effect_Blink:
        Blink(q, e);
        return 0;
    case TXO_C_Effect_Gradient:
        Gradient(q, e);
        return 0;
    case TXO_C_Effect_ColorChange:
        ColorChange(q, e);
        return Advance(e, 6, 5);
    case TXO_C_Effect_Wave:
        Wave(q, e);
        return Advance(e, 9, 8);
    case TXO_C_Effect_Shake:
        Shake(q, e);
        return Advance(e, 8, 7);
    default:
        return 0;
    }
}

void TXO_RunTextEffects(TXO_tdst_TextObject* t, GEO_tdst_Object* g)
{
    if (!t)
        return;
    // A finished effect is replaced by the last one, which runs in its turn.
    for (int32_t i = 0; i < Count(t);)
        if (TXO_RunTextEffect(t, g, &t->ast_Effects[i]))
            RemoveAt(t, i);
        else
            ++i;
}
