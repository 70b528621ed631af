// Random bytes as a version-7 geometry whose skin block and packed buffers
// come from the input: the tag 0xC0DE2002 and the packed-buffer flag are set,
// the rest is the input's. The first byte chooses the byte order (bit 0), the
// mirror (bit 1) and whether the bytes left after the geometry are read as
// its packed buffers with element heads (bit 2). What loads is skinned onto
// an object of four bones and its normals rebuilt.
#include "FuzzFatal.h"

#include "BIGio.h"
#include "DISdata.h"
#include "GEOpacked.h"
#include "GEOskin.h"
#include "GEOstruct.h"
#include "GOBJtypes.h"
#include "LOAcursor.h"
#include "LOAread.h"
#include "Math/MATHmatrix.h"
#include "Math/MATHvars.h"
#include "OBJgameobject.h"
#include "TEXlist.h"

#include <cstring>
#include <vector>

namespace
{
void Put(std::vector<uint8_t>& out, uint32_t v, bool big)
{
    for (int i = 0; i < 4; i++)
        out.push_back(static_cast<uint8_t>(big ? v >> (24 - 8 * i) : v >> (8 * i)));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static OBJ_tdst_GameObject* boned = nullptr;
    static DISP_tdst_DisplayData* display = nullptr;
    if (size < 9)
        return 0;
    if (!boned)
    {
        MATH_Init();
        GOBJ_InitTypeTable();
        GOBJ_RegisterTypes();
        TEX_InitGlobalList();
        display = DISP_CreateDisplay();
        DISP_gpst_Current = display;
        boned = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject);
        OBJ_SetAdditionalMatrices(boned, 4, 0);
        auto* m = reinterpret_cast<MATH_tdst_Matrix*>(boned->pst_Base->pst_AddMatrices->p_Array.Get());
        for (int i = 0; i < 4; i++)
        {
            m[i] = {};
            MTX_SetIdentity(&m[i]);
            m[i].st_T = {static_cast<float>(i), 0, 0};
            m[i].ul_Type = MATH_Cul_Translation;
        }
    }
    const bool big = data[0] & 1;
    LOA_gb_BigEndian = big;
    // Head: flags, extra flags (packed buffers), four points, no colours, no
    // UVs, no elements, optional word, the skin tag; then the input.
    std::vector<uint8_t> file;
    Put(file, 0, big);
    Put(file, 0x4, big);
    Put(file, data[1] & 15, big);
    for (int i = 0; i < 5; i++)
        Put(file, 0, big);
    Put(file, GEO_C_SkinTag, big);
    file.insert(file.end(), data + 2, data + size);
    LOA_tdst_Cursor c = LOA_Cursor_Make(file.data(), static_cast<uint32_t>(file.size()));
    GOBJ_tdst_Object header;
    GOBJ_Init(&header, GOBJ_C_Type_Geometry);
    try
    {
        if (GOBJ_tdst_Object* o = header.pst_Type->pfn_Load(&header, &c, nullptr, 7))
        {
            auto* g = reinterpret_cast<GEO_tdst_Object*>(o);
            GEOM_ReadPackedData(g, &c, data[0] & 4);
            if (g->l_NbPoints > 0)
            {
                std::vector<MATH_tdst_Vector> out(static_cast<size_t>(g->l_NbPoints));
                GEOM_SkinArrays(boned, g, data[0] & 2, g->dst_Point, out.data());
                GEOM_ComputePointNormals(g, out.data());
            }
            GOBJ_Release(o);
        }
    }
    catch (const FuzzFatal&)
    {
    }
    LOA_gb_BigEndian = false;
    return 0;
}
