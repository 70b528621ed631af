/*
 * Renders the characters 32 to 255 with FreeType and packs them into one alpha map 512 texels
 * wide. Three passes share the glyph index (code minus 32): the first renders each glyph into its
 * own bitmap, the second assigns places on shelves, and the third copies the bitmaps once the
 * map's height is known and sets the texture coordinates. Glyphs without pixels keep their index
 * but are skipped by the later passes. Setup failures throw, while a single glyph that fails to
 * load is left blank.
 */
#include "PixmapFontRaster.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <array>
#include <limits>
#include <stdexcept>
#include <utility>
#include <vector>

namespace fix
{
const char* const c_sz_MenuTypeface = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

namespace
{
constexpr uint16_t kAtlasWidth = 512;
// Empty texels round each glyph, so that filtering never blends a neighbour in.
constexpr int kPadding = 2;

// Owns the FreeType handles, so a throw during setup still releases what was opened. The face goes
// first because FT_Done_FreeType also destroys the library's faces, which would leave Face
// dangling.
struct Library
{
    FT_Library Handle = nullptr;
    FT_Face Face = nullptr;
    ~Library()
    {
        if (Face)
            FT_Done_Face(Face);
        if (Handle)
            FT_Done_FreeType(Handle);
    }
};

// A copy with tightly packed rows, needed because FreeType reuses the face's glyph slot on the
// next load. Empty Alpha means there is nothing to draw.
struct Bitmap
{
    int Width = 0;
    int Height = 0;
    std::vector<uint8_t> Alpha;
};

// Saturates instead of wrapping: as int8_t, 130 becomes 127, where a plain cast would give -126.
template <class T> T Clamped(long value)
{
    return static_cast<T>(std::clamp<long>(value, std::numeric_limits<T>::min(), std::numeric_limits<T>::max()));
}
} // namespace

PixmapFont RasterPixmapFont(const std::string& typefacePath, const std::string& name, uint8_t pixelSize)
{
    Library ft;
    if (FT_Init_FreeType(&ft.Handle) != 0)
        throw std::runtime_error("FreeType does not start");
    if (FT_New_Face(ft.Handle, typefacePath.c_str(), 0, &ft.Face) != 0)
        throw std::runtime_error(typefacePath + ": not a typeface FreeType reads (missing or damaged)");
    if (FT_Set_Pixel_Sizes(ft.Face, 0, pixelSize) != 0)
        throw std::runtime_error(typefacePath + ": no glyphs at " + std::to_string(pixelSize) + " pixels");

    PixmapFont font;
    font.Name = name;
    font.NominalSize = pixelSize;
    std::array<Bitmap, 224> bitmaps;
    for (size_t i = 0; i < font.Glyphs.size(); ++i)
    {
        PixmapGlyph& g = font.Glyphs[i];
        g.Code = static_cast<uint16_t>(32 + i);
        // Latin-1 is the first 256 code points of Unicode.
        const FT_UInt index = FT_Get_Char_Index(ft.Face, g.Code);
        // Index 0 is the typeface's missing-character glyph, so skipping it keeps that box out of
        // the font.
        if (index == 0 || FT_Load_Glyph(ft.Face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL) != 0)
            continue;
        const FT_GlyphSlot slot = ft.Face->glyph;
        const FT_Bitmap& b = slot->bitmap;
        // The advance is in 1/64 pixel and adding 32 rounds to the nearest: 608 (9.5 pixels) gives
        // 640 >> 6 = 10.
        g.Advance = Clamped<uint8_t>((slot->advance.x + 32) >> 6);
        // Comes after Advance is set, so a space still moves the pen although it has no bitmap.
        if (b.pixel_mode != FT_PIXEL_MODE_GRAY || b.width == 0 || b.rows == 0)
            continue;
        g.Width = Clamped<uint8_t>(b.width);
        g.Height = Clamped<uint8_t>(b.rows);
        g.OffsetX = Clamped<int8_t>(slot->bitmap_left);
        g.OffsetY = Clamped<int8_t>(slot->bitmap_top);
        Bitmap& out = bitmaps[i];
        out.Width = g.Width;
        out.Height = g.Height;
        out.Alpha.resize(size_t(out.Width) * size_t(out.Height));
        // Copied row by row because source rows lie pitch bytes apart, which need not equal the
        // width.
        for (int y = 0; y < out.Height; ++y)
            std::copy_n(b.buffer + std::ptrdiff_t(y) * b.pitch, out.Width,
                        out.Alpha.begin() + std::ptrdiff_t(y) * out.Width);
    }

    // Shelves of glyphs, left to right and top to bottom.
    std::array<std::pair<int, int>, 224> at{};
    int x = kPadding, y = kPadding, shelf = 0;
    for (size_t i = 0; i < bitmaps.size(); ++i)
    {
        const Bitmap& b = bitmaps[i];
        if (b.Alpha.empty())
            continue;
        // Right padding counts too: at x = 500 a glyph 10 wide just fits (512), while one 11 wide
        // starts a new shelf.
        if (x + b.Width + kPadding > kAtlasWidth)
        {
            x = kPadding;
            y += shelf + kPadding;
            shelf = 0;
        }
        at[i] = {x, y};
        x += b.Width + kPadding;
        shelf = std::max(shelf, b.Height);
    }
    uint16_t height = 1;
    // Takes the smallest power of two that holds the last shelf and its lower padding: 130 rows
    // give 256.
    while (height < y + shelf + kPadding)
        height = static_cast<uint16_t>(height * 2);
    font.AlphaWidth = kAtlasWidth;
    font.AlphaHeight = height;
    font.Alpha.assign(size_t(kAtlasWidth) * height, 0);
    for (size_t i = 0; i < bitmaps.size(); ++i)
    {
        const Bitmap& b = bitmaps[i];
        if (b.Alpha.empty())
            continue;
        const auto [gx, gy] = at[i];
        for (int row = 0; row < b.Height; ++row)
            std::copy_n(b.Alpha.begin() + std::ptrdiff_t(row) * b.Width, b.Width,
                        font.Alpha.begin() + std::ptrdiff_t(gy + row) * kAtlasWidth + gx);
        PixmapGlyph& g = font.Glyphs[i];
        // Coordinates are texel edges as fractions of the map: a glyph 10 wide at x = 2 spans
        // 2/512 to 12/512.
        g.U0 = float(gx) / kAtlasWidth;
        g.V0 = float(gy) / height;
        g.U1 = float(gx + b.Width) / kAtlasWidth;
        g.V1 = float(gy + b.Height) / height;
    }
    return font;
}
} // namespace fix
