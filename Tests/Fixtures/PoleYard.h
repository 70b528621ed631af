// The sample's pole yard: a world list of its own ("PoleYard") that loads
// the Training world for the hero, his camera and the level's managers,
// and a world of its own east of Training's rooms: a floor, the point the
// hero starts from and, just ahead of him over his way, a swing pole to
// jump up to, swing from and let go of.
#pragma once

#include "BigFileWriter.h"
#include "SampleTraining.h"
#include "UniverseWriter.h"

#include <array>
#include <cstdint>
#include <vector>

namespace fix
{
inline constexpr uint32_t kPoleYardList = 0x0E084000;
inline constexpr uint32_t kPoleYardWorld = 0x0E084001;
inline constexpr char kPoleYardName[] = "PoleYard";

inline constexpr uint32_t kPoleYardFloor = 0x0E084010;
inline constexpr uint32_t kPoleYardPole = 0x0E084020;
inline constexpr uint32_t kPoleYardStart = 0x0E084030;
inline constexpr uint32_t kPoleYardCameraZone = 0x0E084040;

// The floor spans x 52..68, y 58..86, its top at Training's floor height.
inline constexpr std::array<float, 3> kPoleYardFloorCentre{60.0f, 72.0f, kTrainingFloorZ - 0.5f};
inline constexpr std::array<float, 3> kPoleYardFloorHalf{8.0f, 14.0f, 0.5f};
// The hero starts facing north (-y), the pole a metre ahead.
inline constexpr std::array<float, 3> kPoleYardHeroAt{60.0f, 80.0f, kTrainingFloorZ};

// The pole: a bar 4 m long east-west, 3.1 m over the floor (within the
// reach of his jump up to a hold), its grabbing line along its axis;
// hanging from it his feet are clear of the floor.
inline constexpr std::array<float, 3> kPoleYardPoleCentre{60.0f, 79.0f, kTrainingFloorZ + 3.1f};
inline constexpr std::array<float, 3> kPoleYardPoleHalf{2.0f, 0.05f, 0.05f};
inline constexpr uint32_t kPoleYardPoleFlags = 0x1000;

inline constexpr TrainingColour kPoleYardFloorColour{0x40, 0x48, 0x58};
inline constexpr TrainingColour kPoleYardPoleColour{0x30, 0x90, 0xC8};

// Adds the list (named "PoleYard" in the world-list index), its world with
// the floor and the pole, which runs `pole` (the swing pole model, written
// here), and the other scripted objects (each an unseen volume) with their
// files.
void AddPoleYard(BigFileWriter& writer, UniverseFiles& universe, const TrainingScript& pole,
                 const std::vector<TrainingScript>& scripts);
} // namespace fix
