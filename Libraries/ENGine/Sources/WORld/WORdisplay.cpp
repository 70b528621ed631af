// The per-view sequence of a world's display, display levels and the
// display order.
#include "WORdisplay.h"

#include "AIobject.h"
#include "COLbroadphase.h"
#include "DISdata.h"
#include "DISobject.h"
#include "DISpending.h"
#include "DRVservices.h"
#include "GOBJtypes.h"
#include "GEOstruct.h"
#include "MATstruct.h"
#include "MDFmodifier.h"
#include "Math/LSTlist.h"
#include "Math/MATHfloat.h"
#include "Math/MATHmatrix.h"
#include "OBJBoundingvolume.h"
#include "OBJstruct.h"
#include "VISstruct.h"
#include "WORfrustum.h"
#include "WORloading.h"
#include "WORsectors.h"
#include "WORskeleton.h"
#include "WORstruct.h"

// Draws a world into a display, one enabled view at a time. For each view, WOR_DisplayWorld sets
// the camera, builds the frustum, runs the sector pass and then draws the display list and the
// effects in a fixed sequence. Before drawing, every listed object gets a display level from its
// size and distance and a culled flag, and the draw skips what is flagged. WOR_CompareDisplayOrder
// is the ordering rule for display list nodes. The camera and frustum are shared state, so they
// must be set before the culling tests run.
float OBJ_gf_ScriptFactor;

void OBJ_InitScriptFactor()
{
    OBJ_gf_ScriptFactor = 0.5f;
}

void WOR_AllocBroadPhase(WOR_tdst_World* w)
{
    w->pst_BroadPhase = COL_BroadPhase_Create(w);
}

static const MATH_tdst_Vector& OBJ_Position(const OBJ_tdst_GameObject* o)
{
    return OBJ_pst_GetGlobalMatrix(o)->st_T;
}

static uint8_t* OBJ_ClipFlags(OBJ_tdst_GameObject* o)
{
    VIS_tdst_Visual* v = OBJ_pst_GetVisual(o);
    // Null without a visual; the box test then gets no place for clip flags.
    return v ? &v->uc_ClipFlags : nullptr;
}

static int32_t OBJ_CullTest(OBJ_tdst_GameObject* o, bool relative)
{
    // An object without volume or matrices, or with an empty volume, counts as not culled.
    if (!o->pst_BV || !o->pst_Matrices)
        return 0;
    if (OBJ_BV_IsEmpty(o))
        return 0;
    const OBJ_tdst_BV* bv = o->pst_BV;
    const MATH_tdst_Vector& t = OBJ_Position(o);
    // For a volume that is not a box, st_Min holds the centre, which is moved into the world
    // without the object's scale.
    if (OBJ_BV_GetType(bv) != OBJ_C_BV_Box)
    {
        MATH_tdst_Vector c;
        MATH_TransformPointNoScale(&c, OBJ_pst_GetGlobalMatrix(o), &bv->st_Min);
        return OBJ_FrustumTestSphere(&c, OBJ_BV_Radius(bv));
    }
    if (relative)
    {
        // Relative to the camera, as the portal pass gives them.
        const MATH_tdst_Vector& p = OBJ_gst_Frustum.st_Position;
        // The box is only translated, not rotated: a minimum of -1 on an object at 10 with the
        // frustum at 4 gives 5.
        const MATH_tdst_Vector lo = {bv->st_Min.x + t.x - p.x, bv->st_Min.y + t.y - p.y, bv->st_Min.z + t.z - p.z};
        const MATH_tdst_Vector hi = {bv->st_Max.x + t.x - p.x, bv->st_Max.y + t.y - p.y, bv->st_Max.z + t.z - p.z};
        return OBJ_FrustumTestBoxRel(&lo, &hi);
    }
    const MATH_tdst_Vector lo = {bv->st_Min.x + t.x, bv->st_Min.y + t.y, bv->st_Min.z + t.z};
    const MATH_tdst_Vector hi = {bv->st_Max.x + t.x, bv->st_Max.y + t.y, bv->st_Max.z + t.z};
    uint8_t* clip = OBJ_ClipFlags(o);
    // Cleared first so that no flags of an earlier test remain. The relative test above leaves the
    // clip flags as they were.
    if (clip)
        *clip = 0;
    return OBJ_FrustumTestBox(&lo, &hi, clip);
}

