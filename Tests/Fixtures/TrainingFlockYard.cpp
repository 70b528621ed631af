/*
 * Builds the flock yard's floor and arch from coloured boxes and dresses the bat template the
 * world already holds. Floor and roof are made solid before they are copied into the object list;
 * the pillars get a look only. The template is found by key, so it must be in the list before the
 * call.
 */
#include "TrainingFlockYard.h"

#include "GaoWriter.h"
#include "GeometryWriter.h"
#include "SampleGraphicsParts.h"
#include "TextureWriter.h"
#include "TrainingBox.h"

namespace fix
{
namespace
{
constexpr uint32_t kBatHalfGrey = 4;
} // namespace

void AddTrainingFlockYard(BigFileWriter& writer, UniverseWorld& world, uint32_t materialTable, uint32_t floorMaterial)
{
    UniverseObject floor = TrainingColouredBox(writer, kTrainingFlockYardFloor, kTrainingFlockYardFloorCentre,
                                               kTrainingFlockYardFloorHalf, kTrainingFlockYardFloorColour);
    TrainingMakeSolid(writer, floor, kTrainingFlockYardFloorHalf, materialTable, floorMaterial);
    world.Objects.push_back(floor);
    // The roof is solid: the manager's ceiling search meets its underside.
    UniverseObject roof = TrainingColouredBox(writer, kTrainingFlockArchRoof, kTrainingFlockArchCentre,
                                              kTrainingFlockArchHalf, kTrainingFlockArchColour);
    TrainingMakeSolid(writer, roof, kTrainingFlockArchHalf, materialTable, floorMaterial);
    world.Objects.push_back(roof);
    const auto& c = kTrainingFlockArchCentre;
    const auto& h = kTrainingFlockArchHalf;
    const float p = kTrainingFlockPillarHalf, rise = kTrainingFlockArchHeight / 2;
    for (size_t i = 0; i < 4; i++)
    {
        // Bit 0 of i picks the x side and bit 1 the y side; taking p off keeps the pillars' outer
        // faces flush with the roof's edges. For i = 1, x is -26 + 2.75 = -23.25 and y is 19 -
        // 2.75 = 16.25.
        const float x = c[0] + (i & 1 ? h[0] - p : p - h[0]), y = c[1] + (i & 2 ? h[1] - p : p - h[1]);
        world.Objects.push_back(TrainingColouredBox(writer, kTrainingFlockArchPillars[i],
                                                    {x, y, kTrainingFloorZ + rise}, {p, p, rise},
                                                    kTrainingFlockArchColour));
    }
    // Taken by reference so that the changes land in the world's own object; pushing to the list
    // inside this loop could leave the reference dangling.
    for (UniverseObject& o : world.Objects)
    {
        if (o.Key != kTrainingFlockBatTemplate)
            continue;
        const float b = kTrainingFlockBatHalf;
        writer.AddFile(kTrainingFlockBatFiles, GraphicObject(1, kSampleGeometryVersion,
                                                             GeometryData(BoxShape(b, -b, b), kSampleGeometryVersion)));
        writer.AddFile(kTrainingFlockBatFiles + 1, TrainingColourTexture(kTrainingFlockBatColour));
        writer.AddFile(kTrainingFlockBatFiles + 2,
                       TexturedMaterial(kTrainingFlockBatFiles + 1, 0xFFFFFFFFu, kBatHalfGrey));
        o.Object.IdentityFlags |= kGaoIdVisual | kGaoIdDynamics;
        o.Object.Visual.GraphicObjectKey = kTrainingFlockBatFiles;
        o.Object.Visual.MaterialKey = kTrainingFlockBatFiles + 2;
        o.Object.Visual.DrawMask = kSampleDrawMask;
        o.Object.BoxMin = {-b, -b, -b};
        o.Object.BoxMax = {b, b, b};
    }
}

size_t TrainingFlockYardFileCount(const std::vector<TrainingScript>& scripts)
{
    // Must keep step with the template's branch above, which writes three files: one matching
    // script with a volume gives 22 + 3 = 25, none gives 22.
    size_t n = kTrainingFlockYardFileCount;
    for (const TrainingScript& s : scripts)
        if (s.ObjectKey == kTrainingFlockBatTemplate && s.Volume)
            n += 3;
    return n;
}
} // namespace fix
