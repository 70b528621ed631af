// Sound maps: in map mode the events and resources are grouped by game map
// ("MAPS.SM0", localised twin "MAPS.LM0"); sample data comes with submaps.
#pragma once

#include <cstdint>

#include "sndevent.h"

int32_t SND_fn_bLoadMap(const char* name, void* buffer, uint32_t bufferSize, void* localBuffer,
                        uint32_t localBufferSize);
int32_t SND_fn_bUnloadCurrentMap();
int32_t SND_fn_bUnloadMapFix(int32_t keepBuffer);
int32_t SND_fn_bChangeSubMap(int32_t subMapId);

// Project side.
void SND_fn_vStartMapSystem();
int32_t SND_fn_bUnloadMapSystem();
void SND_fn_vMapLanguageChanged();

// Lookups of map mode: references pack the table in bits 31 (map fix) and
// 30 (localised), the record in bits 0-15.
SndEvent* SND_fn_pFindMapEvent(uint32_t editorId);
SndEvent* SND_fn_pGetMapEvent(uint32_t reference);
SndResRecord* SND_fn_pGetMapResource(uint32_t reference);
