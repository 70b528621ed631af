// The sample's power fonts in the Training world: while the hero's feet are
// inside one's volume, his rewind charges and power are filled up again.
#include "AIcontext.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_col.h"
#include "AIfunctions_obj.h"
#include "AIinterp.h"
#include "HeroProcs.h"
#include "LevelKeys.h"

namespace
{
// The hero's refill: charges up to his tanks, power up to its bound. It
// answers 0 (and changes nothing) while he lacks the power item.
constexpr int32_t RefillCode = 1;
// Tanks, charges and power all to their top.
constexpr int32_t FullPowersCode = 3;

int32_t Refill(int32_t code)
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    OBJ_tdst_GameObject* hero = AI_AIGetMainActor(0);
    if (!self || !hero)
        return AI_C_Code_CompiledEnd;
    MATH_tdst_Vector at{};
    AI_OBJGetPos(hero, &at);
    if (!AI_COLBVContainsPoint(self, &at))
        return AI_C_Code_CompiledEnd;
    int32_t granted = 0;
    fn_bApplyPadCode(hero, &granted, code);
    return AI_C_Code_CompiledEnd;
}
} // namespace

int32_t TrainingPowerFont_Main()
{
    return Refill(RefillCode);
}

// A font that fills his tanks as well: a hero fresh from his set-up has no
// power to refill, and his power item strikes at full strength only with
// power in hand.
int32_t TrainingPowerFont_Full()
{
    return Refill(FullPowersCode);
}
