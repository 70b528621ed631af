// What the doubles of the resource layer, the sound manager and the plays
// heard, and how they answer.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "sndevent.h"
#include "sndres.h"

struct ResourceLoadCall
{
    uint32_t ulId;
    const void* pBlock; // where the resource's data lies (null: none)
    std::vector<uint8_t> firstBytes;
};

struct EngineDoubles
{
    // Resource layer.
    std::vector<ResourceLoadCall> loads; // StartResourceLoad and LoadResourceNow
    std::vector<uint32_t> unloads;
    std::vector<uint32_t> stopsBeforeUnload;
    std::set<uint32_t> failingIds; // LoadResourceNow answers 0 for them
    std::set<uint32_t> streamedIds;
    uint32_t busyPolls = 0; // polls answering busy before done
    int32_t channelCount = -1;
    // Manager.
    int32_t acceptProject = 1;
    // Plays.
    std::vector<uint32_t> stoppedEvents; // editor ids
    uint32_t synchros = 0;
    float rollOff[4] = {0, 0, 0, 0};

    static EngineDoubles& Get();
    void Reset() { *this = EngineDoubles{}; }
};
