// Trail (9): ribbons behind moving points of the owner, kept as a ring of 8
// samples per segment and drawn once a frame by the display hook.
#pragma once

#include <cstdint>

#include "GEOstruct.h"
#include "MDFmodifier.h"
#include "Math/MATHstruct.h"

enum : uint32_t
{
    MDF_C_Trail_Smooth = 0x1,
    MDF_C_Trail_NoOwnerMatrix = 0x2,
    MDF_C_Trail_MaterialAsked = 0x8,
    MDF_C_Trail_Centred = 0x10,
    MDF_C_Trail_SwapUV = 0x20,
};

inline constexpr uint32_t MDF_C_TrailSamples = 8;
inline constexpr uint32_t MDF_C_TrailSmoothSamples = 32;
inline constexpr uint32_t MDF_C_TrailFrameSlots = 32;

struct MDF_tdst_TrailSegment
{
    uint32_t ul_Matrix; // additional matrix of the owner
    float f_Width;
};

// Two edge points.
struct MDF_tdst_TrailSample
{
    MATH_tdst_Vector st_A, st_B;
};

struct MDF_tdst_Trail
{
    uint32_t ul_Flags;
    uint32_t ul_NumSegments;
    uint32_t ul_Head; // the slot the next sample overwrites: the oldest
    uint32_t ul_PointMode;
    uint32_t ul_MaterialKey;
    Ptr32<GOBJ_tdst_Object> pst_Material;
    MDF_tdst_TrailSegment* dst_Segments;
    OBJ_tdst_GameObject* pst_Owner;
    MDF_tdst_TrailSample* dst_Ring; // 8 samples per segment
    float f_SampleInterval;
    float f_SampleTimer;
    uint32_t ul_FrameStamp;
    MATH_tdst_Vector st_PointOffset;
};

struct MDF_tdst_TrailFrameList
{
    MDF_tdst_Trail* apst_Trails[MDF_C_TrailFrameSlots];
    uint32_t ul_Count;
    uint32_t ul_Counter;
    GEO_tdst_Object* pst_Geometry; // shared by every ribbon
    MATH_tdst_Vector ast_Vertices[2 * MDF_C_TrailSmoothSamples];
};

extern MDF_tdst_TrailFrameList MDF_gst_TrailFrameList;

void MDF_Trail_InitShared();
void MDF_Trail_Create(OBJ_tdst_GameObject* owner, MDF_tdst_Modifier* modifier, const void* source);
void MDF_Trail_Destroy(MDF_tdst_Modifier* modifier);
void MDF_Trail_Apply(MDF_tdst_Modifier* modifier, void* target);
uint32_t MDF_Trail_Load(MDF_tdst_Modifier* modifier, LOA_tdst_Cursor* cursor);
void MDF_Trail_CollectTextures(MDF_tdst_Modifier* modifier, uint8_t* textureMap);
void MDF_Trail_Draw(MDF_tdst_Trail* trail);
// The point of a segment and the edge direction at it, for a reference
// point d (the sample before).
void MDF_Trail_SegmentPoint(OBJ_tdst_GameObject* owner, uint32_t index, const MATH_tdst_Vector* d,
                            const MATH_tdst_Vector* offset, uint32_t mode, MATH_tdst_Vector* point,
                            MATH_tdst_Vector* edge);
