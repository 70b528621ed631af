// Triangle meshes: neighbours across edges and the box partition that the
// mesh tests walk instead of every triangle.
#include <algorithm>
#include <cstring>

#include "COLinit.h"
#include "COLinter.h"
#include "COLload.h"
#include "COLvec.h"
#include "OBJstruct.h"
#include "base/memory/Allocator.h"

using namespace colv;

namespace
{
// Spare boxes allocated beyond the need, so that not every split has to move the array.
constexpr int32_t kRoomAhead = 50;
// Used in two ways: COL_MeshPartition_BuildCob passes over a mesh with fewer triangles, and splits
// a box with more. At exactly 75 a mesh is partitioned but a box is left whole.
constexpr uint32_t kSplitAbove = 75;

// Zeroed memory without constructors; a count of zero gives null, so an empty list has no array.
template <class T> T* AllocArray(uint64_t count)
{
    if (count == 0)
        return nullptr;
    const uint64_t size = count * sizeof(T);
    void* p = Allocator::MallocOrThrow(nok::GetMainAllocator(), static_cast<uint32_t>(size));
    std::memset(p, 0, static_cast<size_t>(size));
    return static_cast<T*>(p);
}

bool HasIndex(const COL_tdst_MeshTriangle& t, uint16_t index)
{
    return t.auw_Index[0] == index || t.auw_Index[1] == index || t.auw_Index[2] == index;
}

// A triangle lying in several boxes counts in each of them, so the sum over the boxes can exceed
// the total of the mesh.
uint32_t TrianglesOf(const COL_tdst_PartitionBox& box)
{
    uint32_t n = 0;
    for (int32_t l = 0; l < box.l_NbLists; l++)
        n += box.pst_Lists.Get()[l].uw_NbTriangles;
    return n;
}

// Only the first cob of the map is looked at. cob is set as soon as that one exists, even if it
// has no mesh, so callers go by the return value.
COL_tdst_TriangleMesh* FirstMeshOf(const OBJ_tdst_GameObject* o, COL_tdst_Cob** cob)
{
    if (!(o->ul_IdentityFlags & OBJ_C_IdentityFlag_ColMap) || !o->pst_Extended || !o->pst_Extended->pst_Col)
        return nullptr;
    const COL_tdst_ColMap* map = o->pst_Extended->pst_Col->pst_ColMap;
    if (!map || !map->ppst_Cobs || map->uc_NbCobs == 0 || !map->ppst_Cobs.Get()[0])
        return nullptr;
    *cob = map->ppst_Cobs.Get()[0];
    return COL_pst_GetMesh(*cob);
}
} // namespace

// Compares each triangle with the others across all elements, so the time grows with the square of
// their number. Edges are matched by point index and not by position: two points at the same place
// with different indices do not join.
void COL_Mesh_ComputeNeighbours(COL_tdst_Cob* cob)
{
    COL_tdst_TriangleMesh* mesh = COL_pst_GetMesh(cob);
    if (!mesh)
        return;
    const COL_tdst_MeshElement* elements = mesh->pst_Elements;
    uint32_t gT = 0;
    for (uint32_t eT = 0; eT < mesh->ul_NbElements; eT++)
        for (uint32_t iT = 0; iT < elements[eT].uw_NbTriangles; iT++, gT++)
        {
            COL_tdst_MeshTriangle& t = elements[eT].pst_Triangles.Get()[iT];
            std::memset(t.auw_Neighbour, 0xFF, sizeof t.auw_Neighbour);
            bool found[3] = {false, false, false};
            // Counts triangles across elements in the same order as gT; this global number is what
            // a neighbour entry stores.
            uint32_t g = 0;
            for (uint32_t eU = 0; eU < mesh->ul_NbElements && !(found[0] && found[1] && found[2]); eU++)
                for (uint32_t iU = 0; iU < elements[eU].uw_NbTriangles; iU++, g++)
                {
                    if (g == gT)
                        continue;
                    const COL_tdst_MeshTriangle& u = elements[eU].pst_Triangles.Get()[iU];
                    const bool fa = HasIndex(u, t.auw_Index[0]);
                    const bool fb = HasIndex(u, t.auw_Index[1]);
                    const bool fc = HasIndex(u, t.auw_Index[2]);
                    // Exactly two shared corners make a neighbour. Edge 0 joins corners 0 and 1,
                    // edge 1 corners 0 and 2, edge 2 corners 1 and 2: triangle 4, 7, 9 against 9,
                    // 4, 2 shares corners 0 and 2, hence edge 1. A later match on the same edge
                    // replaces the earlier one until all three are found.
                    if (fa + fb + fc == 2)
                    {
                        const int edge = (fa && fb) ? 0 : (fa && fc ? 1 : 2);
                        t.auw_Neighbour[edge] = static_cast<uint16_t>(g);
                        found[edge] = true;
                        if (found[0] && found[1] && found[2])
                            break;
                    }
                }
        }
}

