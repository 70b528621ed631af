// Drawing: elements, rectangles, the menus' quads, sprites and points, the
// lightmap pass, wave rows and the end-of-frame bars.
#include <cmath>
#include <cstring>

#include "DISwork.h"
#include "GEOpacked.h"
#include "GEOstruct.h"
#include "GameSettingsMgr.h"
#include "PCDriverObjects.h"
#include "PCDynVertexBufferMgr.h"
#include "PCGraphics.h"
#include "PCGraphicsDraw.h"
#include "PCLog.h"
#include "PCRender.h"
#include "PCRenderStateCache.h"
#include "PCStream.h"
#include "PCTextureMgr.h"
#include "PCVertexShaderState.h"
#include "PixelShaderSet.h"
#include "VISstruct.h"

namespace
{
// Vertex layouts of the draw types used here.
struct ScreenVertex
{
    // Positions are already in screen pixels, so the fixed transform is skipped. The quads here
    // pass z 0 and rhw 1, which leaves interpolation without perspective.
    float x, y, z, rhw;
    uint32_t colour;
    float u, v;
};
// The size is also the stride given to the buffer, and the FVF code fixes the field order: 16
// bytes of position, 4 of colour, 8 of UV make 28. A new field needs a new FVF code too.
static_assert(sizeof(ScreenVertex) == 28);

struct ColourVertex
{
    float x, y, z, rhw;
    uint32_t colour;
};
static_assert(sizeof(ColourVertex) == 20);

struct SpriteVertex
{
    MATH_tdst_Vector pos;
    uint32_t colour;
    float u, v;
};
static_assert(sizeof(SpriteVertex) == 24);

// In this FVF layout the point size sits between position and colour, so the fields cannot be
// reordered.
struct PointVertex
{
    MATH_tdst_Vector pos;
    float size;
    uint32_t colour;
};
static_assert(sizeof(PointVertex) == 20);

// Each code is a sum of Direct3D FVF bits that must match its struct. 0x144 is pre-transformed
// position 0x4, diffuse 0x40 and one UV set 0x100; 0x62 is position 0x2, point size 0x20 and
// diffuse 0x40.
constexpr uint32_t c_ul_FvfScreen = 0x144;
constexpr uint32_t c_ul_FvfColour = 0x44;
constexpr uint32_t c_ul_FvfSprite = 0x142;
constexpr uint32_t c_ul_FvfPoint = 0x62;
constexpr uint32_t c_ul_NoCulling = 0x800;
constexpr uint32_t c_ul_ZAndNoCulling = 0x1000800;
constexpr uint32_t c_ul_WordAlphaWrite = 0x8;
// While this bit is set in the render-state word, Colours() forces the alpha of the vertex colours
// to 255.
constexpr uint32_t c_ul_WordTFactorAlpha = 0x400;
PCStreamBuffer* const c_pst_NoStream = nullptr;
constexpr int32_t c_l_EffectColorDiffusion = 2;
constexpr int32_t c_l_EffectLightmaps = 5;
constexpr uint32_t c_ul_CapStreams = 1u << 14;
// Drawing-context flags: UVs by vertex index, per-face UVs, UVs read in order.
constexpr uint32_t c_ul_PassUVPerPoint = 0x2;
// Matters here for strips alone: set without the per-point flag, it makes DrawElementImmediate
// skip the element's strips.
constexpr uint32_t c_ul_PassFaceMap = 0x10;
constexpr uint32_t c_ul_PassUVSequential = 0x2000;

// The buffer of one vertex format that drawing here keeps using; made once.
PCDynVertexBuffer* SharedBuffer(uint32_t count, uint32_t stride, uint32_t fvf)
{
    // The lookup goes by format alone, so count and stride matter just on the call that creates
    // the buffer.
    PCDynVertexBuffer* b = PCDynVertexBufferMgr::PeekDynamicBuffer(fvf);
    return b ? b : PCDynVertexBufferMgr::GetDynamicBuffer(count, stride, fvf);
}

// The colours a vertex takes from the drawing context.
struct ColourSource
{
    const uint32_t* perVertex = nullptr;
    uint32_t count = 0;
    uint32_t constant = 0;
    uint32_t xorColour = 0;
    uint32_t orMask = 0;

