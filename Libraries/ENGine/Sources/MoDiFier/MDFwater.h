// Water (11): chosen triangles of the mesh covered with camera-facing sprites
// on four layers, optionally following a path of objects as a river.
#pragma once

#include <cstdint>

#include "MDFmodifier.h"
#include "Math/MATHstruct.h"

struct GEO_tdst_Object;
struct GOBJ_tdst_Object;
struct WOR_tdst_Network;

inline constexpr int32_t MDF_C_WaterPathPoints = 49;
inline constexpr uint32_t MDF_C_WaterBatch = 256;
inline constexpr int32_t MDF_C_WaterMaxLevel = 8;

struct MDF_tdst_WaterLayer
{
    uint32_t ul_Material;
    float f_Size;
    float f_SizeVariation;
    float f_Ratio;
};

struct MDF_tdst_Water
{
    MATH_tdst_Vector ast_PathPoints[MDF_C_WaterPathPoints];
    MATH_tdst_Vector ast_PathDirections[MDF_C_WaterPathPoints];
    OBJ_tdst_GameObject* apst_PathNodes[MDF_C_WaterPathPoints];
    int32_t l_PathCount; // -1: not built yet
    GOBJ_tdst_Object* pst_MaterialOverride;
    float f_GlobalSize;
    float f_GlobalRatio;
    float f_Level;
    float f_EdgeLength;
    float f_Jitter;
    int32_t l_MaxLevel;
    uint32_t ul_ElementMask;
    float f_FadeFactor;
    uint8_t auc_Records[4][8];
    MDF_tdst_WaterLayer ast_Layers[4];
    uint32_t ul_Flags; // 0x1 transparent pass, 0x4 sizes over the x scale
    float f_ViewOffset;
    WOR_tdst_Network* pst_Network;
    float f_GrazingTransparency, f_SteepTransparency;
    uint32_t ul_RiverMode;
    float f_WaveAmplitude, f_WavePhase, f_WavePhaseStep, f_WaveFrequency;
    float af_Spare[3];
    // The object a script hands the surface as its reference.
    OBJ_tdst_GameObject* pst_Reference;
};

void MDF_Water_InitData(MDF_tdst_Water* data);
void MDF_Water_Create(OBJ_tdst_GameObject* owner, MDF_tdst_Modifier* modifier, const void* source);
void MDF_Water_Unapply(MDF_tdst_Modifier* modifier, void* target);
uint32_t MDF_Water_Load(MDF_tdst_Modifier* modifier, LOA_tdst_Cursor* cursor);
void MDF_Water_CollectTextures(MDF_tdst_Modifier* modifier, uint8_t* textureMap);
void MDF_Water_SetPathNetwork(MDF_tdst_Modifier* modifier, WOR_tdst_Network* network);
void MDF_Water_BuildPath(MDF_tdst_Water* data);
float MDF_Water_PathHeight(const MDF_tdst_Water* data, const MATH_tdst_Vector* point);
void MDF_Water_DrawSprites(MDF_tdst_Modifier* modifier, GEO_tdst_Object* geometry, float fade,
                           const MATH_tdst_Vector* viewOffset);
// The sprites drawn by the last draw, and the batch sizes it flushed.
uint32_t MDF_Water_ul_LastPoints();
