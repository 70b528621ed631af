// The trap yard of the "Training" world, south of the walkway in the
// middle: an upper floor that ends in a ledge over a lower one, a box
// beside the ledge that the hero pushes over it, and below it a jar his
// sword breaks and a blade trap across the way west. The trap, the
// jar and the box are scripted volumes; this gives them their looks, their
// collision and their zones.
#pragma once

#include "BigFileWriter.h"
#include "SampleTraining.h"
#include "UniverseWriter.h"

#include <array>
#include <cstdint>

namespace fix
{
// The floors (their files at key + 1..5).
inline constexpr uint32_t kTrainingTrapYardFloor = 0x0E056000;
inline constexpr uint32_t kTrainingTrapYardLowFloor = 0x0E056010;
// The trap, the jar and the box: their look at key + 1..3, collision at
// + 4, + 5, zones at + 6, + 7.
inline constexpr uint32_t kTrainingYardTrap = 0x0E056020;
inline constexpr uint32_t kTrainingYardJar = 0x0E056030;
inline constexpr uint32_t kTrainingLedgeBox = 0x0E056040;
// The owner keys they keep their state under.
inline constexpr uint32_t kTrainingYardTrapOwner = 0x0E056050;
inline constexpr uint32_t kTrainingYardJarOwner = 0x0E056051;
inline constexpr uint32_t kTrainingLedgeBoxOwner = 0x0E056052;

// The camera zone over the lower floor (its script's files after it).
inline constexpr uint32_t kTrainingTrapYardCameraZone = 0x0E07E040;

// The upper floor: x -8..8, y 13..19, its top the main floor's; the lower
// one beyond the ledge at y 19, a metre and a half down.
inline constexpr float kTrainingTrapYardLedgeY = 19.0f;
inline constexpr float kTrainingTrapYardDrop = 1.5f;
inline constexpr std::array<float, 3> kTrainingTrapYardFloorCentre{0.0f, 16.0f, kTrainingFloorZ - 0.5f};
inline constexpr std::array<float, 3> kTrainingTrapYardFloorHalf{8.0f, 3.0f, 0.5f};
inline constexpr std::array<float, 3> kTrainingTrapYardLowFloorCentre{0.0f, 22.0f,
                                                                      kTrainingFloorZ - kTrainingTrapYardDrop - 0.5f};
inline constexpr std::array<float, 3> kTrainingTrapYardLowFloorHalf{8.0f, 3.0f, 0.5f};
// The blade on the lower floor: a bar along y at the height of his chest,
// across the way west from the jar, its hurt zone from the floor up to its
// top.
inline constexpr float kTrainingTrapYardLowZ = kTrainingFloorZ - kTrainingTrapYardDrop;
inline constexpr std::array<float, 3> kTrainingYardTrapAt{-6.0f, 22.5f, kTrainingTrapYardLowZ + 1.0f};
inline constexpr std::array<float, 3> kTrainingYardTrapHalf{0.15f, 1.3f, 1.0f};
// The jar on the lower floor, east of the trap and clear of where the box
// lands; low, so that his blade's wall test takes its top for the floor
// (any other surface half a metre over his feet stops a blow).
inline constexpr std::array<float, 3> kTrainingYardJarAt{1.5f, 22.5f, kTrainingTrapYardLowZ + 0.2f};
inline constexpr std::array<float, 3> kTrainingYardJarHalf{0.3f, 0.3f, 0.2f};
// The box, a metre cube, its south face a tenth of a metre short of the
// ledge; its handle along the top of its north face.
inline constexpr std::array<float, 3> kTrainingLedgeBoxAt{-1.5f, 18.4f, kTrainingFloorZ + 0.5f};
inline constexpr std::array<float, 3> kTrainingLedgeBoxHalf{0.5f, 0.5f, 0.5f};
inline constexpr TrainingColour kTrainingTrapYardFloorColour{0x78, 0x68, 0x58};
inline constexpr TrainingColour kTrainingTrapYardLowFloorColour{0x48, 0x40, 0x38};
inline constexpr TrainingColour kTrainingYardTrapColour{0xE8, 0xE8, 0xF8};
// Told apart from every colour the yard shows, the cubes at the hero's
// feet too: a shot showing the jar after its break would be mistaken.
inline constexpr TrainingColour kTrainingYardJarColour{0x80, 0xE0, 0xA0};
static_assert(TrainingColoursApart(kTrainingYardJarColour, kTrainingPlaceholderColour) &&
              TrainingColoursApart(kTrainingYardJarColour, kTrainingHeroColour));
inline constexpr TrainingColour kTrainingLedgeBoxColour{0x30, 0xC8, 0xC8};
// The floors' five files each, five for each object and two zone files for
// each.
inline constexpr size_t kTrainingTrapYardFileCount = 5 + 5 + 5 * 3 + 2 * 3;

// Adds the floors (their collision boxes of the material given) and gives
// the trap, the jar and the box (already in the world) their looks,
// collision and zones.
void AddTrainingTrapYard(BigFileWriter& writer, UniverseWorld& world, uint32_t materialTable, uint32_t floorMaterial);
} // namespace fix
