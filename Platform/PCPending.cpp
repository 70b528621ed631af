// The input devices come with the PC layer's input: until then no button is
// bound, so none has a text.
#include "PCInput.h"

const char* PCInput_GetButtonText(uint32_t)
{
    return "";
}

// No movie plays until the movie player exists.
#include "PCVideo.h"
int32_t VIDEO_gi_Playing = 0;
