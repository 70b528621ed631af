// The sample's boss room world list, with the behaviour models of its
// objects: the villain, the template of his fighting copies and their
// summoner, their drone manager and its mark, the hero's start point and
// the villain's voice list.
#pragma once

#include "BigFileWriter.h"
#include "SampleTraining.h"
#include "UniverseWriter.h"

#include <array>
#include <cstdint>

void AddSampleBossRoom(fix::BigFileWriter& writer, fix::UniverseFiles& universe);

// A start point of another world list over the Training level, at `at`:
// the room's placing routine puts the hero there, facing as the point does,
// once the level's start checkpoint has placed him.
fix::TrainingScript HeroStartPointScript(uint32_t key, const std::array<float, 3>& at);
