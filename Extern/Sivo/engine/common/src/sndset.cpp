// The engine settings that the sound project sets when it loads, and the
// random helper.
#include <ctime>

#include "sndchannel.h"
#include "sndopt.h"
#include "sndwin.h"

namespace
{
// aulValue and aulSet run in parallel: a value counts only once its flag is 1, so a setting never
// given reads as 0. The record owns both pointers and frees them when they are replaced or the
// settings are freed.
struct Settings
{
    bool bInitialised;
    uint32_t aulValue[SND_C_SettingCount];
    uint32_t aulSet[SND_C_SettingCount];
    SndReal arFadeTime[SND_C_FadeCount];
    uint32_t aulFadeShape[SND_C_FadeCount];
    SndChannelIdList* pChannelIdList;
    void* pReverbCopies;
};
Settings g_stSettings = {};

void FreeChannelIdList(SndChannelIdList* list)
{
    if (!list)
        return;
    // A list with a count but no entry array skips the loop. What each entry holds must go before
    // the array that holds the entries.
    for (uint32_t i = 0; list->pEntries && i < list->ulCount; ++i)
        FreeChannelEntry(&list->pEntries[i].stValues);
    SND_fn_vFreeSnd(list->pEntries);
    SND_fn_vFreeSnd(list);
}
} // namespace

void InitSettings()
{
    // A second call changes nothing; clearing the record again would lose the two owned blocks
    // without freeing them.
    if (g_stSettings.bInitialised)
        return;
    g_stSettings = Settings{};
    g_stSettings.bInitialised = true;
}

void FreeSettings()
{
    FreeChannelIdList(g_stSettings.pChannelIdList);
    SND_fn_vFreeSnd(g_stSettings.pReverbCopies);
    // Clearing also drops bInitialised, so setters for values and fades are ignored until
    // InitSettings runs again, and no freed pointer stays behind.
    g_stSettings = Settings{};
}

void SetSetting(SND_tdeSetting setting, uint32_t value)
{
    if (!g_stSettings.bInitialised || setting >= SND_C_SettingCount)
        return;
    g_stSettings.aulValue[setting] = value;
    g_stSettings.aulSet[setting] = 1;
}

uint32_t GetSetting(SND_tdeSetting setting)
{
    if (setting >= SND_C_SettingCount)
        return 0;
    // The stream buffer value depends on the flag of the parallel streams setting, not on its own:
    // set alone, it still reads as 0.
    if (setting == SND_C_SettingStreamBuffer)
        return g_stSettings.aulSet[SND_C_SettingParallelStreams] ? g_stSettings.aulValue[setting] : 0;
    return g_stSettings.aulSet[setting] ? g_stSettings.aulValue[setting] : 0;
}

void SetFadeSetting(SND_tdeFadeSetting fade, SndReal time, uint32_t shape)
{
    if (!g_stSettings.bInitialised || fade >= SND_C_FadeCount)
        return;
    g_stSettings.arFadeTime[fade] = time;
    g_stSettings.aulFadeShape[fade] = shape;
}

void GetFadeSetting(SND_tdeFadeSetting fade, SndReal* time, uint32_t* shape)
{
    const bool known = fade < SND_C_FadeCount;
    if (time)
        *time = known ? g_stSettings.arFadeTime[fade] : 0;
    if (shape)
        *shape = known ? g_stSettings.aulFadeShape[fade] : 0;
}

void SetSettingsChannelIdList(SndChannelIdList* list)
{
    // Handing in the list already held must not free it, or the record would keep a dead pointer.
    // Null just drops the old list.
    if (g_stSettings.pChannelIdList != list)
        FreeChannelIdList(g_stSettings.pChannelIdList);
    g_stSettings.pChannelIdList = list;
}

SndChannelIdList* GetSettingsChannelIdList()
{
    return g_stSettings.pChannelIdList;
}

void SetSettingsReverbCopies(void* copies)
{
    if (g_stSettings.pReverbCopies != copies)
        SND_fn_vFreeSnd(g_stSettings.pReverbCopies);
    g_stSettings.pReverbCopies = copies;
}

void* GetSettingsReverbCopies()
{
    return g_stSettings.pReverbCopies;
}

void SeedRandom()
{
    host::SRand(uint32_t(std::time(nullptr)));
}

SndReal RandomUpTo(SndReal x)
{
    // SndReal is 16.16 fixed point, so 65536 is 1.0. Multiplying before dividing keeps the
    // fraction: 32767 gives 65536, the full x, while dividing first would turn every smaller
    // number into 0.
    const SndReal r = SndReal(int64_t(host::Rand()) * 65536 / 32767);
    return SND_fn_rMulRealRealQuickSnd(r, x);
}
