// The save-point vision trigger's own steps: the checkpoint its vision
// plays, and the save it asks for at the end.
#pragma once

#include "SCRvars.h"

#include <cstdint>

struct OBJ_tdst_GameObject;

inline constexpr SCR_tdst_Var VisionTrigger_Vars[] = {
    {"mi_MessageFilter", 0, SCR_C_Int},
    {"mi_SavePointNumber", 4, SCR_C_Int},
    {"mi_SavePointGroup", 8, SCR_C_Int},
    {"mi_SequenceState", 12, SCR_C_Int},
    {"mo_Checkpoint", 16, SCR_C_Object},
};
static_assert(!SCR_b_VarsOverlap(VisionTrigger_Vars), "two vision trigger variables share bytes");

// Runs the action of the trigger's checkpoint sector again (a sector of
// another world is reported and still replayed).
void fn_StartVisionSequence(OBJ_tdst_GameObject* trigger);
// Tells the Global of the save request and opens the save-game box of the
// trigger's save point.
void fn_RequestVisionSave(OBJ_tdst_GameObject* trigger);

// 1 once the trigger's sequence has finished (state 9).
void fn_bIsVisionFinished(OBJ_tdst_GameObject* trigger, int32_t* out);
// Arms the trigger again for its next message.
void fn_RearmVision(OBJ_tdst_GameObject* trigger);

// The trigger's sequence states.
enum : int32_t
{
    VisionTrigger_C_Armed = 1,
    VisionTrigger_C_Waiting = 8,
    VisionTrigger_C_Finished = 9,
};
// The extended flag the set-up and the end of the sequence set.
inline constexpr int32_t VisionTrigger_C_ExtFlag = 0x4000;
