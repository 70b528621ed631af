// Drawing a text object: its shown letters and background boxes as textured
// quads of a geometry, one element a sub-material, drawn in screen space.
#include "TXOstruct.h"

#include "TXOfont.h"
#include "TXOprivate.h"

#include "DISdata.h"
#include "GEOstruct.h"
#include "MATstruct.h"
#include "Math/MATHmatrix.h"
#include "OBJstruct.h"
#include "PCVideo.h"
#include "TEXprivate.h"
#include "VIEWcamera.h"
#include "VISstruct.h"

#include <algorithm>
#include <vector>

namespace
{
// Size of the per-sub-material arrays in TXO_Draw; SubMaterialCount clamps to it.
constexpr uint32_t MaxSubMaterials = 64;
constexpr uint32_t ScreenMaskCleared = 0x20 | 0x100 | 0x10000 | 0x4000 | 0x1000000;
constexpr uint32_t PassScreen = 0x8;
constexpr uint32_t PassInterface = 0x800;
constexpr uint32_t PassOverlay = 0x200;

// One rectangle waiting to become four points and two triangles. TXO_Draw gathers these first,
// because the geometry is created with the numbers of quads and elements already known.
struct Quad
{
    float x0, y0, x1, y1; // screen pixels, top left and bottom right
    float u0, u1, v0, v1;
    uint32_t colour;
    float z;
    int32_t letter; // -1 for a background box
};

// Gives at least 1 even without a material, since TXO_Draw takes font numbers modulo this count.
int32_t SubMaterialCount(const GOBJ_tdst_Object* material)
{
    if (material && GOBJ_ul_GetType(material) == GOBJ_C_Type_MultiMaterial)
    {
        const auto* m = reinterpret_cast<const MTL_tdst_MultiMaterial*>(material);
        return std::clamp<int32_t>(m->l_NbMaterials, 1, MaxSubMaterials);
    }
    return 1;
}

// Visible letters of a string: the shown range, never past the letter array.
void ShownRange(const TXO_tdst_TextObject* t, const TXO_tdst_String& s, int32_t* first, int32_t* count)
{
    // Each step clips to what the one before left. With 10 letters, uw_First 6, uw_Number 8,
    // uw_ShownStart 1 and uw_ShownCount 5, start is 6, number is cut to 4, first becomes 7 and
    // count is cut to 3. A uw_First past the array gives a count of 0.
    const int32_t start = std::min<int32_t>(s.uw_First, t->ul_NbLetters);
    const int32_t number = std::min<int32_t>(s.uw_Number, static_cast<int32_t>(t->ul_NbLetters) - start);
    const int32_t shownStart = std::min<int32_t>(s.uw_ShownStart, number);
    *first = start + shownStart;
    *count = std::min<int32_t>(s.uw_ShownCount, number - shownStart);
}
} // namespace

// Finds the screen pixel from which a string's letters are placed: f_X and f_Y are fractions of
// the screen, and TXO_Draw adds the letters' own w_X and w_Y to the result.
void TXO_StringPen(const TXO_tdst_TextObject* t, const TXO_tdst_String& s, float screenW, float screenH, float* x,
                   float* y)
{
    int32_t first, count;
    ShownRange(t, s, &first, &count);
    const TXO_tdst_Letter* letters = t->dst_Letters;
    // The pen starts at the origin; alignment moves it by the box or by
    // the letters' extent: measured when asked, and for a string that has
    // no box of its own (one aligned on its origin alone).
    float penX = s.f_X * screenW, penY = s.f_Y * screenH;
    float boxW = (s.f_Right - s.f_Left) * screenW, boxH = (s.f_Bottom - s.f_Top) * screenH;
    const bool noBox = s.f_Left == s.f_Right && s.f_Top == s.f_Bottom;
    if (((s.uw_Flags & TXO_C_String_MeasureBox) || noBox) && count > 0 && letters)
    {
        // The extent grows from the first shown letter and not from 0, so a leading offset does
        // not count as width: letters at 10 and 18 with widths 8 and 6 measure 24 - 10 = 14.
        int32_t x0 = letters[first].w_X, y0 = letters[first].w_Y, x1 = x0, y1 = y0;
        for (int32_t i = first; i < first + count; ++i)
        {
            x0 = std::min<int32_t>(x0, letters[i].w_X);
            y0 = std::min<int32_t>(y0, letters[i].w_Y);
            x1 = std::max<int32_t>(x1, letters[i].w_X + letters[i].w_W);
            y1 = std::max<int32_t>(y1, letters[i].w_Y + letters[i].w_H);
        }
        boxW = static_cast<float>(x1 - x0);
        boxH = static_cast<float>(y1 - y0);
    }
    // 1 or 4 moves the pen back by half the box, 2 or 8 by the whole of it, and other values leave
    // it. With f_X 0.5, a screen 640 wide and a box 100 wide, the pen lands at 270 for 1 and at
    // 220 for 2.
    const uint32_t h = s.uw_Flags & TXO_C_String_AlignH, v = s.uw_Flags & TXO_C_String_AlignV;
    penX -= h == 1 ? boxW * 0.5f : h == 2 ? boxW : 0.0f;
    penY -= v == 4 ? boxH * 0.5f : v == 8 ? boxH : 0.0f;
    *x = penX;
    *y = penY;
}

