// The sixteen UV sources and the choice of a layer's UVs.
#include <cmath>

#include "DISdata.h"
#include "DISwork.h"
#include "DRVservices.h"
#include "GEOstruct.h"
#include "MATdraw.h"
#include "MATstruct.h"
#include "Math/MATHfloat.h"
#include "Math/MATHmatrix.h"
#include "OBJstruct.h"
#include "Win32.h"

// Chooses a material layer's texture coordinates and generates them where needed.
// MTL_GenerateLayerUVs is the entry: an ordinary textured layer gets the geometry's stored UVs and
// leaves the transform to the driver, while other layers go through the table of generators and
// have the transform applied here. Generators hand over their result through two pieces of display
// state, the driver UV pointer and the per-point flag, which tells whether that array has an entry
// a point or an entry a stored UV. Both outlive a layer, so a generator that sets neither leaves
// the earlier ones in force.
static_assert(sizeof(GEO_tdst_UV) == sizeof(DISP_tdst_UV));

inline constexpr float MTL_C_FacingMin = 0.1f;
inline constexpr float MTL_C_FacingMax = 0.9f;
// 1/sqrt(2) and 1/sqrt(3) give the directions (1,-1,0) and (-1,-1,1) unit length. These are
// perpendicular, so the default projection doesn't stretch one axis against the other.
inline constexpr float MTL_C_IsoU = 0.70710677f;
inline constexpr float MTL_C_IsoV = 0.57735026f;

// Views the stored array in place, without a copy; the size assertion above keeps the stride the
// same for both types.
static DISP_tdst_UV* MTL_GeometryUVs(GEO_tdst_Object* g)
{
    return reinterpret_cast<DISP_tdst_UV*>(g->dst_UV.Get());
}

// Points a generator walks: never more than the work areas hold.
static int32_t MTL_WorkCount(int32_t n)
{
    // A negative count becomes 0 and the loops do nothing; points past the limit get no generated
    // UV.
    return n < 0 ? 0 : (n > DISP_C_WorkVertices ? DISP_C_WorkVertices : n);
}

static const MATH_tdst_Vector* MTL_Points(DISP_tdst_DisplayData* d, GEO_tdst_Object* g)
{
    // The display's points take precedence over the geometry's own. Callers index either array
    // with the geometry's point count, so both must hold that many.
    return d->pst_CurrentPoints ? d->pst_CurrentPoints.Get() : g->dst_Point.Get();
}

// Per-point generators write the UV area, one entry a point.
static DISP_tdst_UV* MTL_PerPointArea(DISP_tdst_DisplayData* d)
{
    DISP_tdst_WorkBuffer* w = DISP_pst_Work(d);
    // Flag and pointer change before an entry is written, so generators make their early returns
    // before calling this.
    d->ul_PassFlags |= DISP_C_Pass_UVPerPoint;
    w->pst_DriverUVs = w->ast_UV;
    return w->ast_UV;
}

static void MTL_UV_Geometry(DISP_tdst_DisplayData* d, GEO_tdst_Object* g, GEO_tdst_Element*, uint32_t, uint32_t)
{
    // An earlier layer may have set the flag, and the stored array is counted by UV, not by point.
    d->ul_PassFlags &= ~DISP_C_Pass_UVPerPoint;
    DISP_pst_Work(d)->pst_DriverUVs = MTL_GeometryUVs(g);
}

static void MTL_UV_PerPoint(DISP_tdst_DisplayData* d, GEO_tdst_Object* g, GEO_tdst_Element*, uint32_t, uint32_t)
{
    if (!g->dst_UV)
        return;
    // Indexing by point is possible only with a UV for each one: 8 UVs for 8 points set the flag,
    // 6 UVs clear it.
    if (g->l_NbUVs >= g->l_NbPoints)
        d->ul_PassFlags |= DISP_C_Pass_UVPerPoint;
    else
        d->ul_PassFlags &= ~DISP_C_Pass_UVPerPoint;
    DISP_pst_Work(d)->pst_DriverUVs = MTL_GeometryUVs(g);
}

static void MTL_UV_Reflection(DISP_tdst_DisplayData* d, GEO_tdst_Object* g, GEO_tdst_Element*, uint32_t, uint32_t)
{
    // Writes no UVs: the vertex shader gets the current matrix instead, and only when the geometry
    // has point normals.
    if (g->dst_PointNormal)
        PCVertexShaderState::SetReflectionMatrix(d->st_MatrixStack.pst_Top.Get());
}

