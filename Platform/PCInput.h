// The input services of the PC layer that other subsystems read.
#pragma once

#include <cstdint>

// The display text of the button bound to the input action that the
// character names; never null.
const char* PCInput_GetButtonText(uint32_t character);
