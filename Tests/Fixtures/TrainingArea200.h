// The area script 200 in the "Training" world, driven by a sector behind the
// hero's start: walking back into it runs the area's run 200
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

// Behind the hero's start (towards the camera, +y), from 2.0 m to 3.2 m
// behind him: no other run test walks there. Only the hero sets it off.
inline constexpr float kTrainingArea200SectorNear = 2.0f;
inline constexpr float kTrainingArea200SectorFar = 3.2f;
inline constexpr std::array<float, 3> kTrainingArea200SectorCentre{
    0.0f, kTrainingHeroY + (kTrainingArea200SectorNear + kTrainingArea200SectorFar) / 2.0f, kTrainingFloorZ + 0.9f};
inline constexpr std::array<float, 3> kTrainingArea200SectorHalf{
    1.0f, (kTrainingArea200SectorFar - kTrainingArea200SectorNear) / 2.0f, 1.0f};
} // namespace fix
