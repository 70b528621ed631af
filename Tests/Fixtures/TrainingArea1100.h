// The area script 1100 in the "Training" world and the area script S140.
// 1100 enters when the hero walks into its sector east of his start (it writes area number 3 and hides the objects on the companion's
// bones 2, 7 and 9, cyan until then); the same entry switches its event 6
// on through a relay: the companion is put on spot 6 and sent to spot 7,
// the hero says line 1 of the voice list 110204 1.5 s later and the camera
// object line 0 3.5 s later. S140 is registered as the world starts; its
// sector, south of the red wall, switches its event 0 on: line 0 of the
// voice list 10202 on the camera object 8 s later, once in the whole game.
// East of 1100's sector a save point asks to save. Every line is the sample's
// voice line.
#pragma once

#include "SampleTraining.h"

#include <array>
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

// In a row east of the hero's start, away from the ways the other rooms'
// walks take (the beam room's along y -6, the yards' along x 0 to 3): S140's
// sector first, then 1100's, then the save point's; only the hero sets them
// off.
inline constexpr std::array<float, 3> kTrainingS140SectorCentre{2.8f, -8.6f, kTrainingFloorZ + 0.9f};
inline constexpr std::array<float, 3> kTrainingS140SectorHalf{1.0f, 1.0f, 1.0f};
inline constexpr std::array<float, 3> kTrainingArea1100SectorCentre{5.0f, -9.9f, kTrainingFloorZ + 0.9f};
inline constexpr std::array<float, 3> kTrainingArea1100SectorHalf{0.9f, 1.0f, 1.0f};
inline constexpr std::array<float, 3> kTrainingS140SaveSectorCentre{7.4f, -9.6f, kTrainingFloorZ + 0.9f};
inline constexpr std::array<float, 3> kTrainingS140SaveSectorHalf{0.6f, 1.2f, 1.0f};
// Where event 6 puts the companion (ahead of the hero as he stands in
// 1100's sector) and where it sends her.
inline constexpr std::array<float, 3> kTrainingArea1100Spot6{6.8f, -8.0f, kTrainingFloorZ + 0.1f};
inline constexpr std::array<float, 3> kTrainingArea1100Spot7{6.8f, -7.4f, kTrainingFloorZ + 0.1f};

// Her bone ids (each bone's index), by which the area finds its objects.
inline constexpr uint32_t kTrainingCompanionBoneIds = 0x0E049300;
// The objects on her bones 2, 7 and 9.
inline constexpr TrainingColour kTrainingCompanionBoneMarkColour{0x20, 0xE0, 0xE0};
} // namespace fix
