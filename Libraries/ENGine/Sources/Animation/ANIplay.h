// Playing and blending: the frame step of an animated object, the player
// loop, blends between players, root motion and the pose pass.
#pragma once

#include <cstdint>

#include "ANIstruct.h"

struct OBJ_tdst_GameObject;
struct MATH_tdst_Vector;
struct MATH_tdst_Matrix;

// What one play of a channel set works on.
struct ANI_tdst_StepContext
{
    OBJ_tdst_GameObject* pst_Object;
    ANI_tdst_Anim* pst_Anim;
    ANI_tdst_Player* pst_Player;
    float f_Time;       // in: seconds
    float f_Unconsumed; // out: time the end of an item left over
    int32_t i_BlendSource;
};

void ANI_UpdateObject(OBJ_tdst_GameObject* object);
// While an animation plays (and the scripts of its events run): the time
// elapsed in the channel's item and its length in frames; false otherwise.
bool ANI_b_GetEvaluation(float* elapsed, uint32_t* frames);
// A zero-time step at once, the evaluation context and frame time kept.
void ANI_UpdateObjectNow(OBJ_tdst_GameObject* object);
void ANI_AdvanceObject(OBJ_tdst_GameObject* object, ANI_tdst_Anim* anim, float step, const MATH_tdst_Vector* velocity);
void ANI_PlayPlayer(OBJ_tdst_GameObject* object, ANI_tdst_Anim* anim, ANI_tdst_Player* player);
void ANI_EndBlend(OBJ_tdst_GameObject* object);
void ANI_ComputePoseWithFathers(OBJ_tdst_GameObject* object);
float ANI_ApplyEase(float value, bool easeIn, bool easeOut);
// The blend length of a blend byte, in seconds: ((byte & 0x3F) + 1) / 60.
float ANI_f_BlendLength(uint8_t blendByte);

bool ANI_PlayChannels(ANI_tdst_ChannelSet* set, ANI_tdst_StepContext* context);
bool ANI_PlayRootOnly(ANI_tdst_ChannelSet* set, ANI_tdst_StepContext* context);
// The root pose of the set at its current time: out = its inverse followed
// by the object's matrix.
void ANI_ComputeRootMatrix(ANI_tdst_ChannelSet* set, OBJ_tdst_GameObject* object, MATH_tdst_Matrix* out);
// Without blend the matrix is kept; with it the kept one moves toward the
// matrix by the factor and is copied back.
void ANI_BlendMatrix(MATH_tdst_Matrix* matrix, MATH_tdst_Matrix* kept, float factor, bool blend);

// The object's playing matrix: its local matrix under a father, else its global one.
MATH_tdst_Matrix* ANI_pst_ObjectMatrix(OBJ_tdst_GameObject* object);

// The secondary player (overlay action).
void ANI_SetSecondaryAction(ANI_tdst_Player* player, OBJ_tdst_GameObject* object, uint32_t action, int32_t force);
void ANI_StopSecondaryAction(OBJ_tdst_GameObject* object);
// 1 while the record's secondary player exists and runs (player flag 0x10).
int32_t ANI_IsSecondaryRunning(const ANI_tdst_Anim* anim);
void ANI_UpdateSecondaryWeight(ANI_tdst_Player* player);
void ANI_SecondaryPlayer_Advance(ANI_tdst_Player* player, OBJ_tdst_GameObject* object, ANI_tdst_Anim* anim);
void ANI_BuildBoneMask(ANI_tdst_Player* player);

// What the skeleton pose asks of the players (the object code's side).
// Advances an extra player by the context's time.
bool ANI_AdvancePlayer(ANI_tdst_Player* player, ANI_tdst_StepContext* context);
// The overlay of the object's record for the frame.
void ANI_SecondaryPlayer_Advance(OBJ_tdst_GameObject* object, ANI_tdst_Anim* anim);

struct GRP_tdst_Group;
// One player's pose laid over the skeleton's bones with a weight: the bones
// the skeleton shows now are kept in the work area (64 bones and one), the
// player's channels give their pose at their current time, and each bone
// ends at the kept pose moved toward the player's by the weight.
struct ANI_tdst_SkeletonBlend
{
    OBJ_tdst_GameObject* pst_Object;
    GRP_tdst_Group* pst_Skeleton;
    ANI_tdst_ChannelSet* pst_Channels;
    float f_Weight;
    MATH_tdst_Matrix* pst_Work;
    ANI_tdst_ChannelSet* pst_Secondary; // an overlay whose bones play over the player's, or null
};
void ANI_BlendPlayerIntoSkeleton(const ANI_tdst_SkeletonBlend* blend);

// The bone mask handed to the event-track player, as bone bits (64).
void ANI_SetBoneMask(const uint32_t mask[2]);
void ANI_ClearBoneMask();
