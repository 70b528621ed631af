// The one dynamic geometry every effect writes and draws, and the helpers the
// types build their vertices with.
#include <cstring>

#include "GFXprivate.h"
#include "OBJgameobject.h"
#include "VISstruct.h"
#include "Win32.h"
#include "ENGloop.h"

// Keeps one game object whose geometry the effects fill and draw in turn, with helpers for
// billboards and vectors. A caller reserves the sizes it needs, writes points, UVs, triangles and
// colours, then calls GFX_DrawShared. Capacities are tracked apart from the counts in use: a
// buffer is replaced only when a request exceeds it, while the counts follow the request. A
// replaced point, UV or colour buffer loses its contents and a kept one still holds earlier
// values, so an effect must write everything it draws.
OBJ_tdst_GameObject* GFX_gpst_SharedObject;
GOBJ_tdst_Object* GFX_gpst_SharedGeometry;

namespace
{
constexpr int32_t GFX_C_MaxElements = 64;
// Bytes in front of the colour count. With the 4-byte count after them, the colours start at byte
// 16.
constexpr uint32_t GFX_C_ColourHeader = 12;

struct GFX_tdst_Capacities
{
    int32_t l_Vertices;
    int32_t l_UVs;
    int32_t l_Elements;
    int32_t al_Triangles[GFX_C_MaxElements];
    uint8_t* puc_ColourBlock; // header, count, colours
    int32_t l_Colours;
};
GFX_tdst_Capacities GFX_gst_Cap;

uint32_t* GFX_ColourCount()
{
    return reinterpret_cast<uint32_t*>(GFX_gst_Cap.puc_ColourBlock + GFX_C_ColourHeader);
}

void GFX_AllocElementTriangles(GEO_tdst_Element* e, int32_t t)
{
    GFX_Free(e->dst_Triangles.Get());
    // Cleared before the allocation, which can throw, so the element is not left pointing at freed
    // triangles.
    e->dst_Triangles = nullptr;
    e->l_NbTriangles = t;
    e->dst_Triangles = static_cast<GEO_tdst_Triangle*>(
        GFX_p_AllocZero(sizeof(GEO_tdst_Triangle) * (uint64_t{1} + static_cast<uint32_t>(t))));
    e->dst_Triangles[t].ul_Flags = 0xFFFFFFFFu;
    e->pst_Strips = nullptr;
    e->p_DriverBuffer = nullptr;
}

// t must not exceed the element's capacity, since entry t becomes the end mark. The former mark is
// not erased here.
void GFX_SetElementCount(GEO_tdst_Element* e, int32_t t)
{
    e->l_NbTriangles = t;
    if (e->dst_Triangles)
        e->dst_Triangles[t].ul_Flags = 0xFFFFFFFFu;
}

void GFX_CreateShared(int32_t v, int32_t uv, int32_t e, int32_t t)
{
    std::memset(GFX_gst_Cap.al_Triangles, 0, sizeof(GFX_gst_Cap.al_Triangles));
    GEO_tdst_Object* g = GEO_Create(v, uv, e, 0);
    // Only element 0 gets its triangles here; the others have a recorded capacity of 0 until
    // GFX_ReserveElementTriangles is called for them.
    GFX_AllocElementTriangles(&g->dst_Element[0], t);
    OBJ_tdst_GameObject* o = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_Visu);
    OBJ_pst_GetVisual(o)->pst_Object = GOBJ_AddRef(&g->st_Header);
    GFX_gpst_SharedObject = o;
    GFX_gpst_SharedGeometry = &g->st_Header;
    GFX_gst_Cap.l_Vertices = v;
    GFX_gst_Cap.l_UVs = uv;
    GFX_gst_Cap.l_Elements = e;
    GFX_gst_Cap.al_Triangles[0] = t;
}
} // namespace

GEO_tdst_Object* GFX_Geo()
{
    // The global points at st_Header, so this cast needs the header to stay the first member of
    // GEO_tdst_Object. The result is null while no shared object exists.
    return reinterpret_cast<GEO_tdst_Object*>(GFX_gpst_SharedGeometry);
}

uint32_t* GFX_Colours()
{
    return GFX_ColourCount() + 1;
}

