// The direct forms of the action built-ins: starting actions of an
// object's action kit, reading what plays, durations, and editing the kit's
// slots at run time. The object comes first. Objects without an animation
// record, kit or current player give neutral answers (65535 for no action,
// 255 for no item, 0 otherwise) and are left alone.
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;

int32_t AI_ACTGetCurrentAction(OBJ_tdst_GameObject* object);
// Bit 31 of the action forces a restart; clears the start frame after.
void AI_ACTSetAction(OBJ_tdst_GameObject* object, int32_t action);
int32_t AI_ACTGetCurrentItemFlags(OBJ_tdst_GameObject* object);
int32_t AI_ACTTestCurrentItemFlags(OBJ_tdst_GameObject* object, int32_t mask);
int32_t AI_ANIIsMainPlayerDone(OBJ_tdst_GameObject* object);
int32_t AI_ACTHasPendingAction(OBJ_tdst_GameObject* object);
int32_t AI_ACTGetCurrentItem(OBJ_tdst_GameObject* object);
int32_t AI_ACTGetNextAction(OBJ_tdst_GameObject* object);
void AI_ACTCopyActionRange(OBJ_tdst_GameObject* object, OBJ_tdst_GameObject* source, int32_t first, int32_t last);
void AI_ACTRestoreInitActions(OBJ_tdst_GameObject* object);
int32_t AI_ACTGetNextItemFlags(OBJ_tdst_GameObject* object);
int32_t AI_ACTTestNextItemFlags(OBJ_tdst_GameObject* object, int32_t mask);
int32_t AI_ACTHasActionKit(OBJ_tdst_GameObject* object);
// Seconds; 0 for an action or item the kit does not hold.
float AI_ACTGetActionDuration(OBJ_tdst_GameObject* object, int32_t action);
float AI_ACTGetItemDuration(OBJ_tdst_GameObject* object, int32_t action, int32_t item);
// The transition played first: its action, flag byte and blend byte.
void AI_ACTSetActionEx(OBJ_tdst_GameObject* object, int32_t action, uint16_t transitionAction, uint8_t flags,
                       uint8_t blend);
int32_t AI_ACTGetActionItemCount(OBJ_tdst_GameObject* object, int32_t action);
void AI_ACTRemoveKitActions(OBJ_tdst_GameObject* object, OBJ_tdst_GameObject* source);
void AI_ACTImportKitActions(OBJ_tdst_GameObject* object, OBJ_tdst_GameObject* source);

// Blend channels of the current player (one, or eight with identity
// 0x10000000); channel numbers are taken modulo 256, and one past the block
// reads as unused, weight 0.
int32_t AI_ACTIsMultiChannel(OBJ_tdst_GameObject* object);
int32_t AI_ACTIsChannelUsed(OBJ_tdst_GameObject* object, int32_t channel);
void AI_ACTResetChannels(OBJ_tdst_GameObject* object);
// The weight is clamped to 0..1.
void AI_ACTSetChannelWeight(OBJ_tdst_GameObject* object, int32_t channel, float weight);
float AI_ACTGetChannelWeight(OBJ_tdst_GameObject* object, int32_t channel);
void AI_ACTSetChannelFlags(OBJ_tdst_GameObject* object, int32_t channel, int32_t keepWeight, int32_t dropAtNextAction);
// 4 when the channel keeps its weight at the next action start, else 0.
int32_t AI_ACTGetChannelKeepWeight(OBJ_tdst_GameObject* object, int32_t channel);
void AI_ACTUpdatePoseNow(OBJ_tdst_GameObject* object);
void AI_ACTSetBlendMode(OBJ_tdst_GameObject* object, int32_t on);

// The secondary (overlay) player: -1 for its action while it does not run.
int32_t AI_ACTGetSecondaryAction(OBJ_tdst_GameObject* object);
void AI_ACTSetSecondaryAction(OBJ_tdst_GameObject* object, int32_t action);
int32_t AI_ACTIsSecondaryStopped(OBJ_tdst_GameObject* object);
void AI_ACTStopSecondaryAction(OBJ_tdst_GameObject* object, int32_t unused);

// Players 0 (current), 1 (blend source), 2 and 3 of the animation record;
// another number, or a player that does not exist, reads as 0 and is left
// alone.
float AI_ACTGetPlayerFrequency(OBJ_tdst_GameObject* object, int32_t player);
// Re-synchronises the channel speeds only when the frequency changes.
void AI_ACTSetPlayerFrequency(OBJ_tdst_GameObject* object, int32_t player, float frequency);
// Frames of 1/60 s into the current item.
float AI_ACTGetPlayerFrame(OBJ_tdst_GameObject* object, int32_t player);
// Options bit 0 or 1: the reference matrices are re-evaluated.
void AI_ACTSetPlayerFrame(OBJ_tdst_GameObject* object, int32_t player, float frame, int32_t options);
int32_t AI_ACTGetPlayerFrameCount(OBJ_tdst_GameObject* object, int32_t player);
// Value n of the animation playing: the word its event track n was left
// with by its script events; 0 for a track it does not have.
int32_t AI_ACTGetAnimValue(OBJ_tdst_GameObject* object, int32_t n);
// Script mode m is the 4-bit root-motion mode 2 m.
int32_t AI_ACTGetPlayerMotionMode(OBJ_tdst_GameObject* object, int32_t player);
void AI_ACTSetPlayerMotionMode(OBJ_tdst_GameObject* object, int32_t player, int32_t mode);
// Member -2 restores the bone's own visual, -3 hides it.
void AI_ACTSetBoneVisual(OBJ_tdst_GameObject* object, int32_t bone, int32_t member);
OBJ_tdst_GameObject* AI_ACTGetBone(OBJ_tdst_GameObject* object, int32_t bone);
int32_t AI_ACTIsBlending(OBJ_tdst_GameObject* object);
// The array variable holds objects (none skipped); the music's position is
// -1 when none plays.
void AI_ACTSyncToMusic(char* array, int32_t count, float offset);
