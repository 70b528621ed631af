// Small procedures of game-flow objects that the combat code calls: the
// Global object's mode bits and whether the rewind may not cut back; and
// the shown parts of a launched copy.
#include "AIcontext.h"
#include "AIfunctions_act.h"
#include "AIfunctions_msg.h"
#include "AIfunctions_obj.h"
#include "AIinterp.h"
#include "CombatManager.h"
#include "EnemiesShared.h"
#include "EnemyModels.h"
#include "GameFlowManagers.h"
#include "ObjectVars.h"
#include "SCRguard.h"
#include "SCRresolve.h"

namespace
{
constexpr float HoldLimit = 0.2f;
// The bone ids of a copy's two visible parts; 0 for none.
constexpr uint32_t PartBoneOffsets[] = {104, 108};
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

void fn_ShowBoneParts(OBJ_tdst_GameObject* object, int32_t flag)
{
    OBJ_tdst_GameObject* o = AI_ActorCodeToObject(object);
    if (!o)
        return;
    bool parts = false;
    for (uint32_t offset : PartBoneOffsets)
        if (const int32_t id = GameFlow_i_ObjectVar(o, offset))
        {
            parts = true;
            if (OBJ_tdst_GameObject* bone = AI_ACTGetBone(o, id))
                AI_OBJSetHidden(bone, flag ? 0 : 1);
        }
    if (!parts)
        AI_OBJSetHidden(o, flag ? 0 : 1);
}
