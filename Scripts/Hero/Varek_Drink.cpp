// The hero drinking from a water source or the ground, a refill at a time,
// and the raise of his maximum life that a life upgrade plays.
#include "AIcompiled.h"
#include "AIfunctions_act.h"
#include "AIfunctions_col.h"
#include "AIfunctions_msg.h"
#include "AIfunctions_obj.h"
#include "AIfunctions_prt.h"
#include "AImain.h"
#include "GameFlowManagers.h"
#include "HeroEdges.h"
#include "HeroMessages.h"
#include "HeroPrivate.h"
#include "HeroProcs.h"
#include "SCRguard.h"
#include "SCRmessages.h"
#include "SCRresolve.h"

#include <algorithm>

namespace
{
enum : int32_t
{
    GrabAction = 5,
    ItemRefill = 1,
    ItemEnd = 2,
    ItemRefillAgain = 4,
    ItemLeave = 8,
    ParticlesOff = 0x40000,
    UpgradeShow = 2401,
    UpgradeRaise = 2402,
    UpgradeEnd = 2403,
    UpgradeStep = 15,
    MostLifePoints = 250,
    GroundReport = 0x40,
    WaterMaterial = 53,
};
constexpr AI_tdst_MessageKind C_Msg_DrinkEnds{Hero_C_EventType, 207};

// The enumerators index g_Refs, so both lists must keep the same order: Camera is 1 and g_Refs[1]
// holds Hero_C_CameraManager.
enum Ref : uint32_t
{
    Particles,
    Camera,
    Interface,
    Vcr,
};
SCR_tdst_ObjectRef g_Refs[] = {
    {Hero_C_ParticleObject}, {Hero_C_CameraManager}, {GameFlow_C_InterfaceManagerKey}, {GameFlow_C_VcrManagerKey}};
uint32_t g_ul_Stamp = 0;

// Refreshes the table before each read, so callers should fetch the object anew here and not keep
// the pointer. EndDrink tests the result for null before using it.
OBJ_tdst_GameObject* RefObject(Ref r)
{
    Hero_b_RefreshRefs(g_Refs, &g_ul_Stamp);
    return g_Refs[r].pst_Object;
}

// Starts the end action but does not give back control; that happens in Varek_Drink once an item
// flagged ItemLeave has finished.
void EndDrink(OBJ_tdst_GameObject* hero, char* v)
{
    if (OBJ_tdst_GameObject* particles = RefObject(Particles))
        AI_OBJGeneratorSetFlags(particles, ParticlesOff, 0);
    AI_ACTSetAction(hero, HERO_INT(v, "mi_DrinkEndAction"));
    if (OBJ_tdst_GameObject* camera = RefObject(Camera))
        SCR_Send(camera, C_Msg_DrinkEnds);
}

void RefillStep(OBJ_tdst_GameObject* hero, char* v)
{
    int32_t emptied = 0;
    fn_bTakeLifeFromSource(hero, &emptied);
    // Tested after the source has been drawn on, so changes made by that call count. With 40 of
    // 100 life points, a source not emptied and the action still held, the loop goes on; if any
    // one of the three fails, the drink ends.
    if (emptied || HERO_INT(v, "mi_LifePoints") >= HERO_INT(v, "mi_MaxLifePoints") ||
        !fn_iIsActionHeld(hero, HERO_INT(v, "mi_PadIndex"), GrabAction))
        EndDrink(hero, v);
    else
        AI_ACTSetAction(hero, HERO_INT(v, "mi_DrinkLoopAction"));
}
} // namespace

// Standing in water he drinks from it where he stands.
int32_t fn_bStartGroundRefill(OBJ_tdst_GameObject* hero)
{
    SCR_tdst_ProcGuard g(hero);
    // The material is asked for only when the report is present, because the || stops at the first
    // true test.
    if (!g || !AI_COLHasReport(g.pst_Object, GroundReport) ||
        AI_COLGetReportMaterialId(g.pst_Object, GroundReport) != WaterMaterial)
        return 0;
    int32_t started = 0;
    fn_bStartDrinking(g.pst_Object, &started);
    return started;
}

int32_t Varek_Drink()
{
    OBJ_tdst_GameObject* hero = AI_gpst_CurrentGameObject;
    char* v = Hero_pc_CurrentVars();
    if (!hero || !v || !AI_ANIIsMainPlayerDone(hero))
        return 1000;
    // The first matching flag wins, so an item carrying both 1 and 8 refills and does not leave.
    if (AI_ACTTestCurrentItemFlags(hero, ItemRefill))
        RefillStep(hero, v);
    else if (AI_ACTTestCurrentItemFlags(hero, ItemEnd))
        EndDrink(hero, v);
    else if (AI_ACTTestCurrentItemFlags(hero, ItemRefillAgain))
        RefillStep(hero, v);
    else if (AI_ACTTestCurrentItemFlags(hero, ItemLeave))
    {
        // A reference into the hero's variables: the source must be read and told before the
        // assignment below clears the stored link.
        Ptr32<OBJ_tdst_GameObject>& held = HERO_OBJ(v, "mo_HangObject");
        if (OBJ_tdst_GameObject* source = AI_ActorCodeToObject(held))
            SCR_Send(source, C_Msg_DrinkEnds);
        held = nullptr;
        fn_TransitionToMovement(hero, 0, -2, 0, 0);
    }
    return 1000;
}

int32_t Varek_LifeUpgrade()
{
    OBJ_tdst_GameObject* hero = AI_gpst_CurrentGameObject;
    char* v = Hero_pc_CurrentVars();
    if (!hero || !v)
        return 1000;
    // Holds the time at which the current stage began. Each stage stamps it again for the next,
    // giving waits of 1, 2 and 1.5 seconds; the first stage expects it already stamped.
    float& step = HERO_FLOAT(v, "mf_LifeUpgradeStart");
    int32_t& state = HERO_INT(v, "mi_State");
    int32_t& life = HERO_INT(v, "mi_LifePoints");
    int32_t& most = HERO_INT(v, "mi_MaxLifePoints");
    switch (state)
    {
    case UpgradeShow:
        if (!AI_TIMEIsElapsed(step, 1.0f))
            break;
        step = AI_TIMEGetTime();
        // Life is filled to the old maximum before the gauges are synced; the maximum itself rises
        // only in the next stage.
        life = most;
        fn_SyncHeroGauges(RefObject(Interface), 1);
        fn_StartTimedDisplay(RefObject(Interface), 0.5f);
        state = UpgradeRaise;
        break;
    case UpgradeRaise:
        if (!AI_TIMEIsElapsed(step, 2.0f))
            break;
        // The sum is capped: 100 becomes 115, while 240 + 15 = 255 becomes 250. The cast gives
        // std::min two arguments of the same type.
        most = std::min(most + UpgradeStep, static_cast<int32_t>(MostLifePoints));
        life = most;
        step = AI_TIMEGetTime();
        state = UpgradeEnd;
        break;
    case UpgradeEnd:
        if (!AI_TIMEIsElapsed(step, 1.5f))
            break;
        fn_SetRewindBlockTime(RefObject(Vcr), 0.5f);
        HERO_INT(v, "mi_PlayerControl") = 1;
        fn_TransitionToMovement(hero, 0, -2, 0, 0);
        break;
    default:
        break;
    }
    return 1000;
}
