// Explode mesh: the object is drawn as a copy of its mesh whose triangles
// fly apart from the mesh origin and fall.
#include "GEOstruct.h"
#include "GOBJtypes.h"
#include "MDFnoise.h"
#include "MDFprivate.h"
#include "MDFtransform.h"
#include "OBJgameobject.h"
#include "OBJstruct.h"
#include "PCClock.h"
#include "VISstruct.h"

namespace
{
GEO_tdst_Object* OwnMesh(const MDF_tdst_ExplodeMesh* d)
{
    return reinterpret_cast<GEO_tdst_Object*>(d->pst_SavedGraphic.Get());
}

MATH_tdst_Vector MeshPoint(const GEO_tdst_Object* mesh, uint16_t index)
{
    return index < mesh->l_NbPoints ? mesh->dst_Point[index] : MATH_tdst_Vector{0.0f, 0.0f, 0.0f};
}

uint32_t TrianglesOf(const GEO_tdst_Element& e)
{
    return e.l_NbTriangles > 0 && e.dst_Triangles ? static_cast<uint32_t>(e.l_NbTriangles) : 0u;
}

// Puts every exploded point back on the mesh point it was made from.
void ResetPoints(MDF_tdst_ExplodeMesh* d)
{
    const GEO_tdst_Object* mesh = OwnMesh(d);
    GEO_tdst_Object* x = d->pst_Exploded;
    // The graphic object may have been swapped since: only the mesh the
    // copy was made from can reset it.
    if (!mesh || GOBJ_ul_GetType(&mesh->st_Header) != GOBJ_C_Type_Geometry || !mesh->dst_Element ||
        mesh->l_NbElements != int32_t(d->ul_NumElements))
        return;
    uint32_t p = 0;
    for (uint32_t e = 0; e < d->ul_NumElements; e++)
    {
        const GEO_tdst_Element& element = mesh->dst_Element[e];
        for (uint32_t k = 0; k < TrianglesOf(element) && p + 3 <= d->ul_NumPoints; k++)
            for (int j = 0; j < 3; j++)
                x->dst_Point[p++] = MeshPoint(mesh, element.dst_Triangles[k].auw_Index[j]);
    }
}
} // namespace

void MDF_ExplodeMesh_Create(OBJ_tdst_GameObject* owner, MDF_tdst_Modifier* modifier, const void*)
{
    modifier->ul_Flags |= MDF_C_Flag_DisplayPass;
    modifier->p_Data = nullptr;
    GOBJ_tdst_Object* graphic = owner ? OBJ_GetGraphicObject(owner) : nullptr;
    if (!graphic || GOBJ_ul_GetType(graphic) != GOBJ_C_Type_Geometry)
        return;
    auto* mesh = reinterpret_cast<GEO_tdst_Object*>(graphic);
    const uint32_t elements = mesh->dst_Element && mesh->l_NbElements > 0 ? uint32_t(mesh->l_NbElements) : 0u;
    const uint32_t triangles = GEO_GetTriangleCount(mesh);
    // The copy's point indices are 16 bits wide.
    if (3 * uint64_t{triangles} > 0x10000)
        return;

    auto* d = static_cast<MDF_tdst_ExplodeMesh*>(MDF_p_AllocZero(sizeof(MDF_tdst_ExplodeMesh)));
    d->pst_SavedGraphic = graphic;
    d->ul_NumTriangles = triangles;
    d->ul_NumPoints = 3 * triangles;
    d->ul_NumElements = elements;
    d->f_Speed = 1.0f;
    d->f_Gravity = -0.5f;

    GEO_tdst_Object* x = GEO_Create(int32_t(d->ul_NumPoints), 0, int32_t(elements), 0);
    // The UVs are the mesh's own: shared, never freed here.
    nok::Free(x->dst_UV.Get());
    x->dst_UV = mesh->dst_UV;
    x->l_NbUVs = mesh->l_NbUVs;
    uint32_t first = 0;
    for (uint32_t e = 0; e < elements; e++)
    {
        const GEO_tdst_Element& from = mesh->dst_Element[e];
        GEO_tdst_Element& to = x->dst_Element[e];
        to.l_NbTriangles = int32_t(TrianglesOf(from));
        to.l_SubMaterial = from.l_SubMaterial;
        GEO_AllocTriangles(&to);
        for (uint32_t k = 0; k < TrianglesOf(from); k++, first += 3)
        {
            to.dst_Triangles[k] = from.dst_Triangles[k];
            MATH_tdst_Vector sum{0.0f, 0.0f, 0.0f};
            for (int j = 0; j < 3; j++)
            {
                to.dst_Triangles[k].auw_Index[j] = static_cast<uint16_t>(first + j);
                const MATH_tdst_Vector p = MeshPoint(mesh, from.dst_Triangles[k].auw_Index[j]);
                sum = {sum.x + p.x, sum.y + p.y, sum.z + p.z};
            }
            MATH_tdst_Vector n;
            MDF_NormalizeOrZero(&n, &sum);
            for (int j = 0; j < 3; j++)
                x->dst_PointNormal[first + j] = n;
        }
    }
    d->pst_Exploded = x;
    modifier->p_Data = d;
    ResetPoints(d);
}

