// Helpers of the world module (private).
#pragma once

#include <cstdint>

// Zeroed blocks of the main heap, as the object module makes them.
#include "OBJprivate.h"

// The entries of a key-list file, in the shared read buffer.
struct WOR_tdst_KeyEntries
{
    char* pc_Data;
    uint32_t ul_Length;
    uint32_t ul_Stride;
    uint32_t ul_Count;
};

WOR_tdst_KeyEntries WOR_ReadKeyEntries(uint32_t position);
// Entry i through the byte-swap switch.
uint32_t WOR_KeyEntry(const WOR_tdst_KeyEntries& entries, uint32_t i);
// The two words of a record file (network, group); false for a short file.
bool WOR_ReadTwoWords(uint32_t position, uint32_t* first, uint32_t* second);
