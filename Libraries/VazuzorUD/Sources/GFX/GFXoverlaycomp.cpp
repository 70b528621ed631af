// The overlay's components: game objects placed on the screen, and flat
// shapes (bars, steps, pies, images) drawn through the shared geometry.
#include <cmath>

#include "DISplay/DISobject.h"
#include "GFXoverlay.h"
#include "GFXprivate.h"
#include "MATerial/MATdraw.h"
#include "MATerial/MATstruct.h"
#include "Math/MATHmatrix.h"
#include "OBJstruct.h"
#include "VISstruct.h"

namespace
{
constexpr uint32_t GFX_C_Grey = 0x808080u;

float GFX_Clamp01(float v)
{
    return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
}

uint32_t GFX_Alpha255(float a)
{
    return static_cast<uint32_t>(GFX_Clamp01(a) * 255.0f);
}

// Screen vertex v of the shared geometry at pixel (x, y), depth 1, with its UV.
void GFX_Pixel(int32_t v, float x, float y, float u, float uvV)
{
    GFX_Geo()->dst_Point[v] = {x, y, 1.0f};
    GFX_Geo()->dst_UV[v] = {u, uvV};
}

void GFX_Paint(int32_t from, int32_t to, uint32_t colour)
{
    for (int32_t i = from; i < to; i++)
        GFX_Colours()[i] = colour;
}

// Quad a, b, c, d (clockwise on the screen) as two triangles with the UVs of
// the same indices.
void GFX_Quad(int32_t e, int32_t t, int32_t a, int32_t b, int32_t c, int32_t d)
{
    GFX_SetTriangle(e, t, a, b, c, a, b, c);
    GFX_SetTriangle(e, t + 1, a, c, d, a, c, d);
}

void GFX_Material(int32_t e, int32_t index)
{
    GFX_Geo()->dst_Element[e].l_SubMaterial = index;
}

// Draws the shared geometry with its first `elements` elements.
void GFX_DrawShape(int32_t elements)
{
    GEO_tdst_Object* g = GFX_Geo();
    const int32_t kept = g->l_NbElements;
    g->l_NbElements = elements < kept ? elements : kept;
    GFX_DrawShared(0x20 | 0x100 | 0x4000 | 0x1000000, GFX_C_MaskSet);
    g->l_NbElements = kept;
}

// The layers of the materials an object's elements use.
template <class F> void GFX_ForEachLayer(GOBJ_tdst_Object* material, const GEO_tdst_Object* g, F f)
{
    const bool multi = GOBJ_ul_GetType(material) == GOBJ_C_Type_MultiMaterial;
    const int32_t n = multi ? g->l_NbElements : 1;
    for (int32_t i = 0; i < n; i++)
    {
        MTL_tdst_Material* m = MTL_pst_ElementMaterial(material, multi ? g->dst_Element[i].l_SubMaterial : 0);
        if (m == &MTL_gst_DefaultMaterial)
            continue;
        for (MTL_tdst_Layer* l = m->pst_FirstLayer.Get(); l; l = l->pst_Next)
            f(l, !l->pst_Next);
    }
}

void GFX_SetLayerAlpha(MTL_tdst_Layer* l, float a)
{
    const uint32_t a5 = static_cast<uint32_t>(std::floor(31.0f * GFX_Clamp01(a)));
    l->uw_GenParams = static_cast<uint16_t>((l->uw_GenParams & 0x07FFu) | (a5 << 11));
}
} // namespace

// ---------------------------------------------------------------------------
// Object components.

void GFX_OverlayObjectScrollComp::LayerHook(MTL_tdst_Layer* l)
{
    l->ul_Flags &= ~MTL_C_Layer_ScrollU;
    MTL_SetLayerUVOffset(&l->ul_UWord, f_From + (f_To - f_From) * f_Value);
}

