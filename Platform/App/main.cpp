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

namespace
{
// Runs before every other static constructor of the program.
struct StaticObjects
{
    StaticObjects() { PCApp_MakeStaticObjects(); }
};
__attribute__((init_priority(101))) StaticObjects g_StaticObjects;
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
    return WinMain(GetModuleHandleA(nullptr), nullptr, GetCommandLineA(), SW_SHOWNORMAL);
}
