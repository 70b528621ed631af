// Skeletons at load: bone-visual tables, skeleton groups and bone links.
#pragma once

#include <cstdint>

#include "Math/TABles.h"

struct OBJ_tdst_GameObject;
struct WOR_tdst_World;

inline constexpr uint32_t ANI_C_MaxBones = 64;

// Per bone a first value and a visual choice; 0xFF where the file gives none.
struct ANI_tdst_BoneVisuals
{
    uint16_t uw_NbRefs;
    uint16_t uw_NbBones;
    uint8_t auc_FirstValues[ANI_C_MaxBones];
    uint8_t auc_VisualChoices[ANI_C_MaxBones];
};
static_assert(sizeof(ANI_tdst_BoneVisuals) == 132);

uint32_t ANI_ul_CallbackLoadBoneVisuals(uint32_t position);
// Members of a shared group not in the world yet are kept out of the world
// lists, prepared and attached; so are those of a member's own group.
void WOR_AttachGroupMembers(TAB_tdst_Table* table, WOR_tdst_World* world);
void ANI_LoadSkeleton(uint32_t animationKey, uint32_t boneVisualKey, uint32_t groupKey, OBJ_tdst_GameObject* object,
                      WOR_tdst_World* world);

// The pose of an animated object's skeleton for this frame (sets the
// record's pose-computed bit), and the blend of its players' poses.
void OBJ_ComputeSkeletonPose(OBJ_tdst_GameObject* object);
void OBJ_BlendSkeletonPlayers(OBJ_tdst_GameObject* object);

// Draws the bones of an animated object (its skeleton display).
void OBJ_UpdateSkeletonDisplay(OBJ_tdst_GameObject* object);

struct MATH_tdst_Matrix;
struct MATH_tdst_Vector;
// One bone's pose relative to the owner; with apply, its global matrix too.
void OBJ_ComputeBonePose(OBJ_tdst_GameObject* bone, OBJ_tdst_GameObject* owner, MATH_tdst_Matrix* out, int32_t apply);
// Bones 0 and 1 turned toward the target (the null vector: back to rest).
void OBJ_AimBones(OBJ_tdst_GameObject* owner, const MATH_tdst_Vector* target, float speed, int32_t kind, int32_t limit,
                  int32_t noLimit, int32_t fullYaw, int32_t noYaw);