int32_t OBJ_IsCulled(OBJ_tdst_GameObject* o)
{
    return OBJ_CullTest(o, false);
}

int32_t OBJ_IsCulledRel(OBJ_tdst_GameObject* o)
{
    return OBJ_CullTest(o, true);
}

static float OBJ_Distance2(const OBJ_tdst_GameObject* o, const MATH_tdst_Vector& c)
{
    const MATH_tdst_Vector& p = OBJ_Position(o);
    const float x = p.x - c.x, y = p.y - c.y, z = p.z - c.z;
    return x * x + y * y + z * z;
}

// s is the squared distance to the camera. The result runs from 1 to 255, and 255 is also given at
// distance zero or without a display.
uint8_t OBJ_ComputeDisplayLevel(OBJ_tdst_GameObject* o, WOR_tdst_View* view, float s)
{
    DISP_tdst_DisplayData* d = view ? view->pst_DisplayData.Get() : nullptr;
    if (s == 0.0f || !d)
        return 255;
    float size = 0.0f;
    if (const OBJ_tdst_BV* bv = o->pst_BV)
    {
        MATH_tdst_Vector lo = bv->st_Min, hi = bv->st_Max;
        if (OBJ_BV_GetType(bv) != OBJ_C_BV_Box)
            size = OBJ_BV_Radius(bv);
        else
        {
            // An oriented box has its own extents, and the diagonal is taken from those.
            if (o->ul_IdentityFlags & OBJ_C_IdentityFlag_OBBox)
                lo = bv->st_OBBMin, hi = bv->st_OBBMax;
            const float x = hi.x - lo.x, y = hi.y - lo.y, z = hi.z - lo.z;
            size = MTH_Sqrt(x * x + y * y + z * z);
        }
    }
    const float k = d->f_SizeFactor;
    // Works on squares to take a single root: size 2, size factor 1 and s 16 give 0.5, and a level
    // factor of 100 makes that 50.
    const float level = MTH_FastSqrt(size * size * k * k / s) * d->f_LevelFactor;
    // Written so that a level too large for a float comparison is cut too.
    if (!(level < 255.0f))
        return 255;
    const auto l = static_cast<int32_t>(level);
    // Never below 1, because WOR_ComputeDisplayLevels uses 0 for objects it hides.
    return static_cast<uint8_t>(l < 1 ? 1 : l);
}

template <class F> static void WOR_ForDisplayList(WOR_tdst_World* w, F f)
{
    // The next pointer is read after the call, so the callback must not free the node it is given.
    for (LST_tdst_Node* n = w->st_DisplayList.pst_First; n; n = n->pst_Next)
        if (n->ul_Value)
            f(reinterpret_cast<OBJ_tdst_GameObject*>(static_cast<uintptr_t>(n->ul_Value)));
}

