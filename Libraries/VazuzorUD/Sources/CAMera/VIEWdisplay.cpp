// The display's camera: fitted to its window each frame, and its work record.
#include "DISdata.h"
#include "DISpending.h"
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

void VIEW_ClearWorkRecord()
{
    if (!DISP_gpst_Current || !DISP_gpst_Current->pst_CameraWork)
        return;
    static_cast<VIEW_tdst_WorkRecord*>(DISP_gpst_Current->pst_CameraWork.Get())->ul_Count = 0;
}

void VIEW_FreeWorkRecord()
{
    if (!DISP_gpst_Current || !DISP_gpst_Current->pst_CameraWork)
        return;
    auto* w = static_cast<VIEW_tdst_WorkRecord*>(DISP_gpst_Current->pst_CameraWork.Get());
    nok::Free(w->p_Buffer.Get());
    nok::Free(w);
    DISP_gpst_Current->pst_CameraWork = nullptr;
}