void GFX_ReserveSharedGeometry(int32_t v, int32_t uv, int32_t e, int32_t t, int32_t colours)
{
    if (v <= 0)
        return;
    e = e < 1 ? 1 : (e > GFX_C_MaxElements ? GFX_C_MaxElements : e);
    uv = uv < 0 ? 0 : uv;
    t = t < 0 ? 0 : t;
    // For v = 4 the block takes 12 + 4 + 16 = 32 bytes.
    if (colours && GFX_gst_Cap.l_Colours < v)
    {
        GFX_Free(GFX_gst_Cap.puc_ColourBlock);
        GFX_gst_Cap.puc_ColourBlock =
            static_cast<uint8_t*>(GFX_p_AllocZero(GFX_C_ColourHeader + 4 + uint64_t{4} * static_cast<uint32_t>(v)));
        GFX_gst_Cap.l_Colours = v;
    }
    if (colours)
        *GFX_ColourCount() = static_cast<uint32_t>(v);
    if (!GFX_gpst_SharedObject)
        GFX_CreateShared(v, uv, e, t);
    else
    {
        GEO_tdst_Object* g = GFX_Geo();
        if (v > GFX_gst_Cap.l_Vertices)
        {
            GFX_Free(g->dst_Point.Get());
            GFX_Free(g->dst_PointNormal.Get());
            g->dst_Point = static_cast<MATH_tdst_Vector*>(GFX_p_AllocZero(uint64_t{12} * static_cast<uint32_t>(v)));
            g->dst_PointNormal =
                static_cast<MATH_tdst_Vector*>(GFX_p_AllocZero(uint64_t{12} * static_cast<uint32_t>(v)));
            GFX_gst_Cap.l_Vertices = v;
        }
        g->l_NbPoints = v;
        if (uv > GFX_gst_Cap.l_UVs)
        {
            GFX_Free(g->dst_UV.Get());
            g->dst_UV = static_cast<GEO_tdst_UV*>(GFX_p_AllocZero(uint64_t{8} * static_cast<uint32_t>(uv)));
            GFX_gst_Cap.l_UVs = uv;
        }
        g->l_NbUVs = uv;
        if (e > GFX_gst_Cap.l_Elements)
        {
            auto* a = static_cast<GEO_tdst_Element*>(GFX_p_AllocZero(20u * static_cast<uint32_t>(e)));
            // The elements are carried over because they hold the triangle pointers whose sizes
            // al_Triangles records.
            std::memcpy(a, g->dst_Element.Get(),
                        sizeof(GEO_tdst_Element) * static_cast<size_t>(GFX_gst_Cap.l_Elements));
            GFX_Free(g->dst_Element.Get());
            g->dst_Element = a;
            GFX_gst_Cap.l_Elements = e;
        }
        g->l_NbElements = e;
        if (t > GFX_gst_Cap.al_Triangles[0])
        {
            GFX_AllocElementTriangles(&g->dst_Element[0], t);
            GFX_gst_Cap.al_Triangles[0] = t;
        }
        GFX_SetElementCount(&g->dst_Element[0], t);
    }
    // This points at the count, not at the first colour. It is set on each call because the block
    // may have moved, and nulled without colours so that earlier ones are not used.
    GFX_Geo()->dul_Colors = colours ? GFX_ColourCount() : nullptr;
}

void GFX_ReserveMesh(int32_t v, int32_t uv, int32_t t, int32_t colours)
{
    GFX_ReserveSharedGeometry(v, uv, 1, t, colours);
}

void GFX_ReserveElementTriangles(int32_t i, int32_t t)
{
    GEO_tdst_Object* g = GFX_Geo();
    if (!g || i < 0 || i >= g->l_NbElements || t < 0)
        return;
    GEO_tdst_Element* e = &g->dst_Element[i];
    // The null test matters for t = 0 on a fresh element: 0 < 0 is false, but the end mark still
    // needs a block.
    if (GFX_gst_Cap.al_Triangles[i] < t || !e->dst_Triangles)
    {
        GFX_AllocElementTriangles(e, t);
        GFX_gst_Cap.al_Triangles[i] = t;
    }
    GFX_SetElementCount(e, t);
}

