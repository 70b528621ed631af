#include "TrainingHintYard.h"

#include "PixmapFontRaster.h"
#include "SampleGraphicsParts.h"
#include "TextWriter.h"
#include "TextureWriter.h"
#include "TrainingBox.h"

#include <algorithm>

namespace fix
{
namespace
{
constexpr uint8_t kHintTgaKind = 1;
constexpr uint16_t kHintFontTextureFlag = 0x40;
constexpr uint32_t kHintBlendAlpha = 1u << 16;
// The letters' colours: the drawn geometry's own point colours.
constexpr uint32_t kHintColourSourceVertex = 3;
// Room for the longest hint the manager writes twice (text and shadow).
constexpr uint32_t kHintTextLetters = 256;

// The characters 32-255 in cells of 32 x 32 texels, 16 to a row: each
// glyph drawn on its cell's baseline at its bearing. A letter's cell spans
// its advance, so the letters stand apart as the typeface sets them and a
// space is a blank of its own width.
constexpr int kHintCell = 32, kHintColumns = 16, kHintAtlas = 512;
constexpr uint8_t kHintPixelSize = 22;
constexpr int kHintBaseline = 25;

void AddHintFont(BigFileWriter& writer)
{
    const PixmapFont font = RasterPixmapFont(c_sz_MenuTypeface, "Hint", kHintPixelSize);
    // White letters, their coverage as alpha, the atlas's top row first as
    // the texture reader takes it.
    std::vector<uint8_t> alpha(size_t(kHintAtlas) * kHintAtlas, 0);
    std::vector<Glyph> glyphs;
    for (size_t i = 0; i < font.Glyphs.size(); ++i)
    {
        const PixmapGlyph& g = font.Glyphs[i];
        const int cellX = int(i % kHintColumns) * kHintCell, cellY = int(i / kHintColumns) * kHintCell;
        const int srcX = int(g.U0 * font.AlphaWidth + 0.5f), srcY = int(g.V0 * font.AlphaHeight + 0.5f);
        for (int y = 0; y < g.Height; ++y)
            for (int x = 0; x < g.Width; ++x)
            {
                const int tx = cellX + g.OffsetX + x, ty = cellY + kHintBaseline - g.OffsetY + y;
                if (tx < cellX || tx >= cellX + kHintCell || ty < cellY || ty >= cellY + kHintCell)
                    continue;
                alpha[size_t(ty) * kHintAtlas + tx] = font.Alpha[size_t(srcY + y) * font.AlphaWidth + srcX + x];
            }
        const int advance = std::clamp<int>(g.Advance, 1, kHintCell);
        glyphs.push_back({uint32_t(32 + i), float(cellX) / kHintAtlas, float(cellY) / kHintAtlas,
                          float(cellX + advance) / kHintAtlas, float(cellY + kHintCell) / kHintAtlas});
    }
    Bytes pixels;
    pixels.reserve(alpha.size() * 4);
    for (int row = 0; row < kHintAtlas; ++row)
        for (int x = 0; x < kHintAtlas; ++x)
            pixels.insert(pixels.end(), {0xFF, 0xFF, 0xFF, alpha[size_t(row) * kHintAtlas + x]});
    TexHeader h;
    h.kind = kHintTgaKind;
    h.flags = kHintFontTextureFlag;
    h.extra = kTrainingHintFontDesc;
    writer.AddFile(kTrainingHintFont, TextureResource(TgaImage(kHintAtlas, kHintAtlas, 32, pixels, false), h));
    writer.AddFile(kTrainingHintFontDesc, FontDesc(glyphs));
    writer.AddFile(kTrainingHintFontMaterial,
                   TexturedMaterial(kTrainingHintFont, 0xFFFFFFFFu, kHintColourSourceVertex, kHintBlendAlpha));
    writer.AddFile(kTrainingHintTextObject, WriteTextObject(kHintTextLetters));
}

// A patch lying on the floor over the footprint of a volume.
UniverseObject HintPatch(BigFileWriter& writer, uint32_t key, const std::array<float, 3>& centre,
                         const std::array<float, 3>& half, const TrainingColour& rgb)
{
    return TrainingColouredBox(writer, key, {centre[0], centre[1], kTrainingFloorZ + 0.01f}, {half[0], half[1], 0.01f},
                               rgb);
}
} // namespace

void AddTrainingHintYard(BigFileWriter& writer, UniverseWorld& world, uint32_t materialTable, uint32_t floorMaterial)
{
    const auto& h = kTrainingHintFloorHalf;
    UniverseObject floor =
        TrainingColouredBox(writer, kTrainingHintFloor, kTrainingHintFloorCentre, h, kTrainingHintFloorColour);
    TrainingMakeSolid(writer, floor, h, materialTable, floorMaterial);
    world.Objects.push_back(floor);
    world.Objects.push_back(HintPatch(writer, kTrainingHintZonePatch, kTrainingHintZoneCentre, kTrainingHintZoneHalf,
                                      kTrainingHintZoneColour));
    world.Objects.push_back(HintPatch(writer, kTrainingHintSecondZonePatch, kTrainingHintSecondZoneCentre,
                                      kTrainingHintSecondZoneHalf, kTrainingHintZoneColour));
    world.Objects.push_back(HintPatch(writer, kTrainingHintSavePatch, kTrainingHintSaveCentre, kTrainingHintSaveHalf,
                                      kTrainingHintSaveColour));

    AddHintFont(writer);
    // The manager draws its text object through a display effect of its
    // own: the object itself stays out of the display list.
    for (UniverseObject& o : world.Objects)
        if (o.Key == kTrainingHintManager)
        {
            o.Object.IdentityFlags |= kGaoIdVisual;
            o.Object.Visual.GraphicObjectKey = kTrainingHintTextObject;
            o.Object.Visual.MaterialKey = kTrainingHintFontMaterial;
            o.Object.Visual.DrawMask = kSampleDrawMask;
        }
}
} // namespace fix
