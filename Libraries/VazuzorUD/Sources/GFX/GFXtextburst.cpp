// Text burst (type 19): one text of the owner's text object copied into
// screen quads that fade in over 0.2 s and vanish after five seconds.
#include <algorithm>

#include "GFXprivate.h"
#include "LIGht/CLRops.h"
#include "OBJstruct.h"
#include "TEXture/TXOfont.h"
#include "TEXture/TXOstruct.h"
#include "VISstruct.h"

namespace
{
constexpr float GFX_C_BurstLife = 5.0f;
constexpr float GFX_C_BurstDepth = 0.06f;

// State kept between frames. l_Count is set once both arrays are allocated, and each array then
// holds 4 * l_Count entries in the same corner order.
struct GFX_tdst_TextBurst
{
    int32_t l_Count;
    uint32_t ul_Top;
    uint32_t ul_Bottom;
    // Seconds left. It runs down only while there are letters to draw.
    float f_Timer;
    Ptr32<OBJ_tdst_GameObject> pst_Owner;
    // Per character: four corners (viewport fractions and the depth) and four UVs.
    Ptr32<MATH_tdst_Vector> dst_Corner;
    Ptr32<GEO_tdst_UV> dst_UV;
};

// Serves both the release and the taking of a new text. It clears the pointers and the count so
// that an early return in GFX_BurstTakeText leaves an empty burst, not pointers to freed arrays.
void GFX_BurstFree(GFX_tdst_TextBurst* b)
{
    GFX_Free(b->dst_Corner.Get());
    GFX_Free(b->dst_UV.Get());
    b->dst_Corner = nullptr;
    b->dst_UV = nullptr;
    b->l_Count = 0;
}

void* GFX_CreateTextBurst(OBJ_tdst_GameObject* owner)
{
    // An owner without a text object gets no burst, since there would be no letters to copy.
    if (!TXO_GetTextObject(owner))
        return nullptr;
    auto* b = GFX_New<GFX_tdst_TextBurst>();
    b->ul_Top = 0xFFFFFFFFu;
    b->ul_Bottom = 0xFFFFFF00u;
    b->f_Timer = GFX_C_BurstLife;
    b->pst_Owner = owner;
    return b;
}

void GFX_ReleaseTextBurst(GFX_tdst_Effect* e)
{
    GFX_BurstFree(static_cast<GFX_tdst_TextBurst*>(e->p_Data.Get()));
}

// Copies text n: the letters of string n, placed as the text is aligned.
void GFX_BurstTakeText(GFX_tdst_TextBurst* b, int32_t n)
{
    // The old copy goes first, so a missing string or an empty range leaves the burst blank.
    // f_Timer is left alone: a replacement text gets only the time that remains.
    GFX_BurstFree(b);
    TXO_tdst_TextObject* t = TXO_GetTextObject(b->pst_Owner);
    const TXO_tdst_String* s = TXO_GetString(t, n);
    if (!s || !t->dst_Letters)
        return;
    // Never past the letter array.
    const int32_t first = s->uw_First < t->ul_NbLetters ? s->uw_First : static_cast<int32_t>(t->ul_NbLetters);
    // With 100 letters, a string of 20 that starts at 90 is cut to 10. One that starts at 120
    // gives first = 100 and left = 0, and nothing is copied.
    const int32_t left = static_cast<int32_t>(t->ul_NbLetters) - first;
    const int32_t count = s->uw_Number < left ? s->uw_Number : left;
    if (count <= 0)
        return;
    b->dst_Corner = static_cast<MATH_tdst_Vector*>(GFX_p_AllocZero(sizeof(MATH_tdst_Vector) * 4 * count));
    b->dst_UV = static_cast<GEO_tdst_UV*>(GFX_p_AllocZero(sizeof(GEO_tdst_UV) * 4 * count));
    b->l_Count = count;

    const TXO_tdst_Letter* letters = t->dst_Letters.Get() + first;
    // Letter positions and sizes are divided by the scale, so a scale of zero counts as 1.
    const float sx = t->w_XScale ? t->w_XScale : 1.0f, sy = t->w_YScale ? t->w_YScale : 1.0f;
    float x = s->f_X, y = s->f_Y;
    const uint32_t h = s->uw_Flags & TXO_C_String_AlignH, v = s->uw_Flags & TXO_C_String_AlignV;
    // Alignment needs the bounding box of the whole string, in the same scaled units as the
    // corners. Unaligned text skips this pass.
    if (h || v)
    {
        float x0 = letters[0].w_X / sx, x1 = (letters[0].w_X + letters[0].w_W) / sx;
        float y0 = letters[0].w_Y / sy, y1 = (letters[0].w_Y + letters[0].w_H) / sy;
        for (int32_t i = 1; i < count; i++)
        {
            const TXO_tdst_Letter& l = letters[i];
            x0 = std::min(x0, l.w_X / sx);
            x1 = std::max(x1, (l.w_X + l.w_W) / sx);
            y0 = std::min(y0, l.w_Y / sy);
            y1 = std::max(y1, (l.w_Y + l.w_H) / sy);
        }
        // Centring subtracts the middle of the box: with f_X = 0.5 and letters from 0.1 to 0.3, x
        // becomes 0.3 and the letters cover 0.4 to 0.6. The other mode shifts by the width:
        // letters from 0 to 0.2 then end at 0.5.
        if (h == 1)
            x -= (x1 + x0) * 0.5f;
        else if (h == 2)
            x -= x1 - x0;
        if (v == 4)
            y -= (y1 + y0) * 0.5f;
        else if (v == 8)
            y -= y1 - y0;
    }

    const VIS_tdst_Visual* visual = OBJ_pst_GetVisual(b->pst_Owner);
    GOBJ_tdst_Object* material = visual ? visual->pst_Material.Get() : nullptr;
    for (int32_t i = 0; i < count; i++)
    {
        const TXO_tdst_Letter& l = letters[i];
        const float lx = x + l.w_X / sx, ly = y + l.w_Y / sy, w = l.w_W / sx, ht = l.w_H / sy;
        // Corners 0 and 3 are the top ones: they take the top colour.
        MATH_tdst_Vector* c = b->dst_Corner.Get() + 4 * i;
        // The order is top left, bottom left, bottom right, top right. The UVs below and the
        // colour test in GFX_DrawTextBurst rely on it.
        c[0] = {lx, ly, GFX_C_BurstDepth};
        c[1] = {lx, ly + ht, GFX_C_BurstDepth};
        c[2] = {lx + w, ly + ht, GFX_C_BurstDepth};
        c[3] = {lx + w, ly, GFX_C_BurstDepth};
        const int32_t font = static_cast<int32_t>((l.ul_Code & TXO_C_Letter_Font) >> 8);
        GEO_tdst_UV* uv = b->dst_UV.Get() + 4 * i;
        // Without a font the four UVs keep the zeros of the allocation, and the quad still counts
        // as a letter.
        if (const TXO_tdst_Font* f = TXO_GetFontOfMaterial(material, font))
        {
            const uint32_t code = l.ul_Code & TXO_C_Letter_Char;
            // The glyph table starts at the space: 'A' (65) reads entry 33, and codes below 32
            // fall back to entry 0.
            const TXO_tdst_Glyph& g = f->ast_Glyph[code < 32 ? 0 : code - 32];
            uv[0] = {g.f_U0, g.f_V0};
            uv[1] = {g.f_U0, g.f_V1};
            uv[2] = {g.f_U1, g.f_V1};
            uv[3] = {g.f_U1, g.f_V0};
        }
    }
}

// The value of 19100 is the index of the string to copy.
void GFX_SetTextBurstInt(void* data, int32_t param, int32_t value)
{
    if (param == 19100)
        GFX_BurstTakeText(static_cast<GFX_tdst_TextBurst*>(data), value);
}

int32_t GFX_DrawTextBurst(GFX_tdst_Effect* e)
{
    auto* b = static_cast<GFX_tdst_TextBurst*>(e->p_Data.Get());
    const int32_t n = b->l_Count;
    // Tested before the timer moves, so a burst that waits for its text does not age.
    if (!n)
        return 1;
    b->f_Timer -= GFX_FrameTime();
    if (b->f_Timer < 0.0f)
        return 0;
    // With 4.9 s left, k = 0.1 * 5 = 0.5. From 4.8 s down k stays 1, so the text ends without a
    // fade out.
    const float k = b->f_Timer > GFX_C_BurstLife - 0.2f ? (GFX_C_BurstLife - b->f_Timer) * 5.0f : 1.0f;
    const uint32_t top = CLR_Blend(0, b->ul_Top, k), bottom = CLR_Blend(0, b->ul_Bottom, k);
    GFX_ReserveMesh(4 * n, 4 * n, 2 * n, 1);
    float ox, oy, w, h;
    GFX_Viewport(&ox, &oy, &w, &h);
    const VIEW_tdst_Camera* camera = GFX_Camera();
    GEO_tdst_Object* g = GFX_Geo();
    uint32_t* colours = GFX_Colours();
    for (int32_t v = 0; v < 4 * n; v++)
    {
        const MATH_tdst_Vector& c = b->dst_Corner.Get()[v];
        // The fractions become world points again each frame, so the text keeps its place on the
        // screen while the camera moves.
        const MATH_tdst_Vector pixel = {ox + c.x * w, oy + c.y * h, c.z};
        VIEW_ScreenToWorld(camera, &g->dst_Point.Get()[v], &pixel);
        g->dst_UV.Get()[v] = b->dst_UV.Get()[v];
        colours[v] = (v & 3) == 0 || (v & 3) == 3 ? top : bottom;
    }
    for (int32_t i = 0; i < n; i++)
    {
        const int32_t q = 4 * i;
        // The two triangles share the diagonal from corner 0 to corner 2, and points and UVs use
        // the same indices.
        GFX_SetTriangle(0, 2 * i, q, q + 1, q + 2, q, q + 1, q + 2);
        GFX_SetTriangle(0, 2 * i + 1, q + 2, q + 3, q, q + 2, q + 3, q);
    }
    g->dst_Element[0].l_SubMaterial = 0;
    GFX_DrawShared(GFX_C_MaskClear, GFX_C_MaskSet);
    return 1;
}

// Entry i describes parameter 19100 + i. The first goes through GFX_SetTextBurstInt; the two
// colours are plain fields.
constexpr uint16_t kTextBurstInt[3] = {GFX_C_ParamSetter, GFX_FIELD(GFX_tdst_TextBurst, ul_Top),
                                       GFX_FIELD(GFX_tdst_TextBurst, ul_Bottom)};
} // namespace

const GFX_tdst_Type GFX_gst_TextBurstType = {
    GFX_CreateTextBurst,
    GFX_DrawTextBurst,
    GFX_ReleaseTextBurst,
    nullptr,
    GFX_SetTextBurstInt,
    nullptr,
    {{}, {19100, 3, kTextBurstInt}, {}, {}},
};
