// Private to the camera routines: what the fight framing's files share.
#pragma once

#include <cstdint>

// Hero states during which the fight keeps its settings and its aim height.
bool Camera_b_HeroHoldsSettings(int32_t state);
