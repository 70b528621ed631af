// Strong definitions: they take the place of the library's placeholders.
#include "ResourceDouble.h"

#include <algorithm>

namespace double_res
{
Calls& Get()
{
    // A function-local static is built on first use, so the record is ready even if something asks
    // for it during static initialisation.
    static Calls calls;
    return calls;
}

void Reset()
{
    // Clears the log and the voices and restarts handles at 1. A Voice reference taken earlier
    // dangles after this.
    Get() = Calls{};
}

Voice& Last()
{
    // The map is sorted by handle and PlayResource hands out rising ones, so the largest key is
    // the newest voice. At least one voice must exist.
    return Get().mVoices.rbegin()->second;
}

ResourcePlayHandle LastHandle()
{
    return Get().mVoices.rbegin()->first;
}

int Count(const std::string& op)
{
    // Whole entries are compared: "stop 3" matches only that voice's stops, and a bare "stop"
    // matches nothing because the handle is part of the entry.
    return int(std::count(Get().aOps.begin(), Get().aOps.end(), op));
}

namespace
{
std::string Op(const char* name, ResourcePlayHandle h)
{
    return std::string(name) + " " + std::to_string(h);
}
} // namespace
} // namespace double_res

using namespace double_res;

int32_t InitResourceLayer(void*)
{
    return 1;
}

void DesInitResourceLayer() {}

ResourcePlayHandle PlayResource(SndResRecord*, int32_t playKey, const SndPar* par, int32_t playParam, void*)
{
    Calls& c = Get();
    // Logged before the refusal check, so a refused play still counts as an attempt.
    c.aOps.push_back("play");
    if (c.bRefuseNextPlay)
    {
        // The refusal serves one play and uses up no handle.
        c.bRefuseNextPlay = false;
        return SND_C_NoResourcePlay;
    }
    const ResourcePlayHandle h = c.hNext++;
    Voice& v = c.mVoices[h];
    v.stLastPar = *par;
    v.lKey = playKey;
    v.lParam = playParam;
    v.rPosition = c.rStartPosition;
    return h;
}

int32_t UpdatePlay(ResourcePlayHandle play, const SndPar* par, void*)
{
    auto it = Get().mVoices.find(play);
    // A stopped voice keeps its entry but takes no more updates, so a test can still read its last
    // parameters.
    if (it == Get().mVoices.end() || !it->second.bAlive)
        return 0;
    it->second.stLastPar = *par;
    ++it->second.iUpdates;
    return 1;
}

int32_t IsPlayAlive(ResourcePlayHandle play)
{
    auto it = Get().mVoices.find(play);
    return it != Get().mVoices.end() && it->second.bAlive ? 1 : 0;
}

int32_t StopPlay(ResourcePlayHandle play)
{
    // The stop is logged even for a handle with no voice.
    Get().aOps.push_back(Op("stop", play));
    auto it = Get().mVoices.find(play);
    if (it != Get().mVoices.end())
        it->second.bAlive = false;
    return 1;
}

void PausePlay(ResourcePlayHandle play)
{
    Get().aOps.push_back(Op("pause", play));
    Get().mVoices[play].bPaused = true;
}

void ResumePlay(ResourcePlayHandle play)
{
    Get().aOps.push_back(Op("resume", play));
    Get().mVoices[play].bPaused = false;
}

SndReal GetPlayPosition(ResourcePlayHandle play)
{
    auto it = Get().mVoices.find(play);
    return it == Get().mVoices.end() ? SND_C_UnknownTime : it->second.rPosition;
}

int32_t GetResourceLoopState(SndResRecord*)
{
    return Get().lLoopState;
}

void GetResourceFlags(SndResRecord* resource, uint32_t* flags)
{
    *flags |= resource->ulType;
}

SndReal GetResourceDurationByType(SndResRecord*)
{
    return Get().rDuration;
}

SoundEventHandle SND_fn_hGetSoundEventHandleFromEditorId(uint32_t editorId)
{
    auto it = Get().mEditorIds.find(editorId);
    return it == Get().mEditorIds.end() ? 0 : it->second;
}
