// Text helpers of the library's path handling, and the bounded path text.
#pragma once

#include <array>
#include <cstdint>

namespace nok
{
enum : uint32_t
{
    // A virtual or device path: 255 characters and the terminator.
    PathSize = 256,
};

// 'A'..'Z' and the Latin-1 capitals 0xC0-0xCF, 0xD1-0xD6, 0xD8-0xDD map to the
// byte 0x20 above them; every other byte maps to itself.
extern const std::array<uint8_t, 256> g_auc_LowerCase;

inline char ToLower(char c)
{
    return static_cast<char>(g_auc_LowerCase[static_cast<uint8_t>(c)]);
}

// Copies until the source ends or min(most, size - 1) characters were copied;
// always terminates. Returns the characters copied.
uint32_t BoundedCopy(char* destination, const char* source, uint32_t most, uint32_t size);
// The same, starting at the destination's end with the room left.
uint32_t BoundedAppend(char* destination, const char* source, uint32_t most, uint32_t size);
// Compares as signed characters until a difference, until both texts ended or
// until count characters: -1, 0 or 1.
int32_t BoundedCompare(const char* a, const char* b, uint32_t count);
// The position of the pattern in the text, or null. One pass: after a partial
// match fails, matching restarts at the text character after the failing one,
// so an occurrence overlapping a failed partial match can be missed; a pattern
// that begins the text is always found.
const char* Search(const char* text, const char* pattern);
// Lower-cases the text in place with the table.
void LowerCase(char* text);
} // namespace nok

// A path bounded to 255 characters, built as base followed by path.
class PathText
{
public:
    explicit PathText(const char* path, const char* base = nullptr);

    const char* Get() const { return m_sz_Text; }
    uint32_t GetLength() const { return m_ul_Length; }

private:
    char m_sz_Text[nok::PathSize];
    uint32_t m_ul_Length;
};
