// The hero's lasting values in the factory record of his owner key: life,
// maximum life, the power and rewind counters and the weapon survive a
// checkpoint or a world reload there.
#include "AIfunctions_arr.h"
#include "HeroPrivate.h"
#include "HeroSave.h"
#include "SCRbuiltins.h"
#include "SCRguard.h"

#include <algorithm>

namespace
{
constexpr int32_t NoOwner = -1;
// Class 24 is the life upgrade (Varek_Revive): the maximum it is about to
// raise is saved ahead of time.
constexpr int32_t ReviveClass = 24;
constexpr int32_t ReviveLifeRaise = 15;
constexpr int32_t LifeCeiling = 250;

// The counters packed into word 2, from bit 0 upwards.
struct Field
{
    const SCR_tdst_Var& Var;
    int32_t Start, Width;
};
const Field g_Packed[] = {
    {HeroVar("mi_PowerTankParts"), 0, 3}, {HeroVar("mi_RewindCharges"), 3, 4},  {HeroVar("mi_PowerTanks"), 7, 4},
    {HeroVar("mi_PowerUnits"), 11, 5},    {HeroVar("mi_PowerUnitsMax"), 16, 5}, {HeroVar("mi_SavedCounterE"), 21, 5},
    {HeroVar("mi_WeaponIndex"), 29, 2},
};
constexpr int32_t SaveExtraBits = 4;

uint32_t Mask(int32_t width)
{
    return (1u << width) - 1u;
}
} // namespace

void fn_SaveHeroState(OBJ_tdst_GameObject* hero)
{
    SCR_tdst_ProcGuard guard(hero);
    if (!guard)
        return;
    char* v = guard.Vars();
    const int32_t owner = HERO_INT(v, "mk_OwnerKey");
    if (owner == NoOwner)
        return;
    OBJ_tdst_GameObject* o = guard.pst_Object;
    if (!AI_FACTCreate(o, static_cast<uint32_t>(owner)) && !AI_FACTAttach(o, static_cast<uint32_t>(owner)))
        return;

    int32_t life = HERO_INT(v, "mi_LifePoints");
    int32_t maxLife = HERO_INT(v, "mi_MaxLifePoints");
    if (HERO_INT(v, "mi_BehaviourClass") == ReviveClass)
        life = maxLife = std::min(maxLife + ReviveLifeRaise, LifeCeiling);
    AI_FACTSetValue(o, 0, life);
    AI_FACTSetValue(o, 1, maxLife);

    // Each counter keeps to its own bits: one too large for its field would
    // otherwise add into the fields above it.
    uint32_t packed = 0;
    for (const Field& f : g_Packed)
        packed |= (static_cast<uint32_t>(Hero_Ref<int32_t>(v, f.Var)) & Mask(f.Width)) << f.Start;
    AI_FACTSetValue(o, 2, static_cast<int32_t>(packed));
    AI_FACTSetValue(o, 3, HERO_INT(v, "mi_SaveExtra"));
}

void fn_LoadHeroState(OBJ_tdst_GameObject* hero)
{
    SCR_tdst_ProcGuard guard(hero);
    if (!guard)
        return;
    char* v = guard.Vars();
    const int32_t owner = HERO_INT(v, "mk_OwnerKey");
    OBJ_tdst_GameObject* o = guard.pst_Object;
    if (owner == NoOwner || !AI_FACTCreate(o, static_cast<uint32_t>(owner)))
        return;

    HERO_INT(v, "mi_LifePoints") = AI_FACTGetValue(o, 0);
    HERO_INT(v, "mi_MaxLifePoints") = AI_FACTGetValue(o, 1);
    const int32_t packed = AI_FACTGetValue(o, 2);
    for (const Field& f : g_Packed)
        Hero_Ref<int32_t>(v, f.Var) = AI_ARRGetBits(packed, f.Start, f.Width);
    HERO_INT(v, "mi_SaveExtra") = AI_ARRGetBits(AI_FACTGetValue(o, 3), 0, SaveExtraBits);
}
