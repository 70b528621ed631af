// Small procedures of game-flow objects that the combat code calls: the
// Global object's mode bits and whether the rewind may not cut back.
#include "AIcontext.h"
#include "AIfunctions_msg.h"
#include "AIinterp.h"
#include "CombatManager.h"
#include "EnemiesShared.h"
#include "GameFlowManagers.h"
#include "SCRguard.h"
#include "SCRresolve.h"

namespace
{
constexpr float HoldLimit = 0.2f;
} // namespace

int32_t fn_bTestGlobalModeBits(OBJ_tdst_GameObject* global, int32_t mask)
{
    char* v = SCR_pc_Vars(AI_ActorCodeToInstance(global));
    return v && (*SCR_pVar<int32_t>(v, SCR_Var(Global_Vars, "mi_DebugToggles")) & mask) ? 1 : 0;
}

int32_t fn_bIsRewindBlocked(OBJ_tdst_GameObject* rewindManager)
{
    static SCR_tdst_ObjectRef refs[] = {{Combat_C_ManagerKey}};
    SCR_b_RefreshObjects(refs);
    SCR_tdst_ProcGuard g(rewindManager);
    if (g && *SCR_pVar<float>(g.Vars(), SCR_Var(VcrManager_Vars, "mf_BlockTime")) > HoldLimit)
        return 1;
    return fn_bIsHeroPowerActive(refs[0].pst_Object);
}

int32_t fn_DiscardMessages()
{
    if (OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject)
        while (AI_MSGGetCount(self) > 0)
            AI_MSGPop(self);
    return AI_C_Code_CompiledEnd;
}
