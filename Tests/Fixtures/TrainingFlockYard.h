// The flock yard of the "Training" world, south-west (x -32..-20,
// y 9..25): a floor of its own joined to the walkway's west end and to the
// box yard north of it, and an arch over the yard's middle, a roof on four
// pillars. Under the roof a flock manager hangs its bats on the ceiling
// once the hero steps off the walkway into the yard (a sector there
// switches it on); walking under the arch wakes them and they drop and
// swarm round him. The bats are copies of one template (a small box of a
// colour of their own) kept under the floor.
#pragma once

#include "BigFileWriter.h"
#include "SampleTraining.h"
#include "UniverseWriter.h"

#include <array>
#include <cstdint>
#include <vector>

namespace fix
{
inline constexpr uint32_t kTrainingFlockYardFloor = 0x0E06A000;
inline constexpr uint32_t kTrainingFlockArchRoof = 0x0E06A010;
inline constexpr uint32_t kTrainingFlockArchPillars[4] = {0x0E06A020, 0x0E06A028, 0x0E06A030, 0x0E06A038};
// Scripted volumes: the manager and the sector at the yard's way in.
inline constexpr uint32_t kTrainingFlockManager = 0x0E06A060;
inline constexpr uint32_t kTrainingFlockSector = 0x0E06A070;
inline constexpr uint32_t kTrainingFlockSectorOwner = 0x0E06A071;
// The bat template goes under the key the flock manager copies from (the
// game's own); its look's files here.
inline constexpr uint32_t kTrainingFlockBatTemplate = 0x3200181f;
inline constexpr uint32_t kTrainingFlockBatFiles = 0x0E06A080;

inline constexpr std::array<float, 3> kTrainingFlockYardFloorCentre{-26.0f, 17.0f, kTrainingFloorZ - 0.5f};
inline constexpr std::array<float, 3> kTrainingFlockYardFloorHalf{6.0f, 8.0f, 0.5f};
// The roof: x -29..-23, y 16..22, its underside 3.5 above the floor.
inline constexpr float kTrainingFlockArchHeight = 3.5f;
inline constexpr std::array<float, 3> kTrainingFlockArchCentre{-26.0f, 19.0f,
                                                               kTrainingFloorZ + kTrainingFlockArchHeight + 0.25f};
inline constexpr std::array<float, 3> kTrainingFlockArchHalf{3.0f, 3.0f, 0.25f};
inline constexpr float kTrainingFlockPillarHalf = 0.25f;
// The manager under the roof's middle; its volume is the zone the bats
// are hung round (within its radius, under the roof).
inline constexpr std::array<float, 3> kTrainingFlockManagerAt{-26.0f, 19.0f, kTrainingFloorZ + 1.5f};
inline constexpr std::array<float, 3> kTrainingFlockManagerHalf{1.6f, 1.6f, 0.5f};
inline constexpr int32_t kTrainingFlockSize = 8;
// The hero wakes them within this distance of the manager.
inline constexpr float kTrainingFlockWakeDistance = 3.5f;
// The sector where the walkway meets the yard.
inline constexpr std::array<float, 3> kTrainingFlockSectorCentre{-21.0f, 11.0f, kTrainingFloorZ + 0.9f};
inline constexpr std::array<float, 3> kTrainingFlockSectorHalf{0.5f, 2.0f, 1.0f};
// The bat: a box 0.36 wide hanging from its origin's level down; the
// template waits under the floor.
inline constexpr float kTrainingFlockBatHalf = 0.18f;
inline constexpr std::array<float, 3> kTrainingFlockBatTemplateAt{-26.0f, 17.0f, -20.0f};

inline constexpr TrainingColour kTrainingFlockYardFloorColour{0x60, 0x58, 0x40};
inline constexpr TrainingColour kTrainingFlockArchColour{0x88, 0x78, 0x70};
inline constexpr TrainingColour kTrainingFlockBatColour{0xF0, 0x10, 0xA0};

// The floor's five files, the roof's five, three for each pillar.
inline constexpr size_t kTrainingFlockYardFileCount = 5 + 5 + 4 * 3;

// Adds the floor and the arch (solid), and gives the bat template (a
// scripted volume already in the world) its look and its dynamics.
void AddTrainingFlockYard(BigFileWriter& writer, UniverseWorld& world, uint32_t materialTable, uint32_t floorMaterial);
// How many files AddTrainingFlockYard adds for the scripts given.
size_t TrainingFlockYardFileCount(const std::vector<TrainingScript>& scripts);
} // namespace fix
