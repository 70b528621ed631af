// Morphing (modifier type 4): sparse morph targets blended into the work
// buffer copy of the mesh by channels of keys, positions set by the scripts,
// by a fade cycle or by re-triggering channel 0.
#pragma once

#include <cstdint>

#include "MDFmodifier.h"
#include "Math/MATHstruct.h"

struct LOA_tdst_Cursor;

struct MDF_tdst_MorphTarget
{
    uint32_t ul_NbEntries;
    uint32_t* dul_Index;
    MATH_tdst_Vector* dst_Delta;
};

struct MDF_tdst_MorphChannel
{
    int32_t l_NbKeys;
    uint32_t* dul_Keys; // a key not below the target count is empty
    float f_Weight;
    float f_Position; // key n is fully on at n + 1
};

struct MDF_tdst_Morphing
{
    uint32_t ul_Version;
    uint32_t ul_Spare;
    int32_t l_NbTargets;
    MDF_tdst_MorphTarget* dst_Targets;
    int32_t l_NbChannels;
    MDF_tdst_MorphChannel* dst_Channels;
    int32_t l_NbPoints;
    float f_CycleDuration;
    float f_CycleOverlap;
    float f_IntervalMin;
    float f_IntervalMax;
    float f_IntervalNoiseFrequency;
    float f_IntervalNoiseScale;
    float f_Time;
    float f_CurrentInterval;
};

void MDF_Morphing_Create(OBJ_tdst_GameObject* owner, MDF_tdst_Modifier* modifier, const void* source);
void MDF_Morphing_Destroy(MDF_tdst_Modifier* modifier);
void MDF_Morphing_Apply(MDF_tdst_Modifier* modifier, void* geometry);
uint32_t MDF_Morphing_Load(MDF_tdst_Modifier* modifier, LOA_tdst_Cursor* cursor);
// The data of the object's first morphing, null without one.
MDF_tdst_Morphing* MDF_GetMorphingData(OBJ_tdst_GameObject* object);
// The positions the fade cycle gives the channels after dt more seconds.
void MDF_Morphing_StepCycle(MDF_tdst_Morphing* morph, float dt);
