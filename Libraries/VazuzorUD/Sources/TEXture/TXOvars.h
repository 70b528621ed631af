// Text variables that texts insert through \dN, and the key table of text
// objects.
#pragma once

#include <cstdint>

inline constexpr uint32_t TXO_C_NbTextVariables = 8;
inline constexpr uint32_t TXO_C_TextVariableSize = 32;
inline constexpr uint32_t TXO_C_MaxKeys = 64;

void TXO_ClearTextVariables();
void TXO_SetTextVariable(uint32_t n, const char* text);
void TXO_SetTextVariableChar(uint32_t n, uint32_t position, char character);
const char* TXO_GetTextVariable(uint32_t n);
int32_t TXO_GetTextVariableLength(uint32_t n);

void TXO_ClearKeyTable();
// The key's index in the table (appended when new); 0 when the table is full.
int32_t TXO_AddKey(uint32_t key);