// The camera in object space: the current matrix inverted.
static void MTL_CameraInObject(DISP_tdst_DisplayData* d, MATH_tdst_Vector* eye, MATH_tdst_Vector* axis)
{
    MATH_tdst_Matrix inv{};
    MATH_InvertMatrix(&inv, d->st_MatrixStack.pst_Top.Get());
    // Taking the eye back to object space lets the generators use the points untransformed.
    const MATH_tdst_Vector origin = {0.0f, 0.0f, 0.0f};
    MATH_TransformPoint(eye, &inv, &origin);
    if (axis)
    {
        const MATH_tdst_Vector z = {0.0f, 0.0f, 1.0f};
        MATH_TransformVector(axis, &inv, &z);
    }
}

static float MTL_Dot(const MATH_tdst_Vector& a, const MATH_tdst_Vector& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// u: brightness of the point's colour; v: how much it faces away from the camera.
static void MTL_UV_Facing(DISP_tdst_DisplayData* d, GEO_tdst_Object* g, GEO_tdst_Element*, uint32_t, uint32_t)
{
    const MATH_tdst_Vector* p = MTL_Points(d, g);
    const int32_t n = MTL_WorkCount(g->l_NbPoints);
    if (!p || !n)
        return;
    MATH_tdst_Vector eye;
    MTL_CameraInObject(d, &eye, nullptr);
    const uint32_t* colours = DISP_pst_Work(d)->pul_SourceColors.Get();
    const MATH_tdst_Vector* normals = g->dst_PointNormal.Get();
    DISP_tdst_UV* uv = MTL_PerPointArea(d);
    for (int32_t i = 0; i < n; i++)
    {
        const uint32_t c = colours ? colours[i] : 0;
        // Three bytes add up to 765 at most, so u peaks at about 0.996 and stays below 1. The top
        // byte is ignored.
        uv[i].fU = static_cast<float>((c & 0xFF) + ((c >> 8) & 0xFF) + ((c >> 16) & 0xFF)) / 768.0f;
        const MATH_tdst_Vector dir = {eye.x - p[i].x, eye.y - p[i].y, eye.z - p[i].z};
        const float facing = normals ? MTL_Dot(dir, normals[i]) : 0.0f;
        // The inverse root normalises the direction only, so normals are expected at unit length.
        // Facing the eye gives 0, raised to 0.1; edge-on gives 1, cut to 0.9, which is also the
        // result without normals.
        float v = 1.0f - facing * MTH_FastInvSqrt(MTL_Dot(dir, dir));
        // Written so that a point at the eye (no direction) lands in range too.
        if (!(v >= MTL_C_FacingMin))
            v = MTL_C_FacingMin;
        if (v > MTL_C_FacingMax)
            v = MTL_C_FacingMax;
        uv[i].fV = v;
    }
}

static void MTL_UV_Specular(DISP_tdst_DisplayData*, GEO_tdst_Object*, GEO_tdst_Element*, uint32_t, uint32_t)
{
    OutputDebugStringA("UV source 4 (specular reflection vectors) is no longer supported\n");
}

static void MTL_UV_Keep(DISP_tdst_DisplayData* d, GEO_tdst_Object* g, GEO_tdst_Element* e, uint32_t p, uint32_t n)
{
    // Keeps what the previous source left, including UVs already transformed into the work area,
    // so transforms of successive layers can add up.
    if (!DISP_pst_Work(d)->pst_DriverUVs)
        MTL_UV_Geometry(d, g, e, p, n);
}

// The matrix of the planar projection, scale baked in; false for the point itself.
static bool MTL_PlanarMatrix(DISP_tdst_DisplayData* d, OBJ_tdst_GameObject* o, uint32_t params, MATH_tdst_Matrix* out)
{
    const uint32_t space = MTL_ul_GenSpace(params);
    const MATH_tdst_Matrix* global = o ? OBJ_pst_GetGlobalMatrix(o) : nullptr;
    MATH_tdst_Matrix src{};
    // Identity stands in when there is no object to give a global matrix.
    MTX_SetIdentity(&src);
    if (space == 0)
        return false;
    if (space == 2)
    {
        MATH_BakeScale(out, d->st_MatrixStack.pst_Top.Get());
        const VIEW_tdst_Camera& c = d->st_Camera;
        // A zero X scale would divide by zero, so it counts as ratio 1. With X scale 2 and Y scale
        // 1, k is 0.5.
        const float k = c.f_XScale != 0.0f ? c.f_YScale / c.f_XScale : 1.0f;
        float* f = reinterpret_cast<float*>(out);
        for (int i = 0; i < 16; i++)
            if (i % 4 != 3)
                f[i] *= k;
        return true;
    }
    // Space 1 ends with this matrix; space 3 falls back to it when the object has no additional
    // matrix at the index.
    if (global)
        src = *global;
    if (space == 3 && o && (o->ul_IdentityFlags & OBJ_C_IdentityFlag_AdditionalMatrix) && o->pst_Base &&
        o->pst_Base->pst_AddMatrices)
    {
        const OBJ_tdst_AddMatrices* am = o->pst_Base->pst_AddMatrices;
        const uint32_t k = MTL_ul_GenMatrix(params);
        if (k < am->ul_Count && am->p_Array)
        {
            // The flag selects the array's layout: entries pointing to a matrix that is combined
            // with the global one, or plain matrices used as they are. A null pointer in an entry
            // gives identity, not the global matrix.
            if (o->ul_IdentityFlags & OBJ_C_IdentityFlag_AddMatArePointer)
            {
                const auto* entry = reinterpret_cast<const OBJ_tdst_AddPosition*>(am->p_Array.Get()) + k;
                if (entry->pst_Matrix && global)
                    MATH_MulMatrix(&src, entry->pst_Matrix.Get(), global);
                else
                    MTX_SetIdentity(&src);
            }
            else
                src = reinterpret_cast<const MATH_tdst_Matrix*>(am->p_Array.Get())[k];
        }
    }
    MATH_BakeScale(out, &src);
    return true;
}

static void MTL_Project(uint32_t axes, const MATH_tdst_Vector& q, DISP_tdst_UV* uv)
{
    // Cases 0 to 2 drop x, y or z in turn: (1,2,3) becomes (2,3), (1,3) or (1,2). Other values
    // take the slanted view, where the same point gives about (-0.707, 0).
    switch (axes)
    {
    case 0:
        *uv = {q.y, q.z};
        break;
    case 1:
        *uv = {q.x, q.z};
        break;
    case 2:
        *uv = {q.x, q.y};
        break;
    default:
        *uv = {(q.x - q.y) * MTL_C_IsoU, (q.z - q.x - q.y) * MTL_C_IsoV};
        break;
    }
}

static void MTL_UV_Planar(DISP_tdst_DisplayData* d, GEO_tdst_Object* g, GEO_tdst_Element*, uint32_t params, uint32_t)
{
    const MATH_tdst_Vector* p = MTL_Points(d, g);
    const int32_t n = MTL_WorkCount(g->l_NbPoints);
    if (!p || !n)
        return;
    MATH_tdst_Matrix m{};
    const bool moved =
        MTL_PlanarMatrix(d, static_cast<OBJ_tdst_GameObject*>(d->pst_CurrentGameObject.Get()), params, &m);
    const uint32_t axes = MTL_ul_GenAxes(params);
    DISP_tdst_UV* uv = MTL_PerPointArea(d);
    for (int32_t i = 0; i < n; i++)
    {
        // Space 0 projects this untouched copy, as no matrix was written.
        MATH_tdst_Vector q = p[i];
        if (moved)
            MATH_TransformPoint(&q, &m, &p[i]);
        MTL_Project(axes, q, &uv[i]);
    }
}

static void MTL_UV_Corners(DISP_tdst_DisplayData* d, GEO_tdst_Object*, GEO_tdst_Element*, uint32_t, uint32_t)
{
    DISP_tdst_WorkBuffer* w = DISP_pst_Work(d);
    // Entry i has u = i / 2 and v = i % 2, so entry 2 is (1,0).
    w->ast_UV[0] = {0.0f, 0.0f};
    w->ast_UV[1] = {0.0f, 1.0f};
    w->ast_UV[2] = {1.0f, 0.0f};
    w->ast_UV[3] = {1.0f, 1.0f};
    d->ul_PassFlags = (d->ul_PassFlags & ~DISP_C_Pass_UVPerPoint) | DISP_C_Pass_SpriteCorners;
    w->pst_DriverUVs = w->ast_UV;
}

// u: depth along the camera's sight; v: height in the world.
static void MTL_UV_DepthHeight(DISP_tdst_DisplayData* d, GEO_tdst_Object* g, GEO_tdst_Element*, uint32_t, uint32_t)
{
    const MATH_tdst_Vector* p = MTL_Points(d, g);
    const int32_t n = MTL_WorkCount(g->l_NbPoints);
    if (!p || !n)
        return;
    MATH_tdst_Vector eye, axis;
    MTL_CameraInObject(d, &eye, &axis);
    const float r = MTH_FastInvSqrt(MTL_Dot(axis, axis));
    // Dividing by the squared length turns object distances into camera ones. With a uniform scale
    // of 2 the axis has length 0.5 and becomes 2, so a point 3 units ahead gets depth 6.
    axis = {axis.x * r * r, axis.y * r * r, axis.z * r * r};
    // The eye's own depth, subtracted below so that u is 0 at the eye.
    const float base = MTL_Dot(axis, eye);
    const auto* o = static_cast<OBJ_tdst_GameObject*>(d->pst_CurrentGameObject.Get());
    MATH_tdst_Matrix world{};
    MTX_SetIdentity(&world);
    // Without matrices the world stays identity and v is the object's own z.
    if (o && o->pst_Matrices)
        MATH_BakeScale(&world, OBJ_pst_GetGlobalMatrix(o));
    DISP_tdst_UV* uv = MTL_PerPointArea(d);
    for (int32_t i = 0; i < n; i++)
    {
        MATH_tdst_Vector q;
        MATH_TransformPoint(&q, &world, &p[i]);
        uv[i] = {MTL_Dot(axis, p[i]) - base, q.z};
    }
}

// The position is the source number held in the layer's flags, so the order must not change.
// Sources 9 and 11 to 15 share the stored UVs with 0, and 10 shares the reflection with 2.
const MTL_tdpfn_UVSource MTL_gapfn_UVSources[16] = {
    MTL_UV_Geometry, MTL_UV_PerPoint, MTL_UV_Reflection,  MTL_UV_Facing,   MTL_UV_Specular,   MTL_UV_Keep,
    MTL_UV_Planar,   MTL_UV_Corners,  MTL_UV_DepthHeight, MTL_UV_Geometry, MTL_UV_Reflection, MTL_UV_Geometry,
    MTL_UV_Geometry, MTL_UV_Geometry, MTL_UV_Geometry,    MTL_UV_Geometry};

void MTL_GetPlanarUVMatrix(DISP_tdst_DisplayData* d, OBJ_tdst_GameObject* o, uint32_t params, MATH_tdst_Matrix* out)
{
    uint32_t p = params;
    // Space 0 would return false and leave the matrix all zero, so 0 and 1 both become 1.
    if (MTL_ul_GenSpace(p) < 2)
        p = (p & ~0xC0u) | 0x40u; // the object's global matrix
    MATH_tdst_Matrix m{};
    MTL_PlanarMatrix(d, o, p, &m);
    *out = m;
    // Transposes the three axes, reading from m because out is being overwritten; the other
    // members keep their copied values.
    out->st_X = {m.st_X.x, m.st_Y.x, m.st_Z.x};
    out->st_Y = {m.st_X.y, m.st_Y.y, m.st_Z.y};
    out->st_Z = {m.st_X.z, m.st_Y.z, m.st_Z.z};
}

void MTL_GenerateLayerUVs(GEO_tdst_Object* g, GEO_tdst_Element* e, MTL_tdst_Layer* l)
{
    DISP_tdst_DisplayData* d = DISP_gpst_Current;
    DISP_tdst_WorkBuffer* w = DISP_pst_Work(d);
    const uint32_t u = MTL_ul_UVSource(l->ul_Flags);
    const bool transform = !MTL_IsLayerUVIdentity(l);
    float m[6];
    // Only the corner generator sets this flag, so one left by an earlier layer must go first.
    d->ul_PassFlags &= ~DISP_C_Pass_SpriteCorners;
    // Such a layer uses the stored UVs whatever its source number, unless that is 10.
    if (l->w_Texture >= 0 && u != 10 && !MTL_b_LayerIsProcedural(l))
    {
        // The usual case: the driver applies the transform to the stored UVs.
        if (transform)
            MTL_ComputeLayerUVMatrix(l, m);
        PCVertexShaderState::SetTextureTransform(transform ? m : nullptr);
        d->ul_PassFlags &= ~DISP_C_Pass_UVPerPoint;
        w->pst_DriverUVs = MTL_GeometryUVs(g);
        return;
    }
    MTL_gapfn_UVSources[u](d, g, e, l->uw_GenParams, u == 10 ? 2 : 1);
    const DISP_tdst_UV* src = w->pst_DriverUVs.Get();
    if (!transform || !src)
        return;
    MTL_ComputeLayerUVMatrix(l, m);
    // The count must follow the flag the generator left, since it tells what the array is indexed
    // by.
    const int32_t n = MTL_WorkCount((d->ul_PassFlags & DISP_C_Pass_UVPerPoint) ? g->l_NbPoints : g->l_NbUVs);
    for (int32_t i = 0; i < n; i++)
    {
        // The source may be the work area itself; each entry is read whole before its own slot is
        // written, so working in place is fine.
        const DISP_tdst_UV s = src[i];
        // m[4] and m[5] are the offset. With m = {2, 0, 0, 1, 0.5, 0}, (0.25, 1) becomes (1, 1).
        w->ast_UV[i] = {m[0] * s.fU + m[2] * s.fV + m[4], m[1] * s.fU + m[3] * s.fV + m[5]};
    }
    w->pst_DriverUVs = w->ast_UV;
}
