/*
 * Writes the yard's floor box, gives it collision and places it in the world.
 */
#include "TrainingArea2500.h"

#include "TrainingBox.h"

namespace fix
{
void AddTrainingWestYard(BigFileWriter& writer, UniverseWorld& world, uint32_t materialTable, uint32_t material)
{
    UniverseObject floor = TrainingColouredBox(writer, kTrainingWestYardFloor, kTrainingWestYardFloorCentre,
                                               kTrainingWestYardFloorHalf, kTrainingWestYardFloorColour);
    // Uses the drawn box's half extents, so collision matches the visible slab.
    TrainingMakeSolid(writer, floor, kTrainingWestYardFloorHalf, materialTable, material);
    world.Objects.push_back(floor);
}
} // namespace fix