// Builds a temporary geometry from the strings, lets the effects change it, draws it through the
// font context object and releases it. Display state altered on the way is put back at the end, so
// a return added after the state is saved would have to restore it too.
void TXO_Draw(OBJ_tdst_GameObject* o)
{
    DISP_tdst_DisplayData* d = DISP_gpst_Current;
    TXO_tdst_TextObject* t = TXO_GetTextObject(o);
    if (!d || !t || VIDEO_gi_Playing)
        return;
    // A second call in the same frame ends here, which also keeps the effects from advancing
    // twice, as they run inside this draw.
    if (t->ul_DrawStamp == d->ul_FrameCounter)
        return;
    t->ul_DrawStamp = d->ul_FrameCounter;
    if (!t->ul_NbLetters || !t->dst_Letters || !t->dst_Strings)
        return;

    const VIEW_tdst_Camera& cam = d->st_Camera;
    const float screenW = cam.f_ScreenWidth > 0.0f ? cam.f_ScreenWidth : 640.0f;
    const float screenH = cam.f_ScreenHeight > 0.0f ? cam.f_ScreenHeight : 480.0f;
    // TXO_SetLetterPosition and TXO_SetLettersSize later use these scales to turn fractions of the
    // screen into pixels.
    t->w_XScale = static_cast<int16_t>(screenW);
    t->w_YScale = static_cast<int16_t>(screenH);
    const uint32_t savedPass = d->ul_PassFlags, savedMask = d->ul_CurrentDrawMask;
    MATH_tdst_Matrix identity{};
    MTX_SetIdentity(&identity);
    d->st_Driver.pfnl_SetWorldMatrix(&identity);
    d->ul_PassFlags |= PassScreen;
    d->ul_CurrentDrawMask = (d->ul_CurrentDrawMask & ~ScreenMaskCleared) | 0x800;
    TXO_SetFontContextMaterial(o);
    TXO_ResetFontCache(t);
    MSTK_SaveAndReset(&d->st_MatrixStack);
    if (!(d->ul_PassFlags & PassInterface))
        d->ul_PassFlags |= PassOverlay;

    // The material is read from the font context object, so TXO_SetFontContextMaterial has to run
    // before this.
    GOBJ_tdst_Object* material = OBJ_pst_GetVisual(TXO_pst_FontContext())->pst_Material;
    const int32_t subs = SubMaterialCount(material);
    // A lookup may append a font and move the table: each font is kept by
    // its place in the table and found there once all are looked up.
    int32_t at[MaxSubMaterials];
    for (int32_t i = 0; i < subs; ++i)
    {
        const TXO_tdst_Font* f = TXO_GetFontOfMaterial(material, i);
        at[i] = f ? static_cast<int32_t>(f - TXO_gdst_Fonts.Get()) : -1;
    }
    const TXO_tdst_Font* fonts[MaxSubMaterials];
    for (int32_t i = 0; i < subs; ++i)
        fonts[i] = at[i] >= 0 ? TXO_gdst_Fonts.Get() + at[i] : nullptr;
    std::vector<std::vector<Quad>> quads(subs);

    // Maps a letter's index to its quad number for the effects. It is kept between draws but
    // filled with -1 on each one, so letters not drawn this frame are skipped.
    if (!t->dl_Quads)
        t->dl_Quads = static_cast<int32_t*>(TEX_p_AllocZero(t->ul_NbLetters * 4));
    std::fill_n(t->dl_Quads.Get(), t->ul_NbLetters, -1);
    const TXO_tdst_Letter* letters = t->dst_Letters;
    for (int32_t n = 0; n < t->uc_NbStrings; ++n)
    {
        const TXO_tdst_String& s = t->dst_Strings.Get()[n];
        if (s.uw_Flags & TXO_C_String_Hidden)
            continue;
        int32_t first, count;
        ShownRange(t, s, &first, &count);
        float penX = 0.0f, penY = 0.0f;
        TXO_StringPen(t, s, screenW, screenH, &penX, &penY);

        if (s.uw_Flags & TXO_C_String_Background)
        {
            // Bits 8 to 15 pick the sub-material, wrapped to those that exist: 0x0341 with two
            // sub-materials gives 3 % 2 = 1.
            const int32_t sub = static_cast<int32_t>((s.ul_Background >> 8) & 0xFF) % subs;
            if (const TXO_tdst_Font* f = fonts[sub])
            {
                const TXO_tdst_Glyph& g = TXO_GlyphOf(f, s.ul_Background);
                const float x = s.f_X, y = s.f_Y, b = s.f_Border;
                quads[sub].push_back({(x + s.f_Left - b) * screenW, (1.0f - (y + s.f_Top - b)) * screenH,
                                      (x + s.f_Right + b) * screenW, (1.0f - (y + s.f_Bottom + b)) * screenH, g.f_U0,
                                      g.f_U1, g.f_V0, g.f_V1, s.aul_BoxColor[0], s.f_Z, -1});
            }
        }
        for (int32_t i = first; i < first + count; ++i)
        {
            const TXO_tdst_Letter& l = letters[i];
            const int32_t sub = static_cast<int32_t>((l.ul_Code & TXO_C_Letter_Font) >> 8) % subs;
            const TXO_tdst_Font* f = fonts[sub];
            if (!f)
                continue;
            float x = penX + l.w_X, y = penY + l.w_Y;
            // The half and whole flags are tested apart and add up: a letter 20 wide moves left by
            // 10, by 20, or by 30 with both.
            if (l.ul_Code & TXO_C_Letter_HalfX)
                x -= l.w_W * 0.5f;
            if (l.ul_Code & TXO_C_Letter_WholeX)
                x -= l.w_W;
            if (l.ul_Code & TXO_C_Letter_HalfY)
                y -= l.w_H * 0.5f;
            if (l.ul_Code & TXO_C_Letter_WholeY)
                y -= l.w_H;
            const TXO_tdst_Glyph& g = TXO_GlyphOf(f, l.ul_Code);
            quads[sub].push_back({x, y, x + l.w_W, y + l.w_H, g.f_U0, g.f_U1, g.f_V0, g.f_V1, l.ul_Color, s.f_Z, i});
        }
    }

    int32_t total = 0, used = 0;
    for (const std::vector<Quad>& q : quads)
    {
        total += static_cast<int32_t>(q.size());
        used += q.empty() ? 0 : 1;
    }
    if (total > 0)
    {
        GEO_tdst_Object* geo = GEO_Create(4 * total, 4 * total, used, 4 * total);
        int32_t point = 0, element = 0;
        for (int32_t sub = 0; sub < subs; ++sub)
        {
            if (quads[sub].empty())
                continue;
            GEO_tdst_Element& el = geo->dst_Element.Get()[element++];
            el.l_SubMaterial = sub;
            el.l_NbTriangles = 2 * static_cast<int32_t>(quads[sub].size());
            GEO_AllocTriangles(&el);
            GEO_tdst_Triangle* tri = el.dst_Triangles;
            for (const Quad& q : quads[sub])
            {
                const float depth = q.z * 0.01f + 0.06f;
                // The two triangles below share the edge between corners 1 and 2. Gradient and
                // Wave in the effects also depend on this corner order.
                const MATH_tdst_Vector screen[4] = {
                    {q.x0, q.y0, depth}, {q.x1, q.y0, depth}, {q.x0, q.y1, depth}, {q.x1, q.y1, depth}};
                const GEO_tdst_UV uv[4] = {{q.u0, q.v0}, {q.u1, q.v0}, {q.u0, q.v1}, {q.u1, q.v1}};
                for (int k = 0; k < 4; ++k)
                {
                    // The camera's screen places count y up from the centre;
                    // the view space the driver draws in runs y down the
                    // screen, as the camera matrix turns it.
                    MATH_tdst_Vector& at = geo->dst_Point.Get()[point + k];
                    VIEW_ScreenToCamera(&cam, &at, &screen[k]);
                    at.y = -at.y;
                    geo->dst_UV.Get()[point + k] = uv[k];
                    // Entry 0 of the colour block is its count, so the colours start at 1.
                    geo->dul_Colors.Get()[1 + point + k] = q.colour;
                }
                const uint16_t p = static_cast<uint16_t>(point);
                *tri++ = {{p, uint16_t(p + 1), uint16_t(p + 2)}, {p, uint16_t(p + 1), uint16_t(p + 2)}, 0};
                *tri++ = {{uint16_t(p + 2), uint16_t(p + 1), uint16_t(p + 3)},
                          {uint16_t(p + 2), uint16_t(p + 1), uint16_t(p + 3)},
                          0};
                // Taken before point moves on: the quad that starts at point 8 is number 2, and
                // the effects multiply by 4 to get back.
                if (q.letter >= 0)
                    t->dl_Quads.Get()[q.letter] = point / 4;
                point += 4;
            }
        }
        // The effects rewrite points and colours in place, so they need the filled geometry and
        // must come before the draw.
        TXO_RunTextEffects(t, geo);
        VIS_tdst_Visual* v = OBJ_pst_GetVisual(TXO_pst_FontContext());
        // The visual borrows the geometry for this one draw and is cleared before the release, so
        // it keeps no pointer to it.
        v->pst_Object = &geo->st_Header;
        if (GOBJ_TypeTable[GOBJ_C_Type_Geometry].pfn_Draw)
            GOBJ_TypeTable[GOBJ_C_Type_Geometry].pfn_Draw(TXO_pst_FontContext());
        v->pst_Object = nullptr;
        GOBJ_Release(&geo->st_Header);
    }
    d->ul_PassFlags = savedPass;
    d->ul_CurrentDrawMask = savedMask;
    MSTK_Restore(&d->st_MatrixStack);
}
