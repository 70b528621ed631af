// Frustum set-up and the visibility tests of the display pass.
#include "WORfrustum.h"

#include "Math/MATHmatrix.h"
#include "Math/MATHvector.h"
#include "VIEWcamera.h"

// Keeps the current view volume as five planes with inward normals and tests volumes against it.
// OBJ_SetupFrustum must run for a view before the box and sphere tests, which read this global;
// the oriented-box test works from the camera it is given. A volume is rejected only when it lies
// wholly outside a single plane, so one near a corner of the view can pass although it is not
// visible. There is no far limit.
OBJ_tdst_Frustum OBJ_gst_Frustum;

// The signs are stored once so that each test can pick a corner without comparing again. A zero
// component may count either way, as it adds nothing to the dot product.
static void OBJ_SetPlane(OBJ_tdst_FrustumPlane* p, const MATH_tdst_Vector& n)
{
    p->st_Normal = n;
    p->auc_Positive[0] = n.x > 0.0f;
    p->auc_Positive[1] = n.y > 0.0f;
    p->auc_Positive[2] = n.z > 0.0f;
}

void OBJ_SetupFrustum(const VIEW_tdst_Camera* c)
{
    OBJ_tdst_Frustum& f = OBJ_gst_Frustum;
    f.st_Position = c->st_Matrix.st_T;
    // Perspective planes pass through the camera position. For an orthographic camera each plane
    // is moved outwards: size 10 and factor 2 give -20, so points up to 20 behind a plane still
    // count as inside.
    f.f_D = (c->ul_Flags & VIEW_C_Perspective) ? 0.0f : -(c->f_OrthoSize * c->f_OrthoFactor);
    OBJ_SetPlane(&f.ast_Plane[0], c->st_Matrix.st_Z);
    const MATH_tdst_Vector* sides[4] = {&c->st_PlaneTop, &c->st_PlaneBottom, &c->st_PlaneLeft, &c->st_PlaneRight};
    for (int i = 0; i < 4; i++)
    {
        MATH_tdst_Vector w;
        MATH_TransformVector(&w, &c->st_Matrix, sides[i]);
        OBJ_SetPlane(&f.ast_Plane[i + 1], w);
    }
}

// The corner farthest along the plane's normal (far) or nearest to it.
static MATH_tdst_Vector OBJ_Corner(const OBJ_tdst_FrustumPlane& p, const MATH_tdst_Vector& min,
                                   const MATH_tdst_Vector& max, bool far)
{
    // For a normal with negative x, the far corner takes min.x and the near one max.x.
    return {(p.auc_Positive[0] == far) ? max.x : min.x, (p.auc_Positive[1] == far) ? max.y : min.y,
            (p.auc_Positive[2] == far) ? max.z : min.z};
}

// Front plane first, then the right, left, top and bottom sides.
static constexpr int OBJ_PlaneOrder[5] = {0, 4, 3, 1, 2};

static int32_t OBJ_TestBox(const MATH_tdst_Vector& min, const MATH_tdst_Vector& max, const MATH_tdst_Vector& origin,
                           uint8_t* clip)
{
    const OBJ_tdst_Frustum& f = OBJ_gst_Frustum;
    for (int k : OBJ_PlaneOrder)
    {
        const OBJ_tdst_FrustumPlane& p = f.ast_Plane[k];
        MATH_tdst_Vector far = OBJ_Corner(p, min, max, true);
        VEC_SubFrom(&far, &origin);
        // If even the farthest corner falls short, the whole box is outside.
        if (VEC_Dot(&p.st_Normal, &far) < f.f_D)
            return 1;
        if (clip)
        {
            MATH_tdst_Vector near = OBJ_Corner(p, min, max, false);
            VEC_SubFrom(&near, &origin);
            // The box crosses this plane. Flags may be set before a later plane rejects the box,
            // so they count only when the result is 0, and the caller has to clear them first.
            if (VEC_Dot(&p.st_Normal, &near) < f.f_D)
                *clip |= k == 0 ? OBJ_C_Clip_Front : OBJ_C_Clip_Side;
        }
    }
    return 0;
}

int32_t OBJ_FrustumTestBox(const MATH_tdst_Vector* min, const MATH_tdst_Vector* max, uint8_t* clipFlags)
{
    return OBJ_TestBox(*min, *max, OBJ_gst_Frustum.st_Position, clipFlags);
}

int32_t OBJ_FrustumTestBoxRel(const MATH_tdst_Vector* min, const MATH_tdst_Vector* max)
{
    return OBJ_TestBox(*min, *max, {0.0f, 0.0f, 0.0f}, nullptr);
}

int32_t OBJ_FrustumTestSphere(const MATH_tdst_Vector* centre, float r)
{
    const OBJ_tdst_Frustum& f = OBJ_gst_Frustum;
    for (int k = 1; k < 5; k++)
    {
        const OBJ_tdst_FrustumPlane& p = f.ast_Plane[k];
        // Moves the centre by r along each axis, which is the far corner of a cube around the
        // sphere. The test is therefore generous: a normal of (0.6, 0.8, 0) gains 1.4 r instead of
        // r.
        MATH_tdst_Vector q = {centre->x + (p.auc_Positive[0] ? r : -r), centre->y + (p.auc_Positive[1] ? r : -r),
                              centre->z + (p.auc_Positive[2] ? r : -r)};
        VEC_SubFrom(&q, &f.st_Position);
        if (VEC_Dot(&p.st_Normal, &q) < 0.0f)
            return 1;
    }
    return 0;
}

// Takes max before min, the reverse of the box tests.
int32_t OBJ_FrustumTestOBB(const MATH_tdst_Vector* max, const MATH_tdst_Vector* min, const MATH_tdst_Matrix* m,
                           const VIEW_tdst_Camera* c)
{
    MATH_tdst_Vector corners[8];
    for (int i = 0; i < 8; i++)
    {
        // The bits of i choose the corner: 5 takes max.x, min.y and max.z.
        const MATH_tdst_Vector local = {(i & 1) ? max->x : min->x, (i & 2) ? max->y : min->y,
                                        (i & 4) ? max->z : min->z};
        MATH_tdst_Vector world;
        MATH_TransformPoint(&world, m, &local);
        MATH_TransformPoint(&corners[i], &c->st_ViewMatrix, &world);
    }
    bool behind = true;
    for (const MATH_tdst_Vector& p : corners)
        behind = behind && p.z < 0.0f;
    if (behind)
        return 1;
    const MATH_tdst_Vector* sides[4] = {&c->st_PlaneTop, &c->st_PlaneBottom, &c->st_PlaneLeft, &c->st_PlaneRight};
    for (const MATH_tdst_Vector* n : sides)
    {
        bool out = true;
        // All eight corners must be outside the same plane. The side normals need no transform,
        // since the corners are in camera space.
        for (const MATH_tdst_Vector& p : corners)
            out = out && VEC_Dot(n, &p) < 0.0f;
        if (out)
            return 1;
    }
    return 0;
}
