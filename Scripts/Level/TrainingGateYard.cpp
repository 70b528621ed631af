// The starts of the Training world's gate-yard areas 7200 and 7300, of the
// west yard's 2500 and of the fight area's S198 and 2200: each enters on its
// first frame (the world has no area loading) and stops its track; 2500
// takes its messages a second later.
#include "AIcompiled.h"
#include "AIcontext.h"
#include "AIfunctions_ai.h"
#include "AIinterp.h"
#include "AItime.h"
#include "IOManager.h"
#include "LevelKeys.h"
#include "SCRresolve.h"

namespace
{
// The gate yard's areas take their events from the sectors' relays alone.
// Where a level loads one area world at a time, its areas share the IO
// manager's three links with the level's own; here every area is live at
// once, and theirs would take the last link the west yard's door needs to
// reach 2500 (a fourth is dropped).
int32_t EnterUnlinked(int32_t (*enter)())
{
    const int32_t code = enter();
    fn_UnlinkObject(SCR_pst_ObjectOfKey(IO_C_ManagerKey), AI_gpst_CurrentGameObject);
    return code == AI_C_Code_CompiledEnd ? AI_AITrackCurStop() : code;
}
} // namespace

int32_t TrainingArea7200_Start()
{
    return EnterUnlinked(EventScript7200_Register);
}

int32_t TrainingArea7300_Start()
{
    return EnterUnlinked(EventScript7300_Register);
}

// Where a level loads an area's world, the checkpoint has placed the
// companion and her first orders have run before the area's first pass.
// Here the area enters on the first frame (a second later its record no
// longer held the saved words) and takes messages, the first pass among
// them, a second later: a run taken up on the first frame teleported her
// while the checkpoint's orders still walked her from the place she left.
int32_t TrainingArea2500_Start()
{
    AI_tdst_Function* update = AI_pst_FunctionOfKey(Level_C_Key_EventScript2500_Update);
    if (!AI_AITrackIs(2, update))
    {
        const int32_t code = EventScript2500_Register();
        if (code != AI_C_Code_CompiledEnd)
            return code;
        AI_AITrackSet(2, update);
        return AI_TIMEWait(1.0f);
    }
    AI_AITrackSet(1, AI_pst_FunctionOfKey(Level_C_Key_EventScript2500_Messages));
    return AI_AITrackCurStop();
}

// The fight area's two take their events from relays alone, as the gate
// yard's do.
int32_t TrainingAreaS198_Start()
{
    return EnterUnlinked(EventScript_S198_Register);
}

int32_t TrainingArea2200_Start()
{
    return EnterUnlinked(EventScript2200_Register);
}
