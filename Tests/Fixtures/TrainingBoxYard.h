// The box yard of the "Training" world, far west: a floor of its own joined
// to the hint yard's west edge, a box the hero pushes and pulls by the
// handle line along the top of its east face, and a rotating lever whose
// arm carries a handle line of its own. The box and the lever are scripted
// volumes (their models registered with the IO manager); this gives them
// their looks and their collision with the handle lines. Along the yard's
// south edge lie a pool of water the hero drinks from where he stands and,
// east of it, a hurt zone that leaves him short of life to drink back.
#pragma once

#include "BigFileWriter.h"
#include "SampleTraining.h"
#include "UniverseWriter.h"

#include <array>
#include <cstdint>

namespace fix
{
inline constexpr uint32_t kTrainingBoxYardFloor = 0x0E050000;
// The box and the lever: their look at key + 1..3, collision at + 4, + 5.
inline constexpr uint32_t kTrainingYardBox = 0x0E050010;
inline constexpr uint32_t kTrainingYardLever = 0x0E050020;
// The owner keys they keep their state under.
inline constexpr uint32_t kTrainingYardBoxOwner = 0x0E050030;
inline constexpr uint32_t kTrainingYardLeverOwner = 0x0E050031;

// The yard's floor: x -32..-20, y 1..9, its top the main floor's; south of
// it the strip y -1..1, the pool's water west of x -24 and floor east.
inline constexpr std::array<float, 3> kTrainingBoxYardFloorCentre{-26.0f, 5.0f, kTrainingFloorZ - 0.5f};
inline constexpr std::array<float, 3> kTrainingBoxYardFloorHalf{6.0f, 4.0f, 0.5f};
inline constexpr uint32_t kTrainingBoxYardSouthFloor = 0x0E064000;
inline constexpr uint32_t kTrainingYardPool = 0x0E064010;
inline constexpr std::array<float, 3> kTrainingBoxYardSouthFloorCentre{-22.0f, 0.0f, kTrainingFloorZ - 0.5f};
inline constexpr std::array<float, 3> kTrainingBoxYardSouthFloorHalf{2.0f, 1.0f, 0.5f};
inline constexpr std::array<float, 3> kTrainingYardPoolCentre{-28.0f, 0.0f, kTrainingFloorZ - 0.5f};
inline constexpr std::array<float, 3> kTrainingYardPoolHalf{4.0f, 1.0f, 0.5f};
// The ground material the hero takes for water.
inline constexpr uint32_t kTrainingYardWaterMaterial = 53;
// The hurt zone (a script volume) and the thin patch that shows it: every
// five seconds it strikes whoever stands in it for 40 life points.
inline constexpr uint32_t kTrainingYardHurtPatch = 0x0E064020;
inline constexpr uint32_t kTrainingYardHurtZone = 0x0E064030;
inline constexpr uint32_t kTrainingYardHurtZoneOwner = 0x0E064031;
inline constexpr std::array<float, 3> kTrainingYardHurtZoneCentre{-21.5f, 0.9f, kTrainingFloorZ + 0.5f};
inline constexpr std::array<float, 3> kTrainingYardHurtZoneHalf{0.6f, 0.6f, 1.0f};
inline constexpr float kTrainingYardHurtDamage = 40.0f;
inline constexpr float kTrainingYardHurtPeriod = 5.0f;
// The box, a metre cube standing on the floor: its top edges lie where the
// hero's grab looks for a handle (0.8-1.2 above his feet).
inline constexpr std::array<float, 3> kTrainingYardBoxAt{-23.0f, 4.0f, kTrainingFloorZ + 0.5f};
inline constexpr std::array<float, 3> kTrainingYardBoxHalf{0.5f, 0.5f, 0.5f};
// The lever's pivot on the floor; its arm reaches from the pivot along
// its sight (-y) at a metre's height, the handle line across the arm's
// east side at the grip's distance.
inline constexpr std::array<float, 3> kTrainingYardLeverAt{-28.0f, 7.2f, kTrainingFloorZ};
inline constexpr float kTrainingYardLeverGrip = 1.2f;
inline constexpr float kTrainingYardLeverArmHeight = 1.0f;
inline constexpr TrainingColour kTrainingBoxYardFloorColour{0x50, 0x70, 0x88};
inline constexpr TrainingColour kTrainingYardBoxColour{0xE0, 0xA0, 0x20};
inline constexpr TrainingColour kTrainingYardLeverColour{0x20, 0xE0, 0x60};
inline constexpr TrainingColour kTrainingYardPoolColour{0x18, 0x58, 0xE8};
inline constexpr TrainingColour kTrainingYardHurtColour{0xC8, 0x18, 0x18};
// The floor's five files, five for each of the box and the lever, five for
// each of the south floor and the pool, and the hurt patch's three.
inline constexpr size_t kTrainingBoxYardFileCount = 5 + 5 + 5 + 5 + 5 + 3;

// Adds the floors (their collision boxes of the material given), the pool
// and the hurt zone's patch, and gives the box and the lever (already in
// the world) their looks and collision.
void AddTrainingBoxYard(BigFileWriter& writer, UniverseWorld& world, uint32_t materialTable, uint32_t floorMaterial);
} // namespace fix
