// Banks and bank sets: in bank mode the events and resources come in bank
// files (".SB0"), loaded and unloaded a step at a time; the game names bank
// sets, lists of banks declared in the project.
#pragma once

#include <cstdint>

#include "sndevent.h"

struct SndBankSet;
typedef SndBankSet* SND_tdhBankSet;

SND_tdhBankSet SND_fn_hLoadBankSet(const char* name, int32_t mode);
SND_tdhBankSet SND_fn_hUnloadBankSet(const char* name, int32_t mode);
// 1 not loaded, 2 loading, 3 loaded; 0 invalid.
int32_t SND_fn_lGetBankSetLoadState(SND_tdhBankSet set);
// 1 unloading, 2 unloaded; 0 invalid.
int32_t SND_fn_lGetBankSetUnloadState(SND_tdhBankSet set);
int32_t SND_fn_bIsBankRequestPending();
void SND_fn_vProcessBankSetRequests();
void SND_fn_vUpdateBankRequests();
int32_t SND_fn_bWaitBankSetLoaded(const char* name);
int32_t SND_fn_bWaitBankSetUnloaded(const char* name);
// The bank list and the three request lists, made with the program's other
// global objects in their order (each also on first use).
void SND_fn_vMakeBankContainers();

// Project side. The table holds count 48-byte entries whose bank lists lie
// in data; every offset is checked against dataSize. 0 on a corrupt table.
int32_t SND_fn_bSetProjectBankSets(const uint8_t* table, uint32_t count, const uint8_t* data, uint32_t dataSize);
void SND_fn_vFreeProjectBankSets();
int32_t SND_fn_bStartBankSystem();
// Unloads every loaded bank and frees the banks; true when all unloaded.
int32_t SND_fn_bUnloadBankSystem();

// Lookups of bank mode.
SndEvent* SND_fn_pFindBankEvent(uint32_t editorId);
SndResRecord* SND_fn_pFindBankResource(uint32_t id);
SndEvent* SND_fn_pGetLoadingBankEvent(uint32_t index);
SndResRecord* SND_fn_pGetLoadingBankResource(uint32_t index);
