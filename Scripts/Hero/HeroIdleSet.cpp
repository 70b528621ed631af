// The hero's idle set, chosen by the checkpoint he last reached.
#include "HeroPrivate.h"
#include "HeroProcs.h"
#include "SCRguard.h"

namespace
{
constexpr int32_t FirstIdleSet = 1;
constexpr int32_t LastIdleSet = 10;
} // namespace

void fn_SetHeroIdleSet(OBJ_tdst_GameObject* hero, int32_t set)
{
    SCR_tdst_ProcGuard guard(hero);
    char* v = guard.Vars();
    if (!v || set < FirstIdleSet || set > LastIdleSet)
        return;
    HERO_INT(v, "mi_IdleSet") = set;
    HERO_INT(v, "mi_IdleStep") = 0;
    HERO_INT(v, "mi_IdleRepeat") = 0;
    HERO_INT(v, "mi_IdleStarted") = 0;
}