void GFX_OverlayObjectComp::Draw(GFX_tdst_Overlay* overlay)
{
    OBJ_tdst_GameObject* o = pst_Object;
    VIS_tdst_Visual* v = o ? OBJ_pst_GetVisual(o) : nullptr;
    GOBJ_tdst_Object* g = v ? v->pst_Object.Get() : nullptr;
    if (!g || GOBJ_ul_GetType(g) != GOBJ_C_Type_Geometry || !v->pst_Material || !o->pst_Matrices)
        return;
    MATH_tdst_Matrix* m = OBJ_pst_GetGlobalMatrix(o);
    const MATH_tdst_Matrix savedMatrix = *m;
    const uint32_t savedStatus = o->ul_StatusFlags;
    o->ul_StatusFlags |= OBJ_C_StatusFlag_Visible;

    MATH_tdst_Vector offset = overlay->st_Position;
    const GFX_tdst_Effect* e = GFX_gpst_CurrentEffect;
    const bool rotate = (ul_Flags & GFX_C_Comp_Rotate) && f_Value2 != 0.0f;
    if (e && (e->uw_Flags & GFX_C_OwnerRelative))
    {
        static constexpr float kDepthScale[4] = {1.0f, 1.4142135f, 2.0f, 4.0f};
        float vx, vy, vw, vh;
        GFX_Viewport(&vx, &vy, &vw, &vh);
        MATH_tdst_Vector s = {vx + vw * overlay->st_Position.x, vy + vh * overlay->st_Position.y,
                              overlay->st_Position.z * kDepthScale[(ul_Flags & GFX_C_Comp_DepthScale) >> 12]};
        if (f_Value2 != 0.0f && !(ul_Flags & GFX_C_Comp_Rotate))
            s.x += f_Value2 * vw;
        VIEW_ScreenToWorld(GFX_Camera(), &offset, &s);
    }
    VEC_Add(&m->st_T, &m->st_T, &offset);
    if (rotate)
        MATH_RotateLocalY(m, f_Value2);

    const float a = overlay->f_Alpha, factor = AlphaFactor();
    const bool all = (ul_Flags & GFX_C_Comp_AllLayers) != 0;
    GFX_ForEachLayer(v->pst_Material, reinterpret_cast<const GEO_tdst_Object*>(g),
                     [&](MTL_tdst_Layer* l, bool last)
                     {
                         GFX_SetLayerAlpha(l, a);
                         if (last || all)
                         {
                             LayerHook(l);
                             GFX_SetLayerAlpha(l, a * factor);
                         }
                     });

    // The object's draw sets the pass flags and the mask for itself.
    DISP_tdst_DisplayData* d = DISP_gpst_Current;
    const uint32_t pass = d->ul_PassFlags, mask = d->ul_CurrentDrawMask;
    DISP_DrawObject(o);
    d->ul_PassFlags = pass;
    d->ul_CurrentDrawMask = mask;
    *m = savedMatrix;
    o->ul_StatusFlags = savedStatus;
}

// ---------------------------------------------------------------------------
// Shape components.

void GFX_OverlayShapeComp::SetParams6(float x, float y, float w, float h, int32_t main, int32_t second)
{
    f_X = x;
    f_Y = y;
    f_Width = w;
    f_Height = h;
    uc_MainMaterial = static_cast<uint8_t>(main);
    uc_SecondMaterial = static_cast<uint8_t>(second);
}

void GFX_OverlayShapeComp::Draw(GFX_tdst_Overlay* overlay)
{
    float vx, vy, vw, vh;
    GFX_Viewport(&vx, &vy, &vw, &vh);
    GFX_tdst_ShapeFrame f;
    f.f_X0 = (f_X + overlay->st_Position.x) * vw + vx;
    f.f_Y0 = (f_Y + overlay->st_Position.y) * vh + vy;
    f.f_W = vw * f_Width;
    f.f_H = vh * f_Height;
    f.f_Alpha = overlay->f_Alpha;
    f.ul_MainColour = GFX_C_Grey | (GFX_Alpha255(overlay->f_Alpha) << 24);
    const int32_t n = Build(&f);
    if (n <= 0)
        return;
    // Pixels to world points through the camera without its perspective.
    VIEW_tdst_Camera camera = *GFX_Camera();
    camera.ul_Flags &= ~VIEW_C_Perspective;
    MATH_tdst_Vector* p = GFX_Geo()->dst_Point.Get();
    for (int32_t i = 0; i < n; i++)
    {
        const MATH_tdst_Vector s = p[i];
        VIEW_ScreenToWorld(&camera, &p[i], &s);
    }
    VIS_tdst_Visual* shared = OBJ_pst_GetVisual(GFX_gpst_SharedObject);
    shared->pul_InstanceColours = GFX_Geo()->dul_Colors;
    DISP_tdst_DisplayData* d = DISP_gpst_Current;
    const uint32_t pass = d->ul_PassFlags;
    d->ul_PassFlags |= 8 | 4;
    if (uc_MainMaterial != GFX_C_NoMaterial)
        GFX_DrawShape(GFX_Geo()->l_NbElements);
    FlashPass(&f);
    SecondPass(&f);
    GlowPass(&f);
    d->ul_PassFlags = pass;
    shared->pul_InstanceColours = nullptr;
}