void WOR_ComputeDisplayLevels(WOR_tdst_World* w, DISP_tdst_DisplayData* d)
{
    WOR_tdst_View* first = w->ul_NbViews ? w->pst_View.Get() : nullptr;
    WOR_tdst_View* current = first;
    // Looks for the view tied to this display; if none matches, the first view is used, or null
    // when the world has no views, which makes each computed level 255.
    for (uint32_t i = 0; i < w->ul_NbViews; i++)
        if (w->pst_View.Get()[i].pst_DisplayData.Get() == d)
        {
            current = &w->pst_View.Get()[i];
            break;
        }
    const MATH_tdst_Vector camera = d->st_Camera.st_Matrix.st_T;
    WOR_ForDisplayList(w,
                       [&](OBJ_tdst_GameObject* o)
                       {
                           // Each object starts as culled, and a path below must clear the flag
                           // for it to be drawn. Leaving early therefore hides it.
                           o->ul_StatusFlags |= OBJ_C_StatusFlag_Culled;
                           if (!(o->ul_StatusFlags & OBJ_C_StatusFlag_Present) || (o->uc_ControlFlags & 0x08) ||
                               !o->pst_Matrices)
                               return;
                           if (o->ul_StatusFlags & OBJ_C_StatusFlag_SectoHide)
                           {
                               o->uc_DisplayLevel = 0;
                               return;
                           }
                           if (o->ul_StatusFlags & OBJ_C_StatusFlag_AlwaysVisible)
                           {
                               // Distance is measured from the first view's camera, so it is the
                               // same in whichever view is drawn. No frustum test is made.
                               const MATH_tdst_Vector c = first ? first->st_CameraMatrix.st_T : camera;
                               o->uc_DisplayLevel = OBJ_ComputeDisplayLevel(o, current, OBJ_Distance2(o, c));
                               o->ul_StatusFlags &= ~OBJ_C_StatusFlag_Culled;
                               return;
                           }
                           const float s = OBJ_Distance2(o, camera);
                           const OBJ_tdst_Extended* e = o->pst_Extended;
                           // An own display distance of at least 1, kept squared, replaces both
                           // the threshold and the frustum test. With 400 stored, an object at s =
                           // 100 is shown and one at s = 400 is not.
                           if (e && e->f_DisplayDistance2 >= 1.0f)
                           {
                               o->uc_DisplayLevel = OBJ_ComputeDisplayLevel(o, current, s);
                               if (e->f_DisplayDistance2 > s)
                                   o->ul_StatusFlags &= ~OBJ_C_StatusFlag_Culled;
                               else
                                   o->uc_DisplayLevel = 0;
                               return;
                           }
                           // This compares the level left by the previous pass. With a threshold
                           // of 10, an old level of 6 and a new one of 14, the object stays culled
                           // now and reaches the frustum test next time. The value 0xFFFFFFFF
                           // switches the check off.
                           if (w->ul_DisplayThreshold != 0xFFFFFFFFu && o->uc_DisplayLevel < w->ul_DisplayThreshold)
                           {
                               o->uc_DisplayLevel = OBJ_ComputeDisplayLevel(o, current, s);
                               return;
                           }
                           if (OBJ_IsCulledRel(o))
                           {
                               o->uc_DisplayLevel = 0;
                               return;
                           }
                           o->uc_DisplayLevel = OBJ_ComputeDisplayLevel(o, current, s);
                           o->ul_StatusFlags &= ~OBJ_C_StatusFlag_Culled;
                       });
}

void WOR_DrawDisplayList(WOR_tdst_World* w, DISP_tdst_DisplayData* d)
{
    // The culled flags belong to one view, so they are computed anew just before the list is
    // drawn.
    WOR_ComputeDisplayLevels(w, d);
    WOR_ForDisplayList(w,
                       [&](OBJ_tdst_GameObject* o)
                       {
                           if (o->ul_StatusFlags & OBJ_C_StatusFlag_Culled)
                               return;
                           // Applied before the draw and undone after it, for objects with neither
                           // visual nor animation too.
                           MDF_ApplyPass(o, 0x1000000);
                           if (OBJ_pst_GetVisual(o))
                           {
                               d->ul_DisplayWord = o->pst_Base->ul_DisplayWord;
                               DISP_DrawObject(o);
                           }
                           else if (OBJ_pst_GetAnim(o))
                           {
                               d->ul_DisplayWord = o->pst_Base->ul_DisplayWord;
                               // Callback 0 runs before the skeleton display and callback 1 after
                               // it.
                               AI_RunCallback(o, 0);
                               OBJ_UpdateSkeletonDisplay(o);
                               AI_RunCallback(o, 1);
                           }
                           MDF_UnapplyDisplayPass(o);
                           // The display word and the object pass flags are reset so that the next
                           // object does not inherit them.
                           d->ul_DisplayWord = 0;
                           d->ul_DisplayFlags &= ~DISP_C_ObjectPassFlags;
                       });
}

