// Cobs: their release, their shapes, and the cobs added while the game runs.
#include <cstring>

#include "COLlineevt.h"
#include "COLstruct.h"
#include "LOAdefs.h"
#include "base/memory/Allocator.h"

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

void COL_FreeMaterialTable(COL_tdst_GameMaterialTable* table)
{
    if (!table || (table->ul_UserCount != 0 && --table->ul_UserCount != 0))
        return;
    LOA_DeleteAddress(host::Addr32(table));
    nok::Free(table->pul_Ids.Get());
    nok::Free(table->pst_Materials.Get());
    nok::Free(table);
}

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
    for (uint32_t e = 0; mesh->pst_Elements && e < mesh->ul_NbElements; e++)
        nok::Free(mesh->pst_Elements.Get()[e].pst_Triangles.Get());
    nok::Free(mesh->pst_Elements.Get());
    nok::Free(mesh->pst_FaceNormals.Get());
    nok::Free(mesh->pst_Points.Get());
    nok::Free(mesh->pst_SavedPoints.Get());
    COL_FreePartition(mesh->pst_Partition);
    nok::Free(mesh);
}

void COL_FreeCob(COL_tdst_Cob* cob)
{
    if (!cob)
        return;
    COL_FreeLineEvtList(cob->pst_LineEvts);
    COL_FreeMaterialTable(cob->pst_MaterialTable);
    if (COL_tdst_TriangleMesh* mesh = COL_pst_GetMesh(cob))
        COL_FreeMesh(mesh);
    else if (COL_tdst_CobPrimitive* primitive = COL_pst_GetPrimitive(cob))
    {
        nok::Free(primitive->p_Shape.Get());
        nok::Free(primitive);
    }
    nok::Free(cob);
}

const MATH_tdst_Vector* COL_GetCobMeshPoints(const COL_tdst_Cob* cob, uint32_t* count)
{
    const COL_tdst_TriangleMesh* mesh = cob ? COL_pst_GetMesh(cob) : nullptr;
    *count = mesh ? mesh->ul_NbPoints : 0;
    return mesh ? mesh->pst_Points.Get() : nullptr;
}
