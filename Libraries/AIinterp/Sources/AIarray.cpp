/*
 * Finds elements in arrays that open with one 32-bit word per index, the first index varying
 * fastest and none checked against its range; the delayed-message list head starts linked to
 * itself.
 */
#include "AIlinktable.h"
#include "AIstruct.h"

#include <cstring>

AI_tdst_DelayedMessage AI_gst_DelayedMessages = {&AI_gst_DelayedMessages, &AI_gst_DelayedMessages, {}, {}, 0, 0, 0};

namespace
{
int32_t DimensionWord(const char* array, int w)
{
    int32_t v;
    std::memcpy(&v, array + 4 * w, 4);
    return v;
}
} // namespace

char* AI_GetArrayElement1(int32_t type, char* array, int32_t i)
{
    return array + 4 + int64_t(i) * AI_ul_TypeSize(type);
}

char* AI_GetArrayElement2(int32_t type, char* array, int32_t i, int32_t j)
{
    return array + 8 + (int64_t(i) + int64_t(j) * DimensionWord(array, 1)) * AI_ul_TypeSize(type);
}

char* AI_GetArrayElement3(int32_t type, char* array, int32_t i, int32_t j, int32_t k)
{
    const int64_t w1 = DimensionWord(array, 1);
    const int64_t w2 = DimensionWord(array, 2);
    // With w1 = 3 and w2 = 4, indices (1, 2, 1) give 1 + (2 + 1 * 3) * 4 = element 21.
    return array + 12 + (int64_t(i) + (int64_t(j) + int64_t(k) * w1) * w2) * AI_ul_TypeSize(type);
}
