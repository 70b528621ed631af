// The second half a Training spawner SornMan leaves when it is cut in two:
// a body of the SornMan's shape and colour, with a kit and a skeleton of its
// own (bone 3 its pelvis, which the cut dissolves), kept under the floor
// beside the SornMan template. The cut copies it at the SornMan's place.
#pragma once

#include "BigFileWriter.h"
#include "TrainingCreatureLook.h"
#include "UniverseWriter.h"

#include <array>
#include <cstdint>

namespace fix
{
inline constexpr uint32_t kTrainingSpawnSornManCut = 0x0E045100;
inline constexpr std::array<float, 3> kTrainingSpawnSornManCutAt{7.0f, 20.0f, -20.0f};
// The copy plays its fall (actions 1 to 3 by the cut's kind) once.
inline constexpr uint32_t kTrainingSpawnSornManCutLastAction = 3;
inline constexpr uint32_t kTrainingSpawnSornManCutBones = 4;

inline constexpr size_t kTrainingSpawnerCutFileCount = kCreatureLookFileCount;

void AddTrainingSpawnerCut(BigFileWriter& writer, UniverseFiles& universe, UniverseWorld& world);
} // namespace fix
