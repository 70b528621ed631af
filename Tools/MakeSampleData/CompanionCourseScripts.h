// The sample's companion course world lists: the point that brings the hero
// and the companion onto each course, and the camera zone over it; and the
// companion's fight, with its sector, spawner and SornMan; and her fall.
#pragma once

#include "BigFileWriter.h"
#include "UniverseWriter.h"

void AddSampleCompanionCourse(fix::BigFileWriter& writer, fix::UniverseFiles& universe);
