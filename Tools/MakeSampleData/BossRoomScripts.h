// The sample's boss room world list, with the behaviour models of its
// objects: the villain, his two fighting copies, their drone manager, the
// hero's start point and the villain's voice list.
#pragma once

#include "BigFileWriter.h"
#include "UniverseWriter.h"

void AddSampleBossRoom(fix::BigFileWriter& writer, fix::UniverseFiles& universe);
