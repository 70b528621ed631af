// The sample's pole yard world list, with its scripted objects: the swing
// pole, the hero's start point and a camera zone over the yard.
#pragma once

#include "BigFileWriter.h"
#include "UniverseWriter.h"

void AddSamplePoleYard(fix::BigFileWriter& writer, fix::UniverseFiles& universe);
