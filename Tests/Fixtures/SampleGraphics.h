// The graphics of the sample universe: geometry objects in its first world,
// with their geometries, materials and textures.
#pragma once

#include "BigFileWriter.h"
#include "UniverseWriter.h"

namespace fix
{
// A textured quad, a coloured cube with two materials and a strip of sprites,
// added to the first world of the universe.
void AddSampleGraphicsObjects(UniverseFiles& universe);
// Their geometry, material, multi-material and texture files.
void AddSampleGraphicsFiles(BigFileWriter& writer);
// How many files AddSampleGraphicsFiles adds.
size_t SampleGraphicsFileCount();
} // namespace fix
