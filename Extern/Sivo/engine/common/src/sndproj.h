// The sound project: the root file (".SP0") that says whether events come
// in banks or maps, holds the engine's defaults and the tables the other
// parts of the engine take over at load.
#pragma once

#include <cstdint>

#include "sndevent.h"

// Version word of the engine's data files: (major << 16) + minor.
#define SND_C_DataVersion ((10u << 16) + 4u)

enum : uint32_t
{
    SND_C_ProjectHeaderBytes = 160,
    SND_C_ReverbRecordBytes = 236,
    SND_C_ChannelIdBytes = 260,
    SND_C_BankSetEntryBytes = 48,
    SND_C_BankSetBankBytes = 20,
};

int32_t SND_fn_bLoadProject(const char* name);
int32_t SND_fn_bUnloadProject();
// 1 while a project is loaded.
int32_t SND_fn_bIsProjectInitialised();
// 1 when the loaded project has language-dependent data.
int32_t SND_fn_bIsProjectLocalised();
// Called when an already set language changes.
void SND_fn_vProjectLanguageChanged();

// Readies an event record read from a bank or map against that file's data
// block: references become addresses, word 18 says whether it can play.
void SND_fn_vInitBinEvent(SndEvent* event, uint8_t* data, uint32_t dataSize);
