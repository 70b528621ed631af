// Inverse kinematics: two-bone IK on three objects (type 3), limb IK on
// three bones of a skeleton (type 25), and the same triangle on bare
// matrices.
#pragma once

#include <cstdint>

#include "MDFmodifier.h"
#include "Math/MATHstruct.h"

enum : uint32_t
{
    MDF_C_TwoBoneIK_ByIndex = 0x10,        // the references are member indices of the group
    MDF_C_TwoBoneIK_MeasureLengths = 0x20, // measure both lengths at the first apply
    MDF_C_TwoBoneIK_Measured = 0x40,       // never loaded; cleared by reinit
};

struct MDF_tdst_TwoBoneIK
{
    Ptr32<OBJ_tdst_GameObject> pst_Root; // an object, or a member index with 0x10
    Ptr32<OBJ_tdst_GameObject> pst_End;
    float f_Length1;
    float f_Length2;
    Ptr32<OBJ_tdst_GameObject> pst_Third;
    uint32_t ul_Flags;
};
static_assert(sizeof(MDF_tdst_TwoBoneIK) == 24);

struct MDF_tdst_LimbIK
{
    uint32_t ul_Id;
    float f_Reach; // fraction of the full length beyond which the end is pulled back
    OBJ_tdst_GameObject* pst_Root;
    OBJ_tdst_GameObject* pst_Mid;
    OBJ_tdst_GameObject* pst_End;
    float f_Length1;
    float f_Length2;
    MATH_tdst_Matrix st_RootPose; // the bones as the animation left them
    MATH_tdst_Matrix st_MidPose;
    MATH_tdst_Matrix st_EndPose;
};

void MDF_TwoBoneIK_Create(OBJ_tdst_GameObject* owner, MDF_tdst_Modifier* modifier, const void* source);
uint32_t MDF_TwoBoneIK_Load(MDF_tdst_Modifier* modifier, LOA_tdst_Cursor* cursor);
void MDF_TwoBoneIK_Reinit(MDF_tdst_Modifier* modifier);
void MDF_TwoBoneIK_Apply(MDF_tdst_Modifier* modifier, void* target);

void MDF_LimbIK_Create(OBJ_tdst_GameObject* owner, MDF_tdst_Modifier* modifier, const void* source);
uint32_t MDF_LimbIK_Load(MDF_tdst_Modifier* modifier, LOA_tdst_Cursor* cursor);
void MDF_LimbIK_Apply(MDF_tdst_Modifier* modifier, void* target);
// The end bone is the object, the two above it its initial fathers; the
// lengths are those of their rest placements.
void MDF_LimbIK_FindBones(OBJ_tdst_GameObject* object, MDF_tdst_LimbIK* data);
void MDF_LimbIK_Solve(MDF_tdst_LimbIK* data);
// After a skeleton pose: the three bones' global matrices of every limb of
// the group's first members (as many as the object's additional matrices).
void MDF_LimbIK_SavePoses(OBJ_tdst_GameObject* animated, GRP_tdst_Group* skeleton);

// Bends root and middle so that the chain reaches the target's position;
// the segments run along the Z axes. No clamp; a target on the root does
// nothing.
void MDF_SolveTwoBoneIKMatrices(MATH_tdst_Matrix* root, MATH_tdst_Matrix* middle, const MATH_tdst_Matrix* target,
                                float length1, float length2);
