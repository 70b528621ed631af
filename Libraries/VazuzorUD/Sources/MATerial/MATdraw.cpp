// Drawing a geometry element or a sprite element with its material, layer by
// layer, through the driver table.
#include "MATdraw.h"

#include "DISdata.h"
#include "DISpending.h"
#include "DISwork.h"
#include "DRVservices.h"
#include "GEOstruct.h"
#include "MATscatter.h"
#include "MATstruct.h"
#include "TEXture/TEXlist.h"

// Picks the material of an element and sends one driver draw or more per enabled layer. For each
// layer the work buffer is loaded with a colour source, an alpha and, for geometry, UVs; the
// render state is set before the draw that uses it. Layers whose texture is procedural go to the
// scatter renderer instead of the driver's element call. Sprite elements follow a shorter path
// without UV generation. The work buffer and the pass flags are shared between elements, so both
// paths clear what must not carry over.
inline constexpr uint32_t MTL_C_HalfGrey = 0x808080;
inline constexpr uint32_t MTL_C_OpaqueAlpha = 0xFF000000;
inline constexpr uint16_t MTL_C_Texture_Procedural = 0x20;
// Flags sent for decals and for the first pass of a layer drawn twice.
inline constexpr uint32_t MTL_C_Sent_Decal = 0x200;
inline constexpr uint32_t MTL_C_Sent_FirstOfTwo = 0x40;
inline constexpr uint32_t MTL_C_Sent_SecondDropped = 0x50;

MTL_tdst_Material* MTL_pst_ElementMaterial(GOBJ_tdst_Object* m, int32_t index)
{
    if (!m)
        return &MTL_gst_DefaultMaterial;
    if (GOBJ_ul_GetType(m) != GOBJ_C_Type_MultiMaterial)
        return reinterpret_cast<MTL_tdst_Material*>(m);
    auto* mm = reinterpret_cast<MTL_tdst_MultiMaterial*>(m);
    if (mm->l_NbMaterials <= 0 || !mm->dpst_Material)
        return &MTL_gst_DefaultMaterial;
    // An index past the end takes the last material: with three materials, 7 gives 2.
    int32_t i = index < mm->l_NbMaterials - 1 ? index : mm->l_NbMaterials - 1;
    // A negative index from the file would read before the array.
    if (i < 0)
        i = 0;
    MTL_tdst_Material* s = mm->dpst_Material[i];
    return s ? s : &MTL_gst_DefaultMaterial;
}

static bool MTL_IsSingle(const MTL_tdst_Material* m)
{
    // A slot may hold something other than a plain material, and reading layers from it would use
    // the wrong layout; the draw functions skip such an element.
    return GOBJ_ul_GetType(&m->st_Header) == GOBJ_C_Type_Material;
}

bool MTL_b_LayerIsProcedural(const MTL_tdst_Layer* l)
{
    if (l->w_Texture < 0)
        return false;
    const TEX_tdst_TextureRecord* t = TEX_GetTexture(l->w_Texture);
    return t && (t->uw_Flags & MTL_C_Texture_Procedural);
}

// Colour source of a layer (flag bits 13-15) into the work buffer.
static void MTL_SetLayerColours(DISP_tdst_DisplayData* d, const MTL_tdst_Material* m, uint32_t flags,
                                uint32_t* sourceColours, uint32_t* objectColours)
{
    DISP_tdst_WorkBuffer* w = DISP_pst_Work(d);
    switch (MTL_ul_ColorSource(flags))
    {
    case 0:
    case 6:
        w->pul_DriverColors = sourceColours;
        break;
    case 1:
        // Without second colours the pointer stays as the caller left it. The geometry path has
        // cleared it, so the constant colour remains.
        if (w->ul_Flags & DISP_C_Work_SecondColours)
            w->pul_DriverColors = w->aul_SecondColors;
        break;
    case 2:
        // The alpha byte is cleared here because MTL_SetLayerAlpha fills it in afterwards.
        w->ul_ConstantColor = m->ul_Color & 0xFFFFFF;
        break;
    case 3:
        w->pul_DriverColors = objectColours;
        break;
    case 4:
        w->ul_ConstantColor = MTL_C_HalfGrey;
        break;
    case 5:
        w->pul_DriverColors = objectColours;
        w->ul_ExtraColor = MTL_C_HalfGrey;
        break;
    default:
        break;
    }
}