void GFX_ReleaseSharedObject()
{
    if (GFX_gpst_SharedObject)
    {
        GEO_tdst_Object* g = GFX_Geo();
        // This pointer leads inside the colour block, which is freed separately below, so it is
        // detached before the object is removed.
        g->dul_Colors = nullptr;
        // Back to the allocated number, so the removal also sees elements beyond the last request.
        g->l_NbElements = GFX_gst_Cap.l_Elements;
        // The effect's material is not the shared object's to release.
        OBJ_pst_GetVisual(GFX_gpst_SharedObject)->pst_Material = nullptr;
        OBJ_GameObject_Remove(GFX_gpst_SharedObject, 0);
        GFX_gpst_SharedObject = nullptr;
        GFX_gpst_SharedGeometry = nullptr;
    }
    GFX_Free(GFX_gst_Cap.puc_ColourBlock);
    // With all capacities at zero the next reservation builds everything anew.
    GFX_gst_Cap = {};
}

// Nothing is range-checked: element e and triangle t must be reserved first. Indices are cut to 16
// bits, so 65535 is the highest usable one.
void GFX_SetTriangle(int32_t e, int32_t t, int32_t a, int32_t b, int32_t c, int32_t ua, int32_t ub, int32_t uc)
{
    GEO_tdst_Triangle& r = GFX_Geo()->dst_Element[e].dst_Triangles[t];
    r.auw_Index[0] = static_cast<uint16_t>(a);
    r.auw_Index[1] = static_cast<uint16_t>(b);
    r.auw_Index[2] = static_cast<uint16_t>(c);
    r.auw_UV[0] = static_cast<uint16_t>(ua);
    r.auw_UV[1] = static_cast<uint16_t>(ub);
    r.auw_UV[2] = static_cast<uint16_t>(uc);
    // This also wipes an end mark left by a smaller count: in a kept buffer, going from 2
    // triangles to 6 leaves the old mark on entry 2 until it is written here.
    r.ul_Flags = 0;
}

void GFX_SetQuadUVs(int32_t uv)
{
    GEO_tdst_UV* u = GFX_Geo()->dst_UV.Get() + uv;
    u[0] = {0.0f, 0.0f};
    u[1] = {1.0f, 0.0f};
    u[2] = {1.0f, 1.0f};
    u[3] = {0.0f, 1.0f};
}

// The two triangles share the diagonal from the first to the third corner: v = 4 gives (4, 5, 6)
// and (4, 6, 7). The next quad can start at t + 2.
void GFX_SetQuadTriangles(int32_t e, int32_t t, int32_t v, int32_t uv)
{
    GFX_SetTriangle(e, t, v, v + 1, v + 2, uv, uv + 1, uv + 2);
    GFX_SetTriangle(e, t + 1, v, v + 2, v + 3, uv, uv + 2, uv + 3);
}

void GFX_DrawShared(uint32_t clearMask, uint32_t setMask)
{
    DISP_tdst_DisplayData* d = DISP_gpst_Current;
    const uint32_t saved = d->ul_CurrentDrawMask;
    // Set bits win over cleared ones: 0x0F with clearMask 0x03 and setMask 0x10 draws with 0x1C.
    // The saved mask is put back after the draw.
    d->ul_CurrentDrawMask = (saved & ~clearMask) | setMask;
    // The pass may have begun before the first reservation made the object.
    d->pst_CurrentGameObject = GFX_gpst_SharedObject;
    const GOBJ_tdst_TypeRow* row = GFX_gpst_SharedGeometry->pst_Type;
    if (row && row->pfn_Draw)
        row->pfn_Draw(GFX_gpst_SharedObject);
    d->ul_CurrentDrawMask = saved;
}

const VIEW_tdst_Camera* GFX_Camera()
{
    return &DISP_gpst_Current->st_Camera;
}

void GFX_Viewport(float* x, float* y, float* w, float* h)
{
    // Width and height are written first because the corner is worked out from them: a centre of
    // 320 and a width of 640 give x = 0.
    const VIEW_tdst_Camera* c = GFX_Camera();
    *w = c->f_ScreenWidth;
    *h = c->f_ScreenHeight;
    *x = c->f_CenterX - *w * 0.5f;
    *y = c->f_CenterY - *h * 0.5f;
}

bool GFX_EngineRuns()
{
    return ENG_gi_LoopRunning != 0;
}

bool GFX_OwnerDisplayed(const GFX_tdst_Effect* e)
{
    const OBJ_tdst_GameObject* o = e->pst_Owner;
    return !o || o->uc_DisplayLevel != 0;
}

