// The sample's light-beam room: the hero's turn of a carrier and the
// receiver's door.
#include "TrainingBeamControls.h"

#include "AIcontext.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_ino.h"
#include "AIfunctions_msg.h"
#include "AIfunctions_obj.h"
#include "AIinterp.h"
#include "AItime.h"
#include "AreaProcs.h"
#include "DoorVars.h"
#include "LevelKeys.h"
#include "Puzzles/LightBeamPuzzle.h"
#include "OwnerKeyState.h"
#include "Puzzles/PuzzlePrivate.h"

#include <algorithm>
#include <cmath>

namespace
{
// More steps than a saved word of this room could mean.
constexpr int32_t c_MostSteps = 1024;

float* TurnerVar(OBJ_tdst_GameObject* self, std::string_view name)
{
    return LEV_pf_Var(self, SCR_Var(TrainingBeamTurner_Vars, name).ul_Offset);
}

bool HeroWithin(OBJ_tdst_GameObject* self, float reach)
{
    OBJ_tdst_GameObject* hero = AI_AIGetMainActor(0);
    if (!hero)
        return false;
    MATH_tdst_Vector a, b;
    AI_OBJGetPos(hero, &a);
    AI_OBJGetPos(self, &b);
    // Level distance: his origin is at his feet, the carrier's at its middle.
    return std::hypot(a.x - b.x, a.y - b.y) <= reach;
}
} // namespace

int32_t TrainingBeamTurner_Main()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    float* reach = self ? TurnerVar(self, "mf_Reach") : nullptr;
    float* step = self ? TurnerVar(self, "mf_Step") : nullptr;
    float* speed = self ? TurnerVar(self, "mf_TurnSpeed") : nullptr;
    float* left = self ? TurnerVar(self, "mf_Left") : nullptr;
    int32_t* steps = self ? LEV_pi_Var(self, TrainingBeamTurnerVar("mi_Steps").ul_Offset) : nullptr;
    int32_t* owner = self ? LEV_pi_Var(self, TrainingBeamTurnerVar("mk_owner").ul_Offset) : nullptr;
    int32_t* restored = self ? LEV_pi_Var(self, TrainingBeamTurnerVar("mi_Restored").ul_Offset) : nullptr;
    if (!reach || !step || !speed || !left || !steps || !owner || !restored)
        return AI_C_Code_CompiledEnd;
    // A game loaded (or a world started again) finds the carrier as its data
    // places it: the steps of the saved word are turned again at once, so
    // that the beams fall as they did when it was saved.
    // No key (data that sets none leaves 0 or -1): nothing kept.
    const bool keeps = *owner != 0 && *owner != IO_C_NoOwnerKey;
    if (!*restored)
    {
        *restored = 1;
        int32_t saved = 0;
        if (keeps && LP_b_ReadWord(self, *owner, &saved) && saved > 0 && saved <= c_MostSteps)
        {
            AI_OBJRotateZ(self, *step * static_cast<float>(saved - *steps));
            *steps = saved;
        }
    }
    // A press while a turn is under way is not stored: one press, one step.
    if (*left == 0.0f && AI_INOIsJustPressed(0, TrainingBeam_C_TurnAction) && HeroWithin(self, *reach))
    {
        *left = *step;
        *steps = std::min(*steps + 1, c_MostSteps);
        if (keeps)
            LP_b_SaveWord(self, *owner, *steps);
    }
    if (*left == 0.0f)
        return AI_C_Code_CompiledEnd;
    // Without a speed the step is taken at once.
    const float most = *speed > 0.0f ? *speed * AI_TIMEGetObjectFrameTime() : std::fabs(*left);
    const float turn = std::copysign(std::min(std::fabs(*left), most), *left);
    AI_OBJRotateZ(self, turn);
    *left = std::fabs(*left - turn) < 1e-6f ? 0.0f : *left - turn;
    return AI_C_Code_CompiledEnd;
}

int32_t TrainingBeamDoor_Init()
{
    if (OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject)
        AI_MSGAddMessageBox(self);
    return AI_C_Code_CompiledEnd;
}

int32_t TrainingBeamDoor_Messages()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    if (!self)
        return AI_C_Code_CompiledEnd;
    OBJ_tdst_GameObject* door = LEV_pst_VarObject(self, SCR_Var(TrainingBeamDoor_Vars, "mo_Door").ul_Offset);
    while (AI_MSGGetCount(self) > 0)
    {
        const AI_tdst_Message m = *AI_MSGPop(self);
        // The puzzle's on and off; anything else is no order to the door.
        if (!door || (m.i_Type != Beam_C_MsgOn && m.i_Type != Beam_C_MsgOff))
            continue;
        AI_tdst_Message order;
        AI_MSGClear(self, &order);
        order.i_Type = 2;
        order.i_Id = m.i_Type == Beam_C_MsgOn ? Door_C_IdOpen : Door_C_IdClose;
        AI_MSGSend(door, &order);
    }
    return AI_C_Code_CompiledEnd;
}
