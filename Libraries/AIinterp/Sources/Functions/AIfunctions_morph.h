// Morph channels of an object's (or one bone's) morphing modifier, the
// two-bone chain solve and bone aiming, for the tests beside the evaluators.
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;
struct MATH_tdst_Vector;

int32_t AI_OBJMorphGetTargetCount(OBJ_tdst_GameObject* object);
int32_t AI_OBJMorphGetChannelCount(OBJ_tdst_GameObject* object);
float AI_OBJMorphGetChannelWeight(OBJ_tdst_GameObject* object, int32_t channel);
void AI_OBJMorphSetChannelWeight(OBJ_tdst_GameObject* object, int32_t channel, float weight);
float AI_OBJMorphGetChannelPosition(OBJ_tdst_GameObject* object, int32_t channel);
void AI_OBJMorphSetChannelPosition(OBJ_tdst_GameObject* object, int32_t channel, float position);
// The key count when the key index is out of range.
int32_t AI_OBJMorphGetChannelKey(OBJ_tdst_GameObject* object, int32_t channel, int32_t key);
void AI_OBJMorphSetChannelKey(OBJ_tdst_GameObject* object, int32_t channel, int32_t key, int32_t target);
// Bone id -1 is the object itself.
void AI_OBJMorphSetBoneChannelKey(OBJ_tdst_GameObject* object, int32_t bone, int32_t channel, int32_t key,
                                  int32_t target);
void AI_OBJMorphClearChannelKeys(OBJ_tdst_GameObject* object, int32_t bone, int32_t channel);
void AI_OBJMorphCopyChannels(OBJ_tdst_GameObject* object, OBJ_tdst_GameObject* source);
// The controller object drives the channel by where it stands.
void AI_OBJMorphSetKeysDriveChannel(OBJ_tdst_GameObject* controller, OBJ_tdst_GameObject* morphed, int32_t bone,
                                    int32_t channel, int32_t first, int32_t second);
void AI_OBJMorphDriveChannel(OBJ_tdst_GameObject* controller, OBJ_tdst_GameObject* morphed, int32_t bone,
                             int32_t channel);
// A length of exactly 0 takes the segment's initial length.
void AI_OBJSolveTwoBoneChain(OBJ_tdst_GameObject* end, OBJ_tdst_GameObject* middle, OBJ_tdst_GameObject* root,
                             float endLength, float middleLength);
void AI_OBJSolveTwoBoneChainToFathers(OBJ_tdst_GameObject* end);
void AI_OBJAimBones(OBJ_tdst_GameObject* object, MATH_tdst_Vector* point, float speed, int32_t kindAndOptions);
