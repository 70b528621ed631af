// Header, FAT and key lookup of the data bigfile.
#pragma once

#include "BIGdefs.h"

#include <cstdint>

// Variant of linked resources (1 at load; start-up sets 4).
extern int32_t LOA_gi_VariantIndex;
// Stream key -> size in bytes of the stream.
extern LOA_tdst_KeyTable BIG_gst_StreamTable;

// Reads the 44-byte header at the current position and checks its signature.
void BIG_ReadHeader();
// Reads the descriptors and every FAT table into BIG_gst.st_FatKeys (sorted).
void BIG_ReadFat();

// Position of the key's file block. A key missing from the FAT stands for
// itself while a stream is read or while compiled scripts are enabled;
// otherwise 0xFFFFFFFF.
uint32_t BIG_KeyToPos(uint32_t key);

void LOA_SetVariantIndex(int32_t index);
// The key a link file's data names for the current variant (entry 0 when the
// variant is missing or 0); 0xFFFFFFFF for no data or no key.
uint32_t LOA_PickLinkKey(const void* data, uint32_t length);

void BIG_InitStreamTable(uint32_t capacity);
void BIG_LoadStreamTable();
