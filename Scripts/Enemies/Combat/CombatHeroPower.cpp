// The switch of the hero's power on the Combat_Manager: when it goes off,
// the attackers of both main actors leave the power's effect.
#include "AIfunctions_ai.h"
#include "AIlog.h"
#include "CombatManager.h"
#include "CombatPrivate.h"
#include "EnemyModels.h"
#include "SCRguard.h"

#include <algorithm>

// Stores the new value in mi_HeroPowerActive, which fn_bIsInHeroPowerRange reads, and on a zero
// goes on through the attacker rings to end the effect on active Enemy_C_ModelSornMan attackers
// other than mo_SkipActor.
void fn_SetHeroPowerActive(OBJ_tdst_GameObject* manager, int32_t value)
{
    SCR_tdst_ProcGuard g(manager);
    char* v = g.Vars();
    if (!v)
        return;
    CMB_INT(v, "mi_HeroPowerActive") = value;
    if (value)
        return;
    AI_tdst_Model* sornMan = Combat_pst_Model(Enemy_C_ModelSornMan);
    OBJ_tdst_GameObject* skip = AI_ActorCodeToObject(CMB_OBJ(v, "mo_SkipActor"));
    for (uint32_t j = 0; j < Combat_C_MainActors; j++)
    {
        if (!CMB_OBJ(v, "mo_MainActor", j))
            continue;
        // The counter is capped at the ring size so that the index below cannot run into the next
        // main actor's entries.
        const int32_t count = std::min(CMB_INT(v, "mi_NbAttackers", j), Combat_C_SlotsPerRing);
        for (int32_t i = 0; i < count; i++)
        {
            OBJ_tdst_GameObject* attacker =
                AI_ActorCodeToObject(CMB_OBJ(v, "mo_Attacker", static_cast<uint32_t>(i) + Combat_C_SlotsPerRing * j));
            if (!attacker || attacker == skip || !Combat_b_Active(attacker))
                continue;
            // With the model not found, or an attacker of another model, the attacker is only
            // reported and keeps its state.
            if (sornMan && AI_AIHasModel(attacker, sornMan))
                fn_EndHeroPowerOnActor(attacker);
            else
                EmptyRoutine("AI Error: Object does not supoorted the Fast Foward Turn Off");
        }
    }
}
