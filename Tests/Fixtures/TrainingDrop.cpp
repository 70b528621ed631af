#include "TrainingDrop.h"

#include "TrainingBox.h"

#include <vector>

namespace fix
{
namespace
{
struct DropBox
{
    uint32_t Key;
    std::array<float, 3> Centre, Half;
    TrainingColour Colour;
    uint32_t Material;
    bool Shore; // the water edge along the top of its +x face
};
} // namespace

// The shore's edge points out of the water, so that a hero on the shore
// faces against it.
void AddTrainingDrop(BigFileWriter& writer, UniverseWorld& world, uint32_t materialTable, uint32_t floorMaterial,
                     uint32_t waterMaterial)
{
    const DropBox boxes[] = {
        {kTrainingDropFloor, kTrainingDropFloorCentre, kTrainingDropFloorHalf, kTrainingDropFloorColour, floorMaterial,
         false},
        {kTrainingDropPool, kTrainingDropPoolCentre, kTrainingDropPoolHalf, kTrainingDropPoolColour, waterMaterial,
         true},
    };
    for (const DropBox& box : boxes)
    {
        UniverseObject o = TrainingColouredBox(writer, box.Key, box.Centre, box.Half, box.Colour);
        std::vector<LineEvt> edges;
        if (box.Shore)
            edges.push_back(TrainingTopEdgeX(box.Half, kTrainingDropWaterEdgeFlags));
        TrainingMakeSolid(writer, o, box.Half, materialTable, box.Material, edges);
        world.Objects.push_back(o);
    }
}
} // namespace fix
