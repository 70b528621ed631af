// The light-beam room of the "Training" world, east of the main floor on a
// floor of its own: a source carrier the hero turns, a mirror carrier, a
// receiver and the door it opens. The puzzle, the door, the turner and the
// door's relay are scripts (TrainingScript); this gives the room's objects
// their looks and collision (the mirror carrier's with the mirror-face
// material), the floor, and the object whose material the beams use.
#pragma once

#include "BigFileWriter.h"
#include "SampleTraining.h"
#include "UniverseWriter.h"

#include <array>
#include <cstdint>
#include <vector>

namespace fix
{
inline constexpr uint32_t kTrainingBeamFloor = 0x0E035010;
inline constexpr uint32_t kTrainingBeamSource = 0x0E035011;
inline constexpr uint32_t kTrainingBeamMirror = 0x0E035012;
inline constexpr uint32_t kTrainingBeamReceiver = 0x0E035013;
inline constexpr uint32_t kTrainingBeamDoor = 0x0E035014;
inline constexpr uint32_t kTrainingBeamRelay = 0x0E035015;
inline constexpr uint32_t kTrainingBeamPuzzle = 0x0E035016;
// The puzzle's and the door's saved words.
inline constexpr uint32_t kTrainingBeamPuzzleOwner = 0x0E035020;
inline constexpr uint32_t kTrainingBeamDoorOwner = 0x0E035021;
// The source's turner keeps the quarter turns it made under this key.
inline constexpr uint32_t kTrainingBeamTurnerOwner = 0x0E035022;
// The room's save point: a vision trigger the lit receiver tells, which
// takes the Training checkpoint and asks the player to save.
inline constexpr uint32_t kTrainingBeamSaveTrigger = 0x0E03D000;
// The save point's group and number (save point code 11).
inline constexpr int32_t kTrainingBeamSaveGroup = 1;
inline constexpr int32_t kTrainingBeamSaveNumber = 1;
// The world object whose material the beams are drawn with.
inline constexpr uint32_t kTrainingBeamMaterialObject = 0x32002e5d;

// Where the objects' origins stand. The source aims north until the hero
// turns it a quarter to the east, at the mirror, whose face sends the beam
// south to the receiver.
inline constexpr std::array<float, 3> kTrainingBeamSourceAt{12.5f, -5.0f, kTrainingFloorZ + 0.25f};
inline constexpr std::array<float, 3> kTrainingBeamMirrorAt{17.0f, -5.0f, kTrainingFloorZ + 0.6f};
inline constexpr std::array<float, 3> kTrainingBeamReceiverAt{17.0f, -11.0f, kTrainingFloorZ + 1.0f};
inline constexpr std::array<float, 3> kTrainingBeamDoorAt{19.0f, -9.0f, kTrainingFloorZ};
// Each beam starts this far above its carrier's origin, over its top.
inline constexpr float kTrainingBeamSourceLift = 0.4f;
inline constexpr float kTrainingBeamMirrorLift = 0.75f;
// The mirror's aim: its sight (south) turned this far about its up axis,
// so that a beam from the west leaves south.
inline constexpr float kTrainingBeamMirrorAngle = -0.7853982f;
// The source's turn when it starts (about z, radians): its sight north, a
// quarter from its aim east at the mirror.
inline constexpr float kTrainingBeamSourceStart = 3.1415927f;

// The door's leaf: from its hinge 1.4 toward +y, 2 high, facing a camera
// that looks east when closed.
inline constexpr float kTrainingBeamLeafWidth = 1.4f;
inline constexpr float kTrainingBeamLeafHeight = 2.0f;

inline constexpr TrainingColour kTrainingBeamFloorColour{0x58, 0x60, 0x68};
inline constexpr TrainingColour kTrainingBeamSourceColour{0xD0, 0xB8, 0x90};
// A carrier's lens, shown while it is lit.
inline constexpr TrainingColour kTrainingBeamLensColour{0xFF, 0xFF, 0xFF};
inline constexpr TrainingColour kTrainingBeamMirrorColour{0x30, 0x30, 0xA0};
inline constexpr TrainingColour kTrainingBeamReceiverColour{0x10, 0x90, 0x30};
inline constexpr TrainingColour kTrainingBeamDoorColour{0xB0, 0x30, 0x90};
// The beams' material: a bright lime the world shows nowhere else.
inline constexpr TrainingColour kTrainingBeamColour{0x90, 0xFF, 0x20};
// The lens's sub-material in the carriers' looks.
inline constexpr int32_t kTrainingBeamLensElement = 1;

// Gives the room's scripted objects (volumes of the keys above) their
// looks and collision, and adds the floor, the mirror, the receiver and
// the beams' material object. Files go in under keys of their own.
void AddTrainingBeamRoom(BigFileWriter& writer, UniverseWorld& world);
// How many files AddTrainingBeamRoom adds for the scripts given.
size_t TrainingBeamRoomFileCount(const std::vector<TrainingScript>& scripts);
} // namespace fix
