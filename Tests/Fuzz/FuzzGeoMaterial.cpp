// Random bytes as a geometry or material resource, read in either byte
// order. The first byte chooses: bit 0 big-endian, bit 1 material instead of
// geometry, bits 2-4 the version. What was read is then drawn through the
// element drawing with the do-nothing driver table: a geometry with a
// material of a layer per UV source, a material over a small geometry. The
// object read is released again; a refused file reads as none.
#include "FuzzFatal.h"

#include "DISdata.h"
#include "DISwork.h"
#include "GEOstruct.h"
#include "GOBJtypes.h"
#include "LOAcursor.h"
#include "LOAread.h"
#include "MATdraw.h"
#include "MATstruct.h"
#include "TEXprivate.h"
#include "TEXlist.h"

#include <vector>

namespace
{
// A layer for every UV source, with and without a texture.
MTL_tdst_Material* EveryUVSource()
{
    MTL_tdst_Material* m = MTL_Create();
    Ptr32<MTL_tdst_Layer>* at = &m->pst_FirstLayer;
    for (uint32_t u = 0; u < 32; u++)
    {
        auto* l = static_cast<MTL_tdst_Layer*>(TEX_p_AllocZero(sizeof(MTL_tdst_Layer)));
        l->w_Texture = u < 16 ? -1 : 0;
        l->ul_Flags = ((u & 15) << 20) | ((u & 7) << 13) | (u == 9 ? MTL_C_Layer_DrawTwice : 0);
        l->uw_GenParams = static_cast<uint16_t>(u * 0x1F);
        l->ul_UWord = 0x40000000u;
        l->ul_VWord = MTL_C_UVWord_One;
        *at = l;
        at = &l->pst_Next;
    }
    return m;
}

void Draw(DISP_tdst_DisplayData* d, GEO_tdst_Object* g, GOBJ_tdst_Object* material)
{
    d->pst_CurrentPoints = g->dst_Point;
    d->ul_CurrentDrawMask |= 1;
    CLR_PrepareVertexColors(g->l_NbPoints);
    for (int32_t i = 0; i < g->l_NbElements; i++)
        MTL_DrawElement(g, material, &g->dst_Element[i]);
    for (int32_t i = 0; i < g->l_NbSpritesElements; i++)
        MTL_DrawSpriteElement(g, material, &g->dst_SpritesElements[i]);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static DISP_tdst_DisplayData* display = nullptr;
    static MTL_tdst_Material* layered = nullptr;
    static GEO_tdst_Object* small = nullptr;
    if (size < 1)
        return 0;
    static bool ready = false;
    if (!ready)
    {
        GOBJ_InitTypeTable();
        GOBJ_RegisterTypes();
        TEX_InitGlobalList();
        display = DISP_CreateDisplay();
        DISP_SetupDriverTable(display);
        DISP_gpst_Current = display;
        layered = EveryUVSource();
        small = GEO_Create(4, 4, 1, 0);
        small->dst_Element[0].l_NbTriangles = 2;
        GEO_AllocTriangles(&small->dst_Element[0]);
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
        {
            if (type == GOBJ_C_Type_Geometry)
                Draw(display, reinterpret_cast<GEO_tdst_Object*>(o), &layered->st_Header);
            else
                Draw(display, small, o);
            GOBJ_Release(o);
        }
    }
    catch (const FuzzFatal&)
    {
    }
    LOA_gb_BigEndian = false;
    return 0;
}