// The triangle number is local to the element. The results point into the mesh's own points, and
// no index is checked here.
void COL_Mesh_GetTriangleVertices(const COL_tdst_TriangleMesh* mesh, uint32_t element, uint32_t triangle,
                                  const MATH_tdst_Vector* vertices[3])
{
    const COL_tdst_MeshTriangle& t = mesh->pst_Elements.Get()[element].pst_Triangles.Get()[triangle];
    for (int i = 0; i < 3; i++)
        vertices[i] = &mesh->pst_Points.Get()[t.auw_Index[i]];
}

// Replaces box r by 2, 4 or 8 children in place and returns 1, or returns 0 with nothing changed
// if no axis is chosen. Mask bit 0x1 halves z, 0x2 halves y and 0x4 halves x; a mask of 0 lets the
// size of the box decide.
int32_t COL_MeshPartition_SplitBox(COL_tdst_TriangleMesh* mesh, int32_t r, uint32_t mask)
{
    COL_tdst_MeshPartition* partition = mesh->pst_Partition;
    // A copy, since the array may be replaced below and slot r is overwritten by the first child.
    const COL_tdst_PartitionBox parent = partition->pst_Boxes.Get()[r];
    const float dx = parent.st_Max.x - parent.st_Min.x;
    const float dy = parent.st_Max.y - parent.st_Min.y;
    const float dz = parent.st_Max.z - parent.st_Min.z;
    // Axes more than 1.5 times as long as one of the others come first. A box of 4 by 4 by 1 gives
    // x and y, mask 0x6, so four children. A cube of side 3 has no such axis, and the fallback
    // takes all three, so eight.
    if (mask == 0)
    {
        if ((dz > 1.5f * dx || dz > 1.5f * dy) && dz > 2.0f)
            mask |= 0x1;
        if ((dy > 1.5f * dx || dy > 1.5f * dz) && dy > 1.0f)
            mask |= 0x2;
        if ((dx > 1.5f * dy || dx > 1.5f * dz) && dx > 1.0f)
            mask |= 0x4;
        if (mask == 0)
            mask = (dz > 2.0f ? 0x1 : 0) | (dy > 1.0f ? 0x2 : 0) | (dx > 1.0f ? 0x4 : 0);
    }
    if (mask == 0)
        return 0;

    // The bit of the child's index that picks the lower half, per axis x, y, z.
    static const int kSelect[8][3] = {
        {-1, -1, -1}, {-1, -1, 0}, {-1, 0, -1}, {-1, 1, 0}, {0, -1, -1}, {0, -1, 1}, {1, 0, -1}, {0, 1, 2},
    };
    const int32_t nbChildren = 1 << ((mask & 1) + ((mask >> 1) & 1) + ((mask >> 2) & 1));
    const int32_t newCount = partition->l_NbBoxes + nbChildren - 1;
    if (newCount > partition->l_Capacity)
    {
        auto* boxes = AllocArray<COL_tdst_PartitionBox>(newCount + kRoomAhead);
        std::memcpy(boxes, partition->pst_Boxes.Get(), partition->l_NbBoxes * sizeof(COL_tdst_PartitionBox));
        nok::Free(partition->pst_Boxes.Get());
        partition->pst_Boxes = boxes;
        partition->l_Capacity = newCount + kRoomAhead;
    }
    COL_tdst_PartitionBox* boxes = partition->pst_Boxes;
    // Boxes after r move up by nbChildren - 1 places, which leaves r to r + nbChildren - 1 for the
    // children. The two ranges can overlap, hence memmove.
    std::memmove(&boxes[r + nbChildren], &boxes[r + 1], (partition->l_NbBoxes - r - 1) * sizeof(COL_tdst_PartitionBox));

    // A child list is part of a parent list, so the longest parent list bounds the scratch array
    // for every child.
    uint32_t scratchSize = 0;
    for (int32_t l = 0; l < parent.l_NbLists; l++)
        scratchSize = std::max<uint32_t>(scratchSize, parent.pst_Lists.Get()[l].uw_NbTriangles);
    uint16_t* scratch = AllocArray<uint16_t>(scratchSize);
    for (int32_t j = 0; j < nbChildren; j++)
    {
        COL_tdst_PartitionBox& child = boxes[r + j];
        child.st_Min = parent.st_Min;
        child.st_Max = parent.st_Max;
        for (int axis = 0; axis < 3; axis++)
        {
            const int bit = kSelect[mask][axis];
            if (bit < 0)
                continue;
            const float h = (At(parent.st_Max, axis) - At(parent.st_Min, axis)) * 0.5f;
            // With x from 0 to 4, a set bit gives the child 0 to 2 and a clear one 2 to 4.
            if ((j >> bit) & 1)
                At(child.st_Max, axis) = At(parent.st_Max, axis) - h;
            else
                At(child.st_Min, axis) = At(parent.st_Min, axis) + h;
        }
        child.l_NbLists = parent.l_NbLists;
        child.pst_Lists = AllocArray<COL_tdst_PartitionList>(parent.l_NbLists);
        for (int32_t l = 0; l < parent.l_NbLists; l++)
        {
            const COL_tdst_PartitionList& from = parent.pst_Lists.Get()[l];
            COL_tdst_PartitionList& to = child.pst_Lists.Get()[l];
            to.uw_Element = from.uw_Element;
            uint16_t n = 0;
            for (uint32_t k = 0; k < from.uw_NbTriangles; k++)
            {
                const MATH_tdst_Vector* v[3];
                COL_Mesh_GetTriangleVertices(mesh, from.uw_Element, from.puw_Triangles.Get()[k], v);
                // A triangle crossing the cut goes to every child it touches, so the same triangle
                // may turn up in more than one box.
                if (COL_TriangleTouchesBox(v[0], v[1], v[2], &child.st_Min, &child.st_Max))
                    scratch[n++] = from.puw_Triangles.Get()[k];
            }
            to.uw_NbTriangles = n;
            to.puw_Triangles = AllocArray<uint16_t>(n);
            if (n)
                std::memcpy(to.puw_Triangles.Get(), scratch, n * sizeof(uint16_t));
        }
    }
    nok::Free(scratch);
    // The children hold their own copies, so the parent's arrays can go, but not before the last
    // child has been filled from them.
    for (int32_t l = 0; l < parent.l_NbLists; l++)
        nok::Free(parent.pst_Lists.Get()[l].puw_Triangles.Get());
    nok::Free(parent.pst_Lists.Get());
    partition->l_NbBoxes = newCount;
    return 1;
}

