/*
 * Keeps two fixed tables in static storage, so nothing is allocated or freed: numbered text slots,
 * and a list of distinct keys addressed by index. Both setters keep the slots null-terminated,
 * which lets readers treat them as plain C strings. The two tables are cleared separately.
 */
#include "TXOvars.h"

#include <cstring>

#include "PCLocalSettings.h"

namespace
{
char s_ac_Variables[TXO_C_NbTextVariables][TXO_C_TextVariableSize];
// The button texts of the input layer are these variables: the move keys
// fall back on variable 2.
[[maybe_unused]] const bool s_b_ButtonTexts = (INO_SetButtonTextSource(TXO_GetTextVariable), true);
uint32_t s_aul_Keys[TXO_C_MaxKeys];
uint32_t s_ul_NbKeys;
} // namespace

void TXO_ClearTextVariables()
{
    std::memset(s_ac_Variables, 0, sizeof s_ac_Variables);
}

void TXO_SetTextVariable(uint32_t n, const char* text)
{
    // Only the low byte selects the slot, so 0x102 means slot 2. Null text empties the slot, and
    // longer text is cut to 31 characters.
    n &= 0xFF;
    if (n >= TXO_C_NbTextVariables)
        return;
    char* slot = s_ac_Variables[n];
    const size_t length = text ? strnlen(text, TXO_C_TextVariableSize - 1) : 0;
    std::memcpy(slot, text, length);
    slot[length] = '\0';
}

void TXO_SetTextVariableChar(uint32_t n, uint32_t position, char character)
{
    if (n >= TXO_C_NbTextVariables)
        return;
    // The last byte is reserved for the terminator: position 31 writes no character, while
    // position 256 wraps to 0.
    s_ac_Variables[n][TXO_C_TextVariableSize - 1] = '\0';
    if ((position & 0xFF) < TXO_C_TextVariableSize - 1)
        s_ac_Variables[n][position & 0xFF] = character;
}

const char* TXO_GetTextVariable(uint32_t n)
{
    return n < TXO_C_NbTextVariables ? s_ac_Variables[n] : nullptr;
}

int32_t TXO_GetTextVariableLength(uint32_t n)
{
    return n < TXO_C_NbTextVariables ? static_cast<int32_t>(std::strlen(s_ac_Variables[n])) : 0;
}

void TXO_ClearKeyTable()
{
    s_ul_NbKeys = 0;
}

int32_t TXO_AddKey(uint32_t key)
{
    // Searching first means a known key still gets its index when the table is full.
    for (uint32_t i = 0; i < s_ul_NbKeys; ++i)
        if (s_aul_Keys[i] == key)
            return static_cast<int32_t>(i);
    if (s_ul_NbKeys == TXO_C_MaxKeys)
        return 0;
    s_aul_Keys[s_ul_NbKeys] = key;
    return static_cast<int32_t>(s_ul_NbKeys++);
}
