/*
 * Builds a solid floor and lays two thin coloured patches on it. The patches are given no
 * collision here, only a look.
 */
#include "TrainingRewind.h"

#include "TrainingBox.h"

namespace fix
{
namespace
{
// A patch lying on the floor over the footprint of a volume.
UniverseObject Patch(BigFileWriter& writer, uint32_t key, const std::array<float, 3>& centre,
                     const std::array<float, 3>& half, const TrainingColour& rgb)
{
    // Only x and y come from the volume. The patch reaches from floor height to 0.02 above it, so
    // its top doesn't share a plane with the floor's.
    return TrainingColouredBox(writer, key, {centre[0], centre[1], kTrainingFloorZ + 0.01f}, {half[0], half[1], 0.01f},
                               rgb);
}
} // namespace

void AddTrainingRewind(BigFileWriter& writer, UniverseWorld& world, uint32_t materialTable, uint32_t floorMaterial)
{
    const auto& h = kTrainingRewindFloorHalf;
    UniverseObject floor =
        TrainingColouredBox(writer, kTrainingRewindFloor, kTrainingRewindFloorCentre, h, kTrainingRewindFloorColour);
    // Has to come before the push, which stores a copy: later changes to the local floor wouldn't
    // reach the world.
    TrainingMakeSolid(writer, floor, h, materialTable, floorMaterial);
    world.Objects.push_back(floor);
    world.Objects.push_back(Patch(writer, kTrainingRewindTrapPatch, kTrainingRewindTrapCentre, kTrainingRewindTrapHalf,
                                  kTrainingRewindTrapColour));
    world.Objects.push_back(Patch(writer, kTrainingRewindFontPatch, kTrainingRewindFontCentre, kTrainingRewindFontHalf,
                                  kTrainingRewindFontColour));
}
} // namespace fix
