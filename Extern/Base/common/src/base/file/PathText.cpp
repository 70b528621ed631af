/*
 * Copies, joins, compares, searches and lower-cases path text in fixed buffers, cutting what does
 * not fit instead of failing. BoundedCopy does the writing for both BoundedAppend and PathText, so
 * its limit and terminator hold for them too.
 */
#include "base/file/PathText.h"

namespace
{
constexpr std::array<uint8_t, 256> MakeLowerCase()
{
    std::array<uint8_t, 256> table{};
    for (uint32_t c = 0; c < 256; ++c)
    {
        const bool capital =
            (c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xCF) || (c >= 0xD1 && c <= 0xD6) || (c >= 0xD8 && c <= 0xDD);
        table[c] = static_cast<uint8_t>(capital ? c + 0x20 : c);
    }
    return table;
}
} // namespace

namespace nok
{
// Constant initialised, so paths may be handled during static initialisation.
constinit const std::array<uint8_t, 256> g_auc_LowerCase = MakeLowerCase();

uint32_t BoundedCopy(char* destination, const char* source, uint32_t most, uint32_t size)
{
    if (size == 0)
        return 0;
    // One byte is kept for the terminator; a size of 0 would wrap here, hence the early return. A
    // null source leaves an empty text.
    const uint32_t limit = most < size - 1 ? most : size - 1;
    uint32_t n = 0;
    if (source)
        while (n < limit && source[n])
        {
            destination[n] = source[n];
            ++n;
        }
    destination[n] = 0;
    return n;
}

uint32_t BoundedAppend(char* destination, const char* source, uint32_t most, uint32_t size)
{
    uint32_t used = 0;
    while (used < size && destination[used])
        ++used;
    // No terminator within size: the destination is left as it was.
    if (used >= size)
        return 0;
    return BoundedCopy(destination + used, source, most, size - used);
}

int32_t BoundedCompare(const char* a, const char* b, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
    {
        // Signed, so 0xE9 is -23 and sorts before 'a' and even before the end of a text.
        const signed char ca = static_cast<signed char>(a[i]);
        const signed char cb = static_cast<signed char>(b[i]);
        if (ca != cb)
            return ca < cb ? -1 : 1;
        if (ca == 0)
            return 0;
    }
    return 0;
}

const char* Search(const char* text, const char* pattern)
{
    if (!pattern[0])
        return text;
    uint32_t matched = 0;
    for (const char* p = text; *p; ++p)
    {
        // Searching "aaab" for "aab" gives null: the third 'a' fails against 'b' and is not tried
        // again as a start.
        if (*p == pattern[matched])
        {
            if (pattern[++matched] == 0)
                return p - (matched - 1);
        }
        else
            matched = 0;
    }
    return nullptr;
}

void LowerCase(char* text)
{
    for (; *text; ++text)
        *text = ToLower(*text);
}
} // namespace nok

PathText::PathText(const char* path, const char* base)
{
    m_sz_Text[0] = 0;
    m_ul_Length = base ? nok::BoundedCopy(m_sz_Text, base, nok::PathSize - 1, nok::PathSize) : 0;
    // Overwrites the base's terminator. A base of 255 characters leaves size 1, so nothing of the
    // path is added.
    m_ul_Length += nok::BoundedCopy(m_sz_Text + m_ul_Length, path, nok::PathSize - 1, nok::PathSize - m_ul_Length);
}
