// The sample's start of the area script 1100: the Training world has no
// area loading, so the area enters on its first frame, once every main
// actor has registered, and the track then stops.
#include "AIfunctions_ai.h"
#include "AIinterp.h"
#include "LevelKeys.h"

int32_t TrainingArea1100_Start()
{
    const int32_t code = EventScript1100_Register();
    return code == AI_C_Code_CompiledEnd ? AI_AITrackCurStop() : code;
}