// Bar: a strip of vertex pairs (top, bottom) from the left end to the right
// end through the left cap's end, the body's end and the fill end, and with
// the shine flag a quad around the fill end. The texture's left cap takes
// 0.03 of the width, its body the first extra float and the right cap the
// rest; the second extra float is the part of the right cap the fill never
// passes before the value reaches the fourth, the third its speed there.

GFX_OverlayBarComp::GFX_OverlayBarComp(uint32_t flags, float x, float y, float w, float h, int32_t main, int32_t second)
    : GFX_OverlayShapeComp(flags, x, y, w, h, main, second)
{
    af_Extra[0] = 0.8125f;
    af_Extra[1] = 0.09375f;
    af_Extra[2] = 3.0f;
    af_Extra[3] = 0.4f;
    f_Param = 1.0f;
}

// The fill end as a fraction of the width.
float GFX_OverlayBarComp::FillEnd() const
{
    const float f1 = af_Extra[0], f2 = af_Extra[1], f3 = af_Extra[2], f4 = af_Extra[3];
    const float k = (f2 + f1 + 0.03f - 1.0f) / f3 + f4;
    const float end = k > 0.0f && f_Value <= k ? f_Value / k * f1 + 0.03f : 1.0f - f2 + f3 * (f_Value - f4);
    // Past either end the fill stays on the bar.
    return GFX_Clamp01(end);
}

// Element 0: the strip's first `quads` quads.
void GFX_OverlayBarComp::Strip(int32_t quads)
{
    GFX_ReserveElementTriangles(0, 2 * quads);
    for (int32_t q = 0; q < quads; q++)
        GFX_Quad(0, 2 * q, 2 * q, 2 * q + 2, 2 * q + 3, 2 * q + 1);
}

int32_t GFX_OverlayBarComp::Build(const GFX_tdst_ShapeFrame* f)
{
    b_Shine = (ul_Flags & GFX_C_Comp_Shine) != 0;
    const int32_t n = b_Shine ? 14 : 10;
    GFX_ReserveSharedGeometry(n, n, b_Shine ? 2 : 1, 8, 1);
    const float fill = FillEnd(), body = 0.03f + af_Extra[0];
    float xs[5] = {0.0f, 0.03f, fill, body, 1.0f};
    l_FillPair = 2;
    l_FilledQuads = 2;
    if (fill > body)
    {
        xs[2] = body;
        xs[3] = fill;
        l_FillPair = 3;
        l_FilledQuads = 3;
    }
    for (int32_t i = 0; i < 5; i++)
    {
        const float x = f->f_X0 + f->f_W * xs[i];
        GFX_Pixel(2 * i, x, f->f_Y0, xs[i], 0.0f);
        GFX_Pixel(2 * i + 1, x, f->f_Y0 + f->f_H, xs[i], 1.0f);
    }
    Strip(4);
    GFX_Material(0, uc_MainMaterial);
    GFX_Paint(0, n, f->ul_MainColour);
    if (b_Shine)
    {
        // 0 up to 0.35, the flash from 0.4 on, linear in between.
        float size = static_cast<float>(uc_FlashAlpha) * f->f_Alpha / 255.0f;
        if (f_Value <= 0.35f)
            size = 0.0f;
        else if (f_Value < 0.4f)
            size *= (f_Value - 0.35f) / 0.05f;
        const float cx = f->f_X0 + f->f_W * fill, cy = f->f_Y0 + f->f_H * 0.5f, r = f->f_H * size;
        GFX_Pixel(10, cx - r, cy - r, 0.0f, 0.0f);
        GFX_Pixel(11, cx + r, cy - r, 1.0f, 0.0f);
        GFX_Pixel(12, cx + r, cy + r, 1.0f, 1.0f);
        GFX_Pixel(13, cx - r, cy + r, 0.0f, 1.0f);
        GFX_ReserveElementTriangles(1, 2);
        GFX_Quad(1, 0, 10, 11, 12, 13);
        GFX_Material(1, uc_MainMaterial);
    }
    return n;
}