// Alpha of the pass: 255 minus the generation parameters' high byte for
// transparency layers, opaque constant colour otherwise.
static void MTL_SetLayerAlpha(DISP_tdst_WorkBuffer* w, const MTL_tdst_Layer* l)
{
    if (l->ul_Flags & MTL_C_Layer_Transparency)
        w->ul_ExtraColor = (w->ul_ExtraColor | (static_cast<uint32_t>(l->uw_GenParams >> 8) << 24)) ^ MTL_C_OpaqueAlpha;
    else
        w->ul_ConstantColor |= MTL_C_OpaqueAlpha;
}

static void MTL_DrawCall(DISP_tdst_DisplayData* d, GEO_tdst_Object* g, GEO_tdst_Element* e)
{
    d->st_Driver.pfnl_DrawElement(e, d->pst_CurrentPoints.Get(), DISP_pst_Work(d)->pst_DriverUVs.Get(), g->l_NbPoints);
}

void MTL_DrawElementLayers(DISP_tdst_DisplayData* d, GEO_tdst_Object* g, MTL_tdst_Material* m, GEO_tdst_Element* e)
{
    DISP_tdst_WorkBuffer* w = DISP_pst_Work(d);
    d->pst_CurrentMaterial = m;
    // With no layers or with textures switched off, the element is still drawn once, with its
    // vertex colours and no texture.
    if (!m->pst_FirstLayer || !(d->ul_CurrentDrawMask & DISP_C_Mask_Textures))
    {
        w->pul_DriverColors = w->aul_Colors;
        w->pst_DriverUVs = nullptr;
        d->st_Driver.pfnv_SetRenderState(0xFFFFFFFFu, MTL_C_PlainFlags, 0);
        MTL_DrawCall(d, g, e);
    }
    else
    {
        for (MTL_tdst_Layer* l = m->pst_FirstLayer; l; l = l->pst_Next)
        {
            if (l->ul_Flags & MTL_C_Layer_Disabled)
                continue;
            // Cleared for each layer, since the colour source below sets just some of these and
            // the rest would keep the previous layer's values.
            w->ul_ExtraColor = 0;
            w->pst_DriverUVs = nullptr;
            w->pul_DriverColors = nullptr;
            w->ul_ConstantColor = 0;
            MTL_SetLayerColours(d, m, l->ul_Flags, w->pul_SourceColors, d->pul_CurrentColours);
            MTL_SetLayerAlpha(w, l);
            uint32_t flags = l->ul_Flags;
            if (m->ul_Flags & MTL_C_Decal)
            {
                PCRenderStateCache::SetDepthBias(0.0f, MTL_C_DecalDepthBias);
                flags |= MTL_C_Sent_Decal;
            }
            else
                PCRenderStateCache::SetDepthBias(0.0f, 0.0f);
            if (l->ul_Flags & MTL_C_Layer_DrawTwice)
                flags |= MTL_C_Sent_FirstOfTwo;
            // Widening through the signed type turns texture -1 into 0xFFFFFFFF, the value the
            // untextured path above sends.
            const auto texture = static_cast<uint32_t>(static_cast<int32_t>(l->w_Texture));
            d->st_Driver.pfnv_SetRenderState(texture, flags, l->ul_Anim);
            // The UVs must be in place before either kind of draw; the scatter renderer returns
            // without drawing when the pointer is null.
            MTL_GenerateLayerUVs(g, e, l);
            if (MTL_b_LayerIsProcedural(l))
                MTL_DrawScatterLayer(d, g, l, e);
            else if (l->pst_Next && (l->pst_Next->ul_Flags & MTL_C_Layer_SecondStage))
            {
                // The next layer is drawn as a second stage in this same call. Stepping l onto it
                // makes the loop continue after it, so it does not get a pass of its own.
                w->ul_ConstantColor = m->ul_Color & 0xFFFFFF;
                PCRenderStateCache::BindSecondStage(l->pst_Next.Get());
                MTL_DrawCall(d, g, e);
                PCRenderStateCache::ReleaseSecondStage();
                l = l->pst_Next;
                continue;
            }
            else
                MTL_DrawCall(d, g, e);
            if (l->ul_Flags & MTL_C_Layer_DrawTwice)
            {
                // The second pass drops bits 0x40 and 0x10 and gains the decal bit: 0x57 becomes
                // 0x207.
                d->st_Driver.pfnv_SetRenderState(texture, (flags & ~MTL_C_Sent_SecondDropped) | MTL_C_Sent_Decal,
                                                 l->ul_Anim);
                MTL_DrawCall(d, g, e);
            }
        }
    }
    // Neither the decal bias nor the UV and sprite flags may reach the next element.
    PCRenderStateCache::SetDepthBias(0.0f, 0.0f);
    d->ul_PassFlags &= ~(DISP_C_Pass_UVPerPoint | DISP_C_Pass_SpriteCorners);
}

