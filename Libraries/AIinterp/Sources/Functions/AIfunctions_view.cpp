// View and camera built-ins. Views live in the current world; an index that
// names no view of it is treated as no world (nothing changes, neutral
// answers).
#include "AIfunctions_view.h"

#include "AIfunctions.h"
#include "AIfunctions_eval.h"
#include "AIfunctions_list.h"

#include "ANIplay.h"
#include "DISdata.h"
#include "Math/MATHmatrix.h"
#include "VIEWcamera.h"
#include "WORdisplay.h"
#include "WORfrustum.h"
#include "WORstruct.h"

namespace
{
// A power of two, held exactly by a float, so the comparison in AI_VIEWWorldToScreen can be exact.
// It has to match the value VIEW_TransformAndProject writes for a point it cannot project.
constexpr float OffScreen = 2147483648.0f;

// The script target is reset before the index is checked, so even a refused index resets it.
// Callers must test for null.
WOR_tdst_View* ViewOf(int32_t n)
{
    AI_ResetTarget();
    const WOR_tdst_World* w = WOR_gpst_CurrentWorld;
    if (!w || n < 0 || static_cast<uint32_t>(n) >= w->ul_NbViews || !w->pst_View)
        return nullptr;
    return w->pst_View.Get() + n;
}

// The callback is optional, and AI_VIEWClose clears it.
void Refresh(WOR_tdst_View* v)
{
    if (v->pfn_Refresh)
        v->pfn_Refresh(v);
}

void ApplyFocal(WOR_tdst_View* v, float focal)
{
    // Compared exactly, so a script may set the same focal every frame without recomputing the
    // projection.
    if (v->f_Focal == focal)
        return;
    // Stored before the refresh, so the view's callback already sees the new value. A view without
    // display data keeps the value and stops there.
    v->f_Focal = focal;
    Refresh(v);
    DISP_tdst_DisplayData* d = v->pst_DisplayData;
    if (!d)
        return;
    VIEW_tdst_Camera* c = &d->st_Camera;
    c->f_FieldOfView = focal;
    // The projection has to be computed from the new field of view before the driver is handed the
    // camera.
    VIEW_ComputeProjection(&d->st_Viewport, c, d->l_Width, d->l_Height);
    DISP_gpst_Current = d;
    if (d->st_Driver.pfnv_SetCamera)
        d->st_Driver.pfnv_SetCamera(c);
}

// From the start value toward the end one by the progress of the action
// item that plays now; the end value outside an animation.
void AI_VIEWSetFocalBlend(int32_t n, float start, float end)
{
    WOR_tdst_View* v = ViewOf(n);
    if (!v)
        return;
    // Both are read only after ANI_b_GetEvaluation has succeeded, so they need no starting value.
    float elapsed;
    uint32_t frames;
    float value = end;
    // frames / 60 is the item's length in seconds. From 1.0 to 2.0 over 30 frames, 0.25 s elapsed
    // gives 0.25 / 0.5 = half way, so 1.5. The ratio is not clamped; zero frames are excluded
    // because they would divide by zero.
    if (ANI_b_GetEvaluation(&elapsed, &frames) && frames > 0)
        value = start + elapsed / (frames / 60.0f) * (end - start);
    ApplyFocal(v, value);
}

void AI_VIEWSetViewportOrigin(int32_t n, const MATH_tdst_Vector* origin)
{
    if (WOR_tdst_View* v = ViewOf(n))
    {
        v->f_ViewportX = origin->x;
        v->f_ViewportY = origin->y;
    }
}

MATH_tdst_Vector* AI_VIEWGetViewportOrigin(int32_t n, MATH_tdst_Vector* out)
{
    const WOR_tdst_View* v = ViewOf(n);
    *out = v ? MATH_tdst_Vector{v->f_ViewportX, v->f_ViewportY, 0.0f} : MATH_tdst_Vector{0.0f, 0.0f, 0.0f};
    return out;
}

void AI_VIEWSetViewportSize(int32_t n, const MATH_tdst_Vector* size)
{
    if (WOR_tdst_View* v = ViewOf(n))
    {
        v->f_ViewportW = size->x;
        v->f_ViewportH = size->y;
    }
}

MATH_tdst_Vector* AI_VIEWGetViewportSize(int32_t n, MATH_tdst_Vector* out)
{
    const WOR_tdst_View* v = ViewOf(n);
    *out = v ? MATH_tdst_Vector{v->f_ViewportW, v->f_ViewportH, 0.0f} : MATH_tdst_Vector{0.0f, 0.0f, 0.0f};
    return out;
}

// A new view sharing view 0's display; -1 without a world.
int32_t AI_VIEWCreate(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)
{
    // Reset here because this function does not go through ViewOf. The five script arguments are
    // ignored.
    AI_ResetTarget();
    WOR_tdst_World* w = WOR_gpst_CurrentWorld;
    if (!w || !w->pst_View || w->ul_NbViews == 0)
        return -1;
    const uint32_t index = WOR_AddView(w);
    // Read after WOR_AddView, so the pointer belongs to the array as it stands with the new view
    // in it.
    WOR_tdst_View* views = w->pst_View.Get();
    views[index].pst_DisplayData = views[0].pst_DisplayData;
    return static_cast<int32_t>(index);
}

void AI_VIEWClose(int32_t n)
{
    if (WOR_tdst_View* v = ViewOf(n))
    {
        // The view keeps its place in the array, so the indexes of the other views stay valid and
        // ViewOf still finds this one.
        v->ul_Flags &= ~WOR_C_View_Enabled;
        v->pfn_Refresh = nullptr;
    }
}

// The inverse of the projection: a view point at a depth to the world.
MATH_tdst_Vector* AI_VIEWScreenToWorld(int32_t n, const MATH_tdst_Vector* point, MATH_tdst_Vector* out)
{
    const WOR_tdst_View* v = ViewOf(n);
    const DISP_tdst_DisplayData* d = v ? v->pst_DisplayData.Get() : nullptr;
    if (!d)
    {
        *out = {0.0f, 0.0f, 0.0f};
        return out;
    }
    const VIEW_tdst_Camera* c = &d->st_Camera;
    // Undoes the last step of AI_VIEWWorldToScreen: 0.5 is the centre, and y runs the opposite way
    // to the camera's screen. With width 640 and centre 320, x 0.75 gives 0.25 * 640 + 320 = 480;
    // with height 480 and centre 240, y 0.75 gives 240 - 120 = 120.
    const MATH_tdst_Vector pixel = {(point->x - 0.5f) * c->f_ScreenWidth + c->f_CenterX,
                                    c->f_CenterY - (point->y - 0.5f) * c->f_ScreenHeight, point->z};
    MATH_tdst_Vector camera;
    VIEW_ScreenToCamera(c, &camera, &pixel);
    MATH_TransformPoint(out, &c->st_Matrix, &camera);
    return out;
}

int32_t AI_VIEWGetDisplayWidth(int32_t n)
{
    const WOR_tdst_View* v = ViewOf(n);
    const DISP_tdst_DisplayData* d = v ? v->pst_DisplayData.Get() : nullptr;
    return d ? d->l_Width : 0;
}
} // namespace

