// Cobs: their release, their shapes, and the cobs added while the game runs.
#include <cstring>

#include "COLinit.h"
#include "COLlineevt.h"
#include "COLload.h"
#include "COLstruct.h"
#include "COLvec.h"
#include "GEOcollision.h"
#include "LOAdefs.h"
#include "Math/MATHmatrix.h"
#include "OBJstruct.h"
#include "PCApp.h"
#include "VISstruct.h"
#include "base/memory/Allocator.h"

// A triangle mesh gets 0 along with unknown kinds, because its data is a tree of separately
// allocated arrays with no single fixed size.
uint32_t COL_ShapeSize(uint8_t kind)
{
    switch (kind)
    {
    case COL_C_Box:
        return sizeof(COL_tdst_Box);
    case COL_C_Sphere:
        return sizeof(COL_tdst_Sphere);
    case COL_C_Cylinder:
        return sizeof(COL_tdst_Cylinder);
    default:
        return 0;
    }
}

// Drops one user of a shared table. A count of 2 falls to 1 and the table stays; a count of 1
// falls to 0 and it is freed. A count already at 0 means nobody was ever counted, so the table is
// freed at once instead of wrapping below zero.
void COL_FreeMaterialTable(COL_tdst_GameMaterialTable* table)
{
    if (!table || (table->ul_UserCount != 0 && --table->ul_UserCount != 0))
        return;
    // The loader must forget the address before the memory is given back, or a later load of the
    // same key could be handed a freed table.
    LOA_DeleteAddress(host::Addr32(table));
    nok::Free(table->pul_Ids.Get());
    nok::Free(table->pst_Materials.Get());
    nok::Free(table);
}

// Frees from the innermost arrays outwards: the triangle lists are reachable only through the
// boxes, so the box array has to go last.
void COL_FreePartition(COL_tdst_MeshPartition* partition)
{
    if (!partition)
        return;
    for (int32_t b = 0; b < partition->l_NbBoxes; b++)
    {
        COL_tdst_PartitionBox& box = partition->pst_Boxes.Get()[b];
        for (int32_t l = 0; l < box.l_NbLists; l++)
            nok::Free(box.pst_Lists.Get()[l].puw_Triangles.Get());
        nok::Free(box.pst_Lists.Get());
    }
    nok::Free(partition->pst_Boxes.Get());
    nok::Free(partition);
}

void COL_FreeMesh(COL_tdst_TriangleMesh* mesh)
{
    if (!mesh)
        return;
    // The element array is tested on each pass because a partly built mesh may have a count but no
    // array.
    for (uint32_t e = 0; mesh->pst_Elements && e < mesh->ul_NbElements; e++)
        nok::Free(mesh->pst_Elements.Get()[e].pst_Triangles.Get());
    nok::Free(mesh->pst_Elements.Get());
    nok::Free(mesh->pst_FaceNormals.Get());
    nok::Free(mesh->pst_Points.Get());
    nok::Free(mesh->pst_SavedPoints.Get());
    COL_FreePartition(mesh->pst_Partition);
    nok::Free(mesh);
}

// The use count is not looked at here, so the caller must know that no map names the cob any more.
// The material table is shared and merely loses a user, while the mesh or shape belongs to the cob
// and goes with it.
void COL_FreeCob(COL_tdst_Cob* cob)
{
    if (!cob)
        return;
    COL_FreeLineEvtList(cob->pst_LineEvts);
    COL_ReleaseCobMaterials(cob);
    // The kind decides how p_KindData is read, so it must still match the data when the cob is
    // freed.
    if (cob->uc_Kind == COL_C_TriangleMesh)
        COL_FreeCobMesh(cob);
    else
        COL_FreeCobShape(cob);
    nok::Free(cob);
}

void COL_ReleaseCobMaterials(COL_tdst_Cob* cob)
{
    if (!cob)
        return;
    COL_FreeMaterialTable(cob->pst_MaterialTable);
    // Clearing the pointer makes a second call harmless: the table's count cannot be taken down
    // twice for one cob.
    cob->pst_MaterialTable = nullptr;
    cob->uc_Flags &= ~COL_C_Cob_HasMaterials;
}

void COL_FreeCobMesh(COL_tdst_Cob* cob)
{
    if (!cob || cob->uc_Kind != COL_C_TriangleMesh)
        return;
    COL_FreeMesh(COL_pst_GetMesh(cob));
    cob->p_KindData = nullptr;
}

// Frees both levels, the shape and then the primitive that points at it. The caller picks this for
// kinds other than the triangle mesh, as the kind is not tested here.
void COL_FreeCobShape(COL_tdst_Cob* cob)
{
    COL_tdst_CobPrimitive* primitive = cob ? COL_pst_GetPrimitive(cob) : nullptr;
    if (!primitive)
        return;
    nok::Free(primitive->p_Shape.Get());
    nok::Free(primitive);
    cob->p_KindData = nullptr;
}

