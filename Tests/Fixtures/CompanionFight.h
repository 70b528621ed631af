// The companion's fight: a world list of its own ("CompanionFight") over
// the Training level, and a world of its own far south of its rooms, where
// no other run goes: a floor with a navigation grid, a sector across the
// hero's way that starts a spawner of three SornMen, two alive at once, at
// spots to his right front. Its SornMen are the Training spawner's kind
// with a body box as well: the companion's line of sight meets collision
// maps only, so these are the foes she can see and take for her target.
// The box's material carries a flag that the hero's zones pass, so he is
// not stopped at them.
#pragma once

#include "BigFileWriter.h"
#include "SampleTraining.h"
#include "UniverseWriter.h"

#include <array>
#include <cstdint>
#include <vector>

namespace fix
{
inline constexpr uint32_t kCompanionFightList = 0x0E093000;
inline constexpr uint32_t kCompanionFightWorld = 0x0E093001;
inline constexpr char kCompanionFightName[] = "CompanionFight";

inline constexpr uint32_t kCompanionFightFloor = 0x0E093010;
// Scripted objects: the start point, the camera zone, the sector, the
// spawner and the SornMan it copies (under the floor), and the spots.
inline constexpr uint32_t kCompanionFightStart = 0x0E093030;
inline constexpr uint32_t kCompanionFightCameraZone = 0x0E093031;
inline constexpr uint32_t kCompanionFightSector = 0x0E093032;
inline constexpr uint32_t kCompanionFightSectorOwner = 0x0E093033;
inline constexpr uint32_t kCompanionFightSpawner = 0x0E093034;
inline constexpr uint32_t kCompanionFightSpawnerOwner = 0x0E093035;
inline constexpr uint32_t kCompanionFightSornMan = 0x0E093036;
inline constexpr uint32_t kCompanionFightSpots[3] = {0x0E093038, 0x0E093039, 0x0E09303A};

// The floor spans x -8..8, y 150..170, its top at Training's floor height.
inline constexpr std::array<float, 3> kCompanionFightFloorCentre{0.0f, 160.0f, kTrainingFloorZ - 0.5f};
inline constexpr std::array<float, 3> kCompanionFightFloorHalf{8.0f, 10.0f, 0.5f};
inline constexpr TrainingColour kCompanionFightFloorColour{0x58, 0x50, 0x48};
// The hero starts near the floor's south end facing north (-y); she starts
// behind him and to his left.
inline constexpr std::array<float, 3> kCompanionFightHeroAt{0.0f, 167.0f, kTrainingFloorZ};
inline constexpr float kCompanionFightBehind = 2.0f;
inline constexpr float kCompanionFightSide = 1.5f;
// The sector lies across his way a stride ahead; the spots to his right
// front, two side by side and one behind them.
inline constexpr std::array<float, 3> kCompanionFightSectorCentre{0.0f, 165.5f, kTrainingFloorZ + 0.9f};
inline constexpr std::array<float, 3> kCompanionFightSectorHalf{4.0f, 0.25f, 1.0f};
inline constexpr std::array<float, 3> kCompanionFightSpotsAt[3] = {
    {2.0f, 160.5f, kTrainingFloorZ}, {3.8f, 160.5f, kTrainingFloorZ}, {1.8f, 158.5f, kTrainingFloorZ}};
inline constexpr std::array<float, 3> kCompanionFightSornManAt{0.0f, 160.0f, -20.0f};

// Adds the list (named "CompanionFight" in the world-list index), its world
// with the floor, the grid, the spots and the scripted objects given, and
// furnishes the SornMan the spawner copies with its look, its body zone and
// its body box.
void AddCompanionFight(BigFileWriter& writer, UniverseFiles& universe, const std::vector<TrainingScript>& objects);
} // namespace fix
