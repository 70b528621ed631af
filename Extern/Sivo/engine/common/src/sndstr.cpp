/*
 * Compares, lower-cases, parses and copies C strings byte by byte, without the locale. The
 * comparison and the in-place lower-casing share one mapping, so they agree on which letters are
 * equal.
 */
#include "sndstr.h"

#include <cstring>

#include "sndwin.h"

namespace
{
int32_t Lower(char c)
{
    // The cast fixes the sign on every platform: byte 0xE9 is -23 and sorts before the ASCII
    // letters.
    const int32_t v = static_cast<signed char>(c);
    return v >= 'A' && v <= 'Z' ? v + ('a' - 'A') : v;
}
} // namespace

int32_t SND_fn_lStriCmp(const char* a, const char* b)
{
    for (;; ++a, ++b)
    {
        const int32_t ca = Lower(*a), cb = Lower(*b);
        // Equal bytes of 0 mean both strings ended together. "ab" against "abc" stops at 0 - 'c',
        // which is -99.
        if (ca != cb || ca == 0)
            return ca - cb;
    }
}

char* SND_fn_lStrLwr(char* s)
{
    for (char* p = s; p && *p; ++p)
        *p = char(Lower(*p));
    return s;
}

int32_t ParseDecimal(const char* text)
{
    if (!text)
        return 0;
    const bool negative = *text == '-';
    if (negative)
        ++text;
    uint32_t value = 0;
    for (; *text >= '0' && *text <= '9'; ++text)
        value = value * 10u + uint32_t(*text - '0');
    // Unsigned arithmetic wraps on too many digits instead of overflowing a signed value.
    return int32_t(negative ? 0u - value : value);
}

void SND_fn_vStrncpy(char* destination, const char* source, uint32_t n)
{
    if (!destination || n == 0)
        return;
    destination[n - 1] = 0;
    std::strncpy(destination, source ? source : "", n);
    // strncpy fills the rest with zeros, so a non-zero last byte means the source did not fit.
    // With n = 4, "abc" passes and "abcd" is cut to "abc".
    if (destination[n - 1] != 0)
    {
        SND_fn_vDisplayError(8, "Could not copy entirely source into destination string.");
        destination[n - 1] = 0;
    }
}
