// The game material of a contact, and the saved points of a deformed mesh.
#include <cstring>

#include "COLload.h"
#include "base/memory/Allocator.h"

// Takes the id from the element, or from the primitive if there is no element, and looks it up in
// the ids of the table.
COL_tdst_GameMaterial* COL_GetGameMaterial(const COL_tdst_Cob* cob, const COL_tdst_MeshElement* element)
{
    const COL_tdst_GameMaterialTable* table = cob->pst_MaterialTable;
    if (!table || table->ul_NbMaterials == 0)
        return nullptr;
    uint32_t id;
    if (element)
        id = element->ul_MaterialId;
    else if (const COL_tdst_CobPrimitive* primitive = COL_pst_GetPrimitive(cob))
        id = primitive->ul_MaterialId;
    else
        return nullptr;

    const uint32_t* ids = table->pul_Ids;
    const uint32_t count = table->ul_NbMaterials;
    int64_t found = -1;
    if (count < 11)
    {
        for (uint32_t i = 0; i < count && found < 0; i++)
            if (ids[i] == id)
                found = i;
    }
    else
    {
        // Needs ascending ids. With 12 ids and the match at index 2, mid goes 6, 3, 1, 2. Once lo
        // and hi are one apart mid equals lo, so a miss there ends the search.
        uint32_t lo = 0, hi = count, mid = count / 2;
        while (found < 0)
        {
            if (ids[mid] == id)
                found = mid;
            else if (lo + 1 == hi)
                break;
            else
            {
                if (ids[mid] > id)
                    hi = mid;
                else
                    lo = mid;
                mid = (lo + hi) / 2;
            }
        }
    }
    if (found < 0)
        return nullptr;
    COL_tdst_GameMaterial* material = &table->pst_Materials.Get()[found];
    // Writes to the table although the cob is const, and keeps only the low 16 bits: id 0x12345 is
    // stored as 0x2345.
    material->uw_Id = static_cast<uint16_t>(id);
    return material;
}

void COL_Mesh_SaveOriginalPoints(COL_tdst_Cob* cob)
{
    COL_tdst_TriangleMesh* mesh = COL_pst_GetMesh(cob);
    // A copy already there is kept; replacing it would save points that may be deformed by now.
    if (!mesh || mesh->pst_SavedPoints || mesh->ul_NbPoints == 0)
        return;
    const uint32_t size = mesh->ul_NbPoints * sizeof(MATH_tdst_Vector);
    auto* saved = static_cast<MATH_tdst_Vector*>(Allocator::MallocOrThrow(nok::GetMainAllocator(), size));
    std::memcpy(saved, mesh->pst_Points.Get(), size);
    mesh->pst_SavedPoints = saved;
}
