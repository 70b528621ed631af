// The battle music of the combat manager: a battle starts when an attacker
// fights the hero, ends after ten calm seconds, or with the victory music
// when a spawned group has been wiped out.
#include "AIfunctions_ai.h"
#include "AIfunctions_snd.h"
#include "AItime.h"
#include "CombatManager.h"
#include "CombatPrivate.h"
#include "EnemyModels.h"
#include "GameFlowManagers.h"
#include "HeroProcs.h"
#include "SCRguard.h"
#include "SCRresolve.h"
#include "StandInFoe.h"

namespace
{
// The same span serves two tests, the calm time and the age of the battle, and both must have
// passed before the music goes back to normal.
constexpr float CalmEnds = 10.0f;
constexpr int32_t NoWalkBits = 0x08 | 0x10;

// Leaves mt_BattleStart alone: fn_StartBattle writes it afresh before it is read again.
void Clear(char* v)
{
    CMB_INT(v, "mi_BattleMusic") = 0;
    CMB_INT(v, "mi_InBattle") = 0;
    CMB_INT(v, "mi_HeroDied") = 0;
    CMB_INT(v, "mi_FightOver") = 0;
    CMB_INT(v, "mi_BattleFlag") = 0;
    CMB_FLOAT(v, "mt_CalmSince") = 0.0f;
}
} // namespace

void fn_StartBattle(OBJ_tdst_GameObject* manager)
{
    SCR_tdst_ProcGuard g(manager);
    // A battle already on is left untouched, so a second call neither restarts the music nor moves
    // mt_BattleStart.
    if (!g || CMB_INT(g.Vars(), "mi_BattleMusic"))
        return;
    char* v = g.Vars();
    AI_SNDMusicPlayKind(Combat_C_MusicBattle);
    CMB_INT(v, "mi_BattleMusic") = 1;
    CMB_INT(v, "mi_InBattle") = 1;
    CMB_FLOAT(v, "mt_BattleStart") = AI_TIMEGetTime();
    CMB_FLOAT(v, "mt_CalmSince") = 0.0f;
    CMB_INT(v, "mi_HeroDied") = 0;
    // fn_SetFightOver can raise this flag while no battle is on. Left standing, it would make the
    // next update end the new battle at once with the victory music.
    CMB_INT(v, "mi_FightOver") = 0;
}

void fn_EndBattle(OBJ_tdst_GameObject* manager)
{
    SCR_tdst_ProcGuard g(manager);
    if (!g || !CMB_INT(g.Vars(), "mi_BattleMusic"))
        return;
    AI_SNDMusicPlayKind(Combat_C_MusicNormal);
    Clear(g.Vars());
}

void fn_EndBattleWon(OBJ_tdst_GameObject* manager)
{
    SCR_tdst_ProcGuard g(manager);
    if (!g || !CMB_INT(g.Vars(), "mi_BattleMusic") || !CMB_INT(g.Vars(), "mi_FightOver"))
        return;
    AI_SNDMusicPlayKind(Combat_C_MusicVictory);
    Clear(g.Vars());
}

int32_t fn_bIsBattleOn(OBJ_tdst_GameObject* manager)
{
    SCR_tdst_ProcGuard g(manager);
    return g ? CMB_INT(g.Vars(), "mi_BattleMusic") : 0;
}

// Only raises the flag. The music changes at the next Combat_UpdateBattleMusic with a battle on,
// through fn_EndBattleWon.
void fn_SetFightOver(OBJ_tdst_GameObject* manager)
{
    SCR_tdst_ProcGuard g(manager);
    if (g)
        CMB_INT(g.Vars(), "mi_FightOver") = 1;
}

int32_t fn_bIsAnyAttackerFighting(OBJ_tdst_GameObject* manager)
{
    SCR_tdst_ProcGuard g(manager);
    if (!g)
        return 0;
    AI_tdst_Model* sornMan = Combat_pst_Model(Enemy_C_ModelSornMan);
    AI_tdst_Model* sornBird = Combat_pst_Model(Enemy_C_ModelSornBird);
    // A stand-in foe fights for as long as it is an attacker: it leaves the
    // list on its hit.
    AI_tdst_Model* standIn = SCR_pst_ModelOfKey(StandInFoe_C_ModelKey);
    for (uint32_t i = 0; i < Combat_C_MaxAttackers; i++)
    {
        OBJ_tdst_GameObject* a = AI_ActorCodeToObject(CMB_OBJ(g.Vars(), "mo_AttackerList", i));
        if (!Combat_b_Active(a))
            continue;
        // A model that did not resolve is null and its test is skipped.
        if (sornMan && AI_AIHasModel(a, sornMan) && fn_bSornManIsFighting(a))
            return 1;
        if (sornBird && AI_AIHasModel(a, sornBird) && fn_bSornBirdIsFighting(a))
            return 1;
        if (standIn && AI_AIHasModel(a, standIn))
            return 1;
    }
    return 0;
}

void fn_UpdateBattleMusic(OBJ_tdst_GameObject* manager)
{
    SCR_tdst_ProcGuard g(manager);
    if (g)
        Combat_UpdateBattleMusic(manager, g.Vars());
}

void Combat_UpdateBattleMusic(OBJ_tdst_GameObject* manager, char* v)
{
    OBJ_tdst_GameObject* global = Combat_pst_Global();
    if (!CMB_INT(v, "mi_BattleMusic"))
    {
        // The walk over the attacker list comes last, so it runs only when the cheaper conditions
        // hold. Both NoWalkBits must be set to hold the battle back: a cost of 8 lets it start, a
        // cost of 24 does not.
        if (fn_bIsHeroAvailable(Combat_pst_Hero()) && CMB_INT(v, "mi_EngagedCount") > 0 &&
            AI_SNDGetMusicState() != Combat_C_MusicVictory &&
            (CMB_INT(v, "mi_MainActorCellCost", 0) & NoWalkBits) != NoWalkBits && !fn_bIsScriptedPathActive(global) &&
            fn_bIsAnyAttackerFighting(manager))
            fn_StartBattle(manager);
        return;
    }
    // Tested before mi_HeroDied, so a won battle still ends with its music after the hero's death.
    if (CMB_INT(v, "mi_FightOver"))
    {
        fn_EndBattleWon(manager);
        return;
    }
    // With the hero dead the calm clock is not run, so the battle does not time out here.
    if (CMB_INT(v, "mi_HeroDied"))
        return;
    // Either an empty engagement count or no fighting attacker is enough to count as calm.
    if (fn_bIsAnyAttackerFighting(manager) && CMB_INT(v, "mi_EngagedCount") != 0)
    {
        CMB_FLOAT(v, "mt_CalmSince") = 0.0f;
        return;
    }
    float& calm = CMB_FLOAT(v, "mt_CalmSince");
    // Zero means that no calm has been stamped yet. A scripted path pushes the stamp forward by
    // each frame's time, which freezes the count: with calm from 100 and a path from 104 to 110,
    // the stamp moves to about 106 and the battle ends near 116.
    if (calm == 0.0f)
        calm = AI_TIMEGetTime();
    else if (fn_bIsScriptedPathActive(global))
        calm += AI_TIMEGetObjectFrameTime();
    if (AI_TIMEIsElapsed(calm, CalmEnds) && AI_TIMEIsElapsed(CMB_FLOAT(v, "mt_BattleStart"), CalmEnds))
        fn_EndBattle(manager);
}
