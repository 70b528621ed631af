// The flyer yard of the "Training" world, east of the walkway's east end
// (x 20..32, y 1..21): a floor of its own, a sector across the way in that
// starts a spawner of three flyers, and the flyer it copies. The flyers
// come from three spots high over the yard's east side, strung on a flight
// network of their own, circle to their place by him and dive at him in
// turn. The template (a scripted volume, kept under the floor) gets here
// its look: a small animated body of one colour with wings, a kit whose
// actions all play once, and the zone the hero's blows meet.
#pragma once

#include "BigFileWriter.h"
#include "SampleTraining.h"
#include "UniverseWriter.h"

#include <array>
#include <cstdint>

namespace fix
{
inline constexpr uint32_t kTrainingFlyerYardFloor = 0x0E068000;
inline constexpr uint32_t kTrainingFlyerSpots[3] = {0x0E068010, 0x0E068011, 0x0E068012};
inline constexpr uint32_t kTrainingFlyerNetwork = 0x0E068018;
inline constexpr uint32_t kTrainingFlyerTemplate = 0x0E068020;
// The dissolving copy a flyer brought down by a stun and struck again
// leaves behind: the flyer's look without its zone.
inline constexpr uint32_t kTrainingFlyerCorpse = 0x0E068021;
inline constexpr uint32_t kTrainingFlyerSpawner = 0x0E068300;
inline constexpr uint32_t kTrainingFlyerSector = 0x0E068301;
inline constexpr uint32_t kTrainingFlyerSectorOwner = 0x0E068302;
inline constexpr uint32_t kTrainingFlyerSpawnerOwner = 0x0E068303;
// A power font across the walkway short of the yard, where the yard's start
// puts him: it fills his power, without which his power item's strikes do
// not stun.
inline constexpr uint32_t kTrainingFlyerFont = 0x0E068304;

// The floor's top is the main floor's; it meets the walkway at x 20.
inline constexpr std::array<float, 3> kTrainingFlyerYardCentre{26.0f, 11.0f, kTrainingFloorZ - 0.5f};
inline constexpr std::array<float, 3> kTrainingFlyerYardHalf{6.0f, 10.0f, 0.5f};
// The sector across the way in, a stride into the yard.
inline constexpr std::array<float, 3> kTrainingFlyerSectorCentre{22.0f, 11.0f, kTrainingFloorZ + 0.9f};
inline constexpr std::array<float, 3> kTrainingFlyerSectorHalf{0.25f, 9.5f, 1.0f};
inline constexpr std::array<float, 3> kTrainingFlyerFontCentre{14.0f, 11.0f, kTrainingFloorZ + 0.5f};
inline constexpr std::array<float, 3> kTrainingFlyerFontHalf{1.0f, 2.0f, 1.0f};
// The spots high over the yard's east side, north to south.
inline constexpr std::array<float, 3> kTrainingFlyerSpotsAt[3] = {{30.0f, 5.0f, kTrainingFloorZ + 3.0f},
                                                                  {30.5f, 11.0f, kTrainingFloorZ + 4.0f},
                                                                  {30.0f, 17.0f, kTrainingFloorZ + 3.0f}};
// Where the template waits, under the yard's floor.
inline constexpr std::array<float, 3> kTrainingFlyerTemplateAt{26.0f, 11.0f, -20.0f};
inline constexpr std::array<float, 3> kTrainingFlyerCorpseAt{26.0f, 13.0f, -20.0f};

inline constexpr TrainingColour kTrainingFlyerYardColour{0x50, 0x5C, 0x70};
inline constexpr TrainingColour kTrainingFlyerColour{0xFF, 0xB0, 0x00};
// The body: half its length along its sight, its wings' half span, height.
inline constexpr float kTrainingFlyerHalfLength = 0.35f;
inline constexpr float kTrainingFlyerHalfSpan = 0.8f;
inline constexpr float kTrainingFlyerHeight = 0.35f;
// How long each of its actions plays, in frames of 60 a second.
inline constexpr uint16_t kTrainingFlyerActionFrames = 30;
// The kit's numbers: 0 to this one.
inline constexpr uint32_t kTrainingFlyerLastAction = 40;

// Floor 5; the network, its list and three link tables 5; the look 3; the
// kit, its one action and track 3; the bones' ids 1; the body zone 2.
inline constexpr size_t kTrainingFlyerYardFileCount = 5 + 5 + 3 + 3 + 1 + 2;

// Adds the floor, the spots and their network, and furnishes the template
// and the copy's template (their skeletons go in the universe's groups).
void AddTrainingFlyerYard(BigFileWriter& writer, UniverseFiles& universe, UniverseWorld& world, uint32_t materialTable,
                          uint32_t floorMaterial);
} // namespace fix
