// Checksums, player profiles and save games of the PC layer.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Win32.h"

// CRC-32 (reflected, polynomial 0xEDB88320) from 0xFFFFFFFF, without the
// final inversion: script variable names, profile chunks and save games are
// guarded this way.
uint32_t PCHD_Crc32(const void* data, size_t size);
// The program's start makes the checksum table and the (empty) profile list
// in its fixed order; either is also made on first use.
void PCHD_MakeCrc32Table();
void PCHD_MakeProfileList();

// Profiles ---------------------------------------------------------------

inline constexpr int32_t PCHD_C_MaxNameLength = 10;
inline constexpr size_t PCHD_C_ProfileHeaderSize = 26;
inline constexpr size_t PCHD_C_ChunkHeaderSize = 12;

// Chunk types, also the bits of a chunk mask.
inline constexpr int32_t PCHD_C_ChunkInput = 1;
inline constexpr int32_t PCHD_C_ChunkVideo = 2;
inline constexpr int32_t PCHD_C_ChunkAudio = 4;
inline constexpr int32_t PCHD_C_ChunkGame = 8;
inline constexpr int32_t PCHD_C_MaskAll = -1;
inline constexpr int32_t PCHD_C_MaskAllButVideo = -3;

struct PCHD_ProfileEntry
{
    char16_t awc_Name[PCHD_C_MaxNameLength + 1];
    char ac_Folder[256];
};

// True for a name that may become a folder of its own under "Profiles":
// 1 to 10 characters of one byte each, no separator, drive colon, wildcard
// or control character, and not only dots.
bool PCHD_IsValidProfileName(const char16_t* name);

const char* PCHD_GetProfilesDir();
// Empty for a name that is not valid.
const char* PCHD_GetProfileFolder(const char16_t* name);
bool PCHD_CreateProfileDir(const char16_t* name);
void PCHD_EnumProfiles();
int32_t PCHD_GetProfileCount();
PCHD_ProfileEntry* PCHD_GetProfileEntry(int32_t index);
PCHD_ProfileEntry* PCHD_FindProfile(const char16_t* name);
bool PCHD_ProfileExists(const char16_t* name);
PCHD_ProfileEntry* PCHD_GetCurrentProfile();
bool PCHD_SetCurrentProfile(const char16_t* name);

// 0 made, 1 exists already, 2 empty name, 4 folder not made, 5 not written.
int32_t PCHD_CreateNewProfile(const char16_t* name);
int32_t PCHD_ReplaceProfile(const char16_t* name);
int32_t PCHD_CreateProfile(const char16_t* name);
bool PCHD_DeleteProfile(const char16_t* name);
bool PCHD_RemoveProfile(const char16_t* name);
bool PCHD_SaveProfile(const char16_t* name, bool deleteOnFailure);
bool PCHD_UpdateProfile(const char16_t* name);
bool PCHD_ResolveProfile(const char16_t* name);
bool PCHD_LoadProfile(const char16_t* name);

bool PCHD_LoadDefaultProfile();
bool PCHD_LoadSafeProfile();
bool PCHD_SaveDefaultProfile();

// Writes a profile file whole or not at all: a failed write leaves no file.
bool PCHD_SaveProfileFile(const char* path, const char16_t* name, int32_t mask);
bool PCHD_LoadProfileFile(const char* path, int32_t mask);
// The chunks of a profile file image, handed to their readers when their
// type is in the mask; chunks applied before a fault stay applied.
bool PCHD_ParseChunks(const uint8_t* file, size_t size, int32_t mask);

// Save games -------------------------------------------------------------

inline constexpr uint32_t PCHD_C_SaveDataSize = 36220;
inline constexpr size_t PCHD_C_SaveHeaderSize = 36;

// Last results.
inline constexpr int32_t PCHD_C_ResultOk = 0;
inline constexpr int32_t PCHD_C_ResultWriteFailed = 1;
inline constexpr int32_t PCHD_C_ResultReadOnly = 2;
inline constexpr int32_t PCHD_C_ResultReadFailed = 3;
inline constexpr int32_t PCHD_C_ResultInvalid = 4;

// Told as a save or a load begins: the front end keeps its save list for the
// game until then, and lets it go now.
struct PCHD_tdst_SaveListHooks
{
    void (*pfnv_SaveBegins)() = nullptr;
    void (*pfnv_LoadBegins)() = nullptr;
};
extern PCHD_tdst_SaveListHooks PCHD_gst_SaveListHooks;

void PCHD_EnumSaves();
void PCHD_FreeSaveList();
int32_t PCHD_GetSaveCount();
bool PCHD_GetSaveInfo(int32_t n, uint32_t* savePoint, uint32_t* gameSeconds, SYSTEMTIME* time);
bool PCHD_DeleteSave(int32_t n);
// n = -1 writes a new file; otherwise save n is replaced. The old file
// stays whole until the new one is complete.
bool PCHD_SaveGame(int32_t n, uint32_t savePoint, const void* data, uint32_t size);
// The buffer changes only when the whole file checks out.
bool PCHD_LoadGame(int32_t n, void* buffer, uint32_t size);
int32_t PCHD_GetLastResult();

// Status slots for the scripts: slot 0 the last save, 3 the last load;
// 0 none yet, 1 success, 2 failure.
void PCHD_ClearResults();
void PCHD_SetResult(int32_t slot, bool success);
int32_t PCHD_GetResult(int32_t slot);
void PCHD_SetSavePointIndex(int32_t index);
int32_t PCHD_GetSavePointIndex();
