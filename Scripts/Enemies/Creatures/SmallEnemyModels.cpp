// The combat-list object, the stop of a small level model and the
// message-box routine that two models share.
#include "AIcompiled.h"
#include "AIcontext.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_msg.h"
#include "AIfunctions_obj.h"
#include "CombatManager.h"
#include "CompanionProcs.h"
#include "CreaturesKomodo.h"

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
