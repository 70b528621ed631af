// Graphic objects: every one starts with its type row and a reference count.
#pragma once

#include <cstdint>

#include "Ptr32.h"

struct GOBJ_tdst_TypeRow
{
    uint32_t ul_Type;
};

struct GOBJ_tdst_Object
{
    Ptr32<GOBJ_tdst_TypeRow> pst_Type;
    int32_t l_RefCount;
};

inline constexpr uint32_t GOBJ_C_Type_Geometry = 1;
inline constexpr uint32_t GOBJ_C_Type_Light = 2;
inline constexpr uint32_t GOBJ_C_Type_Unit = 6;
inline constexpr uint32_t GOBJ_C_Type_Lod = 8;
inline constexpr uint32_t GOBJ_C_Type_ParticleGenerator = 11;

inline uint32_t GOBJ_ul_GetType(const GOBJ_tdst_Object* o)
{
    return o->pst_Type ? o->pst_Type->ul_Type : 0;
}

// Slot 1 of the type's row.
GOBJ_tdst_Object* GOBJ_CreateOfType(uint32_t type);
// Slot 8 (add reference) and slot 4 (release) of the object's row.
GOBJ_tdst_Object* GOBJ_AddRef(GOBJ_tdst_Object* object);
void GOBJ_Release(GOBJ_tdst_Object* object);

struct MATH_tdst_Vector;

// The vertex array of a geometry (count 0 when it has none).
const MATH_tdst_Vector* GEO_GetPoints(const GOBJ_tdst_Object* geometry, uint32_t* count);
// The first level of a level-of-detail set, or null.
GOBJ_tdst_Object* GOBJ_GetFirstLevel(const GOBJ_tdst_Object* lodSet);
// A light's kind and far distance; kind -1 when unknown.
int32_t LGT_GetKind(const GOBJ_tdst_Object* light, float* farDistance);

// Loader callback of every graphic-object resource: the new object (reference
// count 0), or 0.
uint32_t GOBJ_LoadCallback(uint32_t position);

// The "after load" operation of the object's type row.
void GOBJ_AfterLoad(GOBJ_tdst_Object* object);

struct WOR_tdst_World;
struct GFX_tdst_Effect;
// Loads the textures that the world's objects display.
void TEX_LoadDisplayTextures(WOR_tdst_World* world);
// Destroys every effect of one of a world's effect lists (code 0: all).
void GFX_ClearList(Ptr32<GFX_tdst_Effect>* list, int32_t code);
// Every effect of type 16 of the list gets its palette index reset to -1.
void GFX_ResetPaletteIndexes(GFX_tdst_Effect* list);
