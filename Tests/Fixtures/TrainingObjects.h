// The interactive objects of the "Training" world: a lever with the door it
// opens, and a pressure plate in front of a second door. Their scripts
// make them scripted volumes (TrainingScript); this gives those objects
// their look (a box of a colour of its own, hinged at the object's origin
// for the doors' leaves) and the plate its detection zone.
#pragma once

#include "BigFileWriter.h"
#include "SampleTraining.h"
#include "UniverseWriter.h"

#include <array>
#include <cstdint>
#include <vector>

namespace fix
{
inline constexpr uint32_t kTrainingLever = 0x0E00A200;
inline constexpr uint32_t kTrainingLeverDoor = 0x0E00A201;
inline constexpr uint32_t kTrainingPlate = 0x0E00A202;
inline constexpr uint32_t kTrainingPlateDoor = 0x0E00A203;
// A pull handle the hero carries from his start (a child of his, with no
// look of its own): a metre along his walk it fires and drives the lever to
// its upper limit, as a push of his would.
inline constexpr uint32_t kTrainingPullHandle = 0x0E015000;
inline constexpr float kTrainingPullRange = 1.0f;

// The doors' leaves: 1.4 wide from the hinge toward +x, 2 high, facing
// the camera when closed.
inline constexpr float kTrainingLeafWidth = 1.4f;
inline constexpr float kTrainingLeafHeight = 2.0f;
// The plate's top sits this far below its origin (its detection zone
// starts at the origin): an actor's middle zone reaches it.
inline constexpr float kTrainingPlateDrop = 0.5f;

// Where each object's origin stands.
inline constexpr std::array<float, 3> kTrainingLeverAt{-3.0f, -8.0f, kTrainingFloorZ};
inline constexpr std::array<float, 3> kTrainingLeverDoorAt{-4.2f, -10.0f, kTrainingFloorZ};
inline constexpr std::array<float, 3> kTrainingPlateAt{0.0f, -9.0f, kTrainingFloorZ + kTrainingPlateDrop};
inline constexpr std::array<float, 3> kTrainingPlateDoorAt{-0.7f, -10.8f, kTrainingFloorZ};

inline constexpr TrainingColour kTrainingLeverColour{0xE0, 0xE0, 0xE0};
inline constexpr TrainingColour kTrainingLeverDoorColour{0x90, 0x50, 0x20};
inline constexpr TrainingColour kTrainingPlateColour{0xC0, 0x20, 0x80};
inline constexpr TrainingColour kTrainingPlateDoorColour{0x20, 0xB0, 0xB0};

// Gives the world's objects of those keys (scripted volumes) their looks,
// the actors (objects of the hero's key) the place in the world's
// detection table and the category the plate counts, and the pull handle
// its place under the hero. Files go in under
// keys from `next` on.
void AddTrainingObjects(BigFileWriter& writer, UniverseWorld& world, uint32_t& next);
// How many files AddTrainingObjects adds for the scripts given.
size_t TrainingObjectsFileCount(const std::vector<TrainingScript>& scripts);
} // namespace fix
