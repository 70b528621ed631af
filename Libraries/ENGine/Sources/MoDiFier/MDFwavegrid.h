// Wave grid (21): a mesh of regular quads made a water surface, each quad a
// cell with its own fine height field; wave source (24): an object that
// disturbs every wave grid by its movement or by random drops.
#pragma once

#include <cstdint>

#include "GEOstruct.h"
#include "MDFmodifier.h"
#include "Math/MATHstruct.h"

// These are separate bits of ul_Flags, so a cell can be out of view and resting at once.
enum : uint32_t
{
    MDF_C_WaveCell_OutOfView = 1,
    MDF_C_WaveCell_Resting = 2,
};

inline constexpr uint32_t MDF_C_WaveCellMaxVertices = 4096;
// This sizes ast_Drops inside each cell, while uc_NumDrops could count to 255, so code that adds a
// drop has to check the count against this limit first.
inline constexpr uint32_t MDF_C_WaveCellMaxDrops = 20;
inline constexpr float MDF_C_WaveGridMaxStep = 0.033334f;
inline constexpr float MDF_C_WaveGridTick = 0.16666f;

struct MDF_tdst_WaveDrop
{
    float f_X, f_Y, f_Value;
};

struct MDF_tdst_WaveCell
{
    float f_X0, f_X1, f_Y0, f_Y1;
    float f_Z00, f_Z01, f_Z10, f_Z11;
    float f_WorldX0, f_WorldX1, f_WorldY0, f_WorldY1;
    int8_t c_DropSign;
    MDF_tdst_WaveDrop ast_Drops[MDF_C_WaveCellMaxDrops];
    uint8_t uc_NumDrops;
    float f_Activity;
    float f_DropTimer;
    // Each count is a single byte, so neither can exceed 255, whatever density is asked for.
    uint8_t uc_NX, uc_NY;
    float* pf_Velocity;
    float* pf_Height;
    uint32_t ul_Flags;
    GEO_tdst_Object st_Mesh;
    GEO_tdst_Element st_Element;
    GEO_tdst_StripRecord st_Strips;
};

struct MDF_tdst_WaveGrid
{
    uint32_t ul_Built;
    OBJ_tdst_GameObject* pst_Owner;
    MDF_tdst_WaveGrid* pst_Next;
    float f_Damping;
    float f_Stiffness;
    float f_SourceDropScale;
    float f_SourceValueScale;
    float f_RandomAmplitude;
    int32_t l_RandomDrops;
    float f_NearDistance;
    float f_FarDamping;
    uint32_t ul_NoDropsWhenFar;
    float f_FarDistance;
    MDF_tdst_WaveCell** dpst_Cells;
    int32_t l_CellsAcross, l_CellsDown;
    int32_t l_Density;
    MATH_tdst_Matrix st_TextureMatrix;
    uint32_t ul_Stepped, ul_Drawn;
    uint32_t ul_Spare;
};

// The loader reads the two floats first and the object key last, so the stored order differs from
// the order of these fields.
struct MDF_tdst_WaveSourceSpare
{
    float f_A;
    Ptr32<OBJ_tdst_GameObject> pst_Object;
    float f_B;
};

struct MDF_tdst_WaveSource
{
    // Zero until MDF_WaveSource_Unapply has allocated the two buffers; MDF_WaveSource_Apply does
    // nothing before that, and a second Unapply leaves them alone.
    uint32_t ul_Ready;
    float f_Strength;
    // Either 3, for an owner with both animation and dynamics and a non-empty skeleton, or 1. It
    // is the length of both dst_Points and pf_Values.
    int32_t l_NumPoints;
    // Owned by the modifier and freed in MDF_WaveSource_Destroy. Outside random mode, entry 0 also
    // serves as memory: it keeps the position of the last apply, from which the next movement is
    // measured.
    MATH_tdst_Vector* dst_Points;
    float* pf_Values;
    uint32_t ul_RandomMode;
    float f_RandomAmplitude;
    float f_RandomInterval;
    // Seconds gathered since the last random drop; what exceeds f_RandomInterval is carried over.
    float f_RandomTimer;
    MDF_tdst_WaveSourceSpare ast_Spare[3];
    float af_Spare[2];
};

void MDF_WaveGrid_Create(OBJ_tdst_GameObject* owner, MDF_tdst_Modifier* modifier, const void* source);
void MDF_WaveGrid_Destroy(MDF_tdst_Modifier* modifier);
void MDF_WaveGrid_Apply(MDF_tdst_Modifier* modifier, void* target);
uint32_t MDF_WaveGrid_Load(MDF_tdst_Modifier* modifier, LOA_tdst_Cursor* cursor);
void MDF_WaveGrid_Build(MDF_tdst_WaveGrid* grid, GEO_tdst_Object* geometry);
void MDF_WaveGrid_Step(MDF_tdst_WaveGrid* grid);
void MDF_WaveGrid_StepCell(MDF_tdst_WaveGrid* grid, MDF_tdst_WaveCell* cell);
MDF_tdst_WaveGrid* MDF_WaveGrid_FindByObject(const OBJ_tdst_GameObject* object);
void MDF_WaveGrid_DrawCells(OBJ_tdst_GameObject* object);
// World-space points with their values disturb every built grid.
void MDF_WaveGrid_AddDisturbances(OBJ_tdst_GameObject* object, const MATH_tdst_Vector* points, float* values,
                                  int32_t count);
// The step of the last grid step, in seconds.
float MDF_WaveGrid_f_Step();

void MDF_WaveSource_Create(OBJ_tdst_GameObject* owner, MDF_tdst_Modifier* modifier, const void* source);
void MDF_WaveSource_Destroy(MDF_tdst_Modifier* modifier);
void MDF_WaveSource_Apply(MDF_tdst_Modifier* modifier, void* target);
void MDF_WaveSource_Unapply(MDF_tdst_Modifier* modifier, void* target);
uint32_t MDF_WaveSource_Load(MDF_tdst_Modifier* modifier, LOA_tdst_Cursor* cursor);