// Narrows the box to its triangles and does not widen it: x from 0 to 4 with triangles from -1 to
// 3 becomes 0 to 3. The box must hold a triangle; with none, the start values would leave min
// above max.
void COL_MeshPartition_ShrinkBox(COL_tdst_PartitionBox* box, const COL_tdst_TriangleMesh* mesh)
{
    MATH_tdst_Vector lo = V(1000000.0f, 1000000.0f, 1000000.0f);
    MATH_tdst_Vector hi = V(-1000000.0f, -1000000.0f, -1000000.0f);
    for (int32_t l = 0; l < box->l_NbLists; l++)
    {
        const COL_tdst_PartitionList& list = box->pst_Lists.Get()[l];
        for (uint32_t k = 0; k < list.uw_NbTriangles; k++)
        {
            const MATH_tdst_Vector* v[3];
            COL_Mesh_GetTriangleVertices(mesh, list.uw_Element, list.puw_Triangles.Get()[k], v);
            for (const MATH_tdst_Vector* p : v)
                for (int axis = 0; axis < 3; axis++)
                {
                    At(lo, axis) = std::min(At(lo, axis), At(*p, axis));
                    At(hi, axis) = std::max(At(hi, axis), At(*p, axis));
                }
        }
    }
    for (int axis = 0; axis < 3; axis++)
    {
        At(box->st_Min, axis) = std::max(At(box->st_Min, axis), At(lo, axis));
        At(box->st_Max, axis) = std::min(At(box->st_Max, axis), At(hi, axis));
    }
}

void COL_MeshPartition_Finish(COL_tdst_MeshPartition* partition, const COL_tdst_TriangleMesh* mesh)
{
    COL_tdst_PartitionBox* boxes = partition->pst_Boxes;
    int32_t kept = 0;
    // Compacts in place: kept does not pass b, so no box is overwritten before it is read. A box
    // whose lists are all empty is dropped.
    for (int32_t b = 0; b < partition->l_NbBoxes; b++)
    {
        COL_tdst_PartitionBox& box = boxes[b];
        int32_t lists = 0;
        for (int32_t l = 0; l < box.l_NbLists; l++)
        {
            COL_tdst_PartitionList& list = box.pst_Lists.Get()[l];
            if (list.uw_NbTriangles == 0)
                nok::Free(list.puw_Triangles.Get());
            else
                box.pst_Lists.Get()[lists++] = list;
        }
        box.l_NbLists = lists;
        if (lists == 0)
        {
            nok::Free(box.pst_Lists.Get());
            continue;
        }
        boxes[kept++] = box;
    }
    partition->l_NbBoxes = kept;
    // Comes after the empty boxes are gone, as COL_MeshPartition_ShrinkBox needs at least one
    // triangle.
    for (int32_t b = 0; b < kept; b++)
        COL_MeshPartition_ShrinkBox(&boxes[b], mesh);
}

