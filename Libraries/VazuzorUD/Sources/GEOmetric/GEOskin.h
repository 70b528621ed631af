// Skins of geometries: weighted points bound to the object's additional
// matrices, skinned on the processor or handed to the driver as bone matrices.
#pragma once

#include <cstdint>
#include <cstring>

#include "Math/MATHstruct.h"
#include "Ptr32.h"

struct GEO_tdst_Object;
struct LOA_tdst_Cursor;
struct OBJ_tdst_GameObject;

struct GEO_tdst_SkinBone
{
    uint16_t uw_Bone; // index into the object's additional matrices
    uint16_t uw_NbWeights;
    MATH_tdst_Matrix st_Offset;
    // Weight words, then 16 zero bytes.
    Ptr32<uint32_t> dul_Weights;
};

struct GEO_tdst_Skin
{
    uint16_t uw_Word; // first word of the block, kept as it is
    uint16_t uw_NbBones;
    Ptr32<Ptr32<GEO_tdst_SkinBone>> dpst_Bones;
};

// A weight word is a float whose low 16 bits were replaced by the point index.
inline uint32_t GEO_ul_WeightPoint(uint32_t word)
{
    return word & 0xFFFFu;
}
inline float GEO_f_Weight(uint32_t word)
{
    float f;
    std::memcpy(&f, &word, sizeof f);
    return f;
}

// Draw-mask bits: skinning on, and the object drawn mirrored in x.
inline constexpr uint32_t GEO_C_DrawMask_Skin = 0x20000;
inline constexpr uint32_t GEO_C_DrawMask_Mirror = 0x8000;
// Pass flag: the current points are the first skinned area.
inline constexpr uint32_t GEO_C_Pass_Skinned = 0x400;
// Packed-buffer format whose skin runs on the driver.
inline constexpr uint32_t GEO_C_Format_HardSkin = 3;
inline constexpr uint32_t GEO_C_DrawMask_PointNormals = 0x800000;

// Reads a skin block into the geometry (whose point count is already set);
// the bytes taken, or 0 when the block does not fit or names a point past the count.
uint32_t GEOM_LoadSkin(LOA_tdst_Cursor* cursor, GEO_tdst_Object* geometry);
void GEOM_FreeSkin(GEO_tdst_Skin* skin);

// out = bone matrix mirrored in x, times the matrix.
void MTX_MulMirrored(MATH_tdst_Matrix* out, const MATH_tdst_Matrix* bone, const MATH_tdst_Matrix* matrix);
// The final matrix of one bone entry for the object; `mirror` from the visual's draw mask.
void GEOM_BoneMatrix(const OBJ_tdst_GameObject* object, const GEO_tdst_SkinBone* bone, bool mirror,
                     MATH_tdst_Matrix* out);
// The final matrix of every bone entry with weights, at the slot of its bone
// number (`count` slots); slots without one get the identity.
void GEOM_ComputeBoneMatrices(const OBJ_tdst_GameObject* object, const GEO_tdst_Object* geometry, MATH_tdst_Matrix* out,
                              uint32_t count);
// The name the engine's modifiers use.
inline void GEO_ComputeBoneMatrices(const OBJ_tdst_GameObject* object, const GEO_tdst_Object* geometry,
                                    MATH_tdst_Matrix* out, uint32_t count)
{
    GEOM_ComputeBoneMatrices(object, geometry, out, count);
}
// Software skinning of the geometry's points from `source` into `destination`
// (both the geometry's point count long).
void GEOM_SkinArrays(const OBJ_tdst_GameObject* object, const GEO_tdst_Object* geometry, bool mirror,
                     const MATH_tdst_Vector* source, MATH_tdst_Vector* destination);
// Skins the current points into the work buffer's point areas (they become
// the current points; true), or hands the bone matrices to the driver for a
// geometry skinned there. Only with draw-mask bit 0x20000 and additional matrices.
bool GEOM_SkinPoints(OBJ_tdst_GameObject* object, GEO_tdst_Object* geometry);
// The geometry draw's deformation: skinning, then the normals rebuilt when
// the points moved.
void GEOM_DeformForDraw(OBJ_tdst_GameObject* object, GEO_tdst_Object* geometry);
// Rebuilds the geometry's normals from `points` (its point count long).
void GEOM_ComputePointNormals(GEO_tdst_Object* geometry, const MATH_tdst_Vector* points);
