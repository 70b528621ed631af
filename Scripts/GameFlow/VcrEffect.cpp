// The rewind screen effect on the rewind manager, at the manager's speed.
#include "AIfunctions_gfx.h"
#include "GameFlowManagers.h"
#include "GameFlowPrivate.h"
#include "SCRguard.h"

namespace
{
// Creates the rewind screen effect on the manager and keeps its id in mi_EffectId, through which
// VCR_Playback later changes its speed and EndRewindEffect ends it.
constexpr int32_t RewindEffectType = 26;
constexpr uint32_t RewindEffectObject = 0x2e004d9d;
} // namespace

void fn_CreateRewindEffect(OBJ_tdst_GameObject* manager)
{
    SCR_tdst_ProcGuard g(manager);
    char* v = g.Vars();
    if (!v)
        return;
    OBJ_tdst_GameObject* self = g.pst_Object;
    const int32_t id = AI_GFXCreateDynamic(self, RewindEffectType);
    *SCR_pVar<int32_t>(v, SCR_Var(VcrManager_Vars, "mi_EffectId")) = id;
    AI_GFXSetIntParam(self, id, 26101, 0);
    AI_GFXSetIntParam(self, id, 26100, 1);
    // fn_StartRewind stores mf_Speed before it calls here, so the effect and the playback begin at
    // the same speed.
    AI_GFXSetFloatParam(self, id, 26000, *SCR_pVar<float>(v, SCR_Var(VcrManager_Vars, "mf_Speed")));
    AI_GFXSetObjectParam(self, id, 26301, GF_pst_Object(RewindEffectObject));
}
