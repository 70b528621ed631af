// Camera defaults, view matrix, side planes and the projection fit.
#include "VIEWcamera.h"

#include "DISdata.h"
#include "Math/MATHfloat.h"
#include "Math/MATHmatrix.h"
#include "Math/MATHvector.h"

// Indexed by mode - 1, so mode 3 gives 0.5625.
const float VIEW_gaf_AspectFactors[6] = {1.0f, 0.75f, 0.5625f, 0.875f, 0.81f, 0.7f};

// Places the camera at (0, -20, 2) looking along +Y. The view matrix is left as identity, so
// VIEW_ComputeViewMatrix must run before it is used.
void VIEW_InitCamera(VIEW_tdst_Camera* c)
{
    c->ul_Flags = VIEW_C_Perspective;
    c->f_NearPlane = 1.0f;
    c->f_FarPlane = 500000.0f;
    // 90 degrees in radians, so the tangent of the half angle is 1.
    c->f_FieldOfView = 1.5707964f;
    c->f_CameraAspect = 1.0f;
    c->f_XScale = 1.0f;
    c->f_YScale = 1.0f;
    c->f_CenterX = c->f_CenterY = 0.0f;
    c->f_ScreenWidth = c->f_ScreenHeight = 0.0f;
    c->f_ViewportWidth = c->f_ViewportHeight = 1.0f;
    c->l_ViewportX = c->l_ViewportY = 0;
    c->f_OrthoSize = 10.0f;
    c->f_OrthoFactor = 1.0f;

    MATH_tdst_Matrix* m = &c->st_Matrix;
    MTX_SetIdentity(m);
    m->st_X = {1.0f, 0.0f, 0.0f};
    m->st_Y = {0.0f, 0.0f, -1.0f};
    m->st_Z = {0.0f, 1.0f, 0.0f};
    m->st_T = {0.0f, -20.0f, 2.0f};
    m->ul_Type = MATH_Cul_Translation | MATH_Cul_Rotation;
    MTX_SetIdentity(&c->st_ViewMatrix);
    MTX_SetIdentity(&c->st_Extra);
    // Comes last because it reads the flags and the field of view set above.
    VIEW_ComputeSidePlanes(c);
}

void VIEW_ComputeViewMatrix(VIEW_tdst_Camera* c)
{
    // Rigid inverse: the camera matrix is orthonormal.
    const MATH_tdst_Matrix* m = &c->st_Matrix;
    MATH_tdst_Matrix* v = &c->st_ViewMatrix;
    v->st_X = {m->st_X.x, m->st_Y.x, m->st_Z.x};
    v->st_Y = {m->st_X.y, m->st_Y.y, m->st_Z.y};
    v->st_Z = {m->st_X.z, m->st_Y.z, m->st_Z.z};
    v->f_ScaleX = v->f_ScaleY = v->f_ScaleZ = 0.0f;
    // The position measured along each camera axis, negated. For the default camera, (0, -20, 2)
    // gives (0, 2, 20): the world's origin lies 20 units ahead.
    v->st_T = {-VEC_Dot(&m->st_T, &m->st_X), -VEC_Dot(&m->st_T, &m->st_Y), -VEC_Dot(&m->st_T, &m->st_Z)};
    v->f_W = 1.0f;
    v->ul_Type = MATH_Cul_Translation | MATH_Cul_Rotation;
}

// The axes are copied without normalising, so the object's must have unit length for the rigid
// inverse to hold. The view matrix is not updated here; VIEW_ComputeViewMatrix has to follow.
void VIEW_SetCameraMatrix(VIEW_tdst_Camera* c, const MATH_tdst_Matrix* o)
{
    // Look along the object's sight (-Y) with its up (Z) up the screen.
    MATH_tdst_Matrix* m = &c->st_Matrix;
    m->st_X = {-o->st_X.x, -o->st_X.y, -o->st_X.z};
    m->st_Y = {-o->st_Z.x, -o->st_Z.y, -o->st_Z.z};
    m->st_Z = {-o->st_Y.x, -o->st_Y.y, -o->st_Y.z};
    m->f_ScaleX = m->f_ScaleY = m->f_ScaleZ = 0.0f;
    m->st_T = o->st_T;
    m->f_W = 1.0f;
    MATH_ComputeFlags(m);
}

