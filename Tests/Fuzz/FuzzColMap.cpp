// Random bytes as collision files: maps, cobs (meshes with their neighbours
// and partition), material tables, zone descriptors and detection-zone sets,
// read by key or out of a stream, never past the input. A mesh that is read
// is prepared as a loaded one would be.
#include "FuzzFatal.h"

#include "BIGio.h"
#include "COLinit.h"
#include "COLload.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    // Exact-size copies let the sanitizer see any read past the input.
    std::vector<uint8_t> in(data + 1, data + size);
    const auto length = static_cast<uint32_t>(in.size());
    const uint8_t selector = data[0];
    BIG_gb_SpeedModeAllowed = 1;
    BIG_gi_SpeedMode = (selector & 0x80) ? BIG_SpeedMode_Streaming : BIG_SpeedMode_Idle;
    COL_tdst_Refs refs;
    try
    {
        switch (selector % 5)
        {
        case 0:
            COL_FreeLoadedColMap(COL_ReadColMap(in.data(), length, &refs));
            break;
        case 1:
            if (COL_tdst_Cob* cob = COL_ReadCob(in.data(), length, &refs))
            {
                const COL_tdst_TriangleMesh* mesh = COL_pst_GetMesh(cob);
                // The neighbour scan is quadratic: small meshes only.
                if (mesh && mesh->ul_NbFaceNormals <= 400)
                {
                    COL_Mesh_ComputeNeighbours(cob);
                    COL_MeshPartition_BuildCob(cob, 0);
                }
                cob->pst_MaterialTable = nullptr;
                COL_FreeCob(cob);
            }
            break;
        case 2:
            if (COL_tdst_GameMaterialTable* table = COL_ReadGameMaterialTable(in.data(), length))
                COL_FreeMaterialTable(table);
            break;
        case 3:
            COL_FreeLoadedZoneSet(COL_ReadZoneSet(in.data(), length));
            break;
        default:
            COL_FreeLoadedDetectionZoneSet(COL_ReadDetectionZoneSet(in.data(), length, &refs));
            break;
        }
    }
    catch (const FuzzFatal&)
    {
    }
    BIG_gi_SpeedMode = BIG_SpeedMode_Idle;
    return 0;
}
