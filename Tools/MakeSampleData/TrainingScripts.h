// The behaviour models the sample gives the Training list's objects: the
// hero, the sector manager and two sectors.
#pragma once

#include "SampleTraining.h"

#include <vector>

std::vector<fix::TrainingScript> TrainingScripts();
// The interactive objects' models: the lever and its door, the plate and
// its door.
std::vector<fix::TrainingScript> TrainingObjectScripts();
