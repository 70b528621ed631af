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
    for (UniverseObject& o : world.Objects)
        if (o.Key == kTrainingInterfaceManager)
        {
            o.Object.IdentityFlags |= kGaoIdVisual;
            o.Object.Visual.MaterialKey = cells;
        }
}
} // namespace fix
