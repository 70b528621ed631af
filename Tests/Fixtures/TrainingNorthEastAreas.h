// The area scripts 1400 and S163 in the "Training" world's north-east yard,
// east of the way 1100 and S140 lie on. Each enters as the world starts.
// 1400's sector runs its run 0 (the camera object's line 0 of the voice
// list 140101, once a game) and switches its event 0 on (the hero's lines 0
// and 1 of 140102, 0.1 s and 2.0 s after the line before). S163's sector
// switches its events 0 and 1 on: she is put on spot 0, the objects on her
// bones 2, 7 and 9 are hidden, she is sent to the object keyed 0 and the
// hero says lines 0, 1 and 2 of 810201. Every line is the sample's voice
// line.
#pragma once

#include "SampleTraining.h"

#include <array>
#include <cstdint>

namespace fix
{
inline constexpr uint32_t kTrainingArea1400 = 0x0E07B800;
inline constexpr uint32_t kTrainingArea1400Owner = 0x0E07B801;
inline constexpr uint32_t kTrainingArea1400RunRelay = 0x0E07B802;
inline constexpr uint32_t kTrainingArea1400OnRelay = 0x0E07B803;
inline constexpr uint32_t kTrainingArea1400CameraVoices = 0x0E07B804;
inline constexpr uint32_t kTrainingArea1400HeroVoices = 0x0E07B805;
inline constexpr uint32_t kTrainingArea1400Sector = 0x0E07B840;

inline constexpr uint32_t kTrainingS163 = 0x0E07B820;
inline constexpr uint32_t kTrainingS163Owner = 0x0E07B821;
inline constexpr uint32_t kTrainingS163Relay = 0x0E07B822;
inline constexpr uint32_t kTrainingS163KeyedSpot = 0x0E07B823;
inline constexpr uint32_t kTrainingS163Voices = 0x0E07B824;
inline constexpr uint32_t kTrainingS163Spot0 = 0x0E07B825;
inline constexpr uint32_t kTrainingS163PlaceRelay = 0x0E07B826;
inline constexpr uint32_t kTrainingS163Sector = 0x0E07B860;

// The sectors, on the yard's floor; the hero walks in from its south-west
// corner.
inline constexpr std::array<float, 3> kTrainingArea1400SectorCentre{15.0f, -19.5f, kTrainingFloorZ + 0.9f};
inline constexpr std::array<float, 3> kTrainingS163SectorCentre{15.0f, -25.0f, kTrainingFloorZ + 0.9f};
inline constexpr std::array<float, 3> kTrainingNorthEastAreaSectorHalf{1.0f, 1.0f, 1.0f};
// Ahead of the hero as he stands in S163's sector, walking south: the spot 0
// event 0 puts the companion on, and the object keyed 0 event 1 sends her to.
inline constexpr std::array<float, 3> kTrainingS163Spot0At{15.0f, -27.6f, kTrainingFloorZ + 0.1f};
inline constexpr std::array<float, 3> kTrainingS163KeyedSpotAt{16.4f, -28.0f, kTrainingFloorZ + 0.1f};
} // namespace fix
