// The hint yard of the "Training" world, south-west of the main floor: a
// floor of its own joined to the rewind yard's west edge, two hint zones
// and a save point beside a checkpoint, each shown as a thin patch over its
// volume. Its files also give the hint manager the text object it writes
// its hints into, with a font of its own.
#pragma once

#include "BigFileWriter.h"
#include "SampleTraining.h"
#include "UniverseWriter.h"

#include <array>
#include <cstdint>

namespace fix
{
inline constexpr uint32_t kTrainingHintFloor = 0x0E047000;
inline constexpr uint32_t kTrainingHintZonePatch = 0x0E047010;
inline constexpr uint32_t kTrainingHintSecondZonePatch = 0x0E047020;
inline constexpr uint32_t kTrainingHintSavePatch = 0x0E047030;
// The font texture, its description, the material and the text object.
inline constexpr uint32_t kTrainingHintFont = 0x0E047040;
inline constexpr uint32_t kTrainingHintFontDesc = 0x0E047041;
inline constexpr uint32_t kTrainingHintFontMaterial = 0x0E047042;
inline constexpr uint32_t kTrainingHintTextObject = 0x0E047043;
// The hint manager's level key, and the script volumes.
inline constexpr uint32_t kTrainingHintManager = 0x0b004619;
inline constexpr uint32_t kTrainingHintZone = 0x0E047100;
inline constexpr uint32_t kTrainingHintSecondZone = 0x0E047101;
inline constexpr uint32_t kTrainingHintSavePoint = 0x0E047110;
inline constexpr uint32_t kTrainingHintSaveOwner = 0x0E047111;
inline constexpr uint32_t kTrainingHintCheckpoint = 0x0E047120;
inline constexpr uint32_t kTrainingHintCheckpointOwner = 0x0E047121;

// The yard's floor: x -20..-8, y -1..9, its top the main floor's. North of
// it lies the drop's pit: the way in is from the rewind yard, west.
inline constexpr std::array<float, 3> kTrainingHintFloorCentre{-14.0f, 4.0f, kTrainingFloorZ - 0.5f};
inline constexpr std::array<float, 3> kTrainingHintFloorHalf{6.0f, 5.0f, 0.5f};
inline constexpr std::array<float, 3> kTrainingHintZoneCentre{-12.0f, 3.0f, kTrainingFloorZ + 1.0f};
inline constexpr std::array<float, 3> kTrainingHintZoneHalf{1.5f, 1.5f, 1.0f};
inline constexpr std::array<float, 3> kTrainingHintSecondZoneCentre{-17.5f, 1.5f, kTrainingFloorZ + 1.0f};
inline constexpr std::array<float, 3> kTrainingHintSecondZoneHalf{1.5f, 1.5f, 1.0f};
inline constexpr std::array<float, 3> kTrainingHintSaveCentre{-17.0f, 7.0f, kTrainingFloorZ + 0.9f};
inline constexpr std::array<float, 3> kTrainingHintSaveHalf{1.2f, 1.2f, 1.0f};
inline constexpr std::array<float, 3> kTrainingHintCheckpointCentre{-13.5f, 7.0f, kTrainingFloorZ + 0.9f};
inline constexpr std::array<float, 3> kTrainingHintCheckpointHalf{0.8f, 0.8f, 1.0f};
// A second save point, east of the checkpoint by the yard's north side, off
// the ways across the yard: it takes the yard's own checkpoint (number 2),
// so a load of its save starts him there.
inline constexpr uint32_t kTrainingHintSecondSavePoint = 0x0E074800;
inline constexpr uint32_t kTrainingHintSecondSaveOwner = 0x0E074801;
inline constexpr int32_t kTrainingHintCheckpointNumber = 2;
inline constexpr std::array<float, 3> kTrainingHintSecondSaveCentre{-11.0f, 7.8f, kTrainingFloorZ + 0.9f};
inline constexpr std::array<float, 3> kTrainingHintSecondSaveHalf{0.6f, 0.6f, 1.0f};
inline constexpr TrainingColour kTrainingHintFloorColour{0x88, 0x60, 0x40};
inline constexpr TrainingColour kTrainingHintZoneColour{0x30, 0x50, 0x30};
inline constexpr TrainingColour kTrainingHintSaveColour{0xC0, 0xC0, 0xF0};
// What the hint manager colours its text and its shadow.
inline constexpr TrainingColour kTrainingHintTextColour{0x5F, 0x70, 0x78};
// The floor's five files, three patches of three, and the font's four.
inline constexpr size_t kTrainingHintYardFileCount = 5 + 3 * 3 + 4;

// Adds the floor (its collision box of the material given), the patches,
// the font and the text object, and gives the hint manager (already in the
// world) the text object as its visual.
void AddTrainingHintYard(BigFileWriter& writer, UniverseWorld& world, uint32_t materialTable, uint32_t floorMaterial);
} // namespace fix
