// Drawing a geometry: drawn now or queued for the sorted list, its colours
// prepared and lit, its fog chosen, then its elements and sprites.
#include <cstring>

#include "AIobject.h"
#include "DISdata.h"
#include "DISfogzones.h"
#include "DISpending.h"
#include "DISwork.h"
#include "DRVservices.h"
#include "GEOskin.h"
#include "GEOstruct.h"
#include "LIGht/LGTstruct.h"
#include "LIGht/LIGHTobject.h"
#include "MATerial/MATdraw.h"
#include "MATerial/MATstruct.h"
#include "MDFmodifier.h"
#include "OBJstruct.h"
#include "VISstruct.h"
#include "PCLog.h"

// Takes an object whose visual holds a geometry and draws it at once, hands it to the sorted list
// or registers it for the water pass. GEO_Draw sets the current geometry and object and makes that
// choice; GEO_DrawNow then deforms, colours, lights and fogs the geometry before drawing its
// elements, sprites and an optional second material. The steps communicate through the draw mask
// and pass flags of the display data and the colour pointers of its work buffer, so their order
// matters and temporary changes are put back.
inline constexpr uint32_t GEO_C_Vis_Projected = 0x4;
inline constexpr uint32_t GEO_C_Vis_DrawNow = 0x2;
inline constexpr uint32_t GEO_C_LitOrColoured = 0x13;
inline constexpr uint32_t GEO_C_Lit = 0x3;
inline constexpr uint32_t GEO_C_OpaqueBelow = 64;

static bool GEO_HasModifiers(const OBJ_tdst_GameObject* o)
{
    return o->pst_Extended && o->pst_Extended->pst_Modifiers;
}

// A count-prefixed colour block that covers the points, else null.
static uint32_t* GEO_Colours(uint32_t* block, int32_t points)
{
    // Entry 0 holds the number of colours, so a geometry of 100 points accepts a block whose first
    // word is 100 or more and gets a pointer to entry 1.
    if (!block || block[0] < static_cast<uint32_t>(points))
        return nullptr;
    return block + 1;
}

// Chooses the source colours that GEO_DrawNow lights or passes on: the visual's own colours or
// zeroes. The caller must have checked that the points fit the work buffer, since the copy and the
// clear write one word per point.
void GEO_PrepareColors(DISP_tdst_DisplayData* d, GEO_tdst_Object* g, VIS_tdst_Visual* v)
{
    DISP_tdst_WorkBuffer* w = DISP_pst_Work(d);
    uint32_t* instance = GEO_Colours(v->pul_InstanceColours, g->l_NbPoints);
    const auto n = static_cast<size_t>(g->l_NbPoints);
    if ((v->ul_DrawMask & DISP_C_Mask_NoLights) && instance)
    {
        // Used in place: nothing lights them.
        w->pul_SourceColors = instance;
        // Without the Lit bit GEO_DrawNow skips LIGHT_LightVertices, which matters here because
        // the source pointer now leads into the visual's own array. The second material pass tests
        // the same bit and is skipped too.
        d->ul_CurrentDrawMask &= ~DISP_C_Mask_Lit;
    }
    else if ((d->ul_CurrentDrawMask & DISP_C_Mask_NoLights) && instance)
    {
        // Here the no-lights bit comes from the current draw mask rather than the visual, and the
        // colours are copied, so the source pointer stays on the work buffer.
        std::memcpy(w->pul_SourceColors.Get(), instance, n * sizeof(uint32_t));
        d->ul_CurrentDrawMask &= ~DISP_C_Mask_Lit;
    }
    else
        std::memset(w->pul_SourceColors.Get(), 0, n * sizeof(uint32_t));
    d->pul_CurrentColours = GEO_Colours(g->dul_Colors, g->l_NbPoints);
    d->pul_SpriteColours = instance;
    w->ul_Flags &= ~DISP_C_Work_SecondColours;
}

// The fog of the visual's fog-zone object, or of the view's current zone.
static void GEO_SendFog(DISP_tdst_DisplayData* d, VIS_tdst_Visual* v, OBJ_tdst_GameObject* lightOwner)
{
    int32_t zone = DISP_gst_FogZones.l_Current;
    OBJ_tdst_GameObject* z = v->pst_FogZone ? v->pst_FogZone.Get() : nullptr;
    // The visual's own fog object wins; the light owner's is looked up only when the visual has
    // none.
    if (!z && lightOwner)
        if (VIS_tdst_Visual* lv = OBJ_pst_GetVisual(lightOwner))
            z = lv->pst_FogZone;
    // A zone object counts only if its visual holds a light, whose low run-time byte is the zone
    // number: 0x1203 selects zone 3. Otherwise the current zone stays in force.
    if (z)
        if (VIS_tdst_Visual* zv = OBJ_pst_GetVisual(z))
            if (zv->pst_Object && GOBJ_ul_GetType(zv->pst_Object) == GOBJ_C_Type_Light)
                zone = static_cast<int32_t>(reinterpret_cast<LGT_tdst_Light*>(zv->pst_Object.Get())->ul_RunTime & 0xFF);
    const DISP_tdst_Fog* fog = DISP_pst_FogOfZone(zone);
    d->st_Driver.pfnl_Request(DISP_C_Request_Fog, reinterpret_cast<uintptr_t>(fog ? fog : &d->st_Fog));
}

