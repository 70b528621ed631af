// A stand-in for the resource layer and the event lookups: it records what
// the plays ask of their voices and lets a test decide how the voices answer.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "sndevent.h"
#include "sndres.h"

namespace double_res
{
struct Voice
{
    bool bAlive = true;
    bool bPaused = false;
    SndReal rPosition = SND_C_UnknownTime;
    SndPar stLastPar{};
    int32_t lKey = 0;
    int32_t lParam = 0;
    int iUpdates = 0;
};

struct Calls
{
    std::vector<std::string> aOps; // "play", "stop 3", "pause 3", "resume 3"
    std::map<ResourcePlayHandle, Voice> mVoices;
    ResourcePlayHandle hNext = 1;
    bool bRefuseNextPlay = false;
    SndReal rStartPosition = SND_C_UnknownTime;
    std::map<uint32_t, SoundEventHandle> mEditorIds;
    int32_t lLoopState = 1;
    SndReal rDuration = 0x20000;
};

Calls& Get();
void Reset();
// The voice last started.
Voice& Last();
ResourcePlayHandle LastHandle();
int Count(const std::string& op);
} // namespace double_res
