// The sound engine's banks, bank sets, maps and project file are built
// elsewhere; until they are, no project loads and no bank set exists.
// Weak, so that the real ones and test doubles take their place.
#include "SOUNDengine.h"

[[gnu::weak]] int32_t SND_fn_bLoadProject(const char*)
{
    return 0;
}
[[gnu::weak]] void SND_fn_vSetMasterDirectory(const char*) {}
[[gnu::weak]] void SND_fn_vSetCurrentLanguage(const char*) {}
[[gnu::weak]] int32_t SND_fn_bChangeSubMap(int32_t)
{
    return 0;
}
[[gnu::weak]] SND_tdhBankSet SND_fn_hLoadBankSet(const char*, int32_t)
{
    return nullptr;
}
[[gnu::weak]] SND_tdhBankSet SND_fn_hUnloadBankSet(const char*, int32_t)
{
    return nullptr;
}
[[gnu::weak]] void SND_fn_vProcessBankSetRequests() {}
[[gnu::weak]] void SND_fn_vUpdateBankRequests() {}
[[gnu::weak]] int32_t SND_fn_lGetBankSetLoadState(SND_tdhBankSet)
{
    return 0;
}
[[gnu::weak]] int32_t SND_fn_lGetBankSetUnloadState(SND_tdhBankSet)
{
    return 0;
}
[[gnu::weak]] int32_t SND_fn_bWaitBankSetLoaded(const char*)
{
    return 0;
}
[[gnu::weak]] int32_t SND_fn_bWaitBankSetUnloaded(const char*)
{
    return 0;
}