static void GEO_DrawElements(DISP_tdst_DisplayData* d, GEO_tdst_Object* g, GOBJ_tdst_Object* material, uint32_t flags)
{
    // Drawing an element may alter the current mask, so it is restored after each one and the next
    // starts from the same state.
    const uint32_t mask = d->ul_CurrentDrawMask;
    // One pass in stored order is enough when the caller asked for it or the combined low byte is
    // below 64.
    if ((d->ul_PassFlags & DISP_C_Pass_AllInOne) || (flags & 0xFF) < GEO_C_OpaqueBelow)
    {
        for (int32_t i = 0; i < g->l_NbElements; i++)
        {
            MTL_DrawElement(g, material, &g->dst_Element[i]);
            d->ul_CurrentDrawMask = mask;
        }
        return;
    }
    // Opaque elements first, the others over them.
    for (int pass = 0; pass < 2; pass++)
        for (int32_t i = 0; i < g->l_NbElements; i++)
        {
            GEO_tdst_Element* e = &g->dst_Element[i];
            // With low bytes 70, 10 and 64, the first pass draws the second element and the second
            // pass draws the first and third, each group keeping its stored order.
            const bool opaque = (MTL_GetSummaryFlags(material, e->l_SubMaterial) & 0xFF) < GEO_C_OpaqueBelow;
            if (opaque != (pass == 0))
                continue;
            MTL_DrawElement(g, material, e);
            d->ul_CurrentDrawMask = mask;
        }
}

// The work areas hold 15000 points and UVs; a larger geometry is refused
// rather than written past them, told in the log once until another is.
static bool GEO_FitsWorkBuffer(const GEO_tdst_Object* g)
{
    static const GEO_tdst_Object* s_LastRefused = nullptr;
    if (g->l_NbPoints <= DISP_C_WorkVertices && g->l_NbUVs <= DISP_C_WorkVertices)
        return true;
    if (g != s_LastRefused)
        PCLog_Printf("[Error] GEO_Draw() - Geometry of %d points and %d UVs not drawn: the work buffer holds %d\n",
                     g->l_NbPoints, g->l_NbUVs, DISP_C_WorkVertices);
    s_LastRefused = g;
    return false;
}

static void GEO_DrawNow(DISP_tdst_DisplayData* d, OBJ_tdst_GameObject* o, VIS_tdst_Visual* v, GEO_tdst_Object* g,
                        uint32_t flags)
{
    DISP_tdst_WorkBuffer* w = DISP_pst_Work(d);
    GOBJ_tdst_Object* material = v->pst_MaterialOverride ? v->pst_MaterialOverride : v->pst_Material;
    d->ul_PassFlags &= ~DISP_C_Pass_Skinned;
    // This return must stay ahead of MDF_ApplyDrawModifiers: past that point the function runs to
    // its end, where the modifiers are unapplied.
    if (!g->dst_Point || !GEO_FitsWorkBuffer(g))
        return;
    d->pst_CurrentPoints = g->dst_Point;
    if (GEO_HasModifiers(o))
        MDF_ApplyDrawModifiers(o);
    PCVertexShaderState::SetUnlit();
    GEOM_DeformForDraw(o, g);
    // Stays null when the flags ask for neither light nor colour, so no colours from an earlier
    // draw are carried over.
    w->pul_DriverColors = nullptr;
    // The display data can name another object to gather lights for; the geometry is still lit as
    // part of the object being drawn.
    OBJ_tdst_GameObject* owner = d->pst_LightOwner ? static_cast<OBJ_tdst_GameObject*>(d->pst_LightOwner.Get()) : o;
    OBJ_tdst_GameObject* lightOwner = nullptr;
    if (flags & GEO_C_LitOrColoured)
    {
        GEO_PrepareColors(d, g, v);
        // GEO_PrepareColors must run first, since it may clear the Lit bit tested below.
        if (!(d->ul_CurrentDrawMask & DISP_C_Mask_NoLights) && (flags & GEO_C_Lit))
        {
            LIGHT_GatherObject(owner, &lightOwner);
            if (d->ul_CurrentDrawMask & DISP_C_Mask_Lit)
            {
                PCVertexShaderState::SetAddedColour(0, g->ul_ColorMode == 0);
                LIGHT_LightVertices(lightOwner, o);
            }
        }
        // A nonzero colour mode needs the extra preparation step over the points; mode 0 gives the
        // source colours to the driver unchanged.
        if (g->ul_ColorMode)
            CLR_PrepareVertexColors(g->l_NbPoints);
        else
            w->pul_DriverColors = w->pul_SourceColors;
    }
    GEO_SendFog(d, v, lightOwner);
    PCStream::SetDrawType(g->ul_DrawType, g->p_DriverObject, v->pst_Shared);
    GEO_DrawElements(d, g, material, flags);
    for (int32_t i = 0; i < g->l_NbSpritesElements; i++)
        MTL_DrawSpriteElement(g, material, &g->dst_SpritesElements[i]);
    if (MDF_b_RipplesListed())
        MDF_Ripple_DisturbFromObject(o, g);
    GOBJ_tdst_Object* second = static_cast<GOBJ_tdst_Object*>(d->pst_SecondMaterial.Get());
    // The second material goes over the elements again, with the all-in-one bit set to suit its
    // own sorting need. Mask and pass flags are saved around it because both may change.
    if (second && (d->ul_CurrentDrawMask & DISP_C_Mask_Lit))
    {
        const uint32_t mask = d->ul_CurrentDrawMask, pass = d->ul_PassFlags;
        if (MTL_NeedsSorting(second, -1, g))
            d->ul_PassFlags |= DISP_C_Pass_AllInOne;
        else
            d->ul_PassFlags &= ~DISP_C_Pass_AllInOne;
        for (int32_t i = 0; i < g->l_NbElements; i++)
            MTL_DrawElement(g, second, &g->dst_Element[i]);
        d->ul_CurrentDrawMask = mask;
        d->ul_PassFlags = pass;
    }
    PCVertexShaderState::SetAddedColour(0, false);
    // GEO_PrepareColors may have pointed this at the visual's own colours; the next geometry would
    // otherwise clear or light that array.
    w->pul_SourceColors = w->aul_Colors;
    if (GEO_HasModifiers(o))
        MDF_UnapplyDrawModifiers(o);
    if (o->ul_IdentityFlags & OBJ_C_IdentityFlag_AI)
        AI_RunCallback(o, 1);
    d->ul_AddedColour = 0;
}

