// Localised texts: the global text table and the table of the current world,
// each a list of text groups loaded for the current language.
#pragma once

#include <cstdint>

#include "Ptr32.h"

// Languages in text order.
enum : int32_t
{
    TEXT_C_English = 0,
    TEXT_C_French = 1,
    TEXT_C_Spanish = 2,
    TEXT_C_Italian = 3,
    TEXT_C_German = 4,
    TEXT_C_LanguageCount = 5,
};

inline constexpr uint32_t TEXT_C_GlobalKey = 1;
// Bytes of one entry record read by key: the word and a 64-character name.
inline constexpr uint32_t TEXT_C_EntrySize = 68;

struct TEXT_tdst_Group
{
    uint32_t ul_Key;
    uint32_t ul_NbTexts;
    Ptr32<uint32_t> pul_Entries;
    Ptr32<char> pc_Data;
    uint32_t ul_RefCount;
};

struct TEXT_tdst_Table
{
    uint32_t ul_Count;
    Ptr32<Ptr32<TEXT_tdst_Group>> ppst_Groups; // entries may be null
};

extern TEXT_tdst_Table TEXT_gst_Global;
extern TEXT_tdst_Table TEXT_gst_World;

void TEXT_InitLanguage();
int32_t TEXT_GetLanguage();
int32_t TEXT_GetLanguageCount();
void TEXT_SetLanguage(int32_t language);
// The key of the stream that holds the texts of a text key in a language.
uint32_t TEXT_ul_StreamKey(uint32_t textKey, int32_t language);
void TEXT_LoadWorldText(uint32_t textKey);
void TEXT_LoadTables(uint32_t textKey);
void TEXT_Unload(int32_t all);
void TEXT_Close();

// Loader callbacks.
uint32_t TEXT_ReadTextList(uint32_t position);
uint32_t TEXT_ReadGroup(uint32_t position);
uint32_t TEXT_ReadEntries(uint32_t position);
uint32_t TEXT_ReadData(uint32_t position);
void TEXT_ReleaseGroup(TEXT_tdst_Group* group);

// The loaded group of that key in either table, or null. The number of
// entries it answers never passes what its entries file held.
TEXT_tdst_Group* TEXT_pst_FindGroup(uint32_t key);
// Bytes of a group's text data, its closing 0 included; 0 without data.
uint32_t TEXT_ul_DataLength(const TEXT_tdst_Group* group);
