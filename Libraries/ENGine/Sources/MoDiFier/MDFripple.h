// Ripple (17): a height field the size of a plane's texture, stepped with the
// two-buffer wave equation, disturbed by objects drawn across the plane and
// handed to the driver as the texture's new pixels.
#pragma once

#include <cstdint>

#include "MDFmodifier.h"
#include "Math/MATHstruct.h"

struct GEO_tdst_Object;
struct MTL_tdst_Layer;

enum : uint32_t
{
    MDF_C_Ripple_Drawn = 0x8,
    MDF_C_Ripple_Stepped = 0x10,
    MDF_C_Ripple_Listed = 0x20,
    MDF_C_Ripple_HasTexture = 0x40,
};

inline constexpr int32_t MDF_C_RippleMaxHeight = 8192;
inline constexpr uint32_t MDF_C_RippleRequest = 37;

struct MDF_tdst_Ripple
{
    uint32_t ul_SubMaterial;
    uint32_t ul_Layer;
    uint32_t ul_MaskRows;
    uint32_t ul_MaskCells;
    uint8_t* puc_MaskRows;  // held cells per texture row
    uint8_t* puc_MaskCells; // their columns, row after row
    uint32_t ul_State;
    MATH_tdst_Vector st_Origin, st_U, st_V; // world plane: origin + u U + v V
    int32_t l_Width, l_Height;
    uint16_t uw_ImageTexture;
    uint16_t uw_TargetTexture;
    int16_t* pw_A;
    int16_t* pw_B;
    uint8_t* puc_Shade;
    OBJ_tdst_GameObject* pst_Owner;
    MDF_tdst_Ripple* pst_Next;
    uint32_t* pul_Colours;
};

// What request 37 hands the driver: the new pixels of the target texture.
struct MDF_tdst_RippleRequest
{
    uint32_t* pul_Colours;
    uint32_t ul_Texture;
};

extern uint32_t MDF_gaul_RippleRamp[256];

void MDF_Ripple_InitData(MDF_tdst_Ripple* data);
void MDF_Ripple_Create(OBJ_tdst_GameObject* owner, MDF_tdst_Modifier* modifier, const void* source);
void MDF_Ripple_Destroy(MDF_tdst_Modifier* modifier);
void MDF_Ripple_Unapply(MDF_tdst_Modifier* modifier, void* target);
uint32_t MDF_Ripple_Load(MDF_tdst_Modifier* modifier, LOA_tdst_Cursor* cursor);
void MDF_Ripple_UpdateFromMaterial(MDF_tdst_Ripple* data, OBJ_tdst_GameObject* owner);
void MDF_Ripple_PlaneFromLayer(MDF_tdst_Ripple* data, MTL_tdst_Layer* layer, OBJ_tdst_GameObject* owner);
void MDF_Ripple_Step(MDF_tdst_Ripple* data);
// Called by the geometry draw after each geometry while ripples are listed.
void MDF_Ripple_DisturbFromObject(OBJ_tdst_GameObject* object, GEO_tdst_Object* geometry);
// The head of the list of ripples drawn since the last step.
MDF_tdst_Ripple* MDF_pst_RippleList();
