// The sound engine's project, language, sub-map and bank-set calls that the
// binding uses.
#pragma once

#include <cstdint>

// A bank set request's handle; null when refused.
typedef struct SndBankSet* SND_tdhBankSet;

int32_t SND_fn_bLoadProject(const char* name);
void SND_fn_vSetMasterDirectory(const char* path);
void SND_fn_vSetCurrentLanguage(const char* name);
int32_t SND_fn_bChangeSubMap(int32_t subMap);

// Mode 0 serves the request at once, 1 only queues it.
SND_tdhBankSet SND_fn_hLoadBankSet(const char* name, int32_t mode);
SND_tdhBankSet SND_fn_hUnloadBankSet(const char* name, int32_t mode);
void SND_fn_vProcessBankSetRequests();
void SND_fn_vUpdateBankRequests();
// Load: 1 not loaded, 2 loading, 3 loaded. Unload: 1 unloading, 2 unloaded.
int32_t SND_fn_lGetBankSetLoadState(SND_tdhBankSet set);
int32_t SND_fn_lGetBankSetUnloadState(SND_tdhBankSet set);
int32_t SND_fn_bWaitBankSetLoaded(const char* name);
int32_t SND_fn_bWaitBankSetUnloaded(const char* name);
