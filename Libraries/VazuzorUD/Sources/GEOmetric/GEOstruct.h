// Geometries (type 1): vertices, UVs and elements of triangles, each element
// drawn with one sub-material of the object's material.
#pragma once

#include <cstdint>

#include "GOBJtypes.h"
#include "Math/MATHstruct.h"
#include "Ptr32.h"

struct LOA_tdst_Cursor;

struct GEO_tdst_Triangle
{
    uint16_t auw_Index[3];
    uint16_t auw_UV[3];
    uint32_t ul_Flags; // -1 on the end mark after the last triangle
};
static_assert(sizeof(GEO_tdst_Triangle) == 16);

struct GEO_tdst_StripPoint
{
    uint16_t uw_Index;
    uint16_t uw_UV;
};

struct GEO_tdst_Strip
{
    int32_t l_NbPoints;
    Ptr32<GEO_tdst_StripPoint> dst_Points; // into the record's one buffer
};

struct GEO_tdst_StripRecord
{
    uint32_t ul_Value;
    int32_t l_NbStrips;
    Ptr32<GEO_tdst_Strip> dst_Strips;
    Ptr32<GEO_tdst_StripPoint> dst_AllPoints;
    uint32_t aul_Zero[3];
};

struct GEO_tdst_Element
{
    int32_t l_NbTriangles;
    int32_t l_SubMaterial;
    Ptr32<GEO_tdst_Triangle> dst_Triangles;
    Ptr32<GEO_tdst_StripRecord> pst_Strips;
    Ptr32<void> p_DriverBuffer;
};

struct GEO_tdst_SpriteElement
{
    int32_t l_NbPoints;
    uint32_t ul_Value1;
    Ptr32<GEO_tdst_StripPoint> dst_Points;
    uint32_t ul_Value3;
    uint32_t ul_Value4;
};

struct GEO_tdst_UV
{
    float fU, fV;
};

// Element flag bit 0: the elements are drawn from strips.
inline constexpr uint32_t GEO_C_Strips = 0x1;
inline constexpr uint32_t GEO_C_SkinTag = 0xC0DE2002;
inline constexpr int32_t GEO_C_MaxSprites = 255;

struct GEO_tdst_Object
{
    GOBJ_tdst_Object st_Header;
    int32_t l_NbPoints;
    Ptr32<MATH_tdst_Vector> dst_Point;
    Ptr32<MATH_tdst_Vector> dst_PointNormal;
    Ptr32<uint32_t> dul_Colors; // a count, then the colours
    int32_t l_NbUVs;
    Ptr32<GEO_tdst_UV> dst_UV;
    int32_t l_NbElements;
    Ptr32<GEO_tdst_Element> dst_Element;
    Ptr32<void> p_Skin;
    uint32_t ul_ElementFlags;
    int32_t l_NbSpritesElements;
    Ptr32<GEO_tdst_SpriteElement> dst_SpritesElements;
    Ptr32<void> p_PackedBuffers;
    uint32_t ul_Flags;
    uint32_t ul_DrawType;
    Ptr32<void> p_DriverObject;
    uint32_t ul_ColorMode;
};

GEO_tdst_Object* GEO_Create(int32_t points, int32_t uvs, int32_t elements, int32_t colors);
void GEO_AllocArrays(GEO_tdst_Object* geo, int32_t colors, bool normals);
void GEO_AllocTriangles(GEO_tdst_Element* element);
void GEO_FreeElement(GEO_tdst_Element* element);
void GEO_FreeData(GEO_tdst_Object* geo);
// The triangles of all its elements (an element without its array counts
// none); 0 for null.
uint32_t GEO_GetTriangleCount(const GEO_tdst_Object* geo);
uint32_t GEO_NormaliseFlags(uint32_t stored);
void GEO_RegisterType();

struct OBJ_tdst_GameObject;
struct DISP_tdst_DisplayData;
struct VIS_tdst_Visual;
// Type 1's draw callback.
void GEO_Draw(OBJ_tdst_GameObject* object);
// The geometry's and the visual's colours made current for element drawing.
void GEO_PrepareColors(DISP_tdst_DisplayData* display, GEO_tdst_Object* geometry, VIS_tdst_Visual* visual);

// The skin block and the packed buffers are read by the skinning code; false
// when it could not read them.
bool GEO_ReadSkin(GEO_tdst_Object* geo, LOA_tdst_Cursor* cursor);
bool GEO_ReadPackedBuffers(GEO_tdst_Object* geo, LOA_tdst_Cursor* cursor, uint32_t word);
void GEO_FreeSkin(GEO_tdst_Object* geo);
void GEO_FreePackedBuffers(GEO_tdst_Object* geo);