// The points stay owned by the mesh and are valid only as long as it is. The count is written even
// when null is returned, so it must not be null itself.
const MATH_tdst_Vector* COL_GetCobMeshPoints(const COL_tdst_Cob* cob, uint32_t* count)
{
    const COL_tdst_TriangleMesh* mesh = cob ? COL_pst_GetMesh(cob) : nullptr;
    *count = mesh ? mesh->ul_NbPoints : 0;
    return mesh ? mesh->pst_Points.Get() : nullptr;
}

// Replaces the shape of a cob that already has a primitive. The centre given wins over the
// source's, which wins over the origin; the radius comes from the source or is 1. A source that is
// no sphere gives only its flags.
void COL_SetSphereCob(COL_tdst_Cob* cob, const COL_tdst_Cob* source, const MATH_tdst_Vector* centre)
{
    COL_tdst_CobPrimitive* primitive = COL_pst_GetPrimitive(cob);
    cob->uc_Kind = COL_C_Sphere;
    auto* sphere =
        static_cast<COL_tdst_Sphere*>(Allocator::MallocOrThrow(nok::GetMainAllocator(), sizeof(COL_tdst_Sphere)));
    const COL_tdst_Sphere* from = nullptr;
    if (source && source->uc_Kind == COL_C_Sphere && COL_pst_GetPrimitive(source))
        from = reinterpret_cast<const COL_tdst_Sphere*>(COL_pst_GetPrimitive(source)->p_Shape.Get());
    sphere->f_Radius = from ? from->f_Radius : 1.0f;
    sphere->st_Center = centre ? *centre : (from ? from->st_Center : MATH_tdst_Vector{0.0f, 0.0f, 0.0f});
    if (source)
        cob->uc_Flags = source->uc_Flags;
    // The old shape is freed only now, after the radius and centre have been read, so source may
    // be the cob itself.
    nok::Free(primitive->p_Shape.Get());
    primitive->p_Shape = reinterpret_cast<uint8_t*>(sphere);
}

// Without a geometry, the one shown by the object's visual is used. The object's matrix goes along
// so that its scale ends up in the points. On 0 the cob is left as it was.
int32_t COL_SetMeshCobFromGeometry(const OBJ_tdst_GameObject* o, COL_tdst_Cob* cob, const GOBJ_tdst_Object* geometry)
{
    if (!geometry && (o->ul_IdentityFlags & OBJ_C_IdentityFlag_Visu))
        if (const VIS_tdst_Visual* visual = OBJ_pst_GetVisual(o))
            geometry = visual->pst_Object;
    GEO_tdst_CollisionSource from;
    return geometry && GEO_GetCollisionSource(geometry, &from) &&
                   COL_SetMeshCobFromSource(cob, &from, OBJ_pst_GetGlobalMatrix(o))
               ? 1
               : 0;
}

// Builds a complete mesh of its own, so the source may go away afterwards. The cob is written only
// at the end, and its previous p_KindData is overwritten without being freed: pass a cob that
// holds none.
int32_t COL_SetMeshCobFromSource(COL_tdst_Cob* cob, const GEO_tdst_CollisionSource* source,
                                 const MATH_tdst_Matrix* matrix)
{
    if (!source || source->ul_NbPoints == 0 || source->ul_NbElements == 0)
        return 0;
    // Memory comes back zeroed, and a size of 0 gives null, as for an element without triangles.
    auto alloc = [](uint64_t size)
    {
        void* p = size ? Allocator::MallocOrThrow(nok::GetMainAllocator(), static_cast<uint32_t>(size)) : nullptr;
        if (p)
            std::memset(p, 0, static_cast<size_t>(size));
        return p;
    };
    auto* mesh = static_cast<COL_tdst_TriangleMesh*>(alloc(sizeof(COL_tdst_TriangleMesh)));
    mesh->ul_NbPoints = source->ul_NbPoints;
    auto* points = static_cast<MATH_tdst_Vector*>(alloc(uint64_t{source->ul_NbPoints} * sizeof(MATH_tdst_Vector)));
    MATH_tdst_Vector scale = {1.0f, 1.0f, 1.0f};
    const bool scaled = matrix && (matrix->ul_Type & MATH_Cul_Scale);
    if (scaled)
        MATH_GetScale(&scale, matrix);
    for (uint32_t i = 0; i < source->ul_NbPoints; i++)
    {
        const MATH_tdst_Vector& p = source->pst_Points[i];
        // Scale is baked into the points. With a scale of (2, 1, 1), the point (3, 4, 5) is stored
        // as (6, 4, 5); a later change of the object's scale does not reach them.
        points[i] = scaled ? MATH_tdst_Vector{p.x * scale.x, p.y * scale.y, p.z * scale.z} : p;
    }
    mesh->pst_Points = points;

    mesh->ul_NbElements = source->ul_NbElements;
    auto* elements =
        static_cast<COL_tdst_MeshElement*>(alloc(uint64_t{source->ul_NbElements} * sizeof(COL_tdst_MeshElement)));
    uint32_t nbTriangles = 0;
    for (uint32_t e = 0; e < source->ul_NbElements; e++)
    {
        const GEO_tdst_CollisionElement& from = source->pst_Elements[e];
        COL_tdst_MeshElement& to = elements[e];
        to.uw_NbTriangles = static_cast<uint16_t>(from.ul_NbTriangles);
        to.ul_MaterialId = from.ul_MaterialIndex;
        auto* triangles =
            static_cast<COL_tdst_MeshTriangle*>(alloc(uint64_t{to.uw_NbTriangles} * sizeof(COL_tdst_MeshTriangle)));
        for (uint32_t t = 0; t < to.uw_NbTriangles; t++)
        {
            // The stride counts 16-bit words, not bytes: with a stride of 6, triangle 2 starts at
            // word 12. Only the first three words of a record, the point indices, are taken.
            const uint16_t* record = from.puw_Triangles + uint64_t{t} * from.ul_TriangleStride;
            std::memcpy(triangles[t].auw_Index, record, 3 * sizeof(uint16_t));
            // Every neighbour starts as 0xFFFF; COL_AddCob has them computed once the mesh is
            // complete.
            std::memset(triangles[t].auw_Neighbour, 0xFF, sizeof triangles[t].auw_Neighbour);
        }
        to.pst_Triangles = triangles;
        nbTriangles += to.uw_NbTriangles;
    }
    mesh->pst_Elements = elements;

    mesh->ul_NbFaceNormals = nbTriangles;
    auto* normals = static_cast<MATH_tdst_Vector*>(alloc(uint64_t{nbTriangles} * sizeof(MATH_tdst_Vector)));
    // Normals form one run over all elements. With elements of 2 and 3 triangles, the second
    // element's first normal is number 2. A skipped triangle still advances g, so its slot stays
    // zero and later ones keep their place.
    uint32_t g = 0;
    for (uint32_t e = 0; e < mesh->ul_NbElements; e++)
        for (uint32_t t = 0; t < elements[e].uw_NbTriangles; t++, g++)
        {
            const uint16_t* i = elements[e].pst_Triangles.Get()[t].auw_Index;
            // Indices past the points give no normal.
            if (i[0] >= mesh->ul_NbPoints || i[1] >= mesh->ul_NbPoints || i[2] >= mesh->ul_NbPoints)
                continue;
            const MATH_tdst_Vector n =
                colv::Cross(colv::Sub(points[i[1]], points[i[0]]), colv::Sub(points[i[2]], points[i[0]]));
            normals[g] = colv::Unit(n);
        }
    mesh->pst_FaceNormals = normals;
    cob->uc_Kind = COL_C_TriangleMesh;
    cob->p_KindData = reinterpret_cast<uint8_t*>(mesh);
    return 1;
}

