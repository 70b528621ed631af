#include "TrainingHud.h"

#include "GaoWriter.h"
#include "MaterialWriter.h"
#include "SampleGraphicsParts.h"
#include "TextureWriter.h"
#include "TrainingBox.h"

#include <vector>

namespace fix
{
namespace
{
constexpr uint32_t kHudHalfGrey = 4;
// The overlay's cells of the life bar: its back and its fill. Every cell
// past them stays empty.
constexpr uint32_t kHudBackCell = 0;
constexpr uint32_t kHudFillCell = 1;
// The menu's dimmer draws from cell 4: black, its alpha the texture's times
// the vertex colours' (the dimmer's opacity).
constexpr uint32_t kDimmerCell = 4;
constexpr uint32_t kColourSourceVertex = 0;
constexpr uint32_t kBlendAlpha = 1u << 16;
// The in-game menu's object (its behaviour model's own key).
constexpr uint32_t kTrainingInGameMenu = 0x0E0001F6;

Bytes DimmerTexture()
{
    Bytes pixels;
    for (int i = 0; i < 16; i++)
        pixels.insert(pixels.end(), {0, 0, 0, kTrainingDimmerAlpha});
    return TgaTexture(4, 4, 32, pixels);
}
} // namespace

void AddTrainingHud(BigFileWriter& writer, UniverseWorld& world)
{
    const uint32_t cells = kTrainingHudFiles + 4;
    std::vector<uint32_t> keys(kHudFillCell + 2, kNoKey);
    const auto cell = [&](uint32_t index, uint32_t texture, const TrainingColour& rgb)
    {
        writer.AddFile(texture, TrainingColourTexture(rgb));
        writer.AddFile(texture + 1, TexturedMaterial(texture, 0xFFFFFFFFu, kHudHalfGrey));
        keys[index] = texture + 1;
    };
    cell(kHudBackCell, kTrainingHudFiles, kTrainingLifeBackColour);
    cell(kHudFillCell, kTrainingHudFiles + 2, kTrainingLifeFillColour);
    writer.AddFile(cells, GraphicObject(4, 0, MultiMaterialData(keys)));

    const uint32_t dimmerCells = kTrainingDimmerFiles + 2;
    std::vector<uint32_t> dimmerKeys(kDimmerCell + 1, kNoKey);
    writer.AddFile(kTrainingDimmerFiles, DimmerTexture());
    writer.AddFile(kTrainingDimmerFiles + 1,
                   TexturedMaterial(kTrainingDimmerFiles, 0xFFFFFFFFu, kColourSourceVertex, kBlendAlpha));
    dimmerKeys[kDimmerCell] = kTrainingDimmerFiles + 1;
    writer.AddFile(dimmerCells, GraphicObject(4, 0, MultiMaterialData(dimmerKeys)));
    for (UniverseObject& o : world.Objects)
        if (o.Key == kTrainingInterfaceManager || o.Key == kTrainingInGameMenu)
        {
            o.Object.IdentityFlags |= kGaoIdVisual;
            o.Object.Visual.MaterialKey = o.Key == kTrainingInGameMenu ? dimmerCells : cells;
        }
}
} // namespace fix
