// Private to the hero's air routines: the landing heights and the catches
// and pushes they try.
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;

// A landing from higher than the fatal fall kills; from higher than the
// hard fall it hurts unless the hero rolls.
inline constexpr float Hero_f_FatalFall = 8.75f;
inline constexpr float Hero_f_HardFall = 6.25f;

// The ledge grab from the air (a ledge, beam or swing pole at the hands);
// 1 when a grab, beam entry, pillar catch or wall slam started.
int32_t fn_bTryCatchLedge(OBJ_tdst_GameObject* hero, int32_t* out);
// Pushes off a line event at the feet or an object touched through the
// report filter; 1 when pushed.
int32_t fn_bPushOffLineEvent(OBJ_tdst_GameObject* hero);
int32_t fn_bPushAwayFromObject(OBJ_tdst_GameObject* hero, int32_t reportFilter);

// The hands take the edge at the jump target (false: none there, the fall
// goes on); and the landing of a fall from the height, knocked back or not,
// in the air routine's full form or the alternate fall's reduced one.
bool Hero_b_ReachJumpTarget(OBJ_tdst_GameObject* hero, char* vars);
void Hero_LandFromFall(OBJ_tdst_GameObject* hero, char* vars, float fallHeight, bool knocked, bool alternate);