OBJ_tdst_GameObject* AI_VIEWSetCamera(OBJ_tdst_GameObject* camera, int32_t n)
{
    WOR_tdst_View* v = ViewOf(n);
    if (!v)
        return nullptr;
    // Read before it is overwritten, so a script can put the old camera back later.
    OBJ_tdst_GameObject* previous = v->pst_Father;
    v->pst_Father = camera;
    return previous;
}

OBJ_tdst_GameObject* AI_VIEWGetCamera(int32_t n)
{
    const WOR_tdst_View* v = ViewOf(n);
    return v ? v->pst_Father.Get() : nullptr;
}

void AI_VIEWSetFocal(int32_t n, float focal)
{
    if (WOR_tdst_View* v = ViewOf(n))
        ApplyFocal(v, focal);
}

float AI_VIEWGetFocal(int32_t n)
{
    const WOR_tdst_View* v = ViewOf(n);
    return v ? v->f_Focal : 0.0f;
}

MATH_tdst_Vector* AI_VIEWWorldToScreen(int32_t n, const MATH_tdst_Vector* position, MATH_tdst_Vector* out)
{
    const WOR_tdst_View* v = ViewOf(n);
    const DISP_tdst_DisplayData* d = v ? v->pst_DisplayData.Get() : nullptr;
    *out = {OffScreen, OffScreen, OffScreen};
    if (!d)
        return out;
    const VIEW_tdst_Camera* c = &d->st_Camera;
    MATH_tdst_Vector p;
    VIEW_TransformAndProject(&p, position, 1, c);
    // x alone marks a failed projection. The zero sizes are refused because the next step divides
    // by them.
    if (p.x == OffScreen || c->f_ScreenWidth == 0.0f || c->f_ScreenHeight == 0.0f)
        return out;
    *out = {(p.x - c->f_CenterX) / c->f_ScreenWidth + 0.5f, (c->f_CenterY - p.y) / c->f_ScreenHeight + 0.5f, p.z};
    return out;
}

int32_t AI_VIEWIsObjectVisible(OBJ_tdst_GameObject* o, int32_t n)
{
    WOR_tdst_View* v = ViewOf(n);
    DISP_tdst_DisplayData* d = v ? v->pst_DisplayData.Get() : nullptr;
    if (!d || !o)
        return 0;
    // The order matters: the refresh comes before the view's camera matrix is read, and the view
    // matrix, side planes and frustum are then set up in turn for the culling test. The display's
    // camera and the frustum stay set to this view afterwards.
    Refresh(v);
    VIEW_tdst_Camera* c = &d->st_Camera;
    VIEW_SetCameraMatrix(c, &v->st_CameraMatrix);
    VIEW_ComputeViewMatrix(c);
    VIEW_ComputeSidePlanes(c);
    OBJ_SetupFrustum(c);
    return OBJ_IsCulled(o) ? 0 : 1;
}

AI_FUNCTIONS_VIEW(AI_DEFINE_EVALUATOR, AI_NO_ROW)
