// The spawner of the "Training" world: a sector on the hero's walk ahead
// that starts a spawner of three entries, two alive at once, whose template
// is a SornMan (a box of a colour of its own, kept under the floor), copied
// at three spots to the hero's right front. The copies come at him; each
// one he kills makes room for the next entry.
#pragma once

#include "BigFileWriter.h"
#include "SampleTraining.h"
#include "UniverseWriter.h"

#include <array>
#include <cstdint>
#include <vector>

namespace fix
{
inline constexpr uint32_t kTrainingSpawner = 0x0E01F000;
inline constexpr uint32_t kTrainingSpawnerSector = 0x0E01F001;
inline constexpr uint32_t kTrainingFoeSpots[3] = {0x0E01F003, 0x0E01F004, 0x0E01F005};
inline constexpr uint32_t kTrainingSpawnerSectorOwner = 0x0E01F008;
inline constexpr uint32_t kTrainingSpawnerOwner = 0x0E01F009;
// The SornMan the spawner copies.
inline constexpr uint32_t kTrainingSpawnSornMan = 0x0E045000;
// Its armour: three of the hero's sword blows (20 each) wear it through.
inline constexpr int32_t kTrainingSpawnSornManArmour = 50;
// The life its blow takes from the hero, when it lands within reach.
inline constexpr float kTrainingSpawnSornManBlow = 5.0f;
inline constexpr TrainingColour kTrainingSpawnSornManColour{0xA0, 0xF0, 0x20};
inline constexpr float kTrainingSpawnSornManHalf = 0.3f;
inline constexpr float kTrainingSpawnSornManHeight = 1.7f;

inline constexpr int32_t kTrainingSpawnerMaxAlive = 2;

// The sector across the hero's way forward, between the area's sector and
// the plate; the spots to the right, two side by side and one behind.
inline constexpr std::array<float, 3> kTrainingSpawnerSectorCentre{0.0f, -8.05f, kTrainingFloorZ + 0.9f};
inline constexpr std::array<float, 3> kTrainingSpawnerSectorHalf{1.0f, 0.25f, 1.0f};
inline constexpr std::array<float, 3> kTrainingFoeSpotsAt[3] = {
    {2.0f, -10.5f, kTrainingFloorZ}, {3.8f, -10.5f, kTrainingFloorZ}, {1.8f, -12.5f, kTrainingFloorZ}};
// Where the template waits, under the floor and out of sight.
inline constexpr std::array<float, 3> kTrainingFoeTemplateAt{6.0f, 20.0f, -20.0f};

// The gate the spawner opens once its count is done: a door leaf hinged at
// its origin, lying along +x while closed, that turns a quarter in a
// second, back into the red wall behind it; the spawner tells a relay, which opens it. It stands on the
// spawner's side of the main floor, ahead of the hero's fight.
inline constexpr uint32_t kTrainingSpawnerGate = 0x0E052000;
inline constexpr uint32_t kTrainingSpawnerGateRelay = 0x0E052001;
inline constexpr uint32_t kTrainingSpawnerGateOwner = 0x0E052010;
inline constexpr std::array<float, 3> kTrainingSpawnerGateAt{3.0f, -11.4f, kTrainingFloorZ};
inline constexpr float kTrainingSpawnerGateWidth = 1.4f;
inline constexpr float kTrainingSpawnerGateHeight = 2.2f;
inline constexpr TrainingColour kTrainingSpawnerGateColour{0xB0, 0x40, 0xF0};

// A stand-in foe that attacks the hero on its own, with no spawner: out of
// sight under the floor at his right, it joins the fight once he steps
// within its reach, and its own scripted hit removes it that many seconds
// later.
inline constexpr uint32_t kTrainingDummyAttacker = 0x0E070804;
inline constexpr std::array<float, 3> kTrainingDummyAttackerAt{2.5f, -6.0f, -20.0f};
inline constexpr float kTrainingDummyAttackerReach = 1.0f;
inline constexpr float kTrainingDummyAttackerLife = 5.0f;

// Adds the spots to the world and gives the SornMan template (a scripted
// volume) the body zone the hero's blows meet, and the gate its leaf; files
// go in under keys of its own.
void AddTrainingSpawner(BigFileWriter& writer, UniverseWorld& world);
// Gives a copy of the spawner's SornMan its look (geometry, texture and
// material at files..files + 2) and body zone (the two keys after them).
void FurnishTrainingSpawnSornMan(BigFileWriter& writer, GaoFile& object, uint32_t files);
// Its box and body zone alone (files and the key after).
void FurnishTrainingSpawnSornManZone(BigFileWriter& writer, GaoFile& object, uint32_t files);
// A body box of its size (soft: the camera's rays that skip soft boxes see
// past it) in the table's material: lines of sight meet collision maps only,
// so a copy with one is a foe they can see. Its map at files, its box at
// files + 1.
void AddTrainingSpawnSornManBox(BigFileWriter& writer, GaoFile& object, uint32_t materialTable, uint32_t material,
                                uint32_t files);
// How many files AddTrainingSpawner adds for the scripts given.
size_t TrainingSpawnerFileCount(const std::vector<TrainingScript>& scripts);
} // namespace fix
