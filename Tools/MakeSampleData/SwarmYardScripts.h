// The bat swarm's scripted objects of its world list.
#pragma once

#include "SampleTraining.h"

#include <vector>

void AddSwarmYardScripts(std::vector<fix::TrainingScript>& scripts);