// The source is read as a cob for a sphere and as a geometry for any other kind, which always
// becomes a triangle mesh; the centre then goes unused. The object must already have a map.
void COL_AddCob(OBJ_tdst_GameObject* o, uint8_t kind, const void* source, const MATH_tdst_Vector* centre)
{
    COL_tdst_ColMap* map = o->pst_Extended->pst_Col->pst_ColMap;
    if (map->uc_NbCobs >= COL_C_MaxCobs)
        PCApp_Assert(0, "Libraries/ENGine/Sources/COLlision/COLcob", 459, "map->uc_NbCobs < 8",
                     "Sorry, Max number of Cobs reached", nullptr, 1);

    auto* cob = static_cast<COL_tdst_Cob*>(Allocator::MallocOrThrow(nok::GetMainAllocator(), sizeof(COL_tdst_Cob)));
    *cob = {};
    if (kind == COL_C_Sphere)
    {
        auto* primitive = static_cast<COL_tdst_CobPrimitive*>(
            Allocator::MallocOrThrow(nok::GetMainAllocator(), sizeof(COL_tdst_CobPrimitive)));
        *primitive = {};
        cob->uc_Kind = COL_C_Sphere;
        cob->p_KindData = reinterpret_cast<uint8_t*>(primitive);
        COL_SetSphereCob(cob, static_cast<const COL_tdst_Cob*>(source), centre);
    }
    else
    {
        if (!COL_SetMeshCobFromGeometry(o, cob, static_cast<const GOBJ_tdst_Object*>(source)))
        {
            // The map has not been touched yet, so giving up here leaves its cobs as they were.
            nok::Free(cob);
            return;
        }
        COL_Mesh_ComputeNeighbours(cob);
    }

    const uint32_t n = map->uc_NbCobs;
    // The slot array is exactly as long as the count, so it is rebuilt for each cob: with 2 cobs,
    // 12 bytes are allocated, 8 copied and the new cob goes into slot 2.
    auto* slots = static_cast<Ptr32<COL_tdst_Cob>*>(
        Allocator::MallocOrThrow(nok::GetMainAllocator(), (n + 1) * sizeof(uint32_t)));
    // The first cob may find a null array, which must not be handed to memcpy.
    if (n)
        std::memcpy(slots, map->ppst_Cobs.Get(), n * sizeof(uint32_t));
    slots[n] = cob;
    nok::Free(map->ppst_Cobs.Get());
    map->ppst_Cobs = slots;
    map->uc_NbCobs = static_cast<uint8_t>(n + 1);
    // The new cob starts at 0, so this counts the map as its first user.
    cob->uw_UseCount++;
}