    uint32_t Of(uint32_t index) const
    {
        // An index past the colour array, or a missing array, falls back to the constant colour
        // instead of reading out of range.
        const uint32_t c = perVertex && index < count ? perVertex[index] : constant;
        // The alpha mask goes in before the xor, so an xor colour with alpha bits can still clear
        // alpha. For example 0x00102030 with mask 0xFF000000 and xor 0x00FFFFFF gives 0xFFEFDFCF,
        // and then red and blue change places for Direct3D.
        return PCRender_SwapRedBlue((c | orMask) ^ xorColour);
    }
};

// Takes a snapshot of the context's colours for one draw. The mask depends on the render-state
// word at the time of the call, so that word must be set beforehand. Without display data or a
// work buffer, the colours come out as 0 plus the mask.
ColourSource Colours(const DISP_tdst_DisplayData* d, uint32_t count)
{
    ColourSource s;
    s.orMask = ((PCRenderStateCache::GetWord() & c_ul_WordTFactorAlpha) ? 0xFF000000u : 0u);
    if (const DISP_tdst_WorkBuffer* w = d ? DISP_pst_Work(d) : nullptr)
    {
        s.perVertex = w->pul_DriverColors.Get();
        s.count = count;
        s.constant = w->ul_ConstantColor;
        s.xorColour = w->ul_ExtraColor;
    }
    return s;
}

// How many UVs the array the library handed over holds.
uint32_t UvCount(const DISP_tdst_DisplayData* d, const DISP_tdst_UV* uvs)
{
    // The array carries no length, so it is recognised by its address. The geometry's own UV list
    // gives its count, with a negative count taken as 0.
    const auto* g = static_cast<const GEO_tdst_Object*>(d->pst_CurrentGeometry.Get());
    if (g && reinterpret_cast<const void*>(uvs) == g->dst_UV.Get())
        return static_cast<uint32_t>(g->l_NbUVs > 0 ? g->l_NbUVs : 0);
    const DISP_tdst_WorkBuffer* w = DISP_pst_Work(d);
    // A pointer into the middle of the work array leaves just the entries after it: one that
    // starts at entry 10 has DISP_C_WorkVertices - 10 left.
    if (w && uvs >= w->ast_UV && uvs < w->ast_UV + DISP_C_WorkVertices)
        return static_cast<uint32_t>(w->ast_UV + DISP_C_WorkVertices - uvs);
    // An array from elsewhere has an unknown length. The largest value lets the range test in Fill
    // pass, so the caller answers for its size.
    return 0xFFFFFFFFu;
}

// Fills element vertex `out` for point `i`, UV `t`.
struct ElementSource
{
    const MATH_tdst_Vector* points;
    uint32_t pointCount;
    const MATH_tdst_Vector* normals;
    const DISP_tdst_UV* uvs;
    uint32_t uvCount;
    ColourSource colours;

    bool Fill(PCElementVertex& out, uint32_t i, uint32_t t) const
    {
        // A point index out of range is reported to the caller, which drops the whole strip or
        // element. A UV index out of range is milder: the vertex stays and gets UV 0, 0.
        if (i >= pointCount)
            return false;
        out.pos = points[i];
        // The normals are indexed without a check of their own, so the array must hold at least
        // pointCount entries. DrawElementImmediate passes null when it does not.
        out.normal = normals ? normals[i] : MATH_tdst_Vector{0, 0, 0};
        out.colour = colours.Of(i);
        if (uvs && t < uvCount)
        {
            out.u = uvs[t].fU;
            out.v = uvs[t].fV;
        }
        else
            out.u = out.v = 0.0f;
        return true;
    }
};

void ApplyStates(uint32_t flags)
{
    PCVertexShaderState::Apply();
    PCRenderStateCache::Apply(flags);
}

// Draws `quads` quads from the shared quad index buffer, their vertices at the
// buffer's current lock.
HRESULT DrawQuads(IDirect3DDevice9* device, PCDynVertexBuffer* b, uint32_t quads)
{
    // The quad indices count from 0, so the start of the current lock goes in as base vertex.
    // Three quads use 12 vertices and 6 triangles. The caller must have locked the buffer and set
    // the draw type first.
    PCIndexBuffer* q = PCDynVertexBufferMgr::GetQuadIndexBuffer(quads);
    q->Upload();
    device->SetIndices(q->GetBuffer());
    return device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, static_cast<INT>(b->GetStart()), 0, 4 * quads, 0,
                                        2 * quads);
}

// Four screen vertices in the rectangle order: (x0, y0), (x1, y0), (x1, y1), (x0, y1).
HRESULT DrawScreenQuad(const ScreenVertex (&v)[4])
{
    IDirect3DDevice9* device = PCRender::Get().GetDevice();
    if (!device)
        return D3DERR_INVALIDCALL;
    // The caller sets the render states and any override texture before this. The cache is
    // invalidated after the draw, so they do not carry over to the next one.
    PCDynVertexBuffer* b = SharedBuffer(4, sizeof(ScreenVertex), c_ul_FvfScreen);
    std::memcpy(b->Lock(4), v, sizeof v);
    PCVertexShaderState::SetUnlit();
    PCStream::SetDrawType(DrawType_ScreenTextured, b, c_pst_NoStream);
    PCVertexShaderState::Apply();
    const HRESULT hr = DrawQuads(device, b, 1);
    PCRenderStateCache::Invalidate();
    return hr;
}

// A quad of one colour in screen pixels, with whatever states are set.
void DrawColourQuad(float x0, float y0, float x1, float y1, uint32_t colour)
{
    // Unlike DrawScreenQuad this leaves the render-state cache alone, because EndFrameEffects
    // draws two bars under one set of states. Its callers invalidate the cache themselves when
    // they are done.
    IDirect3DDevice9* device = PCRender::Get().GetDevice();
    if (!device)
        return;
    PCDynVertexBuffer* b = SharedBuffer(4, sizeof(ColourVertex), c_ul_FvfColour);
    const ColourVertex v[4] = {
        {x0, y0, 0, 1, colour}, {x1, y0, 0, 1, colour}, {x1, y1, 0, 1, colour}, {x0, y1, 0, 1, colour}};
    std::memcpy(b->Lock(4), v, sizeof v);
    PCVertexShaderState::SetUnlit();
    PCStream::SetDrawType(DrawType_ScreenColour, b, c_pst_NoStream);
    PCVertexShaderState::Apply();
    DrawQuads(device, b, 1);
}

// Glow is recorded when three things hold together: the current word has its alpha-write bit, the
// effect is switched on, and the capability bit is present.
bool GlowRecording()
{
    const GameSettingsMgr& s = GameSettingsMgr::Get();
    return (PCRenderStateCache::GetWord() & c_ul_WordAlphaWrite) && s.GetEffectSwitch(c_l_EffectColorDiffusion) &&
           (s.GetCapabilityBits() & c_ul_CapColorDiffusion);
}