void GFX_OverlayBarComp::FlashPass(const GFX_tdst_ShapeFrame* f)
{
    if (!(ul_Flags & GFX_C_Comp_Flash) || !uc_FlashAlpha || uc_FlashMaterial == GFX_C_NoMaterial)
        return;
    GFX_Paint(0, 10, GFX_OverlayPassColour(f->f_Alpha, uc_FlashAlpha, uc_Colour));
    GFX_Material(0, uc_FlashMaterial);
    GFX_DrawShape(1);
}

void GFX_OverlayBarComp::SecondPass(const GFX_tdst_ShapeFrame* f)
{
    if (uc_SecondMaterial == GFX_C_NoMaterial)
        return;
    Strip(l_FilledQuads);
    GFX_Paint(0, 10, f->ul_MainColour);
    GFX_Material(0, uc_SecondMaterial);
    GFX_DrawShape(1);
    Strip(4);
}

void GFX_OverlayBarComp::GlowPass(const GFX_tdst_ShapeFrame* f)
{
    if (!uc_FlashAlpha || uc_HighlightMaterial == GFX_C_NoMaterial)
        return;
    const uint32_t c = GFX_OverlayPassColour(f->f_Alpha, uc_FlashAlpha, uc_Colour);
    GFX_Paint(0, 10, c);
    GFX_Paint(2 * l_FillPair, 2 * l_FillPair + 2, 0);
    GFX_Material(0, uc_HighlightMaterial);
    const bool shine = b_Shine && f_Value > 0.35f;
    if (shine)
    {
        const float rise = f_Value >= 0.4f ? 1.0f : (f_Value - 0.35f) / 0.05f;
        const uint32_t a = static_cast<uint32_t>(static_cast<float>(c >> 24) * rise);
        GFX_Paint(10, 14, (a << 24) | ((a >> 1) * 0x010101u));
        GFX_Material(1, uc_HighlightMaterial);
    }
    GFX_DrawShape(shine ? 2 : 1);
}

// Step: six vertices, the top and bottom halves of the rectangle (rows top,
// middle, bottom); the glow adds the centre of each row and covers the top
// half as two quads split down the middle.

int32_t GFX_OverlayStepComp::Step() const
{
    const int32_t s = static_cast<int32_t>(f_Param + 0.3f);
    return f_Param + 0.3f >= 0.0f && s <= 15 ? s : 0;
}

void GFX_OverlayStepComp::Elements()
{
    const int32_t s = Step();
    const bool second = uc_SecondMaterial != GFX_C_NoMaterial;
    const bool bottomElement = !second && s >= 9;
    GFX_ReserveSharedGeometry(GFX_Geo()->l_NbPoints, GFX_Geo()->l_NbUVs, bottomElement ? 2 : 1,
                              !second && s == 0 ? 4 : 2, 1);
    GFX_Quad(0, 0, 0, 1, 3, 2);
    if (!second && s == 0)
        GFX_Quad(0, 2, 2, 3, 5, 4);
    GFX_Material(0, uc_MainMaterial + (!second && s >= 1 && s <= 8 ? s : 0));
    if (bottomElement)
    {
        GFX_ReserveElementTriangles(1, 2);
        GFX_Quad(1, 0, 2, 3, 5, 4);
        GFX_Material(1, uc_MainMaterial + s);
    }
}

