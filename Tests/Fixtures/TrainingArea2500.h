// The west yard of the "Training" world: a floor of its own west of the gate
// yard, level with it, where the area script 2500 runs with its state
// holder, over the gate yard's west half and this floor. The companion
// finds her way there on the world's grid (TrainingGrid.h). Along the way:
// - the entry sector (2500's event 1): the hero's line, and she is sent to
//   spot 1;
// - the errand sector (2500's run 6): she walks to the keyed spot 2506;
// - a pressure plate and the door it holds open: the door, once open,
//   runs 2500's run 19 (its event number): the exchange of five lines, she
//   goes to spot 19, and 3 s on to spot 20.
#pragma once

#include "BigFileWriter.h"
#include "SampleTraining.h"
#include "UniverseWriter.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace fix
{
inline constexpr uint32_t kTrainingWestYardFloor = 0x0E03F000;
inline constexpr uint32_t kTrainingArea2500 = 0x0E03F010;
inline constexpr uint32_t kTrainingArea2500Owner = 0x0E03F011;
inline constexpr uint32_t kTrainingArea2500Store = 0x0E03F012;
inline constexpr uint32_t kTrainingArea2500StoreOwner = 0x0E03F013;
// Spots 1, 19 and 20 of the area's list.
inline constexpr uint32_t kTrainingArea2500Spots = 0x0E03F020;
inline constexpr uint32_t kTrainingArea2500KeyedSpot = 0x0E03F030;
inline constexpr uint32_t kTrainingArea2500EntryRelay = 0x0E03F040;
inline constexpr uint32_t kTrainingArea2500ErrandRelay = 0x0E03F041;
inline constexpr uint32_t kTrainingArea2500EntrySector = 0x0E03F050;
inline constexpr uint32_t kTrainingArea2500ErrandSector = 0x0E03F060;
inline constexpr uint32_t kTrainingArea2500Plate = 0x0E03F070;
inline constexpr uint32_t kTrainingArea2500Door = 0x0E03F071;
inline constexpr uint32_t kTrainingArea2500Voices1 = 0x0E03F080;
inline constexpr uint32_t kTrainingArea2500Voices2 = 0x0E03F081;
inline constexpr int32_t kTrainingArea2500VoiceList1 = 250102;
inline constexpr int32_t kTrainingArea2500VoiceList2 = 260101;
// The door's event: the area's run 19.
inline constexpr int32_t kTrainingArea2500DoorEvent = 2519;
inline constexpr int32_t kTrainingArea2500KeyedSpotKey = 2506;
// Event 32's sector and relay: it leads her to the keyed object 2519, the
// door (registered under its event number); a save between it and the
// door's opening is taken up again at run 19.
inline constexpr uint32_t kTrainingArea2500Event32Relay = 0x0E04E020;
inline constexpr uint32_t kTrainingArea2500Event32Sector = 0x0E04E030;

// The west yard's save point, west of event 32's sector: a save there
// before the door opens is taken up again at run 19 after the load.
inline constexpr uint32_t kTrainingArea2500SaveTrigger = 0x0E06C000;
inline constexpr uint32_t kTrainingArea2500SaveSector = 0x0E06C001;
inline constexpr std::array<float, 3> kTrainingArea2500SaveSectorCentre{-12.5f, -26.5f, kTrainingFloorZ + 0.9f};
inline constexpr std::array<float, 3> kTrainingArea2500SaveSectorHalf{1.2f, 0.8f, 1.0f};

// The floor: x -20..-8, y -29..-17, its top level with the main floor's.
inline constexpr std::array<float, 3> kTrainingWestYardFloorCentre{-14.0f, -23.0f, kTrainingFloorZ - 0.5f};
inline constexpr std::array<float, 3> kTrainingWestYardFloorHalf{6.0f, 6.0f, 0.5f};
inline constexpr TrainingColour kTrainingWestYardFloorColour{0x68, 0x78, 0x60};
inline constexpr size_t kTrainingWestYardFileCount = 5;

// The way in runs in a straight line from the gate's east end (2.6, -14.8)
// to the plate, over the gate yard's west half: the entry sector, then the
// errand sector lie on it. The keyed spot lies ahead of her on her way to
// spot 1. Spot 20 lies on the west yard's floor.
inline constexpr std::array<float, 3> kTrainingArea2500EntryCentre{0.2f, -18.4f, kTrainingFloorZ + 0.9f};
inline constexpr std::array<float, 3> kTrainingArea2500ErrandCentre{-2.3f, -22.0f, kTrainingFloorZ + 0.9f};
inline constexpr std::array<float, 3> kTrainingArea2500SectorHalf{0.8f, 0.8f, 1.0f};
inline constexpr std::array<float, 3> kTrainingArea2500KeyedSpotAt{-3.5f, -23.5f, kTrainingFloorZ + 0.1f};
// Spots 1, 19 and 20. Spot 20 lies on a path cell's centre: she stops
// half a metre short of the centre of the cell she is sent to, and on a
// cell's corner that left her 1.1 m from the spot.
inline constexpr std::array<float, 3> kTrainingArea2500SpotAt[3] = {
    {-1.0f, -25.0f, kTrainingFloorZ + 0.1f},
    {-6.5f, -23.0f, kTrainingFloorZ + 0.1f},
    {-11.5f, -21.5f, kTrainingFloorZ + 0.1f}};
// On the west yard's floor, a little west of the plate.
inline constexpr std::array<float, 3> kTrainingArea2500Event32Centre{-9.0f, -26.5f, kTrainingFloorZ + 0.9f};
inline constexpr std::array<float, 3> kTrainingArea2500PlateAt{-5.5f, -26.8f, kTrainingFloorZ + 0.5f};
inline constexpr std::array<float, 3> kTrainingArea2500DoorAt{-7.5f, -28.3f, kTrainingFloorZ};
inline constexpr TrainingColour kTrainingArea2500PlateColour{0xE0, 0x90, 0x10};
inline constexpr TrainingColour kTrainingArea2500DoorColour{0x50, 0x20, 0xC0};

// The west yard's floor slab (graphics and collision).
void AddTrainingWestYard(BigFileWriter& writer, UniverseWorld& world, uint32_t materialTable, uint32_t material);
} // namespace fix
