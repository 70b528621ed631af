// The sample's areas 1400 and S163 in the north-east yard. The Training
// world has no area loading: each enters on the first frame, once the hero
// and the companion are registered, and then takes its messages.
#include "AIcompiled.h"
#include "AIcontext.h"
#include "AIfunctions_ai.h"
#include "AIinterp.h"
#include "LevelKeys.h"

namespace
{
// Enters on the first pass; the message track (and the update track, when
// the area has one) run from the next frame on.
int32_t EnterThenListen(int32_t (*enter)(), uint32_t messages, uint32_t update)
{
    const int32_t code = enter();
    if (code != AI_C_Code_CompiledEnd)
        return code;
    if (update)
        AI_AITrackSet(2, AI_pst_FunctionOfKey(update));
    AI_AITrackSet(1, AI_pst_FunctionOfKey(messages));
    return AI_AITrackCurStop();
}
} // namespace

int32_t TrainingArea1400_Start()
{
    return EnterThenListen(EventScript1400_Register, Level_C_Key_EventScript1400_Messages, 0);
}

int32_t TrainingAreaS163_Start()
{
    return EnterThenListen(EventScript_S163_Register, Level_C_Key_EventScript_S163_Messages,
                           Level_C_Key_EventScript_S163_Update);
}