void MTL_DrawElement(GEO_tdst_Object* g, GOBJ_tdst_Object* material, GEO_tdst_Element* e)
{
    DISP_tdst_DisplayData* d = DISP_gpst_Current;
    d->pst_CurrentGeometry = g;
    MTL_tdst_Material* m = MTL_pst_ElementMaterial(material, e->l_SubMaterial);
    if (MTL_IsSingle(m))
        MTL_DrawElementLayers(d, g, m, e);
    DISP_pst_Work(d)->ul_ExtraColor = 0;
}

void MTL_DrawSpriteLayers(DISP_tdst_DisplayData* d, GEO_tdst_Object*, MTL_tdst_Material* m, GEO_tdst_SpriteElement* s)
{
    if (!m->pst_FirstLayer)
        return;
    DISP_tdst_WorkBuffer* w = DISP_pst_Work(d);
    d->pst_CurrentMaterial = m;
    // Default for layers whose colour source sets no array. Unlike the geometry path, the loop
    // does not clear this pointer between layers.
    w->pul_DriverColors = w->aul_Colors;
    w->ul_ConstantColor = m->ul_Color;
    PCVertexShaderState::SetUnlit();
    for (MTL_tdst_Layer* l = m->pst_FirstLayer; l; l = l->pst_Next)
    {
        if (l->ul_Flags & MTL_C_Layer_Disabled)
            continue;
        w->ul_ExtraColor = 0;
        MTL_SetLayerColours(d, m, l->ul_Flags, w->aul_Colors, d->pul_SpriteColours);
        MTL_SetLayerAlpha(w, l);
        d->st_Driver.pfnv_SetRenderState(static_cast<uint32_t>(static_cast<int32_t>(l->w_Texture)), l->ul_Flags,
                                         l->ul_Anim);
        d->st_Driver.pfnl_DrawSprites(s, d->pst_CurrentPoints.Get());
    }
    d->ul_PassFlags &= ~(DISP_C_Pass_UVPerPoint | DISP_C_Pass_SpriteCorners);
}

DISP_tdst_WorkBuffer* MTL_DrawSpriteElement(GEO_tdst_Object* g, GOBJ_tdst_Object* material, GEO_tdst_SpriteElement* s)
{
    // Tested before the display data is touched. Past this point the work buffer is returned even
    // if the material turned out not to be drawable.
    if (s->l_NbPoints <= 0 || !s->dst_Points)
        return nullptr;
    DISP_tdst_DisplayData* d = DISP_gpst_Current;
    MTL_tdst_Material* m = MTL_pst_ElementMaterial(material, static_cast<int32_t>(s->ul_Value1));
    if (MTL_IsSingle(m))
        MTL_DrawSpriteLayers(d, g, m, s);
    DISP_tdst_WorkBuffer* w = DISP_pst_Work(d);
    w->ul_ExtraColor = 0;
    return w;
}
