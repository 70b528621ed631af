// The update-and-draw pass over an effect list and the end-of-frame tests.
#include "CAMera/MSTKstack.h"
#include "DISplay/DRVservices.h"
#include "DISplay/SORTlist.h"
#include "DISplay/DISpending.h"
#include "GFXprivate.h"
#include "OBJstruct.h"
#include "VISstruct.h"
#include "WORstruct.h"

// Ages, draws and retires the effects of a world's lists, then tests glows and flares at the end
// of a frame. GFX_DrawEffectList turns a pass number into a list and a mode; GFX_RenderList saves
// the display state, walks the list and puts the state back. This pointer holds the list being
// walked, so that a glow can take itself out during its own draw. A draw result of 0 becomes the
// Finished flag, and a later walk removes the effect if it also carries RemoveWhenFinished.
GFX_tdst_List* GFX_gpst_DrawnList;

namespace
{
// For these types the pass ignores the draw result, so a 0 from them does not set Finished.
bool GFX_NeverFinishes(int32_t type)
{
    return type == GFX_C_Beam || type == GFX_C_Glow || type == GFX_C_Flare || type == GFX_C_ObjectDisplay ||
           type == GFX_C_Rays;
}

void GFX_SendTopMatrix(DISP_tdst_DisplayData* d)
{
    d->pst_CurrentMatrix = d->st_MatrixStack.pst_Top;
    d->st_Driver.pfnl_SetWorldMatrix(d->pst_CurrentMatrix);
}
} // namespace

void GFX_RenderList(GFX_tdst_List* list, int32_t mode)
{
    DISP_tdst_DisplayData* d = DISP_gpst_Current;
    if (!list || !*list || !d)
        return;
    const uint32_t savedMask = d->ul_CurrentDrawMask;
    const uint32_t savedPass = d->ul_PassFlags;
    d->ul_CurrentDrawMask = d->ul_GlobalDrawMask & ~0x10000u;
    MSTK_SaveAndReset(&d->st_MatrixStack);
    GFX_SendTopMatrix(d);
    d->pst_CurrentGameObject = GFX_gpst_SharedObject;
    d->pst_SecondMaterial = nullptr;

    uint32_t base = d->ul_PassFlags | 4;
    uint32_t with200 = 0, without200 = 0;
    if (mode == 1)
        SORT_Disable();
    else if (mode == 0)
    {
        // Bit 8 goes in before the three variants are derived, so all of them carry it. From pass
        // flags 0 they become 0xC, 0x208 and 0x8.
        d->ul_PassFlags |= 8;
        base = d->ul_PassFlags | 4;
        with200 = d->ul_PassFlags | 0x200;
        without200 = d->ul_PassFlags & ~0x200u;
    }

    PCVertexShaderState::SetUnlit();

    GFX_tdst_List* outerList = GFX_gpst_DrawnList;
    GFX_gpst_DrawnList = list;
    const float dt = GFX_FrameTime();
    GFX_tdst_Effect* next;
    for (GFX_tdst_Effect* e = *list; e; e = next)
    {
        // Read before anything below can take e out of the list.
        next = e->pst_Next;
        e->f_Life -= dt;
        if (e->f_Life <= 0.0f)
        {
            // An expired effect is removed at once, except a glow that still fades: it starts
            // dying and goes on to the tests below.
            if (!GFX_GlowIsFading(e))
            {
                GFX_RemoveById(list, e->uw_Id);
                continue;
            }
            GFX_GlowStartDying(e);
        }
        if ((e->uw_Flags & (GFX_C_Finished | GFX_C_RemoveWhenFinished)) == (GFX_C_Finished | GFX_C_RemoveWhenFinished))
        {
            GFX_RemoveById(list, e->uw_Id);
            continue;
        }
        if (!(e->uw_Flags & GFX_C_Drawn) || (e->uw_Flags & GFX_C_Finished))
            continue;
        if (VIS_tdst_Visual* v = GFX_gpst_SharedObject ? OBJ_pst_GetVisual(GFX_gpst_SharedObject) : nullptr)
            v->pst_Material = e->pst_Material;
        // In mode 0, no Blend4 gives without200, Blend4 alone gives with200, and Blend4 with
        // Blend2 gives base.
        if (mode != 0)
            d->ul_PassFlags = base;
        else if (!(e->uw_Flags & GFX_C_Blend4))
            d->ul_PassFlags = without200;
        else
            d->ul_PassFlags = (e->uw_Flags & GFX_C_Blend2) ? base : with200;
        GFX_SetCurrent(list, e);
        const int32_t type = e->c_Type;
        const int32_t r = GFX_gapst_Types[type]->pfnl_Draw(e);
        // A glow may have removed itself: e is touched only for the other types.
        if (!GFX_NeverFinishes(type) && r == 0)
            e->uw_Flags |= GFX_C_Finished;
        // The object display drew its owner under the owner's own matrix.
        if (type == GFX_C_ObjectDisplay)
            GFX_SendTopMatrix(d);
    }
    // Put back rather than cleared, so a nested pass leaves the outer walk's list in place.
    GFX_gpst_DrawnList = outerList;
    if (VIS_tdst_Visual* v = GFX_gpst_SharedObject ? OBJ_pst_GetVisual(GFX_gpst_SharedObject) : nullptr)
        v->pst_Material = nullptr;

    d->ul_CurrentDrawMask = savedMask;
    d->ul_PassFlags = savedPass;
    MSTK_Restore(&d->st_MatrixStack);
    GFX_SendTopMatrix(d);
    if (mode == 1)
        SORT_Enable();
}

void GFX_DrawEffectList(WOR_tdst_World* w, int32_t pass)
{
    if (!w || pass < 0 || pass > 2)
        return;
    // The pass number is also the mode: 1 turns sorting off, 0 picks flags per effect, 2 does
    // neither.
    GFX_tdst_List* lists[3] = {&w->pst_GfxDynamicList, &w->pst_GfxFixedList, &w->pst_GfxHighList};
    GFX_RenderList(lists[pass], pass);
}

void GFX_EndFrameList(GFX_tdst_List* list)
{
    DISP_tdst_DisplayData* d = DISP_gpst_Current;
    if (!list || !*list || !d)
        return;
    MSTK_SaveAndReset(&d->st_MatrixStack);
    Ptr32<MATH_tdst_Matrix> savedMatrix = d->pst_CurrentMatrix;
    d->pst_CurrentMatrix = d->st_MatrixStack.pst_Top;
    for (GFX_tdst_Effect* e = *list; e; e = e->pst_Next)
        if ((e->c_Type == GFX_C_Glow || e->c_Type == GFX_C_Flare) && (e->uw_Flags & GFX_C_Drawn) &&
            !(e->uw_Flags & GFX_C_Finished))
            GFX_GlowEndFrameTest(e);
    d->pst_CurrentMatrix = savedMatrix;
    MSTK_Restore(&d->st_MatrixStack);
}
