// The end of the hero's power on a SornMan: its dissolve effect stops.
#include "EnemyModels.h"
#include "ObjectVars.h"
#include "SCRguard.h"

namespace
{
constexpr SCR_tdst_Var SornManPower_Vars[] = {{"mo_DissolveHolder", 1932, SCR_C_Object},
                                              {"mi_HasDissolve", 2152, SCR_C_Int}};
static_assert(!SCR_b_VarsOverlap(SornManPower_Vars));
} // namespace

void fn_EndHeroPowerOnActor(OBJ_tdst_GameObject* sornMan)
{
    SCR_tdst_ProcGuard guard(sornMan);
    OBJ_tdst_GameObject* self = guard.pst_Object;
    const int32_t* has = GameFlow_pObjectVar<int32_t>(self, SornManPower_Vars[1]);
    const Ptr32<OBJ_tdst_GameObject>* holder = GameFlow_pObjectVar<Ptr32<OBJ_tdst_GameObject>>(self, SornManPower_Vars[0]);
    // An actor whose variables end before these has no dissolve.
    if (!has || !holder || !*has)
        return;
    fn_ResetDissolve(self, AI_ActorCodeToObject(*holder));
    fn_StopDissolveTransition(self);
}
