// Verlet chain (modifier type 10): up to 50 members of the group hang from
// an anchor, swing under gravity, keep their distances and a floor, and turn
// along the chain.
#pragma once

#include <cstdint>

#include "MDFmodifier.h"
#include "Math/MATHstruct.h"

struct LOA_tdst_Cursor;

inline constexpr uint32_t MDF_C_Verlet_MaxObjects = 50;

enum : uint32_t
{
    MDF_C_Verlet_YAlongChain = 0x1, // else Z runs along the chain
    MDF_C_Verlet_ResetSpeeds = 0x4,
    MDF_C_Verlet_PlaneSpring = 0x8,
};

struct MDF_tdst_VerletChain
{
    int32_t l_Reserved;
    OBJ_tdst_GameObject* pst_Owner;
    OBJ_tdst_GameObject* pst_Anchor;
    uint32_t ul_Flags;
    float f_SegmentLength;
    MATH_tdst_Vector st_Gravity;
    float f_Reserved1;
    float f_FloorZ;
    float f_Reserved2, f_Reserved3;
    MATH_tdst_Vector ast_Accel[MDF_C_Verlet_MaxObjects];
    MATH_tdst_Vector ast_Weight[MDF_C_Verlet_MaxObjects];
    MATH_tdst_Vector ast_Impulse[MDF_C_Verlet_MaxObjects];
    uint32_t ul_NumObjects;
    int32_t l_AnchorIndex; // -1: the owner
    int32_t al_MemberIndex[MDF_C_Verlet_MaxObjects];
    OBJ_tdst_GameObject* apst_Objects[MDF_C_Verlet_MaxObjects];
    MATH_tdst_Matrix* apst_Matrices[MDF_C_Verlet_MaxObjects];
    MATH_tdst_Vector ast_OldPos[MDF_C_Verlet_MaxObjects];
    MATH_tdst_Vector st_PlaneNormal;
    MATH_tdst_Vector st_OwnerOldPos;
    uint32_t b_WasRewinding;
};

void MDF_VerletChain_Create(OBJ_tdst_GameObject* owner, MDF_tdst_Modifier* modifier, const void* source);
void MDF_VerletChain_Apply(MDF_tdst_Modifier* modifier, void* target);
uint32_t MDF_VerletChain_Load(MDF_tdst_Modifier* modifier, LOA_tdst_Cursor* cursor);
void MDF_VerletChain_Reinit(MDF_tdst_Modifier* modifier);
void MDF_VerletChain_Bind(MDF_tdst_Modifier* modifier);

// For the scripts: on the chain that holds the object.
void MDF_VerletChain_AddWeight(MDF_tdst_VerletChain* chain, OBJ_tdst_GameObject* object, float weight);
void MDF_VerletChain_AddImpulse(MDF_tdst_VerletChain* chain, OBJ_tdst_GameObject* object,
                                const MATH_tdst_Vector* impulse);
void MDF_VerletChain_AddImpulseAndWeight(MDF_tdst_VerletChain* chain, OBJ_tdst_GameObject* object,
                                         const MATH_tdst_Vector* impulse, float weight);
void MDF_VerletChain_ClearWeights(MDF_tdst_VerletChain* chain);
