// The navigation zone of the "Training" world: a free area of the grid
// around the fight's spots, where enemies ordered to move pick a reachable
// point away from where they stand.
#pragma once

#include "SampleTraining.h"

#include <array>
#include <cstdint>

namespace fix
{
inline constexpr uint32_t kTrainingNavZone = 0x0E03A000;
// On the main floor to the hero's right front, among the fight's spots.
inline constexpr std::array<float, 3> kTrainingNavZoneAt{3.0f, -10.5f, kTrainingFloorZ};
// Below the smallest area radius: the zone's set-up raises it.
inline constexpr float kTrainingNavZoneRadius = 5.0f;
} // namespace fix
