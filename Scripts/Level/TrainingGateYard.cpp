// The starts of the Training world's gate-yard areas 7200 and 7300, of the
// west yard's 2500 and of the fight area's S198 and 2200: each enters on its
// first frame (the world has no area loading) and stops its track.
#include "AIcontext.h"
#include "AIfunctions_ai.h"
#include "AIinterp.h"
#include "IOManager.h"
#include "LevelKeys.h"
#include "SCRresolve.h"

namespace
{
int32_t EnterOnce(int32_t (*enter)())
{
    const int32_t code = enter();
    return code == AI_C_Code_CompiledEnd ? AI_AITrackCurStop() : code;
}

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

int32_t TrainingArea2500_Start()
{
    return EnterOnce(EventScript2500_Register);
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
