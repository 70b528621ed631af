// Typed readers of file data and the byte-swap switch.
//
// A reader takes a cursor (the address of a byte pointer into the data),
// reads at it and moves it past what it read. Multi-byte values go through
// the byte-swap switch, so the same loader reads little- and big-endian data.
// Fields flagged editor-only are absent from speed-mode stream data: while a
// stream is read such a field reads as 0 (or writes nothing) and the cursor
// stays. The readers trust the caller to have checked the data's length.
#pragma once

#include "Math/MATHstruct.h"

#include <cstdint>

// When on, every 16- and 32-bit value read has its bytes reversed.
extern bool LOA_gb_BigEndian;

// Flags of the readers; other bits mean nothing to them.
enum : uint32_t
{
    LOA_ReadFlag_EditorOnly = 2,
};

struct LOA_tdst_ShortByteByte
{
    int16_t w_Value;
    uint8_t uc_A;
    uint8_t uc_B;
};
static_assert(sizeof(LOA_tdst_ShortByteByte) == 4);

struct LOA_tdst_LongShortByteByte
{
    uint32_t ul_Value;
    int16_t w_Value;
    uint8_t uc_A;
    uint8_t uc_B;
};
static_assert(sizeof(LOA_tdst_LongShortByteByte) == 8);

// Two words and a 30-byte text; 2 padding bytes follow in direct data only.
struct LOA_tdst_NameRecord
{
    uint32_t ul_A;
    uint32_t ul_B;
    char asz_Name[30];
    uint8_t auc_Pad[2];
};
static_assert(sizeof(LOA_tdst_NameRecord) == 40);

// 23 words; the reader fills all but the 5th (index 4), whose bytes, like the
// trailing 136, exist in direct data only.
struct LOA_tdst_WideRecord
{
    uint32_t aul_Words[23];
};
static_assert(sizeof(LOA_tdst_WideRecord) == 92);

constexpr uint32_t LOA_NameRecordDirectSize = 40;
constexpr uint32_t LOA_NameRecordStreamSize = 38;
constexpr uint32_t LOA_WideRecordDirectSize = 228;
constexpr uint32_t LOA_WideRecordStreamSize = 88;

uint32_t LOA_SwapLong(uint32_t value);
uint16_t LOA_SwapShort(uint16_t value);
// A 32-bit word of a file as this machine reads it: swapped when the switch is on.
uint32_t LOA_ToHostLong(uint32_t value);

int32_t LOA_ReadLong(char** cursor, uint32_t flags);
int16_t LOA_ReadShort(char** cursor, uint32_t flags);
float LOA_ReadFloat(char** cursor, uint32_t flags);
uint8_t LOA_ReadChar(char** cursor, uint32_t flags);

// Block readers: a null output skips the field (the cursor moves by its size
// unless the field is absent).
void LOA_ReadBytes(char** cursor, void* buffer, uint32_t n, uint32_t flags);
// n bytes of text; the buffer always ends with a 0 at n - 1.
void LOA_ReadString(char** cursor, char* buffer, uint32_t n, uint32_t flags);
void LOA_ReadVector(char** cursor, MATH_tdst_Vector* out, uint32_t flags);
void LOA_ReadMatrix(char** cursor, MATH_tdst_Matrix* out, uint32_t flags);
void LOA_ReadFloat4(char** cursor, float* out, uint32_t flags);
void LOA_ReadShort3(char** cursor, int16_t* out, uint32_t flags);
void LOA_ReadShort4(char** cursor, int16_t* out, uint32_t flags);
void LOA_ReadShortByteByte(char** cursor, LOA_tdst_ShortByteByte* out, uint32_t flags);
void LOA_ReadLongShortByteByte(char** cursor, LOA_tdst_LongShortByteByte* out, uint32_t flags);
void LOA_ReadNameRecord(char** cursor, LOA_tdst_NameRecord* out, uint32_t flags);
void LOA_ReadWideRecord(char** cursor, LOA_tdst_WideRecord* out, uint32_t flags);
