// Where the sound data files live: the master directory, the partial
// directories searched before it, the language folder inside each, the
// SndToc that says which files are language-dependent, and the soft
// directory (where the engine's own ini file and modules live).
#pragma once

#include <cstdint>

// Kept bounded to 255 characters.
void SND_fn_vSetSoftDirectory(const char* path);
const char* SND_fn_szGetSoftDirectory();

void SND_fn_vSetMasterDirectory(const char* path);
int32_t SND_fn_bGetMasterDirectory(char* buffer, uint32_t size);
void SND_fn_vAddPartialDirectory(const char* path);
void SND_fn_vRemovePartialDirectory(const char* path);
void SND_fn_vPurgeAllDirectories();
// The number of partial directories plus one.
uint32_t SND_fn_ulGetNumberOfPartialDirectory();
int32_t SND_fn_bGetOnePartialDirectory(uint32_t index, char* buffer, uint32_t size);
int32_t SND_fn_bIsDataDirectory(const char* path);

// The language folder (at most 8 characters; empty = no language).
void SND_fn_vSetCurrentLangDirectory(const char* name);
const char* SND_fn_szGetCurrentLangDirectory();
// Also tells a loaded project when an already set language changes.
void SND_fn_vSetCurrentLanguage(const char* name);

int32_t SND_fn_bFileNameExist(const char* name);
// 1 when size bytes were read from offset of the file path (used as given).
int32_t SND_fn_bLoadDataInMem(void* destination, uint32_t size, const char* path, uint32_t offset);

// The SndToc: 256 buckets of 44-byte entries {name (40 bytes), localised flag}.
enum : uint32_t
{
    SND_C_SndTocEntryBytes = 44,
    SND_C_SndTocBuckets = 256,
};
// The bucket of a file name, or -1 (null name, a character above 127).
int32_t SND_fn_lGenerateSndTocKey(const char* name);
// Set up at engine start (empty, not loaded) and freed at shut-down.
void SND_fn_vInitSndToc();
void SND_fn_vDesInitSndToc();
// Fills the table from the project's copy: per bucket a count then its
// entries. 0 when the table runs past size (nothing kept); 1 otherwise, the
// table loaded unless memory ran out.
int32_t SND_fn_bFillSndToc(const void* table, uint32_t size);
// 0 no table, 1 listed and localised, 2 listed, 3 not listed.
int32_t SND_fn_lFindInSndToc(const char* name);

// A data file's full path through the data directories and the SndToc; the
// name itself (with an error) when it is found nowhere.
void SND_fn_vResolveFileName(const char* name, char* result, uint32_t size);
