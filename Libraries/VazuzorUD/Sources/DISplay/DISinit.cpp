// Display record, module start-up and close, window and world attachment,
// and the frame bracket.
#include <cstring>

#include "DISdata.h"
#include "DISpending.h"
#include "TXOedit.h"
#include "DISwork.h"
#include "GFX/GFX.h"
#include "GOBJtypes.h"
#include "GameSettingsMgr.h"
#include "PROC/PROC.h"
#include "PCClock.h"
#include "TEXture/TEXfile.h"
#include "TEXture/TEXlist.h"
#include "TEXture/TEXprivate.h"
#include "WORstruct.h"

// Creates and destroys the display record, ties it to a window and a world, and brackets each
// frame. The usual order is create, fill the driver table, attach a window, set a world, then
// begin and end frames; the driver slots used here are called without a null test, so the table
// has to be filled before a window is attached. The functions that take a display make it the
// current one, because helpers such as VIEW_FreeWorkRecord get no display argument.
DISP_tdst_DisplayData* DISP_gpst_Current;
uint32_t DISP_gul_TextureMemory;
// True only while DISP_ReattachWindow runs DISP_AttachWindow; it makes attach and detach leave the
// driver and the world as they are.
static bool DISP_gb_Reattach;

void DISP_InitModule()
{
    GOBJ_InitTypeTable();
    GOBJ_RegisterTypes();
    TEX_InitGlobalList();
    PROC_RegisterKinds();
    SOFT_InitSortedList();
}

void DISP_CloseModule()
{
    TXO_CloseFontContext();
    GFX_ReleaseSharedObject();
    TEX_CloseGlobalList();
}

DISP_tdst_DisplayData* DISP_CreateDisplay()
{
    auto* d = static_cast<DISP_tdst_DisplayData*>(TEX_p_AllocZero(sizeof(DISP_tdst_DisplayData)));
    d->ul_GlobalDrawMask = DISP_C_DefaultDrawMask;
    d->ul_CurrentDrawMask = DISP_C_DefaultDrawMask;
    d->st_Viewport.f_PixelAspect = 1.0f;
    d->st_Viewport.f_AspectFactor = 1.0f;
    d->st_Viewport.l_AspectMode = 2;
    d->f_SizeFactor = DISP_C_DefaultSizeFactor;
    d->f_LevelFactor = DISP_C_DefaultLevelFactor;
    d->l_DefaultLightSet = DISP_C_NoLightSet;
    VIEW_InitCamera(&d->st_Camera);
    MSTK_Init(&d->st_MatrixStack);
    d->st_Lights.l_Capacity = 100;
    d->st_Lights.dpst_Lights = static_cast<Ptr32<void>*>(TEX_p_AllocZero(100 * sizeof(Ptr32<void>)));
    TEX_InitSettings(&d->st_TexSettings);
    d->puc_WorkBuffer = static_cast<uint8_t*>(TEX_p_AllocZero(DISP_C_WorkBufferSize));
    // Points into the work buffer itself, so it has to follow that buffer's allocation.
    DISP_pst_Work(d)->pul_SourceColors = DISP_pst_Work(d)->aul_Colors;
    // The game clock reads its timing mode from this word.
    g_PCClock.m_pul_DisplayFlags = &d->ul_DisplayFlags;
    return d;
}

void DISP_DestroyDisplay(DISP_tdst_DisplayData* d)
{
    if (!d)
        return;
    DISP_gpst_Current = d;
    VIEW_FreeWorkRecord();
    MSTK_Clear(&d->st_MatrixStack);
    nok::Free(d->st_Lights.dpst_Lights.Get());
    nok::Free(d->puc_WorkBuffer.Get());
    // The clock holds a pointer into this record. It is cleared before the record is freed, but
    // only if no other display has taken it over.
    if (g_PCClock.m_pul_DisplayFlags == &d->ul_DisplayFlags)
        g_PCClock.m_pul_DisplayFlags = nullptr;
    nok::Free(d);
    DISP_gpst_Current = nullptr;
}

