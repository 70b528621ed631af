// The level objects of the "Training" world: the IO manager, the
// pulse-request object and a rewind trigger.
#pragma once

#include "SampleTraining.h"

#include <cstdint>
#include <vector>

namespace fix
{
inline constexpr uint32_t kTrainingRewindTrigger = 0x0E00A0C4;

// The scripts of the level objects (made where the script models are known:
// the sample data tool).
std::vector<TrainingScript> TrainingLevelScripts();
} // namespace fix
