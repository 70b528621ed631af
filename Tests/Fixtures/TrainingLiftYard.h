// The lift yard of the "Training" world, south of the walkway's east half
// (x 8..20, y 13..25): a shaft lift whose plate starts it when the hero
// stands on it and carries him up past three scrolling shaft segments to a
// ledge high above; beside it a use point that glows; at the yard's north
// side a rotating lever whose turn starts an effect set-up that throws a
// debris fountain and uses the point. The scripted objects are volumes
// (their models in the sample's scripts); this gives them their looks,
// collision, the plate's zone and the set-up's event track.
#pragma once

#include "BigFileWriter.h"
#include "SampleTraining.h"
#include "UniverseWriter.h"

#include <array>
#include <cstdint>

namespace fix
{
// The yard's floor in four slabs round the lift's pit.
inline constexpr uint32_t kTrainingLiftYardFloors[4] = {0x0E057000, 0x0E0570C0, 0x0E0570C8, 0x0E0570D0};
// The lifted platform: the hero rides it as its child (its first
// extended flag word marks it a carrier).
inline constexpr uint32_t kTrainingLiftPlatform = 0x0E057010;
inline constexpr uint32_t kTrainingLiftSegmentLook = 0x0E057018;
inline constexpr uint32_t kTrainingLiftSegments[3] = {0x0E057020, 0x0E057024, 0x0E057028};
// Shown with its collision at the end of the ride: the landing at the top.
inline constexpr uint32_t kTrainingLiftReplacement = 0x0E057030;
// The frame around the shaft's foot, hidden at the end of the ride.
inline constexpr uint32_t kTrainingLiftShaftSet = 0x0E057038;
// The raised ledge the lift carries him to.
inline constexpr uint32_t kTrainingLiftLedge = 0x0E057040;
// Scripted volumes.
inline constexpr uint32_t kTrainingLiftController = 0x0E057050;
inline constexpr uint32_t kTrainingLiftPlate = 0x0E057058;
inline constexpr uint32_t kTrainingLiftUsePoint = 0x0E057060;
inline constexpr uint32_t kTrainingLiftLever = 0x0E057070;
inline constexpr uint32_t kTrainingLiftFountainSetup = 0x0E057080;
// The set-up's waypoint: the fountain's copy is made there, and its event
// track (the set-piece's length) keeps the set-up running.
inline constexpr uint32_t kTrainingLiftFountainWaypoint = 0x0E057088;
inline constexpr uint32_t kTrainingLiftStopSetup = 0x0E057090;
inline constexpr uint32_t kTrainingLiftFountain = 0x0E0570A0;
inline constexpr uint32_t kTrainingLiftDebris = 0x0E0570B0;
// Owner keys of the objects that keep state.
inline constexpr uint32_t kTrainingLiftOwners = 0x0E0570F0;

inline constexpr float kTrainingLiftTop = kTrainingFloorZ;
// The shaft lift's rides, 5 m a second: 8 up into the shaft, 20 up in all
// (some 5 s with the shaft's wait); its segments stand 4 apart from 6 up.
inline constexpr float kTrainingLiftSpeed = 5.0f;
inline constexpr float kTrainingLiftFirstRise = 8.0f;
inline constexpr float kTrainingLiftFinalRise = 20.0f;
inline constexpr float kTrainingLiftSegmentGap = 4.0f;
inline constexpr float kTrainingLiftSegmentBase = 6.0f;
// The platform fills the pit, its top flush with the floor.
inline constexpr std::array<float, 3> kTrainingLiftAt{16.0f, 20.0f, kTrainingLiftTop - 0.25f};
inline constexpr std::array<float, 3> kTrainingLiftHalf{1.0f, 1.0f, 0.25f};
// The use point floats east of the lift at head height.
inline constexpr std::array<float, 3> kTrainingLiftUsePointAt{18.0f, 20.5f, kTrainingFloorZ + 1.5f};
inline constexpr float kTrainingLiftUsePointHalf = 0.3f;
// The lever at the yard's north-west, its arm along -y from the pivot
// (unturned, as the box yard's lever, whose grab works in play), its
// grip line on the arm's east face from 0.6 to 2.8 out; the hero comes to
// it from the east and works it 1.2 out. The fountain throws from the
// yard's south-west, ahead of him where the lever leaves him.
inline constexpr std::array<float, 3> kTrainingLiftLeverAt{11.0f, 18.8f, kTrainingFloorZ};
inline constexpr float kTrainingLiftLeverGrip = 1.2f;
inline constexpr float kTrainingLiftLeverLine[2] = {0.6f, 2.8f};
inline constexpr std::array<float, 3> kTrainingLiftFountainAt{11.5f, 23.0f, kTrainingFloorZ + 0.2f};
// How long the set-piece runs (its event track), in seconds.
inline constexpr float kTrainingLiftFountainSeconds = 12.0f;

inline constexpr TrainingColour kTrainingLiftYardFloorColour{0x58, 0x64, 0x48};
inline constexpr TrainingColour kTrainingLiftPlatformColour{0xF0, 0x40, 0xF0};
inline constexpr TrainingColour kTrainingLiftSegmentColour{0x38, 0x50, 0x90};
inline constexpr TrainingColour kTrainingLiftLedgeColour{0xE8, 0xC8, 0x90};
inline constexpr TrainingColour kTrainingLiftUsePointColour{0xFF, 0xFF, 0x80};
inline constexpr TrainingColour kTrainingLiftLeverColour{0x20, 0xE0, 0xE0};
inline constexpr TrainingColour kTrainingLiftDebrisColour{0xFF, 0x50, 0x10};
inline constexpr TrainingColour kTrainingLiftFrameColour{0x80, 0x40, 0x20};

// Four floor slabs, platform, replacement, ledge and lever 5 files each; the segments'
// look, frame, use point and debris 3 each; the lift plate's zone 2; the
// event track 1.
inline constexpr size_t kTrainingLiftYardFileCount = 8 * 5 + 4 * 3 + 2 + 1;

// Adds the floor, the lift's objects and the waypoint, and furnishes the
// scripted volumes already in the world.
void AddTrainingLiftYard(BigFileWriter& writer, UniverseWorld& world, uint32_t materialTable, uint32_t floorMaterial);
} // namespace fix