// Reinterprets the bits and converts nothing: 0x3F800000 gives 1.0. The memcpy avoids the
// undefined behaviour of a pointer cast.
float FloatOf(uint32_t bits)
{
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}
} // namespace

// Builds an element's vertices on the CPU. With copy 0 they go into the immediate buffer and are
// drawn, and the result is null. With copy 1 nothing is drawn: a triangle element returns a new[]
// array of three vertices per triangle, owned by the caller, and a strip element returns null.
PCElementVertex* DrawElementImmediate(GEO_tdst_Element* e, const MATH_tdst_Vector* points, const DISP_tdst_UV* uvs,
                                      int32_t copy, int32_t pointCount)
{
    DISP_tdst_DisplayData* d = DISP_gpst_Current;
    PCRender& r = PCRender::Get();
    if (!d || !e || !points || !r.GetDevice() || !r.GetImmediateBuffer())
        return nullptr;
    // Read before lighting is switched off below, so that the end of the function can tell whether
    // to switch it back on.
    const uint32_t key = PCVertexShaderState::GetKey();
    PCStream::SetDrawType(DrawType_Immediate, c_pst_NoStream, c_pst_NoStream);
    PCVertexShaderState::SetLighting(false, d->ul_AddedColour);
    PCVertexShaderState::SetImmediate(true);
    ApplyStates(d->ul_CurrentDrawMask);

    const auto* g = static_cast<const GEO_tdst_Object*>(d->pst_CurrentGeometry.Get());
    // A negative count becomes 0, which makes the first Fill fail, so nothing is drawn.
    const uint32_t count = pointCount > 0 ? static_cast<uint32_t>(pointCount) : 0;
    ElementSource src{points,
                      count,
                      g && g->l_NbPoints >= pointCount ? g->dst_PointNormal.Get() : nullptr,
                      uvs,
                      uvs ? UvCount(d, uvs) : 0,
                      Colours(d, count)};
    const uint32_t flags = d->ul_PassFlags;
    PCDynVertexBuffer* ib = r.GetImmediateBuffer();
    PCElementVertex* copied = nullptr;

    const GEO_tdst_StripRecord* strips = e->pst_Strips.Get();
    // Bit 0 marks an element drawn as strips. Its triangle list is then ignored, even when no
    // strip can be drawn.
    if (strips && (strips->ul_Value & 1))
    {
        if (!copy && (flags & c_ul_PassFaceMap) && !(flags & c_ul_PassUVPerPoint))
            // Per-face UVs on strips were never supported; the element is skipped.
            PCLog_Printf("[Error] .\\Source\\PCGraphics(643): pas de chance, on n'a pas facemap + strip en magasin\n");
        else if (!copy)
            for (int32_t s = 0; s < strips->l_NbStrips; s++)
            {
                const GEO_tdst_Strip& strip = strips->dst_Strips[s];
                if (strip.l_NbPoints < 3 || !strip.dst_Points)
                    continue;
                const auto n = static_cast<uint32_t>(strip.l_NbPoints);
                auto* v = static_cast<PCElementVertex*>(ib->Lock(n));
                bool ok = true;
                for (uint32_t i = 0; i < n && ok; i++)
                {
                    const GEO_tdst_StripPoint& p = strip.dst_Points[i];
                    // The per-point flag reads the UV at the vertex's own index. Without it the
                    // strip point brings a separate UV index.
                    ok = src.Fill(v[i], p.uw_Index, (flags & c_ul_PassUVPerPoint) ? p.uw_Index : p.uw_UV);
                }
                // A bad index drops this strip and the loop goes on to the next. A strip of n
                // points has n - 2 triangles, so 5 points make 3.
                if (ok)
                    r.DrawImmediate(D3DPT_TRIANGLESTRIP, n - 2);
            }
    }
    else if (e->l_NbTriangles > 0 && e->dst_Triangles)
    {
        const auto tris = static_cast<uint32_t>(e->l_NbTriangles);
        // Both modes share the fill loop below; they differ in whether it writes to heap memory or
        // straight into the locked buffer.
        PCElementVertex* v = copy ? (copied = new PCElementVertex[3 * static_cast<size_t>(tris)])
                                  : static_cast<PCElementVertex*>(ib->Lock(3 * tris));
        bool ok = true;
        for (uint32_t t = 0; t < tris && ok; t++)
        {
            const GEO_tdst_Triangle& tri = e->dst_Triangles[t];
            for (uint32_t k = 0; k < 3 && ok; k++)
            {
                PCElementVertex& out = v[3 * t + k];
                // Sequential UVs win over per-point ones, and the triangle's own UV indices come
                // last. In sequential order corner 1 of triangle 2 reads UV 3 * 2 + 1 = 7.
                const uint32_t uv = (flags & c_ul_PassUVSequential) ? 3 * t + k
                                    : (flags & c_ul_PassUVPerPoint)  ? tri.auw_Index[k]
                                                                      : tri.auw_UV[k];
                ok = src.Fill(out, tri.auw_Index[k], uv);
                // Replaces the colour Fill worked out with opaque mid-grey. Where stage 0 doubles
                // its product, 0x80 comes out as about 1.0 and leaves the texture's brightness as
                // it is.
                if (flags & c_ul_PassUVSequential)
                    out.colour = 0xFF808080u;
            }
        }
        // In draw mode copied is still null and delete[] does nothing, so both modes can share
        // this path.
        if (!ok)
        {
            // An index past the element's points: nothing of it is drawn.
            delete[] copied;
            copied = nullptr;
        }
        else if (!copy)
            r.DrawImmediate(D3DPT_TRIANGLELIST, tris);
    }
    if (key & VSKey_Lighting)
        PCVertexShaderState::SetLighting(true, d->ul_AddedColour);
    return copied;
}

