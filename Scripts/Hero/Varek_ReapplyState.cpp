// Rebuilds what the engine keeps of the hero's settings from his variables
// after they were restored wholesale, as after a rewind's replay: zones,
// hang and climb sets, the glow, the refill particles and, in the replay's
// last state only, the weapons.
#include "AIfunctions_prt.h"
#include "AIfunctions_vcr.h"
#include "AIobject.h"
#include "HeroPrivate.h"
#include "HeroProcs.h"
#include "SCRresolve.h"

namespace
{
constexpr int32_t ParticlesOff = 0x40000;
constexpr uint32_t WeaponSlots = 3;

SCR_tdst_ObjectRef g_Refs[] = {{Hero_C_ParticleObject}};
uint32_t g_ul_ResolvedLoad = 0;
} // namespace

int32_t Varek_ReapplyState()
{
    OBJ_tdst_GameObject* hero = AI_gpst_CurrentGameObject;
    char* v = Hero_pc_CurrentVars();
    if (!hero || !v)
        return 1000;
    Hero_b_RefreshRefs(g_Refs, &g_ul_ResolvedLoad);
    SetupZde(hero, HERO_INT(v, "mi_ZoneMode"));
    fn_ApplyZoneBlend(hero);
    fn_SetClimbSubtype(hero, HERO_INT(v, "mi_ClimbSubMode"));
    fn_SetHangType(hero, HERO_INT(v, "mi_HangType"));
    fn_ResetGlow(hero);
    if (OBJ_tdst_GameObject* particles = g_Refs[0].pst_Object)
        AI_OBJGeneratorSetFlags(particles, ParticlesOff, 0);
    if (AI_VCRIsInState5())
        for (uint32_t slot = 0; slot < WeaponSlots; slot++)
        {
            const int32_t on = HERO_INT(v, "mi_WeaponActive", slot);
            fn_SetWeaponActivation(hero, static_cast<int32_t>(slot), on);
            fn_SetWeaponTrailActivation(hero, static_cast<int32_t>(slot), on);
        }
    return 1000;
}
