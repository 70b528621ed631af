// Glow (32): a flickering camera-facing sprite drawn at the object, by itself
// or through the driver's glow pass; shadow (6): the object's shadow state in
// the driver's shadow manager and its shadow texture.
#pragma once

#include <cstdint>

#include "GEOstruct.h"
#include "MDFmodifier.h"
#include "Math/MATHstruct.h"

struct MDF_tdst_Glow
{
    uint32_t ul_Enabled;
    float f_ProbeSize;
    float f_Size;
    MATH_tdst_Vector st_Centre; // in the object's space
    float f_Low, f_High;        // brightness bounds, 0 to 255
    float f_CameraOffset;
    Ptr32<GOBJ_tdst_Object> pst_Material;
    uint32_t ul_MaterialKey;
    GEO_tdst_Object st_Sprite;                // one point, one sprite element
    Ptr32<MATH_tdst_Vector> dst_SpritePoints; // null: not built
    GEO_tdst_SpriteElement st_SpriteElement;
    GEO_tdst_StripPoint st_SpriteEntry;
};

void MDF_Glow_Create(OBJ_tdst_GameObject* owner, MDF_tdst_Modifier* modifier, const void* source);
void MDF_Glow_Destroy(MDF_tdst_Modifier* modifier);
void MDF_Glow_Apply(MDF_tdst_Modifier* modifier, void* target);
void MDF_Glow_Unapply(MDF_tdst_Modifier* modifier, void* target);
uint32_t MDF_Glow_Load(MDF_tdst_Modifier* modifier, LOA_tdst_Cursor* cursor);
void MDF_Glow_CollectTextures(MDF_tdst_Modifier* modifier, uint8_t* textureMap);
// The draw of the driver's glow pass, at its own intensity.
void MDF_Glow_DrawForDriver(MDF_tdst_Modifier* modifier, float intensity);
// Whether glows go through the driver's glow pass: effect switch 6 and the
// capability bit 0x800000.
bool MDF_b_GlowOption();
// The sprite size of the glow's element (the driver sets it between draws).
void MDF_Glow_SetSpriteSize(MDF_tdst_Glow* glow, float size);
float MDF_Glow_f_SpriteSize(const MDF_tdst_Glow* glow);
// The brightness factor for the random number r (0 to 32767): the driver's
// draw raises the bounds by half while the option is on.
float MDF_Glow_f_Brightness(const MDF_tdst_Glow* glow, int32_t r, bool forDriver);

struct MDF_tdst_Shadow
{
    uint32_t ul_Flags; // 0x40000: cast while the owner is active
    uint32_t ul_TextureKey;
    float f_ScaleA, f_ScaleB;
    int32_t l_TextureIndex; // -1: none
    Ptr32<MDF_tdst_Shadow> pst_Next;
    Ptr32<OBJ_tdst_GameObject> pst_Owner;
    float f_Distance;
    float f_ValueC;
    uint32_t ul_ValueD;
    MATH_tdst_Vector st_Vector;
    float f_ValueE;
    float f_ValueF;
    uint8_t uc_ValueG;
};

inline constexpr uint32_t MDF_C_Shadow_CastWhileActive = 0x40000;

void MDF_Shadow_Create(OBJ_tdst_GameObject* owner, MDF_tdst_Modifier* modifier, const void* source);
void MDF_Shadow_Destroy(MDF_tdst_Modifier* modifier);
uint32_t MDF_Shadow_Load(MDF_tdst_Modifier* modifier, LOA_tdst_Cursor* cursor);
// The head of the list of every shadow instance.
MDF_tdst_Shadow* MDF_pst_ShadowList();