// An element with a driver buffer is drawn from its static index list, using the streams already
// bound. One without is rebuilt from its points on each call. The result is 0 on both paths, so it
// tells the caller nothing about success.
int32_t Xbox_l_DrawElement(void* element, const MATH_tdst_Vector* points, const void* uvs, int32_t count)
{
    auto* e = static_cast<GEO_tdst_Element*>(element);
    DISP_tdst_DisplayData* d = DISP_gpst_Current;
    IDirect3DDevice9* device = PCRender::Get().GetDevice();
    if (!e || !d || !device)
        return 0;
    auto* list = static_cast<PCStaticIndexList*>(e->p_DriverBuffer.Get());
    if (!list)
    {
        const auto* uv = static_cast<const DISP_tdst_UV*>(uvs);
        DrawElementImmediate(e, points, uv, 0, count);
        // The vertices are built a second time as a copy, because the first pass wrote them into
        // the driver's buffer. The array goes to the recorder and is not touched here again. Strip
        // elements give null and are not recorded.
        if (GlowRecording())
            if (PCElementVertex* copied = DrawElementImmediate(e, points, uv, 1, count))
                PCGlowMaskRecorder_RecordTriangles(copied, static_cast<uint32_t>(e->l_NbTriangles));
        return 0;
    }
    // The list is recorded after a successful draw; an empty list also counts as success.
    if (list->DrawWithState(device) && GlowRecording())
        PCGlowMaskRecorder_RecordList(list);
    return 0;
}

// x and y are in pixels, but w and h are fractions of the screen. On a 640-pixel-wide screen x 0
// and w 0.5 span -0.5 to 319.5. The half pixel is there because Direct3D 9 puts pixel centres on
// whole coordinates, and it lines texels up with pixels.
int32_t Xbox_l_DrawRectangle(float x, float y, float w, float h, uint32_t colour, uint32_t flags)
{
    PCRender& r = PCRender::Get();
    if (!r.GetDevice())
        return D3DERR_INVALIDCALL;
    // The low four bits of flags become bits 16 to 19 of the word, so 3 gives 0x30200. Higher bits
    // of flags are dropped.
    PCRenderStateCache::Set((flags & 0xF) << 16 | 0x200, 0, -1);
    PCRenderStateCache::Apply(c_ul_NoCulling);
    const float x0 = x - 0.5f, y0 = y - 0.5f;
    const float x1 = x + w * static_cast<float>(r.GetScreenWidth()) - 0.5f;
    const float y1 = y + h * static_cast<float>(r.GetScreenHeight()) - 0.5f;
    const uint32_t c = PCRender_SwapRedBlue(colour);
    const ScreenVertex v[4] = {
        {x0, y0, 0, 1, c, 0, 0}, {x1, y0, 0, 1, c, 1, 0}, {x1, y1, 0, 1, c, 1, 1}, {x0, y1, 0, 1, c, 0, 1}};
    return DrawScreenQuad(v);
}

void Xbox_v_DrawRotatedQuad(float x0, float y0, float x1, float y1, float ua, float va, float ub, float vb,
                            uint32_t colour0, uint32_t colour1, uint32_t colour2, uint32_t colour3, float angle,
                            uint32_t blend, PCNamedTexture* texture)
{
    if (!PCRender::Get().GetDevice())
        return;
    PCRenderStateCache::Set((blend & 0xF) << 16 | 0x204, 0, -1);
    // Must come before Apply, which sends the states for this draw. A null texture clears any
    // earlier override.
    PCRenderStateCache::SetOverrideTexture(texture ? texture->pst_Texture : nullptr);
    PCRenderStateCache::Apply(c_ul_NoCulling);
    // The corners turn about the centre of the rectangle. hh is measured from the centre to y0, so
    // it is negative when y0 is the smaller value, and at angle 0 the first corner lands exactly
    // on (x0, y0).
    const float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
    const float hw = x1 - cx, hh = y0 - cy;
    const float c = std::cos(angle), s = std::sin(angle);
    // Stage 0 doubles what it modulates: the colours go in at half.
    auto half = [](uint32_t col) { return (PCRender_SwapRedBlue(col) >> 1 & 0x7F7F7Fu) | (col & 0xFF000000u); };
    // With corners (0, 0) and (4, 2) and a quarter turn, the first corner goes to (1, 3), which is
    // anticlockwise on a screen whose y runs down. In half, the 0x7F7F7F mask removes bits shifted
    // in from the neighbouring channel, and alpha is kept whole: 0xFFFFFFFF becomes 0xFF7F7F7F.
    const ScreenVertex v[4] = {
        {cx - c * hw + s * hh, cy + s * hw + c * hh, 0, 1, half(colour0), ua, va},
        {cx + c * hw + s * hh, cy - s * hw + c * hh, 0, 1, half(colour1), ub, va},
        {cx + c * hw - s * hh, cy - s * hw - c * hh, 0, 1, half(colour2), ub, vb},
        {cx - c * hw - s * hh, cy + s * hw - c * hh, 0, 1, half(colour3), ua, vb},
    };
    DrawScreenQuad(v);
}

