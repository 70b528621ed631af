// The sample's flow commands on the companion's command interface.
#include "TrainingCommands.h"

#include "AIcontext.h"
#include "AIfunctions_ino.h"
#include "AIinterp.h"
#include "AIobject.h"
#include "CompanionProcs.h"
#include "LevelKeys.h"
#include "ObjectVars.h"
#include "Ptr32.h"

int32_t TrainingCommands_Main()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    if (!self || !AI_INOIsJustPressed(0, TrainingCommands_C_GoToAction))
        return AI_C_Code_CompiledEnd;
    const auto* target = GameFlow_pObjectVar<Ptr32<OBJ_tdst_GameObject>>(self, TrainingCommandsVar("mo_GoToTarget"));
    OBJ_tdst_GameObject* companion = AI_gapst_MainActors[1];
    // Without a target the command would only stop her following.
    if (target && target->Get() && companion)
        fn_GoToObject(companion, target->Get());
    return AI_C_Code_CompiledEnd;
}
