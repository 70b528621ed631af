// Points to the screen and back.
#include "Math/MATHfloat.h"
#include "Math/MATHmatrix.h"
#include "VIEWcamera.h"

// Where a point behind a perspective camera lands: far off the screen.
static constexpr float VIEW_Cf_OffScreen = 2147483648.0f;

// With scale 320 and centre 320, the point (1, 0, 2) has w = 0.5 and lands at x = 480.
// Orthographic points skip the division but still get 1 / depth in z.
static void ProjectOne(MATH_tdst_Vector* out, const MATH_tdst_Vector* p, const VIEW_tdst_Camera* c, bool persp)
{
    const float w = MTH_FastInv(p->z);
    if (persp)
    {
        out->x = p->x * c->f_XScale * w + c->f_CenterX;
        out->y = c->f_CenterY - p->y * c->f_YScale * w;
    }
    else
    {
        out->x = p->x * c->f_XScale + c->f_CenterX;
        out->y = c->f_CenterY - p->y * c->f_YScale;
    }
    out->z = w;
}

// Takes points already in camera space and does not test for ones behind the camera, as
// VIEW_TransformAndProject does.
void VIEW_ProjectPoints(MATH_tdst_Vector* out, const MATH_tdst_Vector* points, int32_t count, const VIEW_tdst_Camera* c)
{
    const bool persp = (c->ul_Flags & VIEW_C_Perspective) != 0;
    for (int32_t i = 0; i < count; i++)
        ProjectOne(&out[i], &points[i], c, persp);
}

void VIEW_TransformAndProject(MATH_tdst_Vector* out, const MATH_tdst_Vector* points, int32_t count,
                              const VIEW_tdst_Camera* c)
{
    const bool persp = (c->ul_Flags & VIEW_C_Perspective) != 0;
    for (int32_t i = 0; i < count; i++)
    {
        MATH_tdst_Vector p;
        // The view matrix must already match the camera's placement.
        MATH_TransformPoint(&p, &c->st_ViewMatrix, &points[i]);
        // A negative depth would mirror the point through the centre onto the screen. Orthographic
        // views do not divide x and y by depth, so they skip the test.
        if (persp && p.z <= 0.0f)
        {
            out[i] = {VIEW_Cf_OffScreen, VIEW_Cf_OffScreen, 0.0f};
            continue;
        }
        ProjectOne(&out[i], &p, c, persp);
    }
}

void VIEW_ScreenToCamera(const VIEW_tdst_Camera* c, MATH_tdst_Vector* out, const MATH_tdst_Vector* p)
{
    // The z passed in is the depth itself, not the 1 / depth that projection writes. Undoing the
    // example of ProjectOne, x = 480 at depth 2 gives (480 - 320) * 2 / 320 = 1.
    const float k = (c->ul_Flags & VIEW_C_Perspective) ? p->z : 1.0f;
    const MATH_tdst_Vector r = {(p->x - c->f_CenterX) * k / c->f_XScale, (c->f_CenterY - p->y) * k / c->f_YScale, p->z};
    *out = r;
}

void VIEW_ScreenToCameraOffset(const VIEW_tdst_Camera* c, MATH_tdst_Vector* out, const MATH_tdst_Vector* p)
{
    // Works on a copy because the caller's point is const; orthographic cameras get no offset.
    MATH_tdst_Vector q = *p;
    if (c->ul_Flags & VIEW_C_Perspective)
    {
        q.x += static_cast<float>(c->l_ViewportX);
        q.y += static_cast<float>(c->l_ViewportY);
    }
    VIEW_ScreenToCamera(c, out, &q);
}

void VIEW_ScreenToWorld(const VIEW_tdst_Camera* c, MATH_tdst_Vector* out, const MATH_tdst_Vector* p)
{
    const float k = (c->ul_Flags & VIEW_C_Perspective) ? p->z : 1.0f;
    const MATH_tdst_Vector q = {(p->x - c->f_CenterX) * k / c->f_XScale, (p->y - c->f_CenterY) * k / c->f_YScale, p->z};
    // Uses the placement matrix, which leads from camera space to the world, so the view matrix
    // need not be current.
    MATH_TransformPoint(out, &c->st_Matrix, &q);
}
