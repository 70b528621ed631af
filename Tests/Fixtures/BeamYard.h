// The sample's beam yard: a world list of its own ("BeamYard") that loads
// the Training world for the hero, his camera and the level's managers,
// and a world of its own far south of Training's rooms: a floor, the point
// the hero starts from, ahead of it a beam to walk along and beyond that a
// wall with a narrow edge at its foot to edge along, and aside a column to
// catch and climb.
#pragma once

#include "BigFileWriter.h"
#include "SampleTraining.h"
#include "UniverseWriter.h"

#include <array>
#include <cstdint>
#include <vector>

namespace fix
{
inline constexpr uint32_t kBeamYardList = 0x0E075000;
inline constexpr uint32_t kBeamYardWorld = 0x0E075001;
inline constexpr char kBeamYardName[] = "BeamYard";

inline constexpr uint32_t kBeamYardFloor = 0x0E075010;
inline constexpr uint32_t kBeamYardBeam = 0x0E075020;
inline constexpr uint32_t kBeamYardWall = 0x0E075030;
inline constexpr uint32_t kBeamYardEdge = 0x0E075040;
inline constexpr uint32_t kBeamYardColumn = 0x0E075050;
inline constexpr uint32_t kBeamYardStart = 0x0E075060;
inline constexpr uint32_t kBeamYardCameraZone = 0x0E075070;

// The floor spans x -10..14, y 58..90, its top at Training's floor height.
inline constexpr std::array<float, 3> kBeamYardFloorCentre{2.0f, 74.0f, kTrainingFloorZ - 0.5f};
inline constexpr std::array<float, 3> kBeamYardFloorHalf{12.0f, 16.0f, 0.5f};
// The hero starts facing north (-y), the beam ahead.
inline constexpr std::array<float, 3> kBeamYardHeroAt{0.0f, 88.0f, kTrainingFloorZ};

// The beam: 0.3 m wide, 8 m long north-south (y 78..86), its top 0.4 m
// over the floor; its walking line runs along the middle of its top.
inline constexpr std::array<float, 3> kBeamYardBeamCentre{0.0f, 82.0f, kTrainingFloorZ + 0.2f};
inline constexpr std::array<float, 3> kBeamYardBeamHalf{0.15f, 4.0f, 0.2f};
inline constexpr uint32_t kBeamYardBeamFlags = 0x400;

// North of the beam, on his way on past it: a wall 3 m high (y 66..74)
// whose west face is at x 0.55, and along its foot a narrow edge 0.3 m deep
// and 0.4 m high; the edge's line runs along its outer top corner (x 0.25,
// a body's half-width beside his way), pointing away from the wall.
inline constexpr std::array<float, 3> kBeamYardWallCentre{0.8f, 70.0f, kTrainingFloorZ + 1.5f};
inline constexpr std::array<float, 3> kBeamYardWallHalf{0.25f, 4.0f, 1.5f};
inline constexpr std::array<float, 3> kBeamYardEdgeCentre{0.4f, 70.0f, kTrainingFloorZ + 0.2f};
inline constexpr std::array<float, 3> kBeamYardEdgeHalf{0.15f, 4.0f, 0.2f};
inline constexpr uint32_t kBeamYardEdgeFlags = 0x2;

// East of the beam: a square column 0.5 m across and 4 m high, of a material
// that tells the hero running into it that it can be caught; its object
// stands at its foot, and its climbing line runs up its axis from 0.5 m over
// the floor to its top.
inline constexpr std::array<float, 3> kBeamYardColumnCentre{9.0f, 82.0f, kTrainingFloorZ + 2.0f};
inline constexpr std::array<float, 3> kBeamYardColumnHalf{0.25f, 0.25f, 2.0f};
inline constexpr float kBeamYardColumnLineFoot = 0.5f;
inline constexpr uint32_t kBeamYardColumnFlags = 0x10;
inline constexpr uint32_t kBeamYardColumnMaterialFlags = 0x8;

inline constexpr TrainingColour kBeamYardFloorColour{0x48, 0x50, 0x40};
inline constexpr TrainingColour kBeamYardBeamColour{0x90, 0x50, 0x28};
inline constexpr TrainingColour kBeamYardWallColour{0x30, 0x40, 0xB0};
inline constexpr TrainingColour kBeamYardEdgeColour{0xD0, 0xD0, 0x30};
inline constexpr TrainingColour kBeamYardColumnColour{0x20, 0xB0, 0x90};

// Adds the list (named "BeamYard" in the world-list index), its world with
// the floor, the beam, the wall, the edge and the column, and the scripted
// objects (each an unseen volume) with their files.
void AddBeamYard(BigFileWriter& writer, UniverseFiles& universe, const std::vector<TrainingScript>& scripts);
} // namespace fix