int32_t GFX_OverlayStepComp::Build(const GFX_tdst_ShapeFrame* f)
{
    b_Glow = uc_FlashAlpha && uc_HighlightMaterial != GFX_C_NoMaterial && !(ul_Flags & GFX_C_Comp_Flash);
    const int32_t n = b_Glow ? 9 : 6;
    GFX_ReserveMesh(n, n, 2, 1);
    for (int32_t r = 0; r < 3; r++)
    {
        const float y = f->f_Y0 + f->f_H * 0.5f * static_cast<float>(r), v = 0.5f * static_cast<float>(r);
        GFX_Pixel(2 * r, f->f_X0, y, 0.0f, v);
        GFX_Pixel(2 * r + 1, f->f_X0 + f->f_W, y, 1.0f, v);
        if (b_Glow)
            GFX_Pixel(6 + r, f->f_X0 + f->f_W * 0.5f, y, 0.5f, v);
    }
    GFX_Paint(0, n, f->ul_MainColour);
    Elements();
    return n;
}

void GFX_OverlayStepComp::FlashPass(const GFX_tdst_ShapeFrame* f)
{
    if (!(ul_Flags & GFX_C_Comp_Flash) || !uc_FlashAlpha || uc_FlashMaterial == GFX_C_NoMaterial)
        return;
    GFX_Paint(0, 6, GFX_OverlayPassColour(f->f_Alpha, uc_FlashAlpha, uc_Colour));
    GFX_Material(0, uc_FlashMaterial);
    GFX_DrawShape(1);
}

void GFX_OverlayStepComp::SecondPass(const GFX_tdst_ShapeFrame* f)
{
    if (Step() != 0 || f_Value <= 0.0f || uc_SecondMaterial == GFX_C_NoMaterial)
        return;
    // The bottom half, faded by the value.
    const uint32_t p = GFX_Alpha255(f_Value);
    GFX_Paint(0, 6, GFX_C_Grey | (GFX_OverlayPassColour(f->f_Alpha, p, uc_Colour) & 0xFF000000u));
    GFX_ReserveElementTriangles(0, 2);
    GFX_Quad(0, 0, 2, 3, 5, 4);
    GFX_Material(0, uc_SecondMaterial);
    GFX_DrawShape(1);
}

void GFX_OverlayStepComp::GlowPass(const GFX_tdst_ShapeFrame* f)
{
    if (!b_Glow)
        return;
    GFX_Paint(0, 9, GFX_OverlayPassColour(f->f_Alpha, uc_FlashAlpha, uc_Colour));
    const int32_t quads = Step() == 8 ? 1 : 2;
    GFX_ReserveElementTriangles(0, 2 * quads);
    GFX_Quad(0, 0, 0, 6, 7, 2);
    if (quads == 2)
        GFX_Quad(0, 2, 6, 1, 3, 7);
    GFX_Material(0, uc_HighlightMaterial);
    GFX_DrawShape(1);
}

// Pie: a fan from the centre through the top centre and the corners passed
// to where the ray at the value's angle leaves the rectangle.

int32_t GFX_OverlayPieComp::Build(const GFX_tdst_ShapeFrame* f)
{
    const float value = GFX_Clamp01(f_Value);
    l_Vertices = 0;
    if (value <= 0.0f)
        return 0;
    const float cx = f->f_X0 + f->f_W * 0.5f, cy = f->f_Y0 + f->f_H * 0.5f;
    // A point of the square [-1, 1] x [-1, 1] (y down the screen).
    auto point = [&](float sx, float sy)
    {
        GFX_Pixel(l_Vertices, cx + sx * f->f_W * 0.5f, cy + sy * f->f_H * 0.5f, (sx + 1.0f) * 0.5f, (sy + 1.0f) * 0.5f);
        l_Vertices++;
    };
    GFX_ReserveMesh(7, 7, 5, 1);
    point(0.0f, 0.0f);
    point(0.0f, -1.0f);
    static constexpr float kCorner[4][2] = {{1, -1}, {1, 1}, {-1, 1}, {-1, -1}};
    for (int32_t c = 0; c < 4 && 0.125f + 0.25f * static_cast<float>(c) < value; c++)
        point(kCorner[c][0], kCorner[c][1]);
    // The leading edge: along the side of the current eighth by the
    // tangent of the angle from that side's middle or corner.
    const float a = value * GFX_C_TwoPi;
    const float dx = std::sin(a), dy = -std::cos(a);
    const float m = std::fabs(dx) > std::fabs(dy) ? std::fabs(dx) : std::fabs(dy);
    point(dx / m, dy / m);
    GFX_ReserveMesh(l_Vertices, l_Vertices, l_Vertices - 2, 1);
    for (int32_t t = 0; t < l_Vertices - 2; t++)
        GFX_SetTriangle(0, t, 0, t + 1, t + 2, 0, t + 1, t + 2);
    GFX_Paint(0, l_Vertices, f->ul_MainColour);
    GFX_Material(0, uc_MainMaterial);
    return l_Vertices;
}

