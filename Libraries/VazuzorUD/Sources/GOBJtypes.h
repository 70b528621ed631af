// Graphic objects: every one starts with its type row and a reference count.
#pragma once

#include <cstdint>

#include "Ptr32.h"

struct GOBJ_tdst_Object;
struct VIS_tdst_Visual;
struct OBJ_tdst_GameObject;
struct WOR_tdst_World;
struct LOA_tdst_Cursor;

// One row of the type table: the type id and the ten operations every
// graphic object is handled through.
struct GOBJ_tdst_TypeRow
{
    uint32_t ul_Type;
    GOBJ_tdst_Object* (*pfn_Create)(uint32_t type);
    // Reads the type's data at the cursor (bounded by the resource's end).
    GOBJ_tdst_Object* (*pfn_Load)(GOBJ_tdst_Object* header, LOA_tdst_Cursor* cursor, WOR_tdst_World* world,
                                  uint32_t version);
    GOBJ_tdst_Object* (*pfn_Duplicate)(GOBJ_tdst_Object* object);
    void (*pfn_Release)(GOBJ_tdst_Object* object);
    void (*pfn_MarkTextures)(GOBJ_tdst_Object* object, uint8_t* marks, GOBJ_tdst_Object* material);
    uint32_t (*pfn_PreDraw)(VIS_tdst_Visual* visual, GOBJ_tdst_Object** standIn);
    void (*pfn_Draw)(OBJ_tdst_GameObject* object);
    GOBJ_tdst_Object* (*pfn_AddRef)(GOBJ_tdst_Object* object);
    void (*pfn_Reinit)(GOBJ_tdst_Object* object);
    uint32_t (*pfn_MaterialQuery)(GOBJ_tdst_Object* object, int32_t subMaterial);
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
inline constexpr uint32_t GOBJ_C_Type_Override = 12;
inline constexpr uint32_t GOBJ_C_Type_TwoTexture = 13;
inline constexpr uint32_t GOBJ_C_Type_Material = 5;
inline constexpr uint32_t GOBJ_C_Type_MultiMaterial = 4;
inline constexpr uint32_t GOBJ_C_Type_Text = 10;
inline constexpr uint32_t GOBJ_C_Type_FourValue = 6;
inline constexpr uint32_t GOBJ_C_Type_Empty = 7;
inline constexpr uint32_t GOBJ_C_NbTypes = 14;

extern GOBJ_tdst_TypeRow GOBJ_TypeTable[GOBJ_C_NbTypes];

void GOBJ_InitTypeTable();
// The registrations of the types, in start-up order.
void GOBJ_RegisterTypes();
// Registrations of the types that other parts of the library build.
void GOBJ_RegisterMaterialTypes();
void GOBJ_RegisterLight();
void GOBJ_RegisterGeometry();
void GOBJ_RegisterText();
void GOBJ_RegisterParticles();
void GOBJ_Init(GOBJ_tdst_Object* object, uint32_t type);
// Reads the 8-byte resource header; returns 8 (0 when the data is shorter).
uint32_t GOBJ_ReadHeader(GOBJ_tdst_Object* header, const char* buffer, uint32_t length, uint32_t* version);
GOBJ_tdst_Object* GOBJ_DefaultCreate(uint32_t type);
void GOBJ_DefaultRelease(GOBJ_tdst_Object* object);
GOBJ_tdst_Object* GOBJ_DefaultAddRef(GOBJ_tdst_Object* object);
uint32_t GOBJ_DefaultPreDraw(VIS_tdst_Visual* visual, GOBJ_tdst_Object** standIn);
// Marks every texture the world's objects use in one byte per texture slot.
void TEX_MarkWorldTextures(WOR_tdst_World* world, uint8_t* marks);

// The library's static object of type 7.
extern GOBJ_tdst_Object GOBJ_gst_EmptyObject;

// Type 6: four values.
struct GOBJ_tdst_FourValue
{
    GOBJ_tdst_Object st_Header;
    uint32_t aul_Value[4];
};

// Type 8: a level-of-detail set.
struct GOBJ_tdst_LodSet
{
    GOBJ_tdst_Object st_Header;
    uint8_t uc_NbLevels;
    uint8_t uc_Distance;
    uint8_t auc_Threshold[6];
    Ptr32<GOBJ_tdst_Object> apst_Level[6];
};
// The level a distance byte chooses: the first whose threshold is below it,
// else the last.
GOBJ_tdst_Object* GOBJ_LodChoose(const GOBJ_tdst_LodSet* set, uint8_t distance);

// Type 13: two textures and their values.
struct GOBJ_tdst_TwoTexture
{
    GOBJ_tdst_Object st_Header;
    uint32_t ul_W1;
    uint32_t aul_W2[6];
    uint32_t ul_W3;
    uint32_t aul_W4[4];
    uint32_t aul_W5[4];
    uint32_t ul_W6;
    float f_F1, f_F2, f_F3, f_F4;
    uint16_t uw_Texture1;
    uint16_t uw_Texture2;
};

// Type 12: element records lent to a geometry while it is drawn.
struct GOBJ_tdst_OverrideElement
{
    int32_t l_NbTriangles;
    int32_t l_SubMaterial;
    Ptr32<uint8_t> dst_Triangles; // 16 bytes a triangle
    Ptr32<void> p_A;
    Ptr32<void> p_B;
};
struct GOBJ_tdst_Override
{
    GOBJ_tdst_Object st_Header;
    Ptr32<GOBJ_tdst_Object> pst_Geometry;
    uint32_t ul_Value;
    Ptr32<GOBJ_tdst_OverrideElement> dst_Element;
    int32_t l_NbElements;
};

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
