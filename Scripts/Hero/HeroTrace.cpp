// The frame controller's debug trace of the hero's father and sticking.
#include "AIfunctions_dyn.h"
#include "AIfunctions_objhier.h"
#include "AIlog.h"
#include "HeroPrivate.h"
#include "HeroProcs.h"
#include "SCRguard.h"

namespace
{
constexpr int32_t TraceEvery = 10;
constexpr int32_t StickingFlag = 0x40000000;
} // namespace

void fn_TraceHierarchyAndSticking(OBJ_tdst_GameObject* hero)
{
    SCR_tdst_ProcGuard guard(hero);
    if (!guard)
        return;
    char* v = guard.Vars();
    // Unsigned, so that the count wraps rather than overflows in a long run.
    int32_t& counter = HERO_INT(v, "mi_TraceCounter");
    counter = static_cast<int32_t>(static_cast<uint32_t>(counter) + 1u);
    if (!HERO_INT(v, "mi_TraceHierarchy") || counter % TraceEvery != 0)
        return;
    if (OBJ_tdst_GameObject* father = AI_OBJGetFather(guard.pst_Object))
        EmptyRoutine("Hierarchy is set to : %p", static_cast<void*>(father));
    if (AI_DYNGetFlags(guard.pst_Object) & StickingFlag)
        EmptyRoutine("Sticking is set");
}
