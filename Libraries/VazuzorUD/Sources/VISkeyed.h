// Textures visuals reach by key, shared through one list, and the deferred
// pass that draws the objects showing them after the world.
#pragma once

#include <cstdint>

#include "Math/MATHstruct.h"
#include "Ptr32.h"

struct OBJ_tdst_GameObject;

struct VIS_tdst_KeyedTexture
{
    uint32_t ul_Key;
    int32_t l_Texture; // index in the texture list, -1 while none was added
    uint16_t uw_RefCount;
    Ptr32<VIS_tdst_KeyedTexture> pst_Next;
};

// The entry of the key: found, or made when `create` is asked (null otherwise).
// `addRef` counts a found entry once more; `lazy` adds no texture reference
// (a new lazy entry starts at count 0 without a texture).
VIS_tdst_KeyedTexture* VIS_GetKeyedTexture(uint32_t key, bool create, bool addRef, bool lazy);
// One reference fewer; the entry is unlinked and freed at 0.
void VIS_ReleaseKeyedTexture(VIS_tdst_KeyedTexture* entry);
// Marks the texture of every entry in the loader's byte array.
void VIS_MarkKeyedTextures(uint8_t* marks);

inline constexpr int32_t DISP_C_MaxDeferred = 512;
inline constexpr uint32_t DISP_C_Pass_DeferredList = 0x2000;
inline constexpr uint32_t DISP_C_DeferredFlags = 0x74284;
inline constexpr uint32_t DISP_C_DeferredColor = 0xFF808080;

struct DISP_tdst_DeferredEntry
{
    Ptr32<OBJ_tdst_GameObject> pst_Object;
    MATH_tdst_Matrix st_Matrix;
};

// Objects queued for the deferred pass in this drawing.
int32_t DISP_l_DeferredCount();
// Appends the object with the current matrix; false when the list is full or
// the same object with the same matrix is already there.
bool DISP_DeferObjectChecked(OBJ_tdst_GameObject* object);
void DISP_DrawDeferredList();
