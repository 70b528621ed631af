// The combat-list object, the stop of a small level model and the
// message-box routine that two models share. The small models' other
// routines are routines of the models they are: the first is the
// Actor_Manager (its start the corpse copy's restart), the second the
// proximity animator and its combat-list neighbour; their names here are
// the same routines.
#include "AIcompiled.h"
#include "AIcontext.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_msg.h"
#include "AIfunctions_obj.h"
#include "ActorManager.h"
#include "ActorManagerVars.h"
#include "CombatManager.h"
#include "CompanionProcs.h"
#include "CreaturesKomodo.h"
#include "CreaturesKomodoKeys.h"
#include "SmallEnemyModels.h"
#include "SornFlyerKeys.h"

namespace
{
constexpr int32_t MessageReceiveFlag = 0x4000;
} // namespace

int32_t SmallEnemyModels_A_Stop()
{
    return AI_AITrackCurStop();
}

int32_t fn_EnableMessageReceiveF4000()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    if (!self)
        return AI_C_Code_CompiledEnd;
    AI_MSGAddMessageBox(self);
    AI_OBJSetExtFlagsA(self, MessageReceiveFlag, 0);
    return AI_C_Code_CompiledEnd;
}

int32_t st_CombatListObject_Join()
{
    if (AI_gpst_CurrentGameObject)
        fn_AddWatchedActor(CRK_pst_Ref(CRK_C_RefCombatManager), AI_gpst_CurrentGameObject);
    return AI_C_Code_CompiledEnd;
}

int32_t st_CombatListObject_Leave()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    if (!self)
        return AI_C_Code_CompiledEnd;
    fn_RemoveWatchedActor(CRK_pst_Ref(CRK_C_RefCombatManager), self);
    if (OBJ_tdst_GameObject* companion = AI_AIGetMainActor(1))
        fn_ForgetGoToTarget(companion, self);
    return AI_C_Code_CompiledEnd;
}

int32_t SmallEnemyModels_A_Start()
{
    return st_SornCorpse_Restart();
}

int32_t SmallEnemyModels_A_Messages()
{
    return st_Actor_Manager_Messages();
}

int32_t SmallEnemyModels_A_Wait()
{
    return st_Actor_Manager_Wait();
}

void fn_SaveStateWord(OBJ_tdst_GameObject* object)
{
    fn_SaveActorManagerFlags(object);
}

int32_t SmallEnemyModels_B_Messages()
{
    return st_ProximityAnimator_Messages();
}

int32_t SmallEnemyModels_B_State3()
{
    return st_ProximityAnimator_Rise();
}

int32_t SmallEnemyModels_B_State4()
{
    return st_ProximityAnimator_Lower();
}

int32_t SmallEnemyModels_B_TimedState()
{
    return st_ProximityAnimator_Hold();
}

int32_t SmallEnemyModels_B_SetHero()
{
    return st_ProximityAnimator_Init();
}

int32_t SmallEnemyModels_B_Watch()
{
    return st_CombatListObject_Join();
}

int32_t SmallEnemyModels_B_Unwatch()
{
    return st_CombatListObject_Leave();
}
