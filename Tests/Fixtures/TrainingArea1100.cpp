/*
 * Builds the yard's floor as a coloured box, makes it solid and adds it to the world.
 */
#include "TrainingArea1100.h"

#include "TrainingBox.h"

namespace fix
{
void AddTrainingNorthEastYard(BigFileWriter& writer, UniverseWorld& world, uint32_t materialTable, uint32_t material)
{
    UniverseObject floor = TrainingColouredBox(writer, kTrainingNorthEastFloor, kTrainingNorthEastFloorCentre,
                                               kTrainingNorthEastFloorHalf, kTrainingNorthEastFloorColour);
    // Must come before the push_back, which stores a copy.
    TrainingMakeSolid(writer, floor, kTrainingNorthEastFloorHalf, materialTable, material);
    world.Objects.push_back(floor);
}
} // namespace fix
