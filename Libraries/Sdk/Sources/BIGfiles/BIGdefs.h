// The data bigfile on disk and the reader's global state.
//
// Every word of the file is a little-endian u32, swapped as a whole word when
// the loader's byte-swap switch is on. Positions are byte offsets from the
// start of the file.
#pragma once

#include "LOAkeytable.h"

#include <cstdint>
#include <cstdio>

class FileObject;

constexpr uint32_t BIG_HeaderSize = 44;
constexpr uint32_t BIG_FatDesSize = 24;
constexpr uint32_t BIG_FileEntrySize = 8;
constexpr uint32_t BIG_FileTableEntries = 100; // FAT entries read per chunk
constexpr uint32_t BIG_FatKeysStep = 200;
constexpr uint32_t BIG_UnusedKey = 0xFFFFFFFF;
constexpr uint32_t BIG_NoNextFat = 0xFFFFFFFF;
constexpr uint32_t BIG_LinkBit = 0x80000000;
constexpr uint32_t BIG_LengthMask = 0x7FFFFFFF;
constexpr uint32_t BIG_NoPosition = 0xFFFFFFFF;
constexpr uint32_t BIG_StreamTableKey = 0x0D00C9B6;
constexpr uint32_t BIG_WorldListIndexKey = 0x0D0A899F;
constexpr uint32_t BIG_PathSize = 260;

// The 44-byte header at offset 0.
struct BIG_tdst_Header
{
    char ac_Def[4]; // "BIG\0"
    uint32_t ul_Kept04;
    uint32_t ul_NumFiles; // the FAT key table gets this capacity + 1
    uint32_t ul_Kept0C;
    uint32_t ul_Cleared10; // set to 0 in memory when the FAT is read
    uint32_t aul_Kept14[4];
    uint32_t ul_NumFat;      // number of FAT descriptors
    uint32_t ul_UniverseKey; // script instance the engine loads at boot
};
static_assert(sizeof(BIG_tdst_Header) == 44);

// A FAT descriptor; the first one follows the header.
struct BIG_tdst_FatDes
{
    uint32_t ul_NumEntries;
    uint32_t ul_Kept04;
    uint32_t ul_PosFat;
    // The next descriptor sits at ul_NextPosFat - 24; 0xFFFFFFFF: right after this one.
    uint32_t ul_NextPosFat;
    uint32_t ul_Kept10;
    uint32_t ul_Kept14;
};
static_assert(sizeof(BIG_tdst_FatDes) == 24);

// A FAT entry; key 0xFFFFFFFF is unused.
struct BIG_tdst_File
{
    uint32_t ul_Pos;
    uint32_t ul_Key;
};
static_assert(sizeof(BIG_tdst_File) == 8);

// Head of a file record inside a decoded speed-mode stream.
struct BIG_tdst_StreamRecord
{
    uint32_t ul_Length;
    uint32_t ul_Unused;
    uint32_t ul_Key;
};
static_assert(sizeof(BIG_tdst_StreamRecord) == 12);

struct BIG_tdst_Global
{
    BIG_tdst_Header st_ToSave;
    char ac_Path[BIG_PathSize];
    FILE* h_CLibFileHandle;
    FileObject* p_VfsFile;        // null when the file system does not resolve the path
    LOA_tdst_KeyTable st_FatKeys; // key -> position, sorted by key
    BIG_tdst_File* dst_FileTable; // only while the FAT is read
    BIG_tdst_FatDes* dst_FatTable;
};

extern BIG_tdst_Global BIG_gst;
