// Screenshots that the program saves (24-bit bottom-up BMP), read for the
// pixel tests of its runs.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace apptest
{
// A 24-bit bottom-up screenshot as the program saves it.
class Screenshot
{
public:
    Screenshot() = default;
    explicit Screenshot(const std::string& bytes) : m_Bytes(bytes)
    {
        if (m_Bytes.size() < 54 || m_Bytes.compare(0, 2, "BM") != 0)
            return;
        m_Offset = Word(10);
        m_Width = static_cast<int>(Word(18));
        m_Height = static_cast<int>(Word(22));
        m_Valid = Word16(28) == 24 && m_Width > 0 && m_Height > 0 &&
                  m_Offset + uint64_t(Row()) * uint64_t(m_Height) <= m_Bytes.size();
    }
    bool Valid() const { return m_Valid; }
    int Width() const { return m_Width; }
    int Height() const { return m_Height; }
    // Blue, green, red of the pixel at (x, y) from the top left.
    std::array<uint8_t, 3> Pixel(int x, int y) const
    {
        const size_t at = m_Offset + size_t(m_Height - 1 - y) * Row() + size_t(x) * 3;
        return {static_cast<uint8_t>(m_Bytes[at]), static_cast<uint8_t>(m_Bytes[at + 1]),
                static_cast<uint8_t>(m_Bytes[at + 2])};
    }

private:
    uint32_t Word(size_t at) const
    {
        uint32_t w = 0;
        for (int i = 3; i >= 0; --i)
            w = w << 8 | static_cast<uint8_t>(m_Bytes[at + static_cast<size_t>(i)]);
        return w;
    }
    uint32_t Word16(size_t at) const
    {
        return static_cast<uint8_t>(m_Bytes[at]) | static_cast<uint32_t>(static_cast<uint8_t>(m_Bytes[at + 1])) << 8;
    }
    uint32_t Row() const { return (static_cast<uint32_t>(m_Width) * 3 + 3) & ~3u; }

    std::string m_Bytes;
    uint32_t m_Offset = 0;
    int m_Width = 0;
    int m_Height = 0;
    bool m_Valid = false;
};

// How wide the menus' white text is across the title rows (800x600 units, x
// 100-700): a page's title width, 0 when none shows. Titles of different
// lengths tell the pages apart.
inline int TitleWidth(const Screenshot& shot)
{
    int left = 800, right = -1;
    for (int y = 55; y < 95; y++)
        for (int x = 100; x < 700; x++)
        {
            const auto p = shot.Pixel(x * shot.Width() / 800, y * shot.Height() / 600);
            if (p[0] >= 240 && p[1] >= 240 && p[2] >= 240)
            {
                left = x < left ? x : left;
                right = x > right ? x : right;
            }
        }
    return right < left ? 0 : right - left + 1;
}
} // namespace apptest
