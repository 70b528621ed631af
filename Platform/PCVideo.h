// Movie playback of the PC layer, as other subsystems see it.
#pragma once

#include <cstdint>

// Non-zero while a movie plays.
extern int32_t VIDEO_gi_Playing;
