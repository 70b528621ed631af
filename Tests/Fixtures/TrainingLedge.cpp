#include "TrainingLedge.h"

#include "TrainingBox.h"

namespace fix
{
// The hang edge runs along the top of the +x face, facing out of it.
void AddTrainingLedge(BigFileWriter& writer, UniverseWorld& world, uint32_t materialTable, uint32_t material)
{
    const auto& h = kTrainingLedgeHalf;
    UniverseObject ledge = TrainingColouredBox(writer, kTrainingLedge, kTrainingLedgeCentre, h, kTrainingLedgeColour);
    TrainingMakeSolid(writer, ledge, h, materialTable, material, {TrainingTopEdgeX(h, kTrainingLedgeEdgeFlags)});
    world.Objects.push_back(ledge);
}
} // namespace fix
