// The direct forms of the text built-ins: the script runtime's text values
// and the engine's text language.
#pragma once

#include "AIinterp.h"

#include <cstdint>

// "" for the empty text, null when the table is not loaded or the index is
// past its entries.
const char* AI_TXTGetString(const AI_tdst_TextRef* text);
int32_t AI_TXTGetRemaining(const AI_tdst_TextRef* text);
// 0-4; anything else is language 0. Reloads the current world's texts.
void AI_TXTSetLanguage(int32_t language);
// {key, index} when the key's table is loaded, else {-1, 0}.
void AI_TXTMake(int32_t key, int32_t index, AI_tdst_TextRef* out);
int32_t AI_TXTGetLanguage();
int32_t AI_TXTGetLanguageCount();
// Bytes before the ending zero; no string counts as empty.
int32_t AI_TXTStringLength(const char* s);
