// The starts of the Training world's gate-yard areas 7200 and 7300 and of
// the west yard's 2500: each
// enters on its first frame (the world has no area loading) and stops its
// track.
#include "AIfunctions_ai.h"
#include "AIinterp.h"
#include "LevelKeys.h"

namespace
{
int32_t EnterOnce(int32_t (*enter)())
{
    const int32_t code = enter();
    return code == AI_C_Code_CompiledEnd ? AI_AITrackCurStop() : code;
}
} // namespace

int32_t TrainingArea7200_Start()
{
    return EnterOnce(EventScript7200_Register);
}

int32_t TrainingArea7300_Start()
{
    return EnterOnce(EventScript7300_Register);
}

int32_t TrainingArea2500_Start()
{
    return EnterOnce(EventScript2500_Register);
}