const MATH_tdst_Vector* GFX_OwnerPosition(const GFX_tdst_Effect* e)
{
    const OBJ_tdst_GameObject* o = e->pst_Owner;
    // Points into the owner's matrix, so the value follows that matrix and lasts no longer than it
    // does.
    return o && o->pst_Matrices ? &OBJ_pst_GetGlobalMatrix(o)->st_T : nullptr;
}

void GFX_BillboardAxes(GFX_tdst_Billboard* a)
{
    const VIEW_tdst_Camera* c = GFX_Camera();
    const MATH_tdst_Vector& h = c->st_Matrix.st_X;
    const MATH_tdst_Vector& v = c->st_Matrix.st_Y;
    // One over the square root of two brings the diagonals of two perpendicular unit axes back to
    // length 1. The eight directions lie 45 degrees apart, entries 4 to 7 being the opposites of 0
    // to 3.
    constexpr float k = 0.70710677f;
    a->ast_Dir[0] = h;
    a->ast_Dir[1] = {(h.x + v.x) * k, (h.y + v.y) * k, (h.z + v.z) * k};
    a->ast_Dir[2] = v;
    a->ast_Dir[3] = {(v.x - h.x) * k, (v.y - h.y) * k, (v.z - h.z) * k};
    for (int32_t i = 0; i < 4; i++)
        VEC_Scale(&a->ast_Dir[i + 4], &a->ast_Dir[i], -1.0f);
}

void GFX_BillboardQuad(const GFX_tdst_Billboard* a, int32_t v, const MATH_tdst_Vector* p, float s, uint8_t r,
                       uint32_t colour)
{
    // The angle r covers a full turn in 256 steps but is rounded down to one of eight directions,
    // and B lies 90 degrees further on. For r = 200, k is 6 and B is entry (6 + 2) & 7 = 0. The
    // corners are p plus or minus s times A + B and A - B, so each side is 2s long.
    const int32_t k = r / 32;
    const MATH_tdst_Vector& A = a->ast_Dir[k];
    const MATH_tdst_Vector& B = a->ast_Dir[(k + 2) & 7];
    MATH_tdst_Vector sum, diff;
    VEC_Add(&sum, &A, &B);
    VEC_Sub(&diff, &A, &B);
    MATH_tdst_Vector* pt = GFX_Geo()->dst_Point.Get() + v;
    VEC_AddScaled(&pt[0], p, &sum, s);
    VEC_AddScaled(&pt[1], p, &diff, s);
    VEC_AddScaled(&pt[2], p, &sum, -s);
    VEC_AddScaled(&pt[3], p, &diff, -s);
    uint32_t* c = GFX_Colours() + v;
    c[0] = c[1] = c[2] = c[3] = colour;
}

void GFX_NearestOnSegment(MATH_tdst_Vector* out, const MATH_tdst_Vector* a, const MATH_tdst_Vector* b,
                          const MATH_tdst_Vector* p)
{
    MATH_tdst_Vector ab, ap;
    VEC_Sub(&ab, b, a);
    VEC_Sub(&ap, p, a);
    const float l = VEC_Dot(&ab, &ab);
    // t is the projection as a fraction of the segment: from (0,0,0) to (10,0,0), the point
    // (4,3,0) gives 40 / 100 = 0.4. Values outside 0 to 1 are clamped to an end, and a segment of
    // no length yields a.
    float t = l > 0.0f ? VEC_Dot(&ap, &ab) / l : 0.0f;
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    VEC_AddScaled(out, a, &ab, t);
}

void VEC_SetLength(MATH_tdst_Vector* dst, const MATH_tdst_Vector* src, float length)
{
    const float l2 = VEC_Dot(src, src);
    // A zero vector has no direction and stays zero instead of dividing by 0. For (3,4,0) and
    // length 10, k is 10 / 5 = 2, giving (6,8,0).
    const float k = l2 > 0.0f ? length / MTH_Sqrt(l2) : 0.0f;
    VEC_Scale(dst, src, k);
}

bool VEC_IsNull(const MATH_tdst_Vector* v)
{
    uint32_t b[3];
    std::memcpy(b, v, 12);
    // Masking the sign bit makes -0.0 count as zero. The test is exact, with no tolerance: a tiny
    // non-zero component is enough for false.
    return ((b[0] | b[1] | b[2]) & 0x7FFFFFFFu) == 0;
}
