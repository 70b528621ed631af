// Triggered effect (28): a scripted effect of four modes sharing one block.
// Mode 0 runs sparks along a branching path over the owner's additional
// matrices, dissolves a palette of its multi-material and writes a
// flickering intensity into its layers; mode 1 bursts particle objects at
// offsets; mode 2 only holds values; mode 3 tints the owner's material with
// the light at its position.
#pragma once

#include <cstdint>

#include "MDFmodifier.h"
#include "Math/MATHstruct.h"

struct MDF_tdst_EffectPathNode
{
    float af_Start[7]; // one per branch
    float af_End[7];
    float f_StartTime; // on the 0-255 progress scale
    float f_FinalLength;
    float f_EndTime;     // of a final node
    uint8_t auc_Next[7]; // 255: none
    uint8_t uc_Mask;     // low four bits: layers; 0x20 Y, 0x40 Z final axis
};

struct MDF_tdst_EffectSpark
{
    MATH_tdst_Vector st_Position;
    MATH_tdst_Vector st_Direction;
    float f_Value;
    uint8_t uc_Current;
    uint8_t uc_Next;  // 255: none
    uint8_t uc_Flags; // 0x1 active; 0x2 and 0x4 the branch modulo 4
};

inline constexpr uint32_t MDF_C_Effect_NumSparks = 15;
inline constexpr uint8_t MDF_C_Effect_NoNode = 255;
inline constexpr uint8_t MDF_C_Spark_Active = 0x1;

// Options of mode 0.
inline constexpr uint32_t MDF_C_Effect_Attach = 0x1;
inline constexpr uint32_t MDF_C_Effect_AlphaDissolve = 0x2;
inline constexpr uint32_t MDF_C_Effect_Finished = 0x4;
inline constexpr uint32_t MDF_C_Effect_DropEmitFlag = 0x8;
// Block flag: a copy made from a source.
inline constexpr uint32_t MDF_C_Effect_Copy = 0x1;

struct MDF_tdst_EffectDissolve
{
    uint32_t ul_Options;
    uint32_t ul_State;
    Ptr32<OBJ_tdst_GameObject> apst_Particle[3];
    Ptr32<OBJ_tdst_GameObject> pst_Target;
    MATH_tdst_Matrix st_Transform;
    float f_RiseTimer, f_RiseDuration;
    float f_EndTimer, f_EndDuration;
    uint32_t ul_Layer;
    uint32_t ul_Dissolved;
    int32_t l_Dissolved2; // -1: none
    uint32_t ul_StartNode, ul_NodeCount;
    Ptr32<MDF_tdst_EffectPathNode> dst_Nodes;
    MDF_tdst_EffectSpark ast_Sparks[MDF_C_Effect_NumSparks];
    float f_ProgressOffset;
    uint32_t ul_DissolveState;
    float f_DissolveDuration, f_HoldDuration;
    float f_HoldTimer;
    float f_Kept;
    float f_Softness;
    float f_Progress;
    float f_FlickerSpeed, f_FlickerOffset, f_FlickerAmplitude;
    float f_Intensity;
    float f_Phase, f_Direction;
    float f_DissolveIntensityScale, f_RiseIntensityDuration;
    uint32_t ul_GlowState;
    float f_GlowOutDuration, f_GlowTimer;
    uint8_t uc_ShadowGrey;
    Ptr32<uint32_t> apul_SavedPalette[2];
    uint32_t aul_SavedCount[2]; // entries of each saved copy
    uint32_t ul_Tint;
};

struct MDF_tdst_EffectBurst
{
    uint32_t ul_Start;
    Ptr32<OBJ_tdst_GameObject> apst_Particle[4];
    MATH_tdst_Vector ast_Offset[4];
    float f_StartTime; // script clock, 0: none
    float f_Delay;
};

struct MDF_tdst_EffectHold
{
    MATH_tdst_Vector st_Vector;
    float f_Value;
};

struct MDF_tdst_EffectTint
{
    uint32_t ul_Colour;
    uint32_t ul_SubMaterial;
    uint8_t uc_Exclusion;
};

struct MDF_tdst_TriggeredEffect
{
    uint32_t ul_Mode;
    uint32_t ul_Flags;
    union
    {
        MDF_tdst_EffectDissolve st_Dissolve;
        MDF_tdst_EffectBurst st_Burst;
        MDF_tdst_EffectHold st_Hold;
        MDF_tdst_EffectTint st_Tint;
    };
    uint32_t ul_Key;
};

void MDF_TriggeredEffect_Create(OBJ_tdst_GameObject* owner, MDF_tdst_Modifier* modifier, const void* source);
void MDF_TriggeredEffect_Destroy(MDF_tdst_Modifier* modifier);
void MDF_TriggeredEffect_Apply(MDF_tdst_Modifier* modifier, void* target);
uint32_t MDF_TriggeredEffect_Load(MDF_tdst_Modifier* modifier, LOA_tdst_Cursor* cursor);
void MDF_TriggeredEffect_Reinit(MDF_tdst_Modifier* modifier);

// The script side: the owner's effect of that key (list order), its
// triggers (kinds 0-4 of mode 0) and its numbered parameters.
MDF_tdst_TriggeredEffect* MDF_TriggeredEffect_Find(OBJ_tdst_GameObject* owner, uint32_t key);
void MDF_TriggeredEffect_Trigger(MDF_tdst_TriggeredEffect* e, uint32_t kind);
void MDF_TriggeredEffect_SetValue(MDF_tdst_TriggeredEffect* e, uint32_t parameter, float value);
float MDF_TriggeredEffect_GetValue(const MDF_tdst_TriggeredEffect* e, uint32_t parameter);
void MDF_TriggeredEffect_SetOption(MDF_tdst_TriggeredEffect* e, uint32_t bit, bool on);

// Mode 3's step: the owner's material takes the light at its position
// times the block's colour.
void MDF_TriggeredEffect_LightTint(MDF_tdst_Modifier* modifier);
// The steps of mode 0, open to the tests.
void MDF_TriggeredEffect_StartSpark(MDF_tdst_Modifier* modifier, uint32_t node, uint32_t branch);
void MDF_TriggeredEffect_MoveSparks(MDF_tdst_Modifier* modifier, float time);
// Dissolves 256 entries (fewer for a small palette) of `colours` from the
// saved copy: progress a, softness c, tint.
void MDF_TriggeredEffect_DissolveColours(uint32_t* colours, const uint32_t* saved, uint32_t first, uint32_t count,
                                         float progress, bool alphaMode, float softness, uint32_t tint);