void COL_MeshPartition_BuildCob(COL_tdst_Cob* cob, int32_t rebuild)
{
    COL_tdst_TriangleMesh* mesh = COL_pst_GetMesh(cob);
    if (!mesh)
        return;
    // Cleared first and set again only where a partition is present, so the early returns for
    // small meshes leave the cob without the flag.
    cob->uc_Flags &= ~COL_C_Cob_Partition;
    if (rebuild)
    {
        COL_FreePartition(mesh->pst_Partition);
        // Without this the test below would take the freed partition for a ready one.
        mesh->pst_Partition = nullptr;
    }
    if (mesh->pst_Partition)
    {
        cob->uc_Flags |= COL_C_Cob_Partition;
        return;
    }
    if (mesh->ul_NbFaceNormals < kSplitAbove || mesh->ul_NbPoints == 0)
        return;
    const MATH_tdst_Vector* points = mesh->pst_Points;
    MATH_tdst_Vector lo = points[0], hi = points[0];
    for (uint32_t i = 1; i < mesh->ul_NbPoints; i++)
        for (int axis = 0; axis < 3; axis++)
        {
            At(lo, axis) = std::min(At(lo, axis), At(points[i], axis));
            At(hi, axis) = std::max(At(hi, axis), At(points[i], axis));
        }
    // A mesh under 2 units along every axis is left whole, however many triangles it has.
    if (hi.x - lo.x < 2.0f && hi.y - lo.y < 2.0f && hi.z - lo.z < 2.0f)
        return;

    auto* partition = AllocArray<COL_tdst_MeshPartition>(1);
    partition->pst_Boxes = AllocArray<COL_tdst_PartitionBox>(kRoomAhead);
    partition->l_Capacity = kRoomAhead;
    partition->l_NbBoxes = 1;
    COL_tdst_PartitionBox& first = partition->pst_Boxes.Get()[0];
    first.st_Min = lo;
    first.st_Max = hi;
    first.l_NbLists = static_cast<int32_t>(mesh->ul_NbElements);
    first.pst_Lists = AllocArray<COL_tdst_PartitionList>(mesh->ul_NbElements);
    for (uint32_t e = 0; e < mesh->ul_NbElements; e++)
    {
        COL_tdst_PartitionList& list = first.pst_Lists.Get()[e];
        list.uw_Element = static_cast<uint16_t>(e);
        list.uw_NbTriangles = mesh->pst_Elements.Get()[e].uw_NbTriangles;
        list.puw_Triangles = AllocArray<uint16_t>(list.uw_NbTriangles);
        for (uint16_t t = 0; t < list.uw_NbTriangles; t++)
            list.puw_Triangles.Get()[t] = t;
    }
    // COL_MeshPartition_SplitBox reaches the partition through the mesh, so it has to be hung
    // there before the first split.
    mesh->pst_Partition = partition;

    // This first split does not look at the triangle count, so a mesh of exactly 75 can be divided
    // too.
    COL_MeshPartition_SplitBox(mesh, 0, 0);
    for (int32_t i = 0; i < partition->l_NbBoxes;)
    {
        // After a split, index i holds the first child, which is tested in turn. The loop ends
        // because each split halves a side, and a box of at most 1 by 1 by 2 is not split further,
        // however many triangles it holds.
        if (TrianglesOf(partition->pst_Boxes.Get()[i]) > kSplitAbove && COL_MeshPartition_SplitBox(mesh, i, 0))
            continue;
        i++;
    }
    cob->uc_Flags |= COL_C_Cob_Partition;
    COL_MeshPartition_Finish(partition, mesh);
}

// With enable at zero nothing happens: a partition already there is neither removed nor unflagged.
void COL_MeshPartition_Build(OBJ_tdst_GameObject* o, int32_t enable, int32_t rebuild)
{
    COL_tdst_Cob* cob = nullptr;
    if (enable && FirstMeshOf(o, &cob))
        COL_MeshPartition_BuildCob(cob, rebuild);
}
