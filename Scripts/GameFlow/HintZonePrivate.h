// Private to the hint zone states: the running zone, the hero's presence in
// it and the exits every state shares.
#pragma once

#include "AIcontext.h"
#include "AIinterp.h"
#include "HintPrivate.h"

// Go on with the track (as an int, to sit beside the stop codes).
inline constexpr int32_t HintZone_C_Go = AI_C_Code_CompiledEnd;

struct HintZone_tdst_Run
{
    OBJ_tdst_GameObject* pst_Zone;
    char* pc_Vars; // null when the zone's buffer does not hold the zone's variables
};
HintZone_tdst_Run HintZone_st_Current();

// The hero's position lies inside the zone's bounding volume.
bool HintZone_b_HeroInside(OBJ_tdst_GameObject* zone);
// Back to the waiting state when the hero is outside.
int32_t HintZone_Leave(OBJ_tdst_GameObject* zone);
// Back to the waiting state at once.
int32_t HintZone_BackToWaiting();
// The zone's first-frame timer: 76 := now and 12 := 1 on the first frame.
void HintZone_StartTimer(char* v);
// The zone's timer has run at least the seconds.
bool HintZone_b_Elapsed(char* v, float seconds);
