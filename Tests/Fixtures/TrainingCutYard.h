// The cut yard: a world list over the Training level ("CutYard") where one
// SornMan of the spawner's kind (its body, and the copy its cut leaves)
// stands on the walkway a few metres ahead of the hero, who starts in the
// flyer yard's power font. With his power on, a power strike stuns it and
// the next one cuts it in two. Its life is not counted in armour: the stun
// empties the armour, which would make that next strike lethal instead.
#pragma once

#include "SampleTraining.h"
#include "YardStart.h"

#include <array>
#include <cstdint>

namespace fix
{
// Where the flyer yard's start puts him (in the font), facing east; the view
// over the walkway ahead.
inline constexpr YardStart kCutYardStart{0x0E094000,
                                         "CutYard",
                                         {14.0f, 11.0f, kTrainingFloorZ},
                                         1.5707964f,
                                         {18.0f, 11.0f, kTrainingFloorZ + 2.0f},
                                         {8.0f, 8.0f, 3.0f}};
// The spawner of its one SornMan, the sector round his start that switches
// it on, their save records, the SornMan it copies (under the floor) and
// the spot it stands at.
inline constexpr uint32_t kCutYardSpawner = 0x0E094040;
inline constexpr uint32_t kCutYardSpawnerOwner = 0x0E094041;
inline constexpr uint32_t kCutYardSector = 0x0E094042;
inline constexpr uint32_t kCutYardSectorOwner = 0x0E094043;
inline constexpr uint32_t kCutYardSornMan = 0x0E094044;
inline constexpr uint32_t kCutYardSpot = 0x0E094045;
// The body's files, kit and skeleton, and the body zone's two files.
inline constexpr uint32_t kCutYardBodyFiles = 0x0E094080;
inline constexpr uint32_t kCutYardBodyKit = 0x0E094090;
inline constexpr uint32_t kCutYardBodySkeleton = 0x0E0940A0;
inline constexpr uint32_t kCutYardZoneFiles = 0x0E0940C0;
// Its body box (map, box) and the box's material table: the hero's line of
// sight to a foe meets collision maps only.
inline constexpr uint32_t kCutYardBoxFiles = 0x0E0940C2;
inline constexpr uint32_t kCutYardMaterialTable = 0x0E0940C4;

inline constexpr std::array<float, 3> kCutYardSornManAt{14.0f, 13.0f, -20.0f};
// Four and a half metres ahead of him, on the walkway short of the flyer
// yard's sector.
inline constexpr std::array<float, 3> kCutYardSpotAt{18.5f, 11.0f, kTrainingFloorZ};
// Across the font, where he starts.
inline constexpr std::array<float, 3> kCutYardSectorCentre{14.0f, 11.0f, kTrainingFloorZ + 0.9f};
inline constexpr std::array<float, 3> kCutYardSectorHalf{0.75f, 2.0f, 1.0f};
} // namespace fix