// Frees the exploded copy and the block; the mesh's UVs stay with the mesh.
void MDF_ExplodeMesh_Destroy(MDF_tdst_Modifier* modifier)
{
    auto* d = static_cast<MDF_tdst_ExplodeMesh*>(modifier->p_Data);
    if (!d)
        return;
    if (GEO_tdst_Object* x = d->pst_Exploded)
    {
        x->dst_UV = nullptr;
        GEO_FreeData(x);
        nok::Free(x);
    }
    nok::Free(d);
    modifier->p_Data = nullptr;
}

void MDF_ExplodeMesh_Apply(MDF_tdst_Modifier* modifier, void*)
{
    auto* d = static_cast<MDF_tdst_ExplodeMesh*>(modifier->p_Data);
    VIS_tdst_Visual* visual = modifier->pst_Owner ? OBJ_pst_GetVisual(modifier->pst_Owner) : nullptr;
    if (!d || !visual)
        return;
    // Applied twice without an unapply between, the copy is already shown:
    // saving it would lose the object's own graphic object.
    if (visual->pst_Object.Get() != &d->pst_Exploded->st_Header)
        d->pst_SavedGraphic = visual->pst_Object;
    visual->pst_Object = &d->pst_Exploded->st_Header;

    const float t0 = d->f_ElapsedTime;
    const float t1 = t0 + g_PCClock.m_f_FrameSeconds;
    const float out = (t1 - t0) * d->f_Speed;
    const float fall = d->f_Gravity * (t1 * t1 - t0 * t0) * d->f_Speed;
    GEO_tdst_Object* x = d->pst_Exploded;
    for (uint32_t i = 0; i < d->ul_NumPoints; i++)
    {
        MATH_tdst_Vector& p = x->dst_Point[i];
        const MATH_tdst_Vector& n = x->dst_PointNormal[i];
        p = {p.x + n.x * out, p.y + n.y * out, p.z + n.z * out + fall};
    }
    d->f_ElapsedTime = t1;
}

void MDF_ExplodeMesh_Unapply(MDF_tdst_Modifier* modifier, void*)
{
    auto* d = static_cast<MDF_tdst_ExplodeMesh*>(modifier->p_Data);
    VIS_tdst_Visual* visual = modifier->pst_Owner ? OBJ_pst_GetVisual(modifier->pst_Owner) : nullptr;
    if (d && visual)
        visual->pst_Object = d->pst_SavedGraphic;
}

void MDF_ExplodeMesh_Reinit(MDF_tdst_Modifier* modifier)
{
    auto* d = static_cast<MDF_tdst_ExplodeMesh*>(modifier->p_Data);
    if (!d)
        return;
    d->f_ElapsedTime = 0.0f;
    ResetPoints(d);
}
