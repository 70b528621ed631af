// The second half a Training spawner SornMan leaves when it is cut in two:
// a body like the SornMan's (TrainingSornManBody), with a kit and a skeleton
// of its own (bone 3 its pelvis, which the cut dissolves), kept under the
// floor beside the SornMan template. The cut copies it at the SornMan's
// place. The template's own body is given here too.
#pragma once

#include "BigFileWriter.h"
#include "TrainingSornManBody.h"
#include "UniverseWriter.h"

#include <array>
#include <cstdint>

namespace fix
{
inline constexpr uint32_t kTrainingSpawnSornManCut = 0x0E045100;
inline constexpr std::array<float, 3> kTrainingSpawnSornManCutAt{7.0f, 20.0f, -20.0f};
// The copy plays its fall (actions 1 to 3 by the cut's kind) once.
inline constexpr uint32_t kTrainingSpawnSornManCutLastAction = 3;

// The template's body and the copy's.
inline constexpr size_t kTrainingSpawnerCutFileCount = 2 * kSornManBodyFileCount;

void AddTrainingSpawnerCut(BigFileWriter& writer, UniverseFiles& universe, UniverseWorld& world);
} // namespace fix
