#include "TrainingWallYard.h"

#include "TrainingBox.h"

namespace fix
{
namespace
{
// The hero's ray-test object (attached to him) casts his probe rays
// through the collision maps its own box meets: a box 6 m about him in
// the broad phase (detection), with the overlap list of a scripted one.
constexpr uint32_t kHeroRayTestObject = 0x330057fd;
constexpr uint32_t kStatusDetection = 0x80;
constexpr uint32_t kStatusForceOverlaps = 0x00100000;
constexpr float kRayTestReach = 6.0f;

void LetRayTestSeeTheWalls(UniverseWorld& world)
{
    for (UniverseObject& o : world.Objects)
        if (o.Key == kHeroRayTestObject)
        {
            o.Object.StatusFlags |= kStatusDetection | kStatusForceOverlaps;
            o.Object.BoxMin = {-kRayTestReach, -kRayTestReach, -kRayTestReach};
            o.Object.BoxMax = {kRayTestReach, kRayTestReach, kRayTestReach};
        }
}
} // namespace

void AddTrainingWallYard(BigFileWriter& writer, UniverseWorld& world, uint32_t materialTable, uint32_t floorMaterial,
                         uint32_t wallMaterial)
{
    const auto& f = kTrainingWallYardFloorHalf;
    UniverseObject floor =
        TrainingColouredBox(writer, kTrainingWallYardFloor, kTrainingWallYardFloorCentre, f, kTrainingWallYardFloorColour);
    TrainingMakeSolid(writer, floor, f, materialTable, floorMaterial);
    world.Objects.push_back(floor);

    // No line event along its top: a hang edge there would make the run
    // a climb.
    const auto& w = kTrainingRunWallHalf;
    UniverseObject wall = TrainingColouredBox(writer, kTrainingRunWall, kTrainingRunWallCentre, w, kTrainingRunWallColour);
    TrainingMakeSolid(writer, wall, w, materialTable, wallMaterial);
    // On the wall he runs half a metre off its face, pressed to it by his
    // probe: the wall's box reaches out past that, so that the broad phase
    // pairs it with his narrower one there.
    constexpr float reach = 0.6f;
    wall.Object.BoxMin = {-w[0] - reach, -w[1] - reach, -w[2]};
    wall.Object.BoxMax = {w[0] + reach, w[1] + reach, w[2]};
    world.Objects.push_back(wall);
    LetRayTestSeeTheWalls(world);
}
} // namespace fix