// Render class of a geometry's visual: lower classes are drawn first.
static int32_t WOR_RenderClass(const VIS_tdst_Visual* v)
{
    // The first match wins: the visual's own word, then its draw mask, then the material. A visual
    // with both 0x400 and 0x200 is class 4.
    if (v->ul_Word & 0x400)
        return 4;
    if (v->ul_Word & 0x200)
        return 3;
    if (v->ul_DrawMask & 0x20000000)
        return 5;
    if (v->ul_DrawMask & 0x10000000)
        return 0;
    // The material must not be null; WOR_CompareDisplayOrder checks that before asking for a
    // class.
    GOBJ_tdst_Object* m = v->pst_Material;
    // A material type without a query function gives no flags, hence class 0. Flags 0x240 give 2
    // and not 5, as 0x200 is tested first.
    const uint32_t f = m->pst_Type && m->pst_Type->pfn_MaterialQuery ? m->pst_Type->pfn_MaterialQuery(m, -1) : 0;
    if (f & 0x200)
        return 2;
    if (f & 0x40)
        return 5;
    if (f & (0x80 | 0x400))
        return 1;
    return 0;
}

static VIS_tdst_Visual* WOR_DrawnVisual(const LST_tdst_Node* n)
{
    // List nodes keep the object's address as an integer, and an empty node gives null.
    auto* o = reinterpret_cast<OBJ_tdst_GameObject*>(static_cast<uintptr_t>(n->ul_Value));
    if (!o || !(o->ul_IdentityFlags & OBJ_C_IdentityFlag_Visu) || !o->pst_Base)
        return nullptr;
    VIS_tdst_Visual* v = OBJ_pst_GetVisual(o);
    return v && v->pst_Object ? v : nullptr;
}

// A negative result puts the new node before the other one. Nodes without a drawable visual go
// last, then the order is by object type, and for geometry by material, render class and point
// count.
int32_t WOR_CompareDisplayOrder(const LST_tdst_Node* newNode, const LST_tdst_Node* node)
{
    const VIS_tdst_Visual* a = WOR_DrawnVisual(newNode);
    if (!a)
        return 1;
    const VIS_tdst_Visual* b = WOR_DrawnVisual(node);
    if (!b)
        return -1;
    const uint32_t ta = GOBJ_ul_GetType(a->pst_Object), tb = GOBJ_ul_GetType(b->pst_Object);
    if (ta != tb)
        return ta < tb ? -1 : 1;
    if (ta != GOBJ_C_Type_Geometry)
        return 0;
    if (!a->pst_Material)
        return 1;
    if (!b->pst_Material)
        return -1;
    const int32_t ca = WOR_RenderClass(a), cb = WOR_RenderClass(b);
    if (ca != cb)
        return ca < cb ? -1 : 1;
    // The cast holds because both types are known to be geometry here. More points come first: 500
    // against 200 gives -1.
    const int32_t na = reinterpret_cast<const GEO_tdst_Object*>(a->pst_Object.Get())->l_NbPoints;
    const int32_t nb = reinterpret_cast<const GEO_tdst_Object*>(b->pst_Object.Get())->l_NbPoints;
    return na == nb ? 0 : (na > nb ? -1 : 1);
}

void WOR_SetupViewCamera(WOR_tdst_View* v)
{
    DISP_tdst_DisplayData* d = v->pst_DisplayData;
    VIEW_tdst_Camera* c = &d->st_Camera;
    VIEW_SetCameraMatrix(c, &v->st_CameraMatrix);
    c->f_FieldOfView = v->f_Focal;
    c->f_ViewportWidth = v->f_ViewportW;
    c->f_ViewportHeight = v->f_ViewportH;
    // The view's offsets are fractions of the display: 0.5 on a width of 1280 gives pixel 640.
    // Width and height are passed on unscaled.
    c->l_ViewportX = static_cast<int32_t>(v->f_ViewportX * static_cast<float>(d->l_Width));
    c->l_ViewportY = static_cast<int32_t>(v->f_ViewportY * static_cast<float>(d->l_Height));
    // The scales follow the view's field of view.
    VIEW_ComputeProjection(&d->st_Viewport, c, d->l_Width, d->l_Height);
    d->st_Driver.pfnv_SetCamera(c);
    VIEW_ComputeViewMatrix(c);
    // The stack starts from the view matrix, so that must have been computed just before.
    MSTK_Reset(&d->st_MatrixStack, &c->st_ViewMatrix);
}

