// Doubles of the sound binding for this program: what is played, stopped,
// listened to and registered is written to one log.
#pragma once

#include <string>

#include "Math/MATHstruct.h"

struct SoundLog
{
    std::string text;
    MATH_tdst_Vector listener{100, 100, 100};
    bool refuse = false;
    bool keepLists = true;
};
extern SoundLog g_sound;
