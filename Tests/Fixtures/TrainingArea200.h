// The area script 200 in the "Training" world, driven by a sector to the
// right of the hero's start: walking into it runs the area's run 200
// (through an event relay, as a sector sends no event number), whose line
// plays on the camera object 1.5 s later, once in the whole game. The
// holder of the voice list 20101 makes its line 2 the sample's voice line.
#pragma once

#include "SampleTraining.h"

#include <array>
#include <cstdint>

namespace fix
{
inline constexpr uint32_t kTrainingArea200 = 0x0E034000;
inline constexpr uint32_t kTrainingArea200Owner = 0x0E03400F;
inline constexpr uint32_t kTrainingArea200Relay = 0x0E034010;
inline constexpr uint32_t kTrainingArea200Sector = 0x0E034020;
inline constexpr uint32_t kTrainingArea200SectorOwner = 0x0E03402F;
inline constexpr uint32_t kTrainingArea200Voices = 0x0E034030;
inline constexpr int32_t kTrainingArea200VoiceList = 20101;
inline constexpr int32_t kTrainingArea200Run = 200;
inline constexpr float kTrainingArea200LineDelay = 1.5f;

// Where the hero's walk to his right (D) takes him as the camera turns
// after him, 5 m to the right of his start and 2 m nearer the camera: no
// other run test walks there. Only the hero sets it off.
inline constexpr std::array<float, 3> kTrainingArea200SectorCentre{-5.4f, kTrainingHeroY + 1.9f, kTrainingFloorZ + 0.9f};
inline constexpr std::array<float, 3> kTrainingArea200SectorHalf{0.6f, 0.7f, 1.0f};
} // namespace fix