int32_t DISP_AttachWindow(DISP_tdst_DisplayData* d, void* window)
{
    DISP_gpst_Current = d;
    // Read before the detach below, which sets the window to null.
    bool had = d->h_Window != nullptr;
    if (had)
        DISP_DetachWindow(d);
    d->h_Window = window;
    d->l_Width = GameSettingsMgr::Get().GetScreenWidth();
    d->l_Height = GameSettingsMgr::Get().GetScreenHeight();
    // The longer side maps to 255: at 640 by 480 the scale is 255 / 640, about 0.398. A size of
    // zero gives 0 instead of a division by zero.
    int32_t larger = d->l_Height > d->l_Width ? d->l_Height : d->l_Width;
    d->f_PixelScale = larger > 0 ? 255.0f / static_cast<float>(larger) : 0.0f;
    CAM_FitViewport(d);
    if (DISP_gb_Reattach && had)
        return 1;
    int32_t r = d->st_Driver.pfnl_Init(window, d);
    d->st_Driver.pfnl_TextureManagerInit(d, TEX_C_MaxTextures, TEX_C_MaxPalettes);
    return r;
}

int32_t DISP_DetachWindow(DISP_tdst_DisplayData* d)
{
    DISP_gpst_Current = d;
    d->h_Window = nullptr;
    if (DISP_gb_Reattach)
        return 1;
    // The world goes first, while the driver is still open.
    DISP_DetachWorld(d);
    return d->st_Driver.pfnl_Close(d);
}

int32_t DISP_ReattachWindow(DISP_tdst_DisplayData* d, void* window)
{
    DISP_gb_Reattach = true;
    DISP_AttachWindow(d, window);
    DISP_gb_Reattach = false;
    // Kept aside because DISP_DetachWorld clears the field. If the driver refuses the new window,
    // the display is left with no world.
    WOR_tdst_World* world = d->pst_World;
    DISP_DetachWorld(d);
    if (!d->st_Driver.pfnl_Reattach(window, d))
        return 0;
    DISP_SetWorld(d, world);
    return 1;
}

int32_t DISP_DetachWorld(DISP_tdst_DisplayData* d)
{
    DISP_gpst_Current = d;
    if (d->pst_World)
    {
        PROC_ReleaseAll(d);
        d->pst_World = nullptr;
    }
    return 1;
}

int32_t DISP_SetWorld(DISP_tdst_DisplayData* d, WOR_tdst_World* world)
{
    if (!d)
        return 0;
    DISP_DetachWorld(d);
    DISP_gpst_Current = d;
    d->pst_World = world;
    if (world)
    {
        if (TEX_IsPending())
            TEX_LoadDisplayTextures(d, world);
        GFX_PrepareWorldLists(world);
    }
    return 1;
}

void DISP_BeginFrame(DISP_tdst_DisplayData* d)
{
    DISP_gpst_Current = d;
    if (!(d->ul_DisplayFlags & DISP_C_MatricesOnly))
    {
        uint32_t colour = d->pst_World ? d->pst_World->ul_BackgroundColor : 0;
        // The depth-only request lasts one frame: the flag is dropped once used, and the next
        // frame clears with mode 3 again.
        if (d->ul_DisplayFlags & DISP_C_DepthClearOnly)
        {
            d->st_Driver.pfnl_Clear(2, colour);
            d->ul_DisplayFlags &= ~DISP_C_DepthClearOnly;
        }
        else
            d->st_Driver.pfnl_Clear(3, colour);
        d->st_Driver.pfnl_Request(DISP_C_Request_Fog, reinterpret_cast<uintptr_t>(&d->st_Fog));
        d->ul_FrameCounter++;
    }
    CAM_FitViewport(d);
    d->st_Driver.pfnv_SetCamera(&d->st_Camera);
    CAM_ComputeViewMatrix(d);
    // The view matrix is the base of the stack, so it must be computed before this reset.
    MSTK_Reset(&d->st_MatrixStack, &d->st_Camera.st_ViewMatrix);
    d->st_Lights.ul_Count = 0;
}

void DISP_EndFrame(DISP_tdst_DisplayData* d)
{
    DISP_gpst_Current = d;
    if ((d->ul_DisplayFlags & DISP_C_DrawEffectList) && d->pst_World)
        GFX_EndFrameList(&d->pst_World->pst_GfxDynamicList);
    // Either flag suppresses the flip, but only the skip flag is used up; matrices-only stays
    // until someone clears it.
    if (d->ul_DisplayFlags & (DISP_C_SkipFlip | DISP_C_MatricesOnly))
    {
        d->ul_DisplayFlags &= ~DISP_C_SkipFlip;
        return;
    }
    d->st_Driver.pfnv_Flip();
}
