// The equipment a checkpoint or a map change hands the hero.
#include "HeroProcs.h"

void fn_SetHeroEquipment(OBJ_tdst_GameObject* hero, OBJ_tdst_GameObject* source, int32_t value)
{
    // 0 and -1 keep what he wears, as does a hand-over without a source.
    if (!hero || !source || value == 0 || value == -1)
        return;
    fn_ApplyEquipmentSet(hero, source, value);
}
