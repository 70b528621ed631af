// The music of the "Training" world's fight: a sound zone round the main
// floor that, as the world starts, names the sample's battle theme (kind 3)
// and victory theme (kind 4). It plays nothing itself; the combat manager
// plays them as a battle starts and is won.
#pragma once

#include "SampleTraining.h"
#include "UniverseWriter.h"

#include <array>
#include <cstdint>

namespace fix
{
inline constexpr uint32_t kTrainingBattleMusic = 0x0E04A000;
inline constexpr std::array<float, 3> kTrainingBattleMusicAt{0.0f, -9.0f, kTrainingFloorZ + 1.0f};
// Wide enough to hold the hero wherever the world starts him.
inline constexpr float kTrainingBattleMusicRadius = 60.0f;

void AddTrainingBattleMusic(UniverseWorld& world);
} // namespace fix
