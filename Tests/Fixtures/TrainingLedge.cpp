#include "TrainingLedge.h"

#include "TrainingBox.h"

namespace fix
{
// The hang edges run along the tops of the +x and -y faces, facing out of
// them, and meet at the corner between.
void AddTrainingLedge(BigFileWriter& writer, UniverseWorld& world, uint32_t materialTable, uint32_t material)
{
    const auto& h = kTrainingLedgeHalf;
    UniverseObject ledge = TrainingColouredBox(writer, kTrainingLedge, kTrainingLedgeCentre, h, kTrainingLedgeColour);
    TrainingMakeSolid(writer, ledge, h, materialTable, material,
                      {TrainingTopEdgeX(h, kTrainingLedgeEdgeFlags), TrainingTopEdgeMinusY(h, kTrainingLedgeEdgeFlags)});
    world.Objects.push_back(ledge);
}
} // namespace fix