static void WOR_DisplayView(WOR_tdst_World* w, WOR_tdst_View* v, DISP_tdst_DisplayData* d, bool first)
{
    WOR_SetupViewCamera(v);
    VIEW_ComputeSidePlanes(&d->st_Camera);
    // The object culling further down tests against this frustum, so it has to be rebuilt for each
    // view.
    OBJ_SetupFrustum(&d->st_Camera);
    // Later views clear before drawing; the first one draws on what the start of the frame left.
    if (!first)
        d->st_Driver.pfnl_Clear(2, 0);
    // Lights of the previous view must not carry over into this one.
    d->st_Lights.ul_Count = 0;
    WOR_ComputeFogZones(w, d);
    SECT_DisplayPass(&d->st_Camera, w);
    MDF_Shadow_DrawAll();
    MDF_Ripple_StepAll();
    MDF_WaveGrid_BeginFrame();
    d->ul_Drawing = 1;
    // List objects come first, then shadows and queued soft draws; effect lists 0 and 2 are drawn
    // on either side of the trails.
    WOR_DrawDisplayList(w, d);
    ShadowMgr::DrawShadows();
    SOFT_DrawQueued();
    GFX_DrawEffectList(w, 0);
    MDF_Trail_DrawAll();
    GFX_DrawEffectList(w, 2);
    PCVertexShaderState::SetUnlit();
    MDF_ParticleGenerator_DrawAll();
    PCAfterEffectPass_Draw();
    PCGlowPass_Draw();
    PCRender_DrawRegisteredObjects();
    PCGraphics_EndView(d);
    if (!(d->ul_DisplayFlags & DISP_C_NoFixedList) && w->pst_GfxFixedList)
    {
        d->st_Driver.pfnl_Request(31, 0);
        if (!(d->ul_DisplayFlags & DISP_C_DrawEffectList))
            d->st_Driver.pfnl_Clear(6, 0);
        // Screen effects stand still on the screen whatever the view does.
        VIEW_tdst_Camera viewCamera;
        // The view's camera is kept in the local variable and put back after the list, so what
        // follows sees the camera unchanged.
        VIEW_UseScreenCamera(d, &viewCamera);
        // Set for list 1 alone and taken off again before the camera is restored.
        d->ul_DisplayFlags |= 0x800;
        GFX_DrawEffectList(w, 1);
        d->ul_DisplayFlags &= ~0x800u;
        VIEW_RestoreCamera(d, &viewCamera);
        d->st_Driver.pfnl_Request(32, 0);
    }
    d->ul_Drawing = 0;
}

void WOR_DisplayWorld(WOR_tdst_World* w, DISP_tdst_DisplayData* d)
{
    if (!d || !w || !w->pst_View)
        return;
    DISP_gpst_Current = d;
    bool first = true;
    for (uint32_t i = 0; i < w->ul_NbViews; i++)
    {
        WOR_tdst_View* v = &w->pst_View.Get()[i];
        // A view is drawn only if it is enabled, has a refresh function and belongs to this
        // display. The function is just tested here, not called.
        if (!(v->ul_Flags & WOR_C_View_Enabled) || !v->pfn_Refresh || v->pst_DisplayData.Get() != d)
            continue;
        WOR_DisplayView(w, v, d, first);
        // Cleared only once a view has really been drawn, so skipped views before it do not cause
        // an extra clear.
        first = false;
    }
    // Back to the first view's camera for what is drawn after the world.
    if (w->pst_View->pst_DisplayData.Get() == d && !first)
        WOR_SetupViewCamera(w->pst_View.Get());
}
