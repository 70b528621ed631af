// The bat swarm's start on the walkway east of the rewind yard (its own
// world list over the Training world): a sector two metres ahead of the
// hero starts the swarm, which makes its fifteen bats round itself over
// the walkway and sends them at him. The bats are no objects: each is a
// placement of the swarm's instancer, drawing one animated bat (a small
// box of a colour of its own, kept under the floor) at every place.
#pragma once

#include "BigFileWriter.h"
#include "SampleTraining.h"
#include "UniverseWriter.h"
#include "YardStart.h"

#include <array>
#include <cstdint>

namespace fix
{
// Facing east, six metres short of the flyer sector; the view over the
// walkway ahead.
inline constexpr YardStart kSwarmYardStart{0x0E087800,
                                           "SwarmYard",
                                           {14.0f, 11.0f, kTrainingFloorZ},
                                           1.5707964f,
                                           {18.0f, 11.0f, kTrainingFloorZ + 2.0f},
                                           {8.0f, 8.0f, 3.0f}};
inline constexpr uint32_t kTrainingSwarm = 0x0E087840;
inline constexpr uint32_t kTrainingSwarmSector = 0x0E087850;
inline constexpr uint32_t kTrainingSwarmSectorOwner = 0x0E087851;
inline constexpr uint32_t kTrainingSwarmBat = 0x0E087860;
// The record its killed count is kept in.
inline constexpr uint32_t kTrainingSwarmOwner = 0x0E0878A0;

// A save on the walkway ahead, under the swarm: a sector across the way
// there tells a save trigger, which takes the yard's own checkpoint (its
// place his start) and asks to save.
inline constexpr uint32_t kTrainingSwarmCheckpoint = 0x0E0878B0;
inline constexpr uint32_t kTrainingSwarmCheckpointOwner = 0x0E0878B1;
inline constexpr uint32_t kTrainingSwarmSaveTrigger = 0x0E0878B2;
inline constexpr uint32_t kTrainingSwarmSaveSector = 0x0E0878B3;
inline constexpr int32_t kTrainingSwarmCheckpointNumber = 9;

inline constexpr std::array<float, 3> kTrainingSwarmSaveSectorCentre{19.3f, 11.0f, kTrainingFloorZ + 0.9f};
inline constexpr std::array<float, 3> kTrainingSwarmSaveSectorHalf{0.7f, 2.0f, 1.0f};
inline constexpr std::array<float, 3> kTrainingSwarmAt{19.0f, 11.0f, kTrainingFloorZ + 2.0f};
inline constexpr std::array<float, 3> kTrainingSwarmSectorCentre{16.0f, 11.0f, kTrainingFloorZ + 0.9f};
inline constexpr std::array<float, 3> kTrainingSwarmSectorHalf{0.5f, 2.0f, 1.0f};
inline constexpr int32_t kTrainingSwarmBats = 15;
inline constexpr float kTrainingSwarmBatHalf = 0.12f;
inline constexpr std::array<float, 3> kTrainingSwarmBatAt{19.0f, 11.0f, -20.0f};
inline constexpr TrainingColour kTrainingSwarmBatColour{0x10, 0xE8, 0xE0};

// Gives the yard's world (made by AddYardStart with the swarm's scripts)
// the swarm's instancer and the animated bat it draws.
void FurnishTrainingSwarmYard(BigFileWriter& writer, UniverseFiles& universe, UniverseWorld& world);
} // namespace fix