// The planes pass through the camera with their normals pointing inwards. At 90 degrees co and s
// are both about 0.707, so (0, -1, 1) lies exactly on the top plane. Run it again after changing
// the field of view or the perspective flag.
void VIEW_ComputeSidePlanes(VIEW_tdst_Camera* c)
{
    if (c->ul_Flags & VIEW_C_Perspective)
    {
        const float a = c->f_FieldOfView * 0.5f;
        const float co = MTH_FastCos(a), s = MTH_FastSin(a);
        c->st_PlaneTop = {0.0f, co, s};
        c->st_PlaneBottom = {0.0f, -co, s};
        c->st_PlaneLeft = {-co, 0.0f, s};
        c->st_PlaneRight = {co, 0.0f, s};
    }
    else
    {
        c->st_PlaneTop = {0.0f, 1.0f, 0.0f};
        c->st_PlaneBottom = {0.0f, -1.0f, 0.0f};
        c->st_PlaneLeft = {-1.0f, 0.0f, 0.0f};
        c->st_PlaneRight = {1.0f, 0.0f, 0.0f};
    }
}

// Fits the picture to the window, then derives pixels per unit. For 800x480 with h = 0.75, wh is
// 640 and hw is 600: shrinking gives 640x480, growing 800x600. With neither flag the whole window
// is used. The aspect factors must not be zero, since h divides.
int32_t VIEW_ComputeProjection(const DISP_tdst_Viewport* vp, VIEW_tdst_Camera* c, int32_t width, int32_t height)
{
    const bool persp = (c->ul_Flags & VIEW_C_Perspective) != 0;
    float d = 1.0f;
    if (persp)
        d = vp->l_AspectMode >= 1 && vp->l_AspectMode <= 6 ? VIEW_gaf_AspectFactors[vp->l_AspectMode - 1]
                                                           : vp->f_AspectFactor;
    const float fw = static_cast<float>(width), fh = static_cast<float>(height);
    const float h = vp->f_PixelAspect * c->f_CameraAspect * d;
    const float wh = fh / h, hw = fw * h;
    const uint32_t fl = vp->ul_Flags;
    float w, hh;
    if (fl & VIEW_C_FitHeight)
    {
        w = wh;
        if ((fl & VIEW_C_FitShrink) && fw < w)
        {
            w = fw;
            hh = hw;
        }
        else
            hh = fh;
        if ((fl & VIEW_C_FitGrow) && w < fw)
        {
            w = fw;
            hh = hw;
        }
    }
    else
    {
        hh = hw;
        w = fw;
        if (((fl & VIEW_C_FitShrink) && fh < hh) || ((fl & VIEW_C_FitGrow) && hh < fh))
        {
            hh = fh;
            w = wh;
        }
    }
    if (fl & (VIEW_C_FitShrink | VIEW_C_FitGrow))
    {
        // Even numbers of pixels.
        c->f_ScreenWidth = 2.0f * static_cast<float>(static_cast<int32_t>(w * c->f_ViewportWidth / 2.0f));
        c->f_ScreenHeight = 2.0f * static_cast<float>(static_cast<int32_t>(hh * c->f_ViewportHeight / 2.0f));
    }
    else
    {
        c->f_ScreenWidth = fw;
        c->f_ScreenHeight = fh;
    }
    // Half the extent seen: at depth 1 in perspective, at any depth in orthographic.
    const float t = persp ? MTH_Tan(c->f_FieldOfView * 0.5f) : c->f_OrthoSize * c->f_OrthoFactor;
    // The field of view spans the height with FitHeight, otherwise the width. For 640x480 with d =
    // 0.75 and t = 1, both scales are 240 in the first case and 320 in the second.
    if (fl & VIEW_C_FitHeight)
    {
        c->f_XScale = d * (c->f_ScreenWidth / 2.0f) / t;
        c->f_YScale = (c->f_ScreenHeight / 2.0f) / t;
    }
    else
    {
        c->f_XScale = (c->f_ScreenWidth / 2.0f) / t;
        c->f_YScale = (c->f_ScreenHeight / 2.0f) / (d * t);
    }
    // The centre is the window's, not the fitted picture's, and integer division drops half a
    // pixel for odd sizes.
    c->f_CenterX = static_cast<float>(width / 2);
    c->f_CenterY = static_cast<float>(height / 2);
    return height / 2;
}
