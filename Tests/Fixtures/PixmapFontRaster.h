// Pixmap fonts with real glyphs: a TrueType typeface rendered through
// FreeType, anti-aliased into the font's alpha map, each glyph with its own
// size, bearing and advance.
#pragma once

#include "PixmapFontWriter.h"

#include <cstdint>
#include <string>

namespace fix
{
// The typeface of the sample's menus (Debian's fonts-dejavu-core).
extern const char* const c_sz_MenuTypeface;

// The characters 32 to 255 (Latin-1) of `typefacePath` at `pixelSize`
// pixels to the em, which is also the font's nominal size: a text drawn at a
// height of `pixelSize` screen pixels shows its glyphs texel for pixel.
// Characters the typeface lacks get no glyph and no advance. Throws
// std::runtime_error naming the file when it cannot be read.
PixmapFont RasterPixmapFont(const std::string& typefacePath, const std::string& name, uint8_t pixelSize);
} // namespace fix
