// Blend channel sets: the channels of a player, their weights, speeds and
// times, and the playing of a set for one step.
#pragma once

#include <cstdint>

#include "ANIstruct.h"

struct EVE_tdst_ListTracksData;
struct OBJ_tdst_GameObject;

// 8 with channel 0's bit 0, 1 without it, 0 without a block.
uint32_t ANI_GetChannelCount(const ANI_tdst_ChannelSet* set);
void ANI_AllocChannels(ANI_tdst_ChannelSet* set, int32_t eight);
// Frees the play states (and with releaseData one data reference) of every
// channel, then the block.
void ANI_FreeChannels(ANI_tdst_ChannelSet* set, int32_t releaseData);

bool ANI_b_ChannelUsed(const ANI_tdst_Channel* channel);
bool ANI_IsChannelUsed(const ANI_tdst_ChannelSet* set, uint32_t index);
bool ANI_HasBlendChannels(const ANI_tdst_ChannelSet* set);
uint32_t ANI_UsedChannelCount(const ANI_tdst_ChannelSet* set);

// Position and length of track 0 of a channel, in authored seconds.
void ANI_GetChannelTimes(const ANI_tdst_Channel* channel, float* position, float* total);

void ANI_SetChannelData(ANI_tdst_Channel* channel, EVE_tdst_ListTracksData* data);
void ANI_SetChannelTracks(ANI_tdst_ChannelSet* set, OBJ_tdst_GameObject* object,
                          const Ptr32<EVE_tdst_ListTracksData>* tracks, int32_t clearKept, int32_t keepWeights,
                          int32_t skipSame);
void ANI_ReevaluateChannelWeights(ANI_tdst_ChannelSet* set);
void ANI_SyncChannelSpeeds(ANI_tdst_ChannelSet* set);
void AI_ANISetBlendFrequency(ANI_tdst_ChannelSet* set, float frequency);
void ANI_SetChannelWeight(ANI_tdst_ChannelSet* set, uint32_t index, float weight);
void ANI_ResetChannelSet(ANI_tdst_ChannelSet* set);
void ANI_ScaleAccumWeights(ANI_tdst_ChannelSet* set, float x);
void ANI_CopyChannelSet(ANI_tdst_ChannelSet* destination, const ANI_tdst_ChannelSet* source);
void ANI_SwapChannelBlock(ANI_tdst_ChannelSet* set, ANI_tdst_Channel* block);
void ANI_RetainChannelData(ANI_tdst_ChannelSet* set);
void ANI_GoToEndAll(ANI_tdst_ChannelSet* set);
// Puts a channel's tracks at the time, joining the blend there: the events
// it is put inside count as entered.
void ANI_JoinChannelAt(ANI_tdst_Channel* channel, float time);
// Puts a channel at a fraction of its own length; it no longer waits to
// re-synchronise.
void ANI_SetChannelFraction(ANI_tdst_Channel* channel, float fraction);
// Channel 0 at the time, the other channels at the same fraction of their length.
void AI_ACTSetPlayerTime(ANI_tdst_Player* player, float time);
