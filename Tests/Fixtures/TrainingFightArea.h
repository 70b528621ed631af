// The Training world's fight area on the main floor runs the area scripts
// S198 and 2200, gated by the actor registry's flag bits 7 and 8 (both set
// at the start):
// - the area's sector, over the spawner's, switches S198's event 29 (its
//   line on the camera; entered again 25 s on, a reminder);
// - the spawner's done message reaches 2200 as its event 9: its three
//   lines, and it clears bit 7, after which S198 drops its events.
#pragma once

#include "SampleTraining.h"
#include "TrainingSpawner.h"

#include <array>
#include <cstdint>

namespace fix
{
inline constexpr uint32_t kTrainingAreaS198 = 0x0E060010;
inline constexpr uint32_t kTrainingAreaS198Owner = 0x0E060011;
inline constexpr uint32_t kTrainingArea2200 = 0x0E060020;
inline constexpr uint32_t kTrainingArea2200Owner = 0x0E060021;
inline constexpr uint32_t kTrainingAreaS198Relay = 0x0E060030;
inline constexpr uint32_t kTrainingArea2200Relay = 0x0E060031;
inline constexpr uint32_t kTrainingAreaS198Sector = 0x0E060040;
inline constexpr uint32_t kTrainingAreaS198Voices = 0x0E060050;
inline constexpr uint32_t kTrainingArea2200Voices = 0x0E060051;

// S198's messages carry the event number itself; 2200's from 2200 on.
inline constexpr int32_t kTrainingAreaS198EntryEvent = 29;
inline constexpr int32_t kTrainingArea2200TakeOverEvent = 2209;
inline constexpr int32_t kTrainingAreaS198VoiceList = 210401;
inline constexpr int32_t kTrainingArea2200VoiceList = 220101;
// The registry's gate bits of the two areas.
inline constexpr int32_t kTrainingAreaS198Gate = 7;
inline constexpr int32_t kTrainingArea2200Gate = 8;

// The area's sector lies over the spawner's, across the hero's way forward.
inline constexpr std::array<float, 3> kTrainingAreaS198SectorCentre = kTrainingSpawnerSectorCentre;
inline constexpr std::array<float, 3> kTrainingAreaS198SectorHalf = kTrainingSpawnerSectorHalf;
} // namespace fix
