// Springs and lagging links: the position spring (type 19), the chain follow
// (type 14) and the inertial tilt (type 13), all run before their owner is
// drawn.
#pragma once

#include <cstdint>

#include "MDFmodifier.h"
#include "Math/MATHstruct.h"

struct LOA_tdst_Cursor;

struct MDF_tdst_PositionSpring
{
    uint32_t ul_State; // 0 until the first Apply after Create or Reinit
    float f_Stiffness;
    float f_Damping;
    float f_WindFactor;
    MATH_tdst_Vector st_BoxMin; // the local position in the father's frame stays in the box
    MATH_tdst_Vector st_BoxMax;
    MATH_tdst_Vector st_Gravity;
    MATH_tdst_Vector st_LastTarget;
    MATH_tdst_Vector st_PosBeforeLast;
    MATH_tdst_Vector st_LastPos;
    MATH_tdst_Vector st_RestOffset;
};

inline constexpr uint32_t MDF_C_ChainFollow_MaxLinks = 20;

struct MDF_tdst_ChainFollow
{
    OBJ_tdst_GameObject* apst_Links[MDF_C_ChainFollow_MaxLinks];
    OBJ_tdst_GameObject* pst_Head;                   // null: the chain is not set up
    float af_RestLength[MDF_C_ChainFollow_MaxLinks]; // n: from link n - 1 to link n
    uint32_t ul_NumLinks;
    uint32_t aul_LinkIndex[MDF_C_ChainFollow_MaxLinks];
    float f_TurnRate;
    float f_LengthRate;
    float f_TurnRateStep;
};

struct MDF_tdst_InertialTilt
{
    OBJ_tdst_GameObject* pst_Father; // null: the tilt does nothing
    float af_ReturnRate[3];
    MATH_tdst_Vector st_RestZ;
};

void MDF_PositionSpring_Create(OBJ_tdst_GameObject* owner, MDF_tdst_Modifier* modifier, const void* source);
void MDF_PositionSpring_Apply(MDF_tdst_Modifier* modifier, void* target);
uint32_t MDF_PositionSpring_Load(MDF_tdst_Modifier* modifier, LOA_tdst_Cursor* cursor);
void MDF_PositionSpring_Reinit(MDF_tdst_Modifier* modifier);

void MDF_ChainFollow_Create(OBJ_tdst_GameObject* owner, MDF_tdst_Modifier* modifier, const void* source);
void MDF_ChainFollow_Apply(MDF_tdst_Modifier* modifier, void* target);
uint32_t MDF_ChainFollow_Load(MDF_tdst_Modifier* modifier, LOA_tdst_Cursor* cursor);
void MDF_ChainFollow_Reinit(MDF_tdst_Modifier* modifier);
void MDF_ChainFollow_Setup(MDF_tdst_Modifier* modifier);

void MDF_InertialTilt_Create(OBJ_tdst_GameObject* owner, MDF_tdst_Modifier* modifier, const void* source);
void MDF_InertialTilt_Apply(MDF_tdst_Modifier* modifier, void* target);
uint32_t MDF_InertialTilt_Load(MDF_tdst_Modifier* modifier, LOA_tdst_Cursor* cursor);
void MDF_InertialTilt_Reinit(MDF_tdst_Modifier* modifier);
void MDF_InertialTilt_Setup(MDF_tdst_Modifier* modifier);
