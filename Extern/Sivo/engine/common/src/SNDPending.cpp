// The data directories and the sound files' reading come with the directory
// layer: until then names stay as given and no data can be read.
#include "snddir.h"
#include <cstdio>

[[gnu::weak]] void SND_fn_vResolveFileName(const char* name, char* result, uint32_t size)
{
    std::snprintf(result, size, "%s", name);
}
[[gnu::weak]] int32_t SND_fn_bLoadDataInMem(void*, uint32_t, const char*, uint32_t)
{
    return 0;
}

// The banks and maps come with the sound interface's issue: until then no
// project is loaded and no event or resource can be found.
#include "sndevent.h"

[[gnu::weak]] int32_t SND_fn_lGetProjectLoadMode()
{
    return -1;
}
[[gnu::weak]] SoundEventHandle SND_fn_hGetSoundEventHandleFromEditorId(uint32_t)
{
    return 0;
}
[[gnu::weak]] SndEvent* SND_fn_pGetBinEvent(uint32_t)
{
    return nullptr;
}
[[gnu::weak]] SndResRecord* SND_fn_pGetBinRes(uint32_t)
{
    return nullptr;
}
[[gnu::weak]] SndResRecord* SND_fn_pstGetResFromEdIdSnd(uint32_t)
{
    return nullptr;
}
