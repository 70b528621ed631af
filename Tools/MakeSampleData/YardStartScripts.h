// World lists that start the hero at the way into one of the Training
// level's far yards (the flyer yard, the flock yard, the trap yard).
#pragma once

#include "BigFileWriter.h"
#include "UniverseWriter.h"

void AddSampleYardStarts(fix::BigFileWriter& writer, fix::UniverseFiles& universe);
