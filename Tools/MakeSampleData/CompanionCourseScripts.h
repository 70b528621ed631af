// The sample's companion course world list: the point that brings the hero
// and the companion onto the course, and the camera zone over it.
#pragma once

#include "BigFileWriter.h"
#include "UniverseWriter.h"

void AddSampleCompanionCourse(fix::BigFileWriter& writer, fix::UniverseFiles& universe);
