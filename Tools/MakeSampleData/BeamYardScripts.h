// The sample's beam yard world list, with its scripted objects: the hero's
// start point and a camera zone over the yard.
#pragma once

#include "BigFileWriter.h"
#include "UniverseWriter.h"

void AddSampleBeamYard(fix::BigFileWriter& writer, fix::UniverseFiles& universe);
