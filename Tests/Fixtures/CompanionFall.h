// The companion's fall: a world list over the Training world that brings the
// hero into the gate yard facing its north edge and puts her a metre past
// that edge, over nothing: she falls into the death trap under the floors.
// What her death then gives (the death menu, and Retry starting the list
// again with her back on the floor) is what the list is for.
#pragma once

#include "SampleTraining.h"
#include "TrainingGateYard.h"
#include "YardStart.h"

namespace fix
{
inline constexpr char kCompanionFallName[] = "CompanionFall";
// The hero 2.5 m short of the gate yard's north edge, facing it.
inline constexpr YardStart kCompanionFallStart{0x0E095000,
                                               kCompanionFallName,
                                               {0.0f, kTrainingYardFloorCentre[1] - kTrainingYardFloorHalf[1] + 2.5f,
                                                kTrainingFloorZ},
                                               0.0f,
                                               {0.0f, kTrainingYardFloorCentre[1], kTrainingFloorZ + 2.0f},
                                               {8.0f, 6.0f, 3.0f}};
// Where she is put, ahead of him: a metre past the edge, at the floor's
// height.
inline constexpr float kCompanionFallAhead = 3.5f;
// The key under which the start point keeps that it has put her there: only
// the game's first start does, and a Retry leaves her where the restart puts
// her (a key of the list's that names no file).
inline constexpr uint32_t kCompanionFallOnceOwner = kCompanionFallStart.ListKey + 5;
} // namespace fix
