// The companion's and her side objects' models in the Training list.
#pragma once

#include "SampleTraining.h"

#include <vector>

void AddTrainingCompanionScripts(std::vector<fix::TrainingScript>& scripts);
