// The gate yard of the "Training" world: a floor of its own north of the
// main floor (reached past the gate's east end) where the area scripts
// 7200 and 7300 run side by side over the Actor_Manager's flags 18 and
// 25. Four sectors lie in a row along the way in, each driving its area
// through event relays:
// - a line sector (7200's event 0, on entering and off on leaving): its
//   line does not play, as 7200's gate (flag 18) is closed;
// - the gate sector (7200's run 3): opens the gate and clears flag 25;
// - a second line sector with the same event: now the line plays;
// - the entrance (7300's events 0 and 5): closes 7200's gate again, plays
//   7300's entering line the first time, and re-arms its first-time events
//   when it finds flag 25 clear.
// East of them a side door into 7300 and a second gate sector.
// The voice lists' holders make the lines the sample's voice line.
#pragma once

#include "BigFileWriter.h"
#include "SampleTraining.h"
#include "UniverseWriter.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace fix
{
inline constexpr uint32_t kTrainingYardFloor = 0x0E03B000;
inline constexpr uint32_t kTrainingArea7200 = 0x0E03B010;
inline constexpr uint32_t kTrainingArea7200Owner = 0x0E03B011;
inline constexpr uint32_t kTrainingArea7300 = 0x0E03B020;
inline constexpr uint32_t kTrainingArea7300Owner = 0x0E03B021;
// The areas' spots: three of 7200's, five of 7300's.
inline constexpr uint32_t kTrainingYardSpots = 0x0E03B028;
inline constexpr uint32_t kTrainingYardLineRelay = 0x0E03B030;
inline constexpr uint32_t kTrainingYardGateRelay = 0x0E03B031;
inline constexpr uint32_t kTrainingYardEntranceRelay = 0x0E03B032;
inline constexpr uint32_t kTrainingYardEntranceLineRelay = 0x0E03B033;
inline constexpr uint32_t kTrainingYardClosedLineSector = 0x0E03B040;
inline constexpr uint32_t kTrainingYardLineSector = 0x0E03B080;
inline constexpr uint32_t kTrainingYardGateSector = 0x0E03B050;
inline constexpr uint32_t kTrainingYardEntranceSector = 0x0E03B060;
inline constexpr uint32_t kTrainingYardVoices7200 = 0x0E03B070;
inline constexpr uint32_t kTrainingYardVoices7300 = 0x0E03B071;
inline constexpr int32_t kTrainingYardVoiceList7200 = 720101;
inline constexpr int32_t kTrainingYardVoiceList7300 = 730102;

// The floor: x -8..8, y -29..-17, its top level with the main floor's.
inline constexpr std::array<float, 3> kTrainingYardFloorCentre{0.0f, -23.0f, kTrainingFloorZ - 0.5f};
inline constexpr std::array<float, 3> kTrainingYardFloorHalf{8.0f, 6.0f, 0.5f};
inline constexpr TrainingColour kTrainingYardFloorColour{0x70, 0x68, 0x58};
inline constexpr size_t kTrainingYardFileCount = 5;

// The way in runs north at x 2.6, between the gate's east end and the red
// wall, clear of the cinematic's sector (x -6..-1).
inline constexpr float kTrainingYardWayX = 2.6f;
inline constexpr std::array<float, 3> kTrainingYardSectorHalf{1.2f, 0.6f, 1.0f};
inline constexpr std::array<float, 3> kTrainingYardClosedLineCentre{kTrainingYardWayX, -18.6f, kTrainingFloorZ + 0.9f};
inline constexpr std::array<float, 3> kTrainingYardGateCentre{kTrainingYardWayX, -20.9f, kTrainingFloorZ + 0.9f};
inline constexpr std::array<float, 3> kTrainingYardLineCentre{kTrainingYardWayX, -23.2f, kTrainingFloorZ + 0.9f};
// The entrance is deeper: he stops in it.
inline constexpr std::array<float, 3> kTrainingYardEntranceCentre{kTrainingYardWayX, -26.0f, kTrainingFloorZ + 0.9f};
inline constexpr std::array<float, 3> kTrainingYardEntranceHalf{1.2f, 1.2f, 1.0f};

// East of the way in, a side door into 7300 (its events 0 and 5 again)
// and past it a second gate sector: the hero can enter 7300 before the
// gate ever opens, then open it, and come back in by the entrance, each
// turn a gentle one.
inline constexpr uint32_t kTrainingYardSideDoorSector = 0x0E03F100;
inline constexpr uint32_t kTrainingYardSideGateSector = 0x0E03F110;
inline constexpr std::array<float, 3> kTrainingYardSideDoorCentre{5.5f, -18.5f, kTrainingFloorZ + 0.9f};
inline constexpr std::array<float, 3> kTrainingYardSideGateCentre{6.0f, -21.5f, kTrainingFloorZ + 0.9f};
inline constexpr std::array<float, 3> kTrainingYardSideHalf{0.8f, 0.8f, 1.0f};

// The yard's floor slab (graphics and collision).
void AddTrainingGateYard(BigFileWriter& writer, UniverseWorld& world, uint32_t materialTable, uint32_t material);
} // namespace fix
