// Operations of the PC layer that are not built yet.
#include "PCApp.h"
#include "PCMovie.h"

// Set by a fatal start-up or device failure; none can happen yet.
int32_t PCApp_ErrorCode = 0;

// The movie player does not exist: no movie is ever active.
bool VIDEO_IsActive()
{
    return false;
}
bool VIDEO_IsDrivenByThread()
{
    return false;
}
void VIDEO_Update() {}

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
