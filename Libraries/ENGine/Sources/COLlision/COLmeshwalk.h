// Private to the collision module: the walk over the triangles of a mesh,
// box by box through its partition when it has one.
#pragma once

#include <cstdint>

#include "COLstruct.h"

// Calls test(element record, element, triangle within it, triangle across
// the mesh) for the triangles of the mesh: those the partition lists in the
// boxes that reach says yes to, or else every one; a test answering false
// ends the walk. Elements that skip says yes to are left out, and so is an
// index out of the mesh.
template <class Reach, class Skip, class Test>
void COL_WalkMesh(const COL_tdst_TriangleMesh* mesh, Reach reach, Skip skip, Test test)
{
    const COL_tdst_MeshElement* elements = mesh->pst_Elements;
    const COL_tdst_MeshPartition* part = mesh->pst_Partition;
    if (!part || mesh->pst_SavedPoints)
    {
        uint32_t face = 0;
        for (uint32_t e = 0; e < mesh->ul_NbElements; e++)
        {
            const COL_tdst_MeshElement* el = &elements[e];
            if (!skip(el))
                for (uint32_t t = 0; t < el->uw_NbTriangles; t++)
                    if (!test(el, e, t, face + t))
                        return;
            face += el->uw_NbTriangles;
        }
        return;
    }
    // Face normals are numbered across the elements in order.
    constexpr uint32_t kKnownFirsts = 64;
    uint32_t firstFace[kKnownFirsts];
    uint32_t face = 0;
    for (uint32_t e = 0; e < mesh->ul_NbElements && e < kKnownFirsts; e++)
    {
        firstFace[e] = face;
        face += elements[e].uw_NbTriangles;
    }
    const auto FirstFace = [&](uint32_t element)
    {
        if (element < kKnownFirsts)
            return firstFace[element];
        uint32_t f = 0;
        for (uint32_t e = 0; e < element; e++)
            f += elements[e].uw_NbTriangles;
        return f;
    };
    for (int32_t b = 0; b < part->l_NbBoxes; b++)
    {
        const COL_tdst_PartitionBox* box = &part->pst_Boxes.Get()[b];
        if (!reach(box))
            continue;
        for (int32_t l = 0; l < box->l_NbLists; l++)
        {
            const COL_tdst_PartitionList* list = &box->pst_Lists.Get()[l];
            if (list->uw_Element >= mesh->ul_NbElements)
                continue;
            const COL_tdst_MeshElement* el = &elements[list->uw_Element];
            if (skip(el))
                continue;
            const uint32_t first = FirstFace(list->uw_Element);
            for (uint32_t i = 0; i < list->uw_NbTriangles; i++)
            {
                const uint16_t t = list->puw_Triangles.Get()[i];
                if (t < el->uw_NbTriangles && !test(el, list->uw_Element, t, first + t))
                    return;
            }
        }
    }
}

// The three points of a triangle; an index past the points gives the first.
inline void COL_MeshCorners(const COL_tdst_TriangleMesh* mesh, const COL_tdst_MeshTriangle& tri,
                            const MATH_tdst_Vector* t[3])
{
    for (int i = 0; i < 3; i++)
        t[i] = &mesh->pst_Points.Get()[tri.auw_Index[i] < mesh->ul_NbPoints ? tri.auw_Index[i] : 0];
}
