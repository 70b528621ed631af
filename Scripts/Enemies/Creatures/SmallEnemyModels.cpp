// The small save-word model, the combat-list object and the message-box
// routine that two models share.
#include "AIcompiled.h"
#include "AIcontext.h"
#include "AIfunctions_act.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_fact.h"
#include "AIfunctions_msg.h"
#include "AIfunctions_obj.h"
#include "CombatManager.h"
#include "CompanionProcs.h"
#include "CreaturesKomodo.h"
#include "CreaturesKomodoKeys.h"
#include "CreaturesKomodoVars.h"

namespace
{
#define SW_INT(name) CRK_Ref<int32_t>(v, SaveWord_Var(name))
#define SW_FLOAT(name) CRK_Ref<float>(v, SaveWord_Var(name))

constexpr AI_tdst_MessageKind SaveState{7, 1};
constexpr int32_t NoOwner = -1;
constexpr int32_t MessageReceiveFlag = 0x4000;

// Writes the saved word into the factory record of the owner key.
void fn_SaveStateWord(OBJ_tdst_GameObject* self, char* v)
{
    if (SW_INT("mk_StateOwner") == NoOwner)
        return;
    AI_FACTAttachOrCreate(self, static_cast<uint32_t>(SW_INT("mk_StateOwner")));
    AI_FACTSetInteger(self, SW_INT("mi_SavedState"));
}
} // namespace

int32_t SmallEnemyModels_A_Stop()
{
    return AI_AITrackCurStop();
}

int32_t SmallEnemyModels_A_Start()
{
    CRK_CURRENT();
    AI_AITrackSet(0, CRK_Routine(CreaturesKomodo_C_Key_SmallEnemyModels_A_Listen));
    AI_ACTSetAction(self, 0);
    AI_AITrackSet(2, CRK_Routine(CreaturesKomodo_C_Key_SmallEnemyModels_A_BeginWait));
    return AI_C_Code_CompiledEnd;
}

int32_t SmallEnemyModels_A_Messages()
{
    CRK_CURRENT();
    AI_tdst_Message waiting[AI_C_MessageBoxSize];
    const int32_t n = CRK_i_TakeMessages(self, waiting, AI_C_MessageBoxSize);
    for (int32_t i = 0; i < n; i++)
    {
        const AI_tdst_Message& m = waiting[i];
        // A save request it sent itself is not its own to answer.
        if (m.i_Type == SaveState.i_Type && m.i_Id == SaveState.i_Id && AI_ActorCodeToObject(m.pst_Sender) != self)
            fn_SaveStateWord(self, v);
    }
    return AI_C_Code_CompiledEnd;
}

int32_t SmallEnemyModels_A_Wait()
{
    CRK_CURRENT();
    return CRK_f_Now() - SW_FLOAT("mt_WaitStart") < SW_FLOAT("mf_WaitTime") ? AI_C_Code_EndPass
                                                                             : AI_C_Code_CompiledEnd;
}

// Listening: the model's messages each frame.
int32_t SmallEnemyModels_A_Listen()
{
    return SmallEnemyModels_A_Messages();
}

// The wait starts now.
int32_t SmallEnemyModels_A_BeginWait()
{
    CRK_CURRENT();
    SW_FLOAT("mt_WaitStart") = CRK_f_Now();
    AI_AITrackCurChange(CRK_Routine(CreaturesKomodo_C_Key_SmallEnemyModels_A_Wait));
    return AI_C_Code_CompiledEnd;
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
