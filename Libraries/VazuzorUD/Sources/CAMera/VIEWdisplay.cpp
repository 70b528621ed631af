// The display's camera: fitted to its window each frame, and its work record.
#include "DISdata.h"
#include "DISpending.h"
#include "MSTKstack.h"
#include "Math/MATHmatrix.h"
#include "base/memory/Allocator.h"
#include "VIEWcamera.h"

void CAM_FitViewport(DISP_tdst_DisplayData* d)
{
    VIEW_ComputeProjection(&d->st_Viewport, &d->st_Camera, d->l_Width, d->l_Height);
}

void CAM_ComputeViewMatrix(DISP_tdst_DisplayData* d)
{
    VIEW_ComputeViewMatrix(&d->st_Camera);
}

// `out` must not be `view`, because the defaults are written before the viewport is read.
void VIEW_MakeScreenCamera(VIEW_tdst_Camera* out, const VIEW_tdst_Camera* view, const DISP_tdst_DisplayData* d)
{
    VIEW_InitCamera(out);
    out->f_ViewportWidth = view->f_ViewportWidth;
    out->f_ViewportHeight = view->f_ViewportHeight;
    out->l_ViewportX = view->l_ViewportX;
    out->l_ViewportY = view->l_ViewportY;
    // Replaces the default placement, so the view matrix computed below is an identity transform
    // as well.
    MTX_SetIdentity(&out->st_Matrix);
    // Reads the viewport fractions, so it must come after they are copied.
    VIEW_ComputeProjection(&d->st_Viewport, out, d->l_Width, d->l_Height);
    VIEW_ComputeSidePlanes(out);
    VIEW_ComputeViewMatrix(out);
}

// The driver, the view matrix and the stack follow the display's camera.
static void VIEW_ApplyCamera(DISP_tdst_DisplayData* d)
{
    d->st_Driver.pfnv_SetCamera(&d->st_Camera);
    // Uses the view matrix as it stands, so that has to be computed already. Matrices pushed
    // earlier are dropped.
    MSTK_Reset(&d->st_MatrixStack, &d->st_Camera.st_ViewMatrix);
}

void VIEW_UseScreenCamera(DISP_tdst_DisplayData* d, VIEW_tdst_Camera* saved)
{
    *saved = d->st_Camera;
    // The view is the saved copy, since the display's own camera is being overwritten.
    VIEW_MakeScreenCamera(&d->st_Camera, saved, d);
    VIEW_ApplyCamera(d);
}

void VIEW_RestoreCamera(DISP_tdst_DisplayData* d, const VIEW_tdst_Camera* saved)
{
    // Brings the saved view matrix back too, so nothing is computed again.
    d->st_Camera = *saved;
    VIEW_ApplyCamera(d);
}

void VIEW_ClearWorkRecord()
{
    if (!DISP_gpst_Current || !DISP_gpst_Current->pst_CameraWork)
        return;
    // Only the count is reset; the buffer stays for reuse.
    static_cast<VIEW_tdst_WorkRecord*>(DISP_gpst_Current->pst_CameraWork.Get())->ul_Count = 0;
}

void VIEW_FreeWorkRecord()
{
    if (!DISP_gpst_Current || !DISP_gpst_Current->pst_CameraWork)
        return;
    auto* w = static_cast<VIEW_tdst_WorkRecord*>(DISP_gpst_Current->pst_CameraWork.Get());
    nok::Free(w->p_Buffer.Get());
    nok::Free(w);
    // Cleared so that a later call to either work record function returns early.
    DISP_gpst_Current->pst_CameraWork = nullptr;
}
