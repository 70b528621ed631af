// The sample's arena, a world list over the Training level and the boss
// room: a bird group and a flock of bats join the villain's fight.
#pragma once

#include "BigFileWriter.h"
#include "SampleTraining.h"
#include "UniverseWriter.h"

void AddSampleArena(fix::BigFileWriter& writer, fix::UniverseFiles& universe);

// The watch on the villain that opens him to the hero's blows (its own
// file: the villain's variable tables and the flyer's share names).
fix::TrainingScript ArenaWatchScript();
