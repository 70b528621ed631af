// The "Training" world's own music: a sound zone at the hero's start that,
// as the world starts, makes the sample's steady theme the main music, so
// that a run can measure the music group's level at any time. The fight's
// themes take its place while they play, and it comes back after them.
#pragma once

#include "SampleTraining.h"
#include "UniverseWriter.h"

#include <array>
#include <cstdint>

namespace fix
{
inline constexpr uint32_t kTrainingTheme = 0x0E06E000;
inline constexpr std::array<float, 3> kTrainingThemeAt{0.0f, -6.0f, kTrainingFloorZ + 1.0f};
inline constexpr float kTrainingThemeRadius = 3.0f;

void AddTrainingTheme(UniverseWorld& world);
} // namespace fix
