// Text built-ins: text values turned into strings, strings compared and
// measured, and the text language.
#include "AIfunctions_txt.h"

#include "AIfunctions.h"
#include "AIfunctions_eval.h"
#include "AIfunctions_list.h"

#include "TEXTload.h"

#include <cstring>

namespace
{
// The first word of any value: a text's key, a string's address.
int32_t AI_TXTIsNone(uint32_t word)
{
    return word == 0 || word == 0xFFFFFFFFu ? 1 : 0;
}

// A text whose table is not loaded gives no string: it reads as empty.
const char* OrEmpty(const char* s)
{
    return s ? s : "";
}

int32_t AI_TXTStringEqual(const char* a, const char* b)
{
    return std::strcmp(OrEmpty(a), OrEmpty(b)) == 0 ? 1 : 0;
}

// The ending zero is the last byte that can be read; past it, 0.
int32_t AI_TXTGetChar(const char* s, int32_t index)
{
    s = OrEmpty(s);
    if (index < 0 || static_cast<size_t>(index) > std::strlen(s))
        return 0;
    return static_cast<int8_t>(s[index]);
}
} // namespace

const char* AI_TXTGetString(const AI_tdst_TextRef* text)
{
    return AI_GetTextRefString(text);
}

int32_t AI_TXTGetRemaining(const AI_tdst_TextRef* text)
{
    return AI_GetTextRefRemaining(text);
}

void AI_TXTSetLanguage(int32_t language)
{
    TEXT_SetLanguage(language);
}

void AI_TXTMake(int32_t key, int32_t index, AI_tdst_TextRef* out)
{
    AI_MakeTextRef(static_cast<uint32_t>(key), index, out);
}

int32_t AI_TXTGetLanguage()
{
    return TEXT_GetLanguage();
}

int32_t AI_TXTGetLanguageCount()
{
    return TEXT_GetLanguageCount();
}

int32_t AI_TXTStringLength(const char* s)
{
    return static_cast<int32_t>(std::strlen(OrEmpty(s)));
}

AI_FUNCTIONS_TXT(AI_DEFINE_EVALUATOR, AI_NO_ROW)
