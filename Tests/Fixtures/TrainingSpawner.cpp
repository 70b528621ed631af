#include "TrainingSpawner.h"

#include "GaoWriter.h"
#include "SampleGraphicsParts.h"
#include "TextureWriter.h"
#include "TrainingSwordHits.h"

namespace fix
{
namespace
{
constexpr uint32_t kFoeFiles = 0x0E045010;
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
        if (o.Key != kTrainingSpawnSornMan)
            continue;
        const uint32_t geometry = kFoeFiles, texture = kFoeFiles + 1, material = kFoeFiles + 2;
        const Geometry g = BoxShape(kTrainingSpawnSornManHalf, 0.0f, kTrainingSpawnSornManHeight);
        writer.AddFile(geometry, GraphicObject(1, kSampleGeometryVersion, GeometryData(g, kSampleGeometryVersion)));
        Bytes pixels;
        for (int p = 0; p < 16; p++)
            pixels.insert(pixels.end(), {kTrainingSpawnSornManColour[2], kTrainingSpawnSornManColour[1], kTrainingSpawnSornManColour[0]});
        writer.AddFile(texture, TgaTexture(4, 4, 24, pixels));
        writer.AddFile(material, TexturedMaterial(texture, 0xFFFFFFFFu, kFoeHalfGrey));
        o.Object.IdentityFlags |= kGaoIdVisual;
        o.Object.Visual.GraphicObjectKey = geometry;
        o.Object.Visual.MaterialKey = material;
        o.Object.Visual.DrawMask = kSampleDrawMask;
        o.Object.BoxMin = {-kTrainingSpawnSornManHalf, -kTrainingSpawnSornManHalf, 0.0f};
        o.Object.BoxMax = {kTrainingSpawnSornManHalf, kTrainingSpawnSornManHalf, kTrainingSpawnSornManHeight};
        // A little wider than the box: the blade meets it a hand before it.
        AddTrainingBodyZone(writer, o.Object, kFoeFiles + 3, kTrainingSpawnSornManHalf + 0.3f,
                            kTrainingSpawnSornManHeight + 0.1f);
    }
}

size_t TrainingSpawnerFileCount(const std::vector<TrainingScript>& scripts)
{
    for (const TrainingScript& s : scripts)
        if (s.ObjectKey == kTrainingSpawnSornMan && s.Volume)
            return 5;
    return 0;
}
} // namespace fix