void GFX_OverlayPieComp::GlowPass(const GFX_tdst_ShapeFrame* f)
{
    if ((ul_Flags & GFX_C_Comp_NoGlow) || !uc_FlashAlpha || uc_HighlightMaterial == GFX_C_NoMaterial)
        return;
    GFX_Paint(0, l_Vertices, GFX_OverlayPassColour(f->f_Alpha, uc_FlashAlpha, uc_Colour));
    if (l_Vertices > 2 && f_Value < 0.975f)
        GFX_Colours()[1] = GFX_Colours()[l_Vertices - 1] = 0;
    GFX_Material(0, uc_HighlightMaterial);
    GFX_DrawShape(1);
}

// Image: one quad with the UV rectangle.

GFX_OverlayImageComp::GFX_OverlayImageComp(uint32_t flags, float x, float y, float w, float h, int32_t main,
                                           int32_t second)
    : GFX_OverlayShapeComp(flags, x, y, w, h, main, second)
{
    af_Extra[2] = 1.0f;
    af_Extra[3] = 1.0f;
}

void GFX_OverlayImageComp::SetParams4(float left, float top, float right, float bottom)
{
    af_Extra[0] = left;
    af_Extra[1] = top;
    af_Extra[2] = right;
    af_Extra[3] = bottom;
}

int32_t GFX_OverlayImageComp::Build(const GFX_tdst_ShapeFrame* f)
{
    GFX_ReserveMesh(4, 4, 2, 1);
    const float l = af_Extra[0], t = af_Extra[1], r = af_Extra[2], b = af_Extra[3];
    const float uv[4][2] = {{l, t}, {r, t}, {r, b}, {l, b}};
    const float xy[4][2] = {{f->f_X0, f->f_Y0},
                            {f->f_X0 + f->f_W, f->f_Y0},
                            {f->f_X0 + f->f_W, f->f_Y0 + f->f_H},
                            {f->f_X0, f->f_Y0 + f->f_H}};
    const int32_t turn = (ul_Flags & GFX_C_Comp_RotateUV) ? 1 : 0;
    for (int32_t i = 0; i < 4; i++)
        GFX_Pixel(i, xy[i][0], xy[i][1], uv[(i + turn) & 3][0], uv[(i + turn) & 3][1]);
    GFX_Quad(0, 0, 0, 1, 2, 3);
    GFX_Paint(0, 4, f->ul_MainColour);
    GFX_Material(0, uc_MainMaterial);
    return 4;
}

void GFX_OverlayImageComp::SecondPass(const GFX_tdst_ShapeFrame* f)
{
    if (f_Value <= 0.0f || uc_SecondMaterial == GFX_C_NoMaterial)
        return;
    const uint32_t a = static_cast<uint32_t>(static_cast<float>(GFX_Alpha255(f_Value)) * GFX_Clamp01(f->f_Alpha));
    GFX_Paint(0, 4, GFX_C_Grey | (a << 24));
    GFX_Material(0, uc_SecondMaterial);
    GFX_DrawShape(1);
}

void GFX_OverlayImageComp::GlowPass(const GFX_tdst_ShapeFrame* f)
{
    if (!uc_FlashAlpha || uc_HighlightMaterial == GFX_C_NoMaterial)
        return;
    GFX_Paint(0, 4, GFX_OverlayPassColour(f->f_Alpha, uc_FlashAlpha, uc_Colour));
    GFX_Material(0, uc_HighlightMaterial);
    GFX_DrawShape(1);
}
