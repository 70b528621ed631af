// The companion forgets an object that goes away: her go-to and interaction
// objects and her combat focus stop pointing at it.
#include "CompanionPrivate.h"
#include "CompanionProcs.h"
#include "SCRguard.h"

namespace
{
// Clears the reference where it names the object (actor codes resolved on
// both sides).
void DropIf(Ptr32<OBJ_tdst_GameObject>& reference, OBJ_tdst_GameObject* object)
{
    if (reference && AI_ActorCodeToObject(reference) == object)
        reference = nullptr;
}
} // namespace

void fn_DropCompanionTarget(OBJ_tdst_GameObject* companion, OBJ_tdst_GameObject* object)
{
    SCR_tdst_ProcGuard guard(companion);
    char* v = guard.Vars();
    if (!v || !(object = AI_ActorCodeToObject(object)))
        return;
    DropIf(TW_OBJ(v, "mo_GoToTarget"), object);
    DropIf(TW_OBJ(v, "mo_InteractionObject"), object);
}

void fn_DropCompanionFocus(OBJ_tdst_GameObject* companion, OBJ_tdst_GameObject* object)
{
    SCR_tdst_ProcGuard guard(companion);
    char* v = guard.Vars();
    if (!v || !(object = AI_ActorCodeToObject(object)))
        return;
    DropIf(TW_OBJ(v, "mo_CombatTarget"), object);
}

void fn_ForgetObject(OBJ_tdst_GameObject* companion, OBJ_tdst_GameObject* object)
{
    fn_DropCompanionTarget(companion, object);
    fn_DropCompanionFocus(companion, object);
}