int32_t Xbox_l_DrawSprites(void* sprites, void* positions)
{
    auto* list = static_cast<GEO_tdst_SpriteElement*>(sprites);
    const auto* points = static_cast<const MATH_tdst_Vector*>(positions);
    DISP_tdst_DisplayData* d = DISP_gpst_Current;
    IDirect3DDevice9* device = PCRender::Get().GetDevice();
    if (!list || !points || !d || !device || list->l_NbPoints <= 0 || !list->dst_Points)
        return 0;
    // With this key bit set the sprites go out as single points; otherwise each becomes a quad of
    // four vertices built below.
    if (PCVertexShaderState::GetKey() & VSKey_PointSprites)
        return DrawPointSprites(sprites, positions);
    const auto* g = static_cast<const GEO_tdst_Object*>(d->pst_CurrentGeometry.Get());
    const uint32_t pointCount = g && g->l_NbPoints > 0 ? static_cast<uint32_t>(g->l_NbPoints) : 0;
    const auto count = static_cast<uint32_t>(list->l_NbPoints);
    PCDynVertexBuffer* b = SharedBuffer(4 * count, sizeof(SpriteVertex), c_ul_FvfSprite);
    // Room is locked for all sprites, but skipped ones leave no gap: drawn, not i, picks the place
    // to write, and just the filled quads are drawn.
    auto* v = static_cast<SpriteVertex*>(b->Lock(4 * count));
    PCRenderStateCache::Apply(c_ul_ZAndNoCulling);
    const MATH_tdst_Matrix* m = d->pst_CurrentMatrix.Get();
    // Both fields hold float bits in integer storage. The first is the size, the second the ratio
    // of width to height.
    const float size = FloatOf(list->ul_Value3), ratio = FloatOf(list->ul_Value4);
    // Taking the x parts, and below the y parts, across the three axes reads the transpose, which
    // for a pure rotation is the inverse. The quad's sides therefore line up with x and y after
    // the matrix is applied. Without a matrix the plain axes serve.
    const MATH_tdst_Vector rx = m ? MATH_tdst_Vector{m->st_X.x, m->st_Y.x, m->st_Z.x} : MATH_tdst_Vector{1, 0, 0};
    const MATH_tdst_Vector uy = m ? MATH_tdst_Vector{m->st_X.y, m->st_Y.y, m->st_Z.y} : MATH_tdst_Vector{0, 1, 0};
    const MATH_tdst_Vector right = {size * ratio * rx.x, size * ratio * rx.y, size * ratio * rx.z};
    const MATH_tdst_Vector up = {size * uy.x, size * uy.y, size * uy.z};
    const ColourSource colours = Colours(d, pointCount);
    uint32_t drawn = 0;
    for (uint32_t i = 0; i < count; i++)
    {
        uint32_t word;
        std::memcpy(&word, &list->dst_Points[i], 4);
        // One word holds two values: the low 16 bits are the point index and the whole word, read
        // as a float, is the scale. The index sits in the low mantissa bits and changes the scale
        // by less than 1/128. 0x3F800005 is index 5 and scale about 1.0000006.
        const uint32_t index = word & 0xFFFF;
        if (index >= pointCount)
            continue; // a centre outside the geometry's points
        const float f = FloatOf(word);
        const MATH_tdst_Vector& p = points[index];
        const uint32_t c = colours.Of(index);
        auto corner = [&](float a, float b, float u, float vv)
        {
            // a and b are signs that pick a corner, so right and up are half extents. With unit
            // axes, size 2, ratio 0.5 and scale 1 the sprite is 2 wide and 4 high.
            return SpriteVertex{{p.x + f * (a * right.x + b * up.x), p.y + f * (a * right.y + b * up.y),
                                 p.z + f * (a * right.z + b * up.z)},
                                c,
                                u,
                                vv};
        };
        v[4 * drawn + 0] = corner(1, -1, 0, 0);
        v[4 * drawn + 1] = corner(-1, -1, 1, 0);
        v[4 * drawn + 2] = corner(-1, 1, 1, 1);
        v[4 * drawn + 3] = corner(1, 1, 0, 1);
        drawn++;
    }
    if (!drawn)
        return 0;
    PCStream::SetDrawType(DrawType_Sprite, b, c_pst_NoStream);
    PCVertexShaderState::SetImmediate(true);
    PCVertexShaderState::Apply();
    DrawQuads(device, b, drawn);
    return 0;
}

// Reads the same records as Xbox_l_DrawSprites but writes one vertex per sprite and lets the
// device expand it. The width ratio has no place in a point sprite, so ul_Value4 is not read.
int32_t DrawPointSprites(void* sprites, void* positions)
{
    auto* list = static_cast<GEO_tdst_SpriteElement*>(sprites);
    const auto* points = static_cast<const MATH_tdst_Vector*>(positions);
    DISP_tdst_DisplayData* d = DISP_gpst_Current;
    IDirect3DDevice9* device = PCRender::Get().GetDevice();
    if (!list || !points || !d || !device || list->l_NbPoints <= 0 || !list->dst_Points)
        return 0;
    const auto* g = static_cast<const GEO_tdst_Object*>(d->pst_CurrentGeometry.Get());
    const uint32_t pointCount = g && g->l_NbPoints > 0 ? static_cast<uint32_t>(g->l_NbPoints) : 0;
    const auto count = static_cast<uint32_t>(list->l_NbPoints);
    PCDynVertexBuffer* b = SharedBuffer(count, sizeof(PointVertex), c_ul_FvfPoint);
    auto* v = static_cast<PointVertex*>(b->Lock(count));
    PCRenderStateCache::Apply(c_ul_ZAndNoCulling);
    const float size = FloatOf(list->ul_Value3);
    const ColourSource colours = Colours(d, pointCount);
    uint32_t drawn = 0;
    for (uint32_t i = 0; i < count; i++)
    {
        uint32_t word;
        std::memcpy(&word, &list->dst_Points[i], 4);
        const uint32_t index = word & 0xFFFF;
        // The index and the scale share the word here too. Points out of range are skipped and the
        // rest stay packed together, so drawn is also the number of points to draw.
        if (index < pointCount)
            v[drawn++] = {points[index], size * FloatOf(word) * 2000.0f, colours.Of(index)};
    }
    if (!drawn)
        return 0;
    PCStream::SetDrawType(DrawType_PointSprite, b, c_pst_NoStream);
    PCVertexShaderState::Apply();
    device->DrawPrimitive(D3DPT_POINTLIST, b->GetStart(), drawn);
    return 0;
}

