// Element drawing: a geometry element or a sprite element drawn with its
// material layer by layer, the sixteen UV sources, and colour preparation.
#pragma once

#include <cstdint>

#include "Math/MATHstruct.h"

struct DISP_tdst_DisplayData;
struct DISP_tdst_WorkBuffer;
struct GOBJ_tdst_Object;
struct GEO_tdst_Object;
struct GEO_tdst_Element;
struct GEO_tdst_SpriteElement;
struct MTL_tdst_Material;
struct MTL_tdst_Layer;
struct OBJ_tdst_GameObject;

// Render state of an untextured element: no texture, flags 7.
inline constexpr uint32_t MTL_C_PlainFlags = 7;
inline constexpr uint32_t MTL_C_SpriteCornersSource = 7;
inline constexpr float MTL_C_DecalDepthBias = -2e-6f;

// The material an element is drawn with: the sub-material of a
// multi-material, or the default material when there is none.
MTL_tdst_Material* MTL_pst_ElementMaterial(GOBJ_tdst_Object* material, int32_t subMaterial);

// The layer's texture is drawn in software (texture flag 0x20).
bool MTL_b_LayerIsProcedural(const MTL_tdst_Layer* layer);

void MTL_DrawElement(GEO_tdst_Object* geometry, GOBJ_tdst_Object* material, GEO_tdst_Element* element);
// The work buffer, or null when the element has no sprites.
DISP_tdst_WorkBuffer* MTL_DrawSpriteElement(GEO_tdst_Object* geometry, GOBJ_tdst_Object* material,
                                            GEO_tdst_SpriteElement* sprite);
void MTL_DrawElementLayers(DISP_tdst_DisplayData* display, GEO_tdst_Object* geometry, MTL_tdst_Material* material,
                           GEO_tdst_Element* element);
void MTL_DrawSpriteLayers(DISP_tdst_DisplayData* display, GEO_tdst_Object* geometry, MTL_tdst_Material* material,
                          GEO_tdst_SpriteElement* sprite);

// Sets the UV pointer (and UV transform) for one layer.
void MTL_GenerateLayerUVs(GEO_tdst_Object* geometry, GEO_tdst_Element* element, MTL_tdst_Layer* layer);

// A UV source: generation parameters, pass number (2 for source 10, else 1).
typedef void (*MTL_tdpfn_UVSource)(DISP_tdst_DisplayData* display, GEO_tdst_Object* geometry, GEO_tdst_Element* element,
                                   uint32_t params, uint32_t pass);
extern const MTL_tdpfn_UVSource MTL_gapfn_UVSources[16];

// Generation parameters: axes bits 4-5, space bits 6-7, matrix number bits 8-10.
inline uint32_t MTL_ul_GenAxes(uint32_t p)
{
    return (p >> 4) & 3;
}
inline uint32_t MTL_ul_GenSpace(uint32_t p)
{
    return (p >> 6) & 3;
}
inline uint32_t MTL_ul_GenMatrix(uint32_t p)
{
    return (p >> 8) & 7;
}
// The planar projection's matrix, scale baked in, 3x3 part transposed.
void MTL_GetPlanarUVMatrix(DISP_tdst_DisplayData* display, OBJ_tdst_GameObject* object, uint32_t params,
                           MATH_tdst_Matrix* out);

// Finishes the current source colours of `count` points for the driver.
void CLR_PrepareVertexColors(int32_t count);
