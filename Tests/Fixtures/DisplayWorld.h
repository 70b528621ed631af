// A world with one view on a 640 x 480 display and the graphic-object types
// registered, for the tests and benchmarks of a world's display. Header only:
// the program that includes it links the world and graphics libraries.
// The view's camera object stands at (0, 10, 0) and looks down -Y.
#pragma once

#include <vector>

#include "DISdata.h"
#include "GEOstruct.h"
#include "GOBJtypes.h"
#include "MATstruct.h"
#include "Math/MATHvars.h"
#include "Math/TABles.h"
#include "OBJgameobject.h"
#include "OBJstruct.h"
#include "TEXlist.h"
#include "TEXprivate.h"
#include "VISstruct.h"
#include "WORobjects.h"
#include "WORstruct.h"

namespace fix
{
class DisplayWorld
{
public:
    DISP_tdst_DisplayData* d = nullptr;
    WOR_tdst_World* w = nullptr;
    std::vector<OBJ_tdst_GameObject*> objects;

    void Open(uint32_t capacity)
    {
        MATH_Init();
        TAB_Registry_Init();
        GOBJ_InitTypeTable();
        GOBJ_RegisterTypes();
        TEX_InitGlobalList();
        d = DISP_CreateDisplay();
        DISP_SetupDriverTable(d);
        d->l_Width = 640;
        d->l_Height = 480;
        w = WOR_AllocWorld();
        WOR_InitWorld(w, capacity, 1);
        w->ul_DisplayThreshold = 0xFFFFFFFFu;
        WOR_gpst_CurrentWorld = w;
        WOR_tdst_View* v = w->pst_View;
        v->pst_DisplayData = d;
        v->f_Focal = 1.5707964f;
        v->st_CameraMatrix.st_T = {0, 10, 0};
    }
    // Each visual holds a reference to its geometry and material, dropped here.
    void Close()
    {
        for (OBJ_tdst_GameObject* o : objects)
        {
            if (VIS_tdst_Visual* v = OBJ_pst_GetVisual(o))
            {
                if (v->pst_Object)
                    GOBJ_Release(v->pst_Object);
                if (v->pst_Material)
                    GOBJ_Release(v->pst_Material);
                v->pst_Object = v->pst_Material = nullptr;
            }
            OBJ_GameObject_Remove(o, 0);
        }
        objects.clear();
        WOR_DestroyTables(w);
        nok::Free(w);
        WOR_gpst_CurrentWorld = nullptr;
        DISP_DestroyDisplay(d);
        TEX_CloseGlobalList();
        TAB_Registry_Free();
    }

    // A present object with a box of half size `half` around `at`, not yet in the world.
    OBJ_tdst_GameObject* Add(uint32_t identity, const MATH_tdst_Vector& at, float half)
    {
        OBJ_tdst_GameObject* o = OBJ_GameObject_Create(identity);
        o->pst_World = w;
        o->ul_StatusFlags |= OBJ_C_StatusFlag_Present;
        OBJ_pst_GetGlobalMatrix(o)->st_T = at;
        OBJ_pst_GetGlobalMatrix(o)->ul_Type = MATH_Cul_Translation;
        o->pst_BV->st_Min = {-half, -half, -half};
        o->pst_BV->st_Max = {half, half, half};
        objects.push_back(o);
        return o;
    }
    // Into the world's tables and display list, in display order.
    void Join(OBJ_tdst_GameObject* o) { WOR_AddObjectToTables(w, o, o->ul_IdentityFlags); }

    // A visible object drawing the geometry with the material (either may be shared).
    OBJ_tdst_GameObject* AddGeometry(const MATH_tdst_Vector& at, GEO_tdst_Object* g, GOBJ_tdst_Object* material)
    {
        OBJ_tdst_GameObject* o = Add(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_Visu, at, 1.0f);
        VIS_tdst_Visual* v = OBJ_pst_GetVisual(o);
        v->pst_Object = GOBJ_AddRef(&g->st_Header);
        v->pst_Material = material ? GOBJ_AddRef(material) : nullptr;
        v->ul_DrawMask = VIS_C_DefaultDrawMask;
        Join(o);
        return o;
    }
    // A strip of points with UVs and one element of points - 2 triangles.
    static GEO_tdst_Object* Strip(int32_t points)
    {
        GEO_tdst_Object* g = GEO_Create(points, points, 1, 0);
        for (int32_t i = 0; i < points; i++)
        {
            g->dst_Point[i] = {static_cast<float>(i % 2), 0.0f, static_cast<float>(i / 2) * 0.1f};
            g->dst_UV[i] = {0.5f * static_cast<float>(i), 1.0f - 0.25f * static_cast<float>(i)};
        }
        g->dst_Element[0].l_NbTriangles = points > 2 ? points - 2 : 1;
        GEO_AllocTriangles(&g->dst_Element[0]);
        return g;
    }
    // A material of one layer with a texture index.
    static MTL_tdst_Material* Textured(int16_t texture)
    {
        MTL_tdst_Material* m = MTL_Create();
        auto* l = static_cast<MTL_tdst_Layer*>(TEX_p_AllocZero(sizeof(MTL_tdst_Layer)));
        l->w_Texture = texture;
        m->pst_FirstLayer = l;
        MTL_ComputeSummaryFlags(m);
        return m;
    }
};
} // namespace fix
