// What the hint system asks of the Combat_Manager: whether a main actor is
// in the fight.
#include "CombatManager.h"
#include "CombatPrivate.h"
#include "SCRguard.h"

void fn_bIsMainActorInCombat(OBJ_tdst_GameObject* manager, int32_t* out, OBJ_tdst_GameObject* actor)
{
    SCR_tdst_ProcGuard g(manager);
    if (!out)
        return;
    *out = 0;
    char* v = g.Vars();
    if (!v)
        return;
    const int32_t index = Combat_i_MainActorIndex(v, actor);
    if (index < 0 || index > 1)
        return;
    *out = CMB_INT(v, "mi_AttackCount", uint32_t(index)) >= 1 || CMB_INT(v, "mi_AttackedOverride") != 0 ? 1 : 0;
}
