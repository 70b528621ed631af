// The MultiTrack channel-id list ("MTT Channel ID List") that the settings
// store owns: per channel its id, name and the values the game set on it.
#pragma once

#include <cstdint>

struct SndChannelValues
{
    int32_t* plValues;
    uint32_t ulCount;
};

struct SndChannelIdEntry
{
    uint32_t ulChannelId;
    char szName[256];
    SndChannelValues stValues;
};

struct SndChannelIdList
{
    uint32_t ulCount;
    SndChannelIdEntry* pEntries;
};

void InitChannelEntry(SndChannelValues* values);
void FreeChannelEntry(SndChannelValues* values);
// The values of a channel of the settings' list, or null.
SndChannelValues* FindChannelValues(uint32_t channelId);
