// What the binding asks of the sound engine's project, data directories,
// banks and maps.
#pragma once

#include "sndbank.h"
#include "snddir.h"
#include "sndmap.h"
#include "sndproj.h"
