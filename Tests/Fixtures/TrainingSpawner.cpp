#include "TrainingSpawner.h"

#include "GaoWriter.h"
#include "SampleGraphicsParts.h"
#include "TextureWriter.h"

namespace fix
{
namespace
{
constexpr uint32_t kFoeFiles = 0x0E01F010;
constexpr uint32_t kFoeHalfGrey = 4;
} // namespace

void AddTrainingSpawner(BigFileWriter& writer, UniverseWorld& world)
{
    for (size_t i = 0; i < 3; i++)
    {
        UniverseObject spot{kTrainingFoeSpots[i], {}};
        spot.Object.IdentityFlags = kGaoIdBaseBlocks;
        const std::array<float, 3>& at = kTrainingFoeSpotsAt[i];
        spot.Object.ObjectMatrix = Matrix::Translated(at[0], at[1], at[2]);
        world.Objects.push_back(spot);
    }
    for (UniverseObject& o : world.Objects)
    {
        if (o.Key != kTrainingFoe)
            continue;
        const uint32_t geometry = kFoeFiles, texture = kFoeFiles + 1, material = kFoeFiles + 2;
        const Geometry g = BoxShape(kTrainingFoeHalf, 0.0f, kTrainingFoeHeight);
        writer.AddFile(geometry, GraphicObject(1, kSampleGeometryVersion, GeometryData(g, kSampleGeometryVersion)));
        Bytes pixels;
        for (int p = 0; p < 16; p++)
            pixels.insert(pixels.end(), {kTrainingFoeColour[2], kTrainingFoeColour[1], kTrainingFoeColour[0]});
        writer.AddFile(texture, TgaTexture(4, 4, 24, pixels));
        writer.AddFile(material, TexturedMaterial(texture, 0xFFFFFFFFu, kFoeHalfGrey));
        o.Object.IdentityFlags |= kGaoIdVisual;
        o.Object.Visual.GraphicObjectKey = geometry;
        o.Object.Visual.MaterialKey = material;
        o.Object.Visual.DrawMask = kSampleDrawMask;
        o.Object.BoxMin = {-kTrainingFoeHalf, -kTrainingFoeHalf, 0.0f};
        o.Object.BoxMax = {kTrainingFoeHalf, kTrainingFoeHalf, kTrainingFoeHeight};
    }
}

size_t TrainingSpawnerFileCount(const std::vector<TrainingScript>& scripts)
{
    for (const TrainingScript& s : scripts)
        if (s.ObjectKey == kTrainingFoe && s.Volume)
            return 3;
    return 0;
}
} // namespace fix