// Draws the geometry's index buffers again with the lightmap's stream beside the packed vertices.
// It changes stage and sampler states on the device directly, so the order of the steps matters:
// cached states first, direct changes next, then the draws and the clean-up.
void DrawLightmapPass(const PCLightmapData* lightmap, GEO_tdst_Object* g)
{
    DISP_tdst_DisplayData* d = DISP_gpst_Current;
    IDirect3DDevice9* device = PCRender::Get().GetDevice();
    const GameSettingsMgr& s = GameSettingsMgr::Get();
    if (!device || !d || !lightmap || !g || !s.GetEffectSwitch(c_l_EffectLightmaps) ||
        !(s.GetCapabilityBits() & c_ul_CapStreams))
        return;
    const auto* pb = static_cast<const GEO_tdst_PackedBuffers*>(g->p_PackedBuffers.Get());
    if (!pb || !pb->pst_VertexBuffer || !lightmap->pst_Stream)
        return;
    PCStream::SetDrawType(DrawType_Lightmap, PCVertexBuffer_Stream(pb->pst_VertexBuffer.Get()),
                         PCVertexBuffer_Stream(lightmap->pst_Stream));
    PCVertexShaderState::SetSecondSetFirst(true);
    // Has to run before the direct device calls below, or it could overwrite them.
    ApplyStates(d->ul_CurrentDrawMask);
    // Both arguments are replaced by their alpha, so each colour channel becomes texture alpha
    // times diffuse alpha, without the usual doubling: 0.5 and 0.5 give a grey of 0.25.
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE | D3DTA_ALPHAREPLICATE);
    device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE | D3DTA_ALPHAREPLICATE);
    // Outside the 0 to 1 range the sampler returns the border colour 0, so the lightmap neither
    // repeats nor smears its edge.
    device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_BORDER);
    device->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_BORDER);
    device->SetSamplerState(0, D3DSAMP_BORDERCOLOR, 0);
    // Index buffers and elements are paired by position, so the shorter list ends the loop. An
    // empty slot is passed over.
    for (int32_t i = 0; pb->dpst_IndexBuffers && i < pb->l_NbIndexBuffers && i < g->l_NbElements; i++)
        if (PCIndexBuffer* ib = pb->dpst_IndexBuffers[i].Get())
        {
            PCStaticIndexList list{static_cast<uint32_t>(g->dst_Element[i].l_NbTriangles), ib};
            list.Draw(device);
        }
    // Puts stage 0 back to the doubling modulate that the other draws here count on. The cache did
    // not see these direct calls, so it is invalidated at the end.
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE2X);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    PCVertexShaderState::SetSecondSetFirst(false);
    PCStream::ResetStreams();
    PCRenderStateCache::Invalidate();
}

namespace
{
// The draw type of a packed vertex buffer, with the visual's buffer as a
// second stream when it has one; None when the strides do not fit the
// declaration, which would read past the vertices.
PCDrawType PackedDrawType(uint32_t format, UINT stride, const PCVertexBuffer* second)
{
    // The accepted pairs are 32 bytes alone, 32 with a 4-byte second stream, and 20 with a 12-byte
    // one. Any other mix, such as 32 with 12, gives None. Skinned buffers need 52 and are judged
    // without looking at the second stream.
    constexpr UINT c_ul_LitStride = 32, c_ul_SkinnedStride = 52, c_ul_PositionUVStride = 20;
    constexpr UINT c_ul_ColourStride = 4, c_ul_ColourUVStride = 12;
    if (format == DrawType_Skinned)
        return stride == c_ul_SkinnedStride ? DrawType_Skinned : DrawType_None;
    if (!second)
        return stride == c_ul_LitStride ? DrawType_Lit : DrawType_None;
    if (second->GetStride() == c_ul_ColourStride && stride == c_ul_LitStride)
        return DrawType_LitColoured;
    if (second->GetStride() == c_ul_ColourUVStride && stride == c_ul_PositionUVStride)
        return DrawType_TwoStreams;
    return DrawType_None;
}

// The file's indices are untrusted: one past the vertices would have the
// device read outside its buffers.
bool IndicesFit(PCIndexBuffer* ib, uint32_t count, uint32_t vertices)
{
    // Tested first so that the loop stays inside the index copy. Ten triangles need 30 indices,
    // and with 24 vertices an index of 23 passes while 24 fails. The scan runs on each draw, so
    // its cost grows with the triangle count.
    if (count > ib->GetCount())
        return false;
    const uint16_t* index = ib->GetCopy();
    for (uint32_t i = 0; i < count; i++)
        if (index[i] >= vertices)
            return false;
    return true;
}
} // namespace

