/*
 * Lays the gate yard's floor as one coloured box, made solid before it is pushed, since the
 * world's list keeps a copy of it.
 */
#include "TrainingGateYard.h"

#include "TrainingBox.h"

namespace fix
{
void AddTrainingGateYard(BigFileWriter& writer, UniverseWorld& world, uint32_t materialTable, uint32_t material)
{
    UniverseObject floor = TrainingColouredBox(writer, kTrainingYardFloor, kTrainingYardFloorCentre,
                                               kTrainingYardFloorHalf, kTrainingYardFloorColour);
    TrainingMakeSolid(writer, floor, kTrainingYardFloorHalf, materialTable, material);
    world.Objects.push_back(floor);
}
} // namespace fix
