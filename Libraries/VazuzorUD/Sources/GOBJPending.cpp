// Particle generators are built by a later issue. Until then their rows keep
// the defaults: such a resource loads as an empty object of type 0.
#include "GOBJtypes.h"
#include "VISstruct.h"

void GOBJ_RegisterParticles() {}