// Draws a geometry from its packed buffers with the visual's buffer as optional second stream.
// Unsuitable data is skipped without a message: buffers marked software, strides that fit no draw
// type, and single elements whose indices do not fit.
void PCGraphics_DrawPackedGeometry(VIS_tdst_Visual* visual, GEO_tdst_Object* g)
{
    DISP_tdst_DisplayData* d = DISP_gpst_Current;
    IDirect3DDevice9* device = PCRender::Get().GetDevice();
    if (!device || !d || !g || !(GameSettingsMgr::Get().GetCapabilityBits() & c_ul_CapStreams))
        return;
    const auto* pb = static_cast<const GEO_tdst_PackedBuffers*>(g->p_PackedBuffers.Get());
    PCVertexBuffer* vertices = pb ? pb->pst_VertexBuffer.Get() : nullptr;
    if (!vertices || pb->ul_Software || !pb->dpst_IndexBuffers)
        return;
    PCVertexBuffer* second = visual ? visual->pst_VertexBuffer.Get() : nullptr;
    const PCDrawType type = PackedDrawType(pb->ul_Format, vertices->GetStride(), second);
    if (type == DrawType_None)
        return;
    // One index reads both streams, so the smaller buffer sets the limit: with 100 and 80
    // vertices, index 80 is refused.
    uint32_t vertexCount = vertices->GetCapacity();
    if (second && second->GetCapacity() < vertexCount)
        vertexCount = second->GetCapacity();
    PCStream::SetDrawType(type, PCVertexBuffer_Stream(vertices), second ? PCVertexBuffer_Stream(second) : nullptr);
    ApplyStates(d->ul_CurrentDrawMask);
    for (int32_t i = 0; i < pb->l_NbIndexBuffers && i < g->l_NbElements; i++)
    {
        const int32_t triangles = g->dst_Element[i].l_NbTriangles;
        PCIndexBuffer* ib = pb->dpst_IndexBuffers[i].Get();
        // The sign is checked before the cast, since a negative count would turn into a huge
        // unsigned one. A failed element does not stop the others.
        if (ib && triangles > 0 && IndicesFit(ib, static_cast<uint32_t>(triangles) * 3, vertexCount))
        {
            PCStaticIndexList list{static_cast<uint32_t>(triangles), ib};
            list.Draw(device);
        }
    }
}

void DrawStripRows(GEO_tdst_Object* mesh, const MATH_tdst_Vector* points)
{
    PCRender& r = PCRender::Get();
    if (!mesh || !points || !r.GetDevice() || !r.GetImmediateBuffer())
        return;
    PCStream::SetDrawType(DrawType_Immediate, c_pst_NoStream, c_pst_NoStream);
    // Just the vertex shader state is applied; textures and render states stay as the caller set
    // them.
    PCVertexShaderState::Apply();
    const auto count = static_cast<uint32_t>(mesh->l_NbPoints > 0 ? mesh->l_NbPoints : 0);
    const MATH_tdst_Vector* normals = mesh->dst_PointNormal.Get();
    for (int32_t e = 0; e < mesh->l_NbElements; e++)
    {
        const GEO_tdst_StripRecord* strips = mesh->dst_Element[e].pst_Strips.Get();
        if (!strips || !(strips->ul_Value & 1))
            continue;
        for (int32_t s = 0; s < strips->l_NbStrips; s++)
        {
            const GEO_tdst_Strip& strip = strips->dst_Strips[s];
            if (strip.l_NbPoints < 3 || !strip.dst_Points)
                continue;
            // Two rows side by side: from the first and the third index word.
            uint32_t i = strip.dst_Points[0].uw_Index, k = strip.dst_Points[1].uw_Index;
            const auto n = static_cast<uint32_t>(strip.l_NbPoints);
            auto* v = static_cast<PCElementVertex*>(r.GetImmediateBuffer()->Lock(n));
            uint32_t written = 0;
            // Each round takes one vertex from each row, so starts 0 and 10 with n 6 give 0, 10,
            // 1, 11, 2, 12 and four triangles. Only the first two points' indices are read, so the
            // rows must be numbered consecutively. An odd n loses its last vertex.
            for (; written + 1 < n && i < count && k < count; written += 2, i++, k++)
            {
                v[written] = {points[i], normals ? normals[i] : MATH_tdst_Vector{0, 0, 1}, 0, 0, 0};
                v[written + 1] = {points[k], normals ? normals[k] : MATH_tdst_Vector{0, 0, 1}, 0, 0, 0};
            }
            // Leaving the mesh's points ends the strip early, and what was written so far is still
            // drawn. written is even, so in practice this asks for at least four vertices.
            if (written >= 3)
                r.DrawImmediate(D3DPT_TRIANGLESTRIP, written - 2);
        }
    }
}

// cell must hold eight floats: x0, x1, y0, y1, then the heights at (x0, y0), (x0, y1), (x1, y0)
// and (x1, y1). That corner order is the zigzag a strip needs to cover the cell with two
// triangles.
void DrawHeightQuad(const float* cell)
{
    PCRender& r = PCRender::Get();
    if (!cell || !r.GetDevice() || !r.GetImmediateBuffer())
        return;
    PCStream::SetDrawType(DrawType_Immediate, c_pst_NoStream, c_pst_NoStream);
    PCVertexShaderState::Apply();
    const float x0 = cell[0], x1 = cell[1], y0 = cell[2], y1 = cell[3];
    const MATH_tdst_Vector up = {0, 0, 1};
    auto* v = static_cast<PCElementVertex*>(r.GetImmediateBuffer()->Lock(4));
    v[0] = {{x0, y0, cell[4]}, up, 0, 0, 0};
    v[1] = {{x0, y1, cell[5]}, up, 0, 0, 0};
    v[2] = {{x1, y0, cell[6]}, up, 0, 0, 0};
    v[3] = {{x1, y1, cell[7]}, up, 0, 0, 0};
    r.DrawImmediate(D3DPT_TRIANGLESTRIP, 2);
}

