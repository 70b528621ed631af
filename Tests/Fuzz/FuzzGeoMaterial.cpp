// Random bytes as a geometry or material resource, read in either byte
// order. The first byte chooses: bit 0 big-endian, bit 1 material instead of
// geometry, bits 2-4 the version. The object read is released again; a
// refused file reads as none.
#include "FuzzFatal.h"

#include "GEOstruct.h"
#include "GOBJtypes.h"
#include "LOAcursor.h"
#include "LOAread.h"
#include "TEXlist.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    static bool ready = false;
    if (!ready)
    {
        GOBJ_InitTypeTable();
        GOBJ_RegisterTypes();
        TEX_InitGlobalList();
        ready = true;
    }
    const uint8_t mode = data[0];
    LOA_gb_BigEndian = mode & 1;
    const uint32_t type = (mode & 2) ? GOBJ_C_Type_Material : GOBJ_C_Type_Geometry;
    const uint32_t version = (mode >> 2) & 7;
    std::vector<uint8_t> file(data + 1, data + size);
    LOA_tdst_Cursor c = LOA_Cursor_Make(file.data(), static_cast<uint32_t>(file.size()));
    GOBJ_tdst_Object header;
    GOBJ_Init(&header, type);
    try
    {
        if (GOBJ_tdst_Object* o = header.pst_Type->pfn_Load(&header, &c, nullptr, version))
            GOBJ_Release(o);
    }
    catch (const FuzzFatal&)
    {
    }
    LOA_gb_BigEndian = false;
    return 0;
}
