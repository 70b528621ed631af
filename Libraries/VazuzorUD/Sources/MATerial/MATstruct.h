// Materials (type 5): a colour, flags and a list of texture layers; and
// multi-materials (type 4): an array of materials picked per element.
#pragma once

#include <cstdint>

#include "GOBJtypes.h"
#include "Ptr32.h"

// Material flags.
inline constexpr uint32_t MTL_C_Decal = 0x40;
// Its visual collects projected shadows (not on a decal).
inline constexpr uint32_t MTL_C_CollectsShadows = 0x80;
inline constexpr uint32_t MTL_C_Copy = 0x100;

// Layer flags.
inline constexpr uint32_t MTL_C_Layer_Summary100 = 0x08;
inline constexpr uint32_t MTL_C_Layer_Summary10 = 0x10;
inline constexpr uint32_t MTL_C_Layer_First = 0x40;
inline constexpr uint32_t MTL_C_Layer_DrawTwice = 0x100;
inline constexpr uint32_t MTL_C_Layer_Decal = 0x200;
inline constexpr uint32_t MTL_C_Layer_Transparency = 0x400;
inline constexpr uint32_t MTL_C_Layer_Disabled = 0x800;
inline constexpr uint32_t MTL_C_Layer_SecondStage = 0x1000;
inline constexpr uint32_t MTL_C_Layer_ScrollU = 0x40000000;
inline constexpr uint32_t MTL_C_Layer_ScrollV = 0x80000000;

inline uint32_t MTL_ul_ColorSource(uint32_t flags)
{
    return (flags >> 13) & 7;
}
inline uint32_t MTL_ul_BlendMode(uint32_t flags)
{
    return (flags >> 16) & 15;
}
inline uint32_t MTL_ul_UVSource(uint32_t flags)
{
    return (flags >> 20) & 15;
}

// Animation word: rotation speed, rotating bit, frame stamp, alpha reference.
inline constexpr uint32_t MTL_C_Anim_Speed = 0x7FFF;
inline constexpr uint32_t MTL_C_Anim_Rotating = 0x8000;
inline constexpr uint32_t MTL_C_Anim_Stamp = 0x000F0000;

struct MTL_tdst_Layer
{
    int16_t w_Texture; // -1: none
    uint16_t uw_GenParams;
    uint32_t ul_Flags;
    uint32_t ul_UWord; // packed scale, offset and rotation bits
    uint32_t ul_VWord;
    uint32_t ul_Anim;
    float f_ScrollU;
    float f_ScrollV;
    float f_Angle;
    Ptr32<MTL_tdst_Layer> pst_Next;
};

struct MTL_tdst_Material
{
    GOBJ_tdst_Object st_Header;
    uint32_t ul_Color; // 0xAABBGGRR
    uint32_t ul_Flags;
    Ptr32<MTL_tdst_Layer> pst_FirstLayer;
    uint32_t ul_Summary;
};

inline constexpr int32_t MTL_C_MaxSubMaterials = 255;

struct MTL_tdst_MultiMaterial
{
    GOBJ_tdst_Object st_Header;
    int32_t l_NbMaterials;
    Ptr32<Ptr32<MTL_tdst_Material>> dpst_Material;
    uint32_t ul_Summary;
};

// Stands in for an element without a usable material.
extern MTL_tdst_Material MTL_gst_DefaultMaterial;

void MTL_RegisterTypes();
MTL_tdst_Material* MTL_Create();
MTL_tdst_Material* MTL_Duplicate(const MTL_tdst_Material* material);
void MTL_ComputeSummaryFlags(MTL_tdst_Material* material);
MTL_tdst_MultiMaterial* MTL_MultiCreate();
void MTL_MultiSetCount(MTL_tdst_MultiMaterial* multi, uint32_t count);
// A material that is not a multi-material is returned itself; of a
// multi-material, its sub-material of that index when it is a material, else
// null (out of range included).
GOBJ_tdst_Object* GOBJ_GetSubMaterial(GOBJ_tdst_Object* material, int32_t index);
// Of sub-material n (clamped to the last of a multi-material): the address
// of its colour word, or its layer k; null when it is no material or has
// fewer layers.
void MTL_GetColorsPtr(GOBJ_tdst_Object* material, int32_t n, uint32_t** colors);
void MTL_GetLayer(GOBJ_tdst_Object* material, int32_t n, int32_t k, MTL_tdst_Layer** layer);
// A copy of a material (flagged as a copy) or of a multi-material with a copy
// of each sub-material; reference count 0.
GOBJ_tdst_Object* MTL_DuplicateDeep(GOBJ_tdst_Object* material);
// Marks in the byte array the textures a material draws with: its layers'
// (with the base texture of a procedural reference), or those of every
// sub-material of a multi-material that is not itself one.
void MTL_MarkUsedTextures(GOBJ_tdst_Object* material, uint8_t* marks);
// Slot 10 of either type: summary flags of a sub-material (-1: the own value).
uint32_t MTL_GetSummaryFlags(GOBJ_tdst_Object* object, int32_t subMaterial);

struct GEO_tdst_Object;
inline constexpr uint32_t MTL_C_NoMaterialFlags = 17;
inline constexpr uint32_t MTL_C_Transparent = 0x80;
inline constexpr uint32_t MTL_C_SortingBits = 0xC0;
inline constexpr uint32_t MTL_C_AllElementsBits = 0x240;
// Flags of the material over a geometry's elements (index -1 with a geometry).
uint32_t MTL_CombineElementFlags(GOBJ_tdst_Object* material, int32_t index, const GEO_tdst_Object* geometry);
// 1 when what the material draws needs the depth-sorted list.
uint32_t MTL_NeedsSorting(GOBJ_tdst_Object* material, int32_t index, const GEO_tdst_Object* geometry);

// Packed UV words.
inline constexpr uint32_t MTL_C_UVWord_One = 0x3F800000;
inline constexpr uint32_t MTL_C_UVWord_Neutral = 0x08001000;
float MTL_GetLayerUVScale(uint32_t word);
float MTL_GetLayerUVOffset(uint32_t word);
void MTL_SetLayerUVScale(uint32_t* word, float scale);
void MTL_SetLayerUVOffset(uint32_t* word, float offset);
void MTL_SetLayerUVRotation(uint32_t* u, uint32_t* v, float turns);
float MTL_GetLayerUVRotation(uint32_t u, uint32_t v);
uint32_t MTL_IsLayerUVIdentity(const MTL_tdst_Layer* layer);
// m0..m5: u' = m0 u + m2 v + m4, v' = m1 u + m3 v + m5. Advances the
// layer's scroll and angle once per display frame.
void MTL_ComputeLayerUVMatrix(MTL_tdst_Layer* layer, float* m);
