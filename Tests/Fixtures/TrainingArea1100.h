// The area script 1100 in the "Training" world and the area script S140, in
// the north-east yard (x 8..20, y -29..-17, a floor of its own joined to the
// beam room's and the gate yard's). The hero comes in from the beam room
// walking north along x 9.8 and crosses S140's sector, then 1100's, then the
// save point's, all three on his way.
// 1100 enters when the hero walks into its sector (it writes area number 3
// and hides the objects on the companion's bones 2, 7 and 9, cyan until
// then); the same entry switches its event 6 on through a relay: the
// companion is put on spot 6 and sent to spot 7, the hero says line 1 of the
// voice list 110204 1.5 s later and the camera object line 0 3.5 s later.
// S140 is registered as the world starts; its sector switches its event 0
// on: line 0 of the voice list 10202 on the camera object 8 s later, once in
// the whole game. Every line is the sample's voice line.
#pragma once

#include "BigFileWriter.h"
#include "SampleTraining.h"
#include "UniverseWriter.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace fix
{
inline constexpr uint32_t kTrainingArea1100 = 0x0E02B400;
inline constexpr uint32_t kTrainingArea1100Owner = 0x0E02B401;
inline constexpr uint32_t kTrainingArea1100Voices = 0x0E02B402;
inline constexpr int32_t kTrainingArea1100VoiceList = 450101;

inline constexpr uint32_t kTrainingArea1100Sector = 0x0E049000;
inline constexpr uint32_t kTrainingArea1100SectorOwner = 0x0E049001;
inline constexpr uint32_t kTrainingArea1100Relay = 0x0E049002;
inline constexpr uint32_t kTrainingArea1100Spots = 0x0E049010; // spots 0-9
inline constexpr uint32_t kTrainingArea1100HintVoices = 0x0E049020;
inline constexpr int32_t kTrainingArea1100HintVoiceList = 110204;
inline constexpr int32_t kTrainingArea1100Event = 1106;
inline constexpr float kTrainingArea1100HeroLineDelay = 1.5f;
inline constexpr float kTrainingArea1100CameraLineDelay = 3.5f;

inline constexpr uint32_t kTrainingS140 = 0x0E049100;
inline constexpr uint32_t kTrainingS140Owner = 0x0E049101;
inline constexpr uint32_t kTrainingS140Voices = 0x0E049102;
inline constexpr uint32_t kTrainingS140Sector = 0x0E049103;
inline constexpr uint32_t kTrainingS140SectorOwner = 0x0E049104;
inline constexpr int32_t kTrainingS140VoiceList = 10202;
inline constexpr float kTrainingS140LineDelay = 8.0f;

inline constexpr uint32_t kTrainingS140SaveTrigger = 0x0E049200;
inline constexpr uint32_t kTrainingS140SaveSector = 0x0E049201;
inline constexpr uint32_t kTrainingS140SaveSectorOwner = 0x0E049202;

// The yard's floor: x 8..20, y -29..-17, its top level with the main floor's.
inline constexpr uint32_t kTrainingNorthEastFloor = 0x0E04B000;
inline constexpr std::array<float, 3> kTrainingNorthEastFloorCentre{14.0f, -23.0f, kTrainingFloorZ - 0.5f};
inline constexpr std::array<float, 3> kTrainingNorthEastFloorHalf{6.0f, 6.0f, 0.5f};
inline constexpr TrainingColour kTrainingNorthEastFloorColour{0x64, 0x60, 0x70};
inline constexpr size_t kTrainingNorthEastFileCount = 5;

// The way in: from the beam room's west side north along x 9.8, well east
// of the gate yard's ways (x up to 6.8) and north of the beam room's puzzle.
inline constexpr float kTrainingNorthEastWayX = 9.8f;
// S140's sector first, then 1100's; only the hero sets them off.
inline constexpr std::array<float, 3> kTrainingS140SectorCentre{kTrainingNorthEastWayX, -19.6f, kTrainingFloorZ + 0.9f};
inline constexpr std::array<float, 3> kTrainingS140SectorHalf{1.0f, 1.0f, 1.0f};
inline constexpr std::array<float, 3> kTrainingArea1100SectorCentre{kTrainingNorthEastWayX, -23.0f,
                                                                   kTrainingFloorZ + 0.9f};
inline constexpr std::array<float, 3> kTrainingArea1100SectorHalf{0.9f, 1.0f, 1.0f};
// The save point's, at the yard's far end.
inline constexpr std::array<float, 3> kTrainingS140SaveSectorCentre{kTrainingNorthEastWayX, -27.0f,
                                                                   kTrainingFloorZ + 0.9f};
inline constexpr std::array<float, 3> kTrainingS140SaveSectorHalf{1.2f, 0.8f, 1.0f};
// Where event 6 puts the companion (ahead of the hero and to his right as he
// stands in 1100's sector, clear of him and of whoever follows him) and
// where it sends her.
inline constexpr std::array<float, 3> kTrainingArea1100Spot6{12.2f, -25.6f, kTrainingFloorZ + 0.1f};
inline constexpr std::array<float, 3> kTrainingArea1100Spot7{12.8f, -25.6f, kTrainingFloorZ + 0.1f};

// Her bone ids (each bone's index), by which the area finds its objects.
inline constexpr uint32_t kTrainingCompanionBoneIds = 0x0E049300;
// The objects on her bones 2, 7 and 9.
inline constexpr TrainingColour kTrainingCompanionBoneMarkColour{0x20, 0xE0, 0xE0};
// The yard's floor slab (graphics and collision).
void AddTrainingNorthEastYard(BigFileWriter& writer, UniverseWorld& world, uint32_t materialTable, uint32_t material);
} // namespace fix
