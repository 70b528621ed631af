// The sample's arena: a world list of its own ("Arena") over the Training
// world and the boss room's, whose start point brings the hero in facing
// the villain and his two copies. A world of its own adds, over the room,
// a bird group of three flyers (copies of the flyer yard's template, held
// by a group object) that come from three spots high on the room's west
// side, strung on a flight network of their own, and a roof on the room's
// west side from whose underside a flock of five bats (copies of the flock
// yard's template) hangs. Beyond the villain, on the room's east side, stand
// two columns with a komodo's network on them: two nodes on each,
// the komodo's spawner putting it on the first. A sector across the hero's
// way north switches the three on; walking past the roof wakes the bats.
#pragma once

#include "BigFileWriter.h"
#include "BossRoom.h"
#include "SampleTraining.h"
#include "UniverseWriter.h"

#include <array>
#include <cstdint>
#include <vector>

namespace fix
{
inline constexpr uint32_t kArenaList = 0x0E088000;
inline constexpr uint32_t kArenaWorld = 0x0E088001;
inline constexpr char kArenaName[] = "Arena";

inline constexpr uint32_t kArenaRoof = 0x0E088010;
inline constexpr uint32_t kArenaFlyerSpots[3] = {0x0E088020, 0x0E088021, 0x0E088022};
inline constexpr uint32_t kArenaFlyerNetwork = 0x0E088028;
// Scripted volumes: the sector, the flyers' spawner, the flock's manager.
inline constexpr uint32_t kArenaSector = 0x0E088040;
inline constexpr uint32_t kArenaSectorOwner = 0x0E088041;
inline constexpr uint32_t kArenaSpawner = 0x0E088042;
inline constexpr uint32_t kArenaSpawnerOwner = 0x0E088043;
inline constexpr uint32_t kArenaFlockManager = 0x0E088044;
// The bird group the spawner hands its three flyers: it holds them and
// sends them in while the hero is in the room.
inline constexpr uint32_t kArenaBirdGroup = 0x0E088046;
// The watch on the villain: it opens him to blows, and stands as far east
// of its rest place as the blows he has taken, as high over it as his
// action code and as far north of it as his copies lying stunned.
inline constexpr uint32_t kArenaWatch = 0x0E088045;
inline constexpr std::array<float, 3> kArenaWatchRest{7.0f, 56.0f, kTrainingFloorZ + 3.0f};

// The komodo: its template (under the floor), the columns, their network's
// nodes (per column, slot 0 and 1), the column manager and the spawner.
inline constexpr uint32_t kArenaKomodoTemplate = 0x0E088050;
inline constexpr uint32_t kArenaColumns[2] = {0x0E088060, 0x0E088068};
inline constexpr uint32_t kArenaColumnNodes[2][2] = {{0x0E088070, 0x0E088071}, {0x0E088072, 0x0E088073}};
inline constexpr uint32_t kArenaColumnNetwork = 0x0E088078;
inline constexpr uint32_t kArenaColumnManager = 0x0E088047;
inline constexpr uint32_t kArenaKomodoSpawner = 0x0E088048;
inline constexpr uint32_t kArenaKomodoSpawnerOwner = 0x0E088049;
// The komodo model's key: the spawner leaves a copy of it where it is made
// rather than setting it down on the ground.
inline constexpr uint32_t kArenaKomodoModel = 0x33000a8d;

inline constexpr int32_t kArenaBirdCount = 3;
inline constexpr int32_t kArenaFlockSize = 5;

// The sector lies a stride ahead of where the room's start point puts him
// (facing north), across the whole room.
inline constexpr std::array<float, 3> kArenaSectorCentre{kBossRoomFloorCentre[0], kBossRoomHeroAt[1] - 1.0f,
                                                         kTrainingFloorZ + 0.9f};
inline constexpr std::array<float, 3> kArenaSectorHalf{kBossRoomFloorHalf[0], 0.25f, 1.0f};
// The spots high over the room's west side, north to south.
inline constexpr std::array<float, 3> kArenaFlyerSpotsAt[3] = {{-7.0f, 45.0f, kTrainingFloorZ + 3.5f},
                                                               {-7.5f, 50.0f, kTrainingFloorZ + 4.5f},
                                                               {-7.0f, 55.0f, kTrainingFloorZ + 3.5f}};
// The roof: x -5..-2, y 47..51, its underside 3.5 above the floor, beside
// his way north to the villain.
inline constexpr float kArenaRoofHeight = 3.5f;
inline constexpr std::array<float, 3> kArenaRoofCentre{-3.5f, 49.0f, kTrainingFloorZ + kArenaRoofHeight + 0.25f};
inline constexpr std::array<float, 3> kArenaRoofHalf{1.5f, 2.0f, 0.25f};
// The manager under the roof's middle; the bats hang round it, under the
// roof, and wake with the hero within this distance of it.
inline constexpr std::array<float, 3> kArenaFlockManagerAt{-3.5f, 49.0f, kTrainingFloorZ + 1.5f};
inline constexpr std::array<float, 3> kArenaFlockManagerHalf{1.2f, 1.2f, 0.5f};
inline constexpr float kArenaFlockWakeDistance = 4.5f;

// The columns: 0.6 m across, 10 m long, 7 m of it over the floor, north-east
// of the villain: a creature keeps 4 m from a column's ends, which puts the
// komodo 1 to 3 m over the floor, in his view. Each carries up its axis the
// climbers' line (user flags 16, a column) and the line the column manager
// measures (flags 32).
inline constexpr std::array<float, 3> kArenaColumnCentres[2] = {{2.0f, 43.0f, kTrainingFloorZ + 2.0f},
                                                                {4.0f, 44.0f, kTrainingFloorZ + 2.0f}};
inline constexpr std::array<float, 3> kArenaColumnHalf{0.3f, 0.3f, 5.0f};
inline constexpr uint32_t kArenaColumnClimbFlags = 0x10;
inline constexpr uint32_t kArenaColumnMeasureFlags = 0x20;
// The nodes on the axis, slot 0 below slot 1; the komodo starts on column
// 0's slot 0.
inline constexpr float kArenaColumnNodeHeights[2] = {kTrainingFloorZ + 1.5f, kTrainingFloorZ + 2.5f};
inline constexpr std::array<float, 3> kArenaKomodoTemplateAt{2.0f, 43.0f, -20.0f};
// The komodo's body: narrower than the column it clings to.
inline constexpr std::array<float, 3> kArenaKomodoHalf{0.15f, 0.1f, 0.5f};

inline constexpr TrainingColour kArenaRoofColour{0x70, 0x68, 0x80};
inline constexpr TrainingColour kArenaColumnColour{0xB0, 0xA0, 0x70};
inline constexpr TrainingColour kArenaKomodoColour{0x30, 0xE0, 0x30};

// Adds the list (named "Arena" in the world-list index), its world with
// the roof, the spots and their network, the columns and theirs, and the
// scripted volumes given; it furnishes the komodo's template and gives the
// column manager its network.
void AddTrainingArena(BigFileWriter& writer, UniverseFiles& universe, const std::vector<TrainingScript>& scripts);
} // namespace fix
