// Writer of pixmap font files (".mft"): a header with the font's name and
// nominal size, 224 glyphs for the characters 32 to 255, two kept words and
// an alpha map. Every multi-byte value is little-endian.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace fix
{
struct PixmapGlyph
{
    uint16_t Code = 0;
    uint8_t Width = 0;
    uint8_t Height = 0;
    int8_t OffsetX = 0;
    int8_t OffsetY = 0;
    uint8_t Advance = 0;
    float U0 = 0.0f;
    float V0 = 0.0f;
    float U1 = 0.0f;
    float V1 = 0.0f;
};

struct PixmapFont
{
    std::string Header = "MFT FONT 01"; // 11 bytes, not checked by readers
    std::string Name;                   // up to 64 characters
    uint8_t NominalSize = 0;
    // Index 0 is the glyph of character 32.
    std::array<PixmapGlyph, 224> Glyphs{};
    uint32_t Kept[2] = {0, 0};
    uint16_t AlphaWidth = 0;
    uint16_t AlphaHeight = 0;
    std::vector<uint8_t> Alpha; // AlphaWidth x AlphaHeight bytes
};

// 5248 bytes plus the alpha map.
std::vector<uint8_t> WritePixmapFont(const PixmapFont& font);
// Glyphs whose code is the character and whose advance is `advance`.
PixmapFont MonospacedFont(const std::string& name, uint8_t nominalSize, uint8_t advance);
} // namespace fix