void GEO_Draw(OBJ_tdst_GameObject* o)
{
    DISP_tdst_DisplayData* d = DISP_gpst_Current;
    VIS_tdst_Visual* v = OBJ_pst_GetVisual(o);
    // The geometry row, whose id an element override sets to 12 while it lends its elements.
    if (!d || !v || !v->pst_Object || v->pst_Object->pst_Type.Get() != &GOBJ_TypeTable[GOBJ_C_Type_Geometry])
        return;
    auto* g = reinterpret_cast<GEO_tdst_Object*>(v->pst_Object.Get());
    d->pst_CurrentGeometry = g;
    d->pst_CurrentGameObject = o;
    d->ul_PassFlags &= ~DISP_C_Pass_Queued;
    // A projected visual keeps the projected bit only if it is also marked draw-now and a
    // projection pass is running.
    if ((v->uc_Flags & GEO_C_Vis_Projected) && (!(v->uc_Flags & GEO_C_Vis_DrawNow) || !d->ul_ProjectionPass))
        d->ul_CurrentDrawMask &= ~DISP_C_Mask_Projected;
    if (!(d->ul_CurrentDrawMask & DISP_C_Mask_Geometry))
    {
        // Not drawn, but its modifiers still take their draw step.
        if (GEO_HasModifiers(o))
        {
            MDF_ApplyDrawModifiers(o);
            MDF_UnapplyDrawModifiers(o);
        }
        return;
    }
    if (v->p_KeyedTextures)
        DISP_DeferObject(o);
    if (d->ul_CurrentDrawMask & DISP_C_Mask_ShadowReceiver)
        ShadowMgr::AddReceiver(o);
    if (ShadowMgr::HasShadow(o))
        ShadowMgr::RenderCaster(o, g);
    uint32_t flags = MTL_CombineElementFlags(v->pst_Material, -1, g);
    // Transparency cancels the decal bit, so such an object is deferred only if its visual asks
    // for sorting.
    if (flags & MTL_C_Layer_Transparency)
        flags &= ~MTL_C_Decal;
    // To be deferred, an object needs a low byte of 64 or more, plus the decal bit or the visual's
    // sorted bit, and none of the overrides. A low byte of 80 with the decal bit is deferred; a
    // low byte of 10 is drawn now.
    const bool now =
        (d->ul_PassFlags & (DISP_C_Pass_Sorted | DISP_C_Pass_AllInOne)) || (flags & 0xFF) < GEO_C_OpaqueBelow ||
        (!(flags & MTL_C_Decal) && !(v->ul_DrawMask & DISP_C_Mask_Sorted)) || (v->ul_DrawMask & DISP_C_Mask_DrawNow) ||
        (v->uc_Flags & (GEO_C_Vis_DrawNow | GEO_C_Vis_Projected)) || PCWaterRenderer::IsRegistered(o);
    if (!now)
    {
        // A water surface is drawn by the driver's water pass after the
        // world, with the matrix it has now; without the water option it is
        // not drawn in this frame.
        if (v->uc_Flags == VIS_C_Flags_Water)
        {
            if (PCWaterRenderer::IsAllowed())
                PCWaterRenderer::Register(o, d->pst_CurrentMatrix.Get());
            return;
        }
        // Without a sorted list to take it, the object is drawn at once.
        if (SOFT_AddObject(o))
            return;
    }
    GEO_DrawNow(d, o, v, g, flags);
}