void EndFrameEffects(DISP_tdst_DisplayData* d)
{
    PCRender& r = PCRender::Get();
    IDirect3DDevice9* device = r.GetDevice();
    if (!device || !d)
        return;
    // Runs before the bars so that the effects cannot draw over them.
    PCAfterEffects_Apply();
    if (d->f_CinemaBand > 0.0f)
    {
        const auto W = static_cast<float>(r.GetScreenWidth()), H = static_cast<float>(r.GetScreenHeight());
        // The band is a fraction of the screen height. At 0.1 and 480 lines each bar is 48 high:
        // the top one spans -0.5 to 47.5, the bottom one 431.5 to 479.5.
        const float b = d->f_CinemaBand * H;
        // Set on the device directly, so that the bars overwrite the picture whatever state the
        // last draw left: no blending, no alpha test, no depth, all channels written.
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
        device->SetRenderState(D3DRS_ALPHATESTENABLE, 0);
        device->SetRenderState(D3DRS_COLORWRITEENABLE, 15);
        device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        device->SetRenderState(D3DRS_ZENABLE, 0);
        for (DWORD s = 0; s < 4; s++)
            device->SetTexture(s, nullptr);
        PixelShaderSet::Select(8);
        // The black goes in as texture factor, as pixel shader constant 7 and as vertex colour,
        // the same three places ClearWithQuad fills.
        device->SetRenderState(D3DRS_TEXTUREFACTOR, 0);
        const float black[4] = {0, 0, 0, 0};
        device->SetPixelShaderConstantF(7, black, 1);
        DrawColourQuad(-0.5f, -0.5f, W - 0.5f, b - 0.5f, 0);
        DrawColourQuad(-0.5f, H - b - 0.5f, W - 0.5f, H - 0.5f, 0);
        PixelShaderSet::Select(0);
    }
    // Also runs when there are no bars, after the effects. The cache knows nothing of the direct
    // calls above, so its remembered states no longer match the device.
    PCRenderStateCache::Invalidate();
}

// Clears by drawing a full-screen quad, which lets the render-state word choose the channels
// written, so alpha can be cleared while the colour stays.
void PCRender::ClearWithQuad(bool alphaOnly, uint32_t colour)
{
    if (!m_pst_Device)
        return;
    // 0x60: alpha written, colour not; 0x8: both.
    PCRenderStateCache::Set(alphaOnly ? 0x60u : c_ul_WordAlphaWrite, 0, -1);
    PCRenderStateCache::Apply(c_ul_NoCulling);
    PixelShaderSet::Select(8);
    const uint32_t c = PCRender_SwapRedBlue(colour);
    // The shader constant takes the channels from the unswapped colour, low byte first: 0xFF804020
    // gives about 0.125, 0.251, 0.502 and 1.0. The texture factor and the vertices need Direct3D's
    // packed order and use the swapped value.
    const float c7[4] = {static_cast<float>(colour & 0xFF) / 255.0f, static_cast<float>(colour >> 8 & 0xFF) / 255.0f,
                         static_cast<float>(colour >> 16 & 0xFF) / 255.0f,
                         static_cast<float>(colour >> 24 & 0xFF) / 255.0f};
    m_pst_Device->SetPixelShaderConstantF(7, c7, 1);
    m_pst_Device->SetRenderState(D3DRS_TEXTUREFACTOR, c);
    DrawColourQuad(-0.5f, -0.5f, static_cast<float>(GetScreenWidth()) - 0.5f,
                   static_cast<float>(GetScreenHeight()) - 0.5f, c);
    PixelShaderSet::Select(0);
    PCRenderStateCache::Invalidate();
}

// ---------------------------------------------------------------- static index lists

int32_t PCStaticIndexList::Draw(IDirect3DDevice9* device)
{
    // An empty list counts as drawn and returns 1, while a missing buffer or device returns 0. The
    // caller must have bound the vertex streams already.
    if (ul_Triangles == 0)
        return 1;
    if (!pst_Buffer || !device)
        return 0;
    // Comes before GetBuffer, so that the device is given the uploaded indices.
    pst_Buffer->Upload();
    device->SetIndices(pst_Buffer->GetBuffer());
    // The vertex count is what stream 0 holds.
    IDirect3DVertexBuffer9* stream = nullptr;
    UINT offset = 0, stride = 0, vertices = 0;
    if (SUCCEEDED(device->GetStreamSource(0, &stream, &offset, &stride)) && stream)
    {
        D3DVERTEXBUFFER_DESC desc;
        // The buffer's size divided by the stride gives the vertex count: 3200 bytes at 32 each
        // are 100 vertices.
        if (stride && SUCCEEDED(stream->GetDesc(&desc)))
            vertices = desc.Size / stride;
        // GetStreamSource adds a reference to the buffer, which would never be freed without this
        // release.
        stream->Release();
    }
    return FAILED(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, vertices, 0, ul_Triangles)) ? 0 : 1;
}

// For single lists drawn on their own. The loops over packed buffers call Draw instead, having
// applied the states once for all their elements. Without a current display the flags are 0.
int32_t PCStaticIndexList::DrawWithState(IDirect3DDevice9* device)
{
    DISP_tdst_DisplayData* d = DISP_gpst_Current;
    ApplyStates(d ? d->ul_CurrentDrawMask : 0);
    return Draw(device);
}
