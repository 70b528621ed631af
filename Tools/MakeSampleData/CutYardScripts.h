// The cut yard's scripted objects (its world list over the Training level):
// the spawner of its one SornMan, the SornMan it copies and the sector that
// switches it on.
#pragma once

#include "BigFileWriter.h"
#include "SampleTraining.h"
#include "UniverseWriter.h"

#include <vector>

void AddCutYardScripts(std::vector<fix::TrainingScript>& scripts);
// Gives the yard's world (made by AddYardStart with those scripts) the
// SornMan's body and body zone, and the spot it is made at.
void FurnishCutYard(fix::BigFileWriter& writer, fix::UniverseFiles& universe, fix::UniverseWorld& world);
