// The Linux entry: the program runs as its Windows entry point would.
#include "CameraKeys.h"
#include "CinematicKeys.h"
#include "CameraZoneChoice.h"
#include "CameraZoneKeys.h"
#include "ActorManagerVars.h"
#include "CombatKeys.h"
#include "SpawnGroupVars.h"
#include "SpawnerVars.h"
#include "NavZoneVars.h"
#include "StandInFoe.h"
#include "CompanionKeys.h"
#include "CreaturesKomodoKeys.h"
#include "CreaturesBirds.h"
#include "EnemiesShared.h"
#include "GameFlowKeys.h"
#include "HeroKeys.h"
#include "HeroSideModels.h"
#include "HintKeys.h"
#include "InterfaceKeys.h"
#include "LevelKeys.h"
#include "MenusKeys.h"
#include "ObjectsKeys.h"
#include "PCAppMain.h"
#include "SCRkeys.h"
#include "SavePointKeys.h"
#include "SectorKeys.h"
#include "SornManKeys.h"
#include "VillainKeys.h"
#include "SornFlyerKeys.h"
#include "CreatureProcs.h"
#include "VisibilityKeys.h"
#include "FlowModelsKeys.h"
#include "AIstruct.h"
#include "HeroProcs.h"
#include "HeroVars.h"
#include "OBJstruct.h"

namespace
{
// Runs before every other static constructor of the program.
struct StaticObjects
{
    StaticObjects() { PCApp_MakeStaticObjects(); }
};
__attribute__((init_priority(101))) StaticObjects g_StaticObjects;

// The hero's life for the trace, read only from a buffer that holds it.
int32_t MainActorLife(OBJ_tdst_GameObject* actor)
{
    const AI_tdst_Instance* instance = actor->pst_Extended ? actor->pst_Extended->pst_Ai.Get() : nullptr;
    const AI_tdst_Model* model = instance ? instance->pst_Model.Get() : nullptr;
    const AI_tdst_Vars* vars = model ? model->pst_Vars.Get() : nullptr;
    if (!vars || !instance->pc_VarsBuffer || vars->ul_BufferSize < Hero_Var("mi_LifePoints").ul_Offset + 4)
        return -1;
    int32_t life = 0;
    fn_iGetLifePoints(actor, &life);
    return life;
}
} // namespace

int main()
{
    // The behaviour families' key lists make the compiled-script table; a
    // key registered twice stops here. Each family adds its list.
    const SCR_tdst_KeyList families[] = {
        Hero_KeyList(),    GameFlow_KeyList(), Interface_KeyList(),  Visibility_KeyList(),
        Sector_KeyList(),  Camera_KeyList(),   CameraZone_KeyList(), CameraZoneChoice_KeyList(),
        Cinematic_KeyList(),
        Objects_KeyList(), Level_KeyList(),    Combat_KeyList(),
        Companion_KeyList(),
        HeroSide_KeyList(),
        SornMan_KeyList(),
        Villain_KeyList(),
        CreaturesKomodo_KeyList(),
        SornFlyer_KeyList(), SornCorpse_KeyList(), Glider_KeyList(), CreatureProcs_KeyList(),
        FlockBat_KeyList(), FlockManager_KeyList(), BatSwarm_KeyList(),
        Actor_KeyList(), Spawner_KeyList(), StandInFoe_KeyList(), SpawnGroup_KeyList(), EnemiesShared_KeyList(),
        Menus_KeyList(),
        FlowModels_KeyList(),
        HintManager_KeyList(), HintZone_KeyList(), SequenceManager_KeyList(), VisionTrigger_KeyList(),
        NavZone_KeyList(),
    };
    SCR_InstallAtStartUp(families, sizeof families / sizeof families[0]);
    PCApp_pfni_MainActorLife = MainActorLife;
    return WinMain(GetModuleHandleA(nullptr), nullptr, GetCommandLineA(), SW_SHOWNORMAL);
}
