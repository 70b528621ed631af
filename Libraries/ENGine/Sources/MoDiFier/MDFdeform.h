// Vertex deformers run inside the geometry draw: snap vertices (type 0),
// vertex wave (type 1) and mirror (type 12). They change the display's work
// buffer copy of the points, or the geometry's own points until Unapply.
#pragma once

#include <cstdint>

#include "MDFmodifier.h"
#include "Math/MATHstruct.h"
#include "Ptr32.h"

struct LOA_tdst_Cursor;
struct GEO_tdst_Object;

struct MDF_tdst_SnapVertex
{
    uint32_t ul_Own;    // index into the drawn geometry's points
    uint32_t ul_Source; // index into the source geometry's points
    MATH_tdst_Vector st_Saved;
};

struct MDF_tdst_SnapVertices
{
    Ptr32<OBJ_tdst_GameObject> pst_Source;
    uint32_t ul_NbPairs;
    MDF_tdst_SnapVertex* dst_Pairs;
};

enum : uint32_t
{
    MDF_C_Wave_AlongX = 0x01,
    MDF_C_Wave_AlongY = 0x02,
    MDF_C_Wave_AlongZ = 0x04,
    MDF_C_Wave_Cross = 0x08,
    MDF_C_Wave_ColourWeight = 0x10,
    MDF_C_Wave_InvertWeight = 0x20,
};

struct MDF_tdst_VertexWave
{
    uint32_t ul_Flags;
    float f_Phase; // radians, kept in [0, 2 pi]
    float f_Amplitude;
    float f_Frequency;
    float f_Speed;             // the phase grows by speed x 30 a second
    int32_t l_ElementMaterial; // -1: all points
};
static_assert(sizeof(MDF_tdst_VertexWave) == 24);

struct MDF_tdst_Mirror
{
    uint32_t ul_Axis; // 0x02 y, else 0x04 z, else x
    float f_Offset;
};

// The work buffer's copy of the geometry's points, made current (once per
// draw); null when the geometry does not fit the buffer.
MATH_tdst_Vector* MDF_WorkPoints(GEO_tdst_Object* geometry);

void MDF_SnapVertices_Create(OBJ_tdst_GameObject* owner, MDF_tdst_Modifier* modifier, const void* source);
void MDF_SnapVertices_Destroy(MDF_tdst_Modifier* modifier);
void MDF_SnapVertices_Apply(MDF_tdst_Modifier* modifier, void* geometry);
void MDF_SnapVertices_Unapply(MDF_tdst_Modifier* modifier, void* geometry);
uint32_t MDF_SnapVertices_Load(MDF_tdst_Modifier* modifier, LOA_tdst_Cursor* cursor);

void MDF_VertexWave_Create(OBJ_tdst_GameObject* owner, MDF_tdst_Modifier* modifier, const void* source);
void MDF_VertexWave_Apply(MDF_tdst_Modifier* modifier, void* geometry);
uint32_t MDF_VertexWave_Load(MDF_tdst_Modifier* modifier, LOA_tdst_Cursor* cursor);

void MDF_Mirror_Create(OBJ_tdst_GameObject* owner, MDF_tdst_Modifier* modifier, const void* source);
void MDF_Mirror_Apply(MDF_tdst_Modifier* modifier, void* geometry);
void MDF_Mirror_Unapply(MDF_tdst_Modifier* modifier, void* geometry);
uint32_t MDF_Mirror_Load(MDF_tdst_Modifier* modifier, LOA_tdst_Cursor* cursor);
