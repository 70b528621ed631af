// Attack bookkeeping of the combat manager: counted attacks on the main
// actors, the engagement count the spawners raise, the crowd level, the
// teleport-attack decision and the group attack of the hero's slot holders.
#include "AIfunctions_ai.h"
#include "AIfunctions_col.h"
#include "AIfunctions_obj.h"
#include "AIobject.h"
#include "AIlog.h"
#include "AItime.h"
#include "CombatManager.h"
#include "CombatPrivate.h"
#include "EnemyModels.h"
#include "SCRguard.h"

#include <cmath>

namespace
{
// Records attacks on the main actors as counts and time stamps in the combat manager's variables,
// and answers from them whether an actor was attacked, how crowded it is and whether a teleport
// attack is allowed. It also runs the wave, in which the holders of the hero's attack slots take
// turns. The wave's state, index and attack count live in the same variables, so one update
// continues where the last one stopped. The public functions take a guard on the manager before
// they touch those variables.
constexpr int32_t MaxEngaged = 999;
constexpr float NearRange = 10.0f;
constexpr float TeleportQuiet = 15.0f;
constexpr float TeleportNear = 5.0f;
constexpr float EngageAge = 10.0f;
constexpr int32_t TeleportReport = 0x40;
constexpr int32_t WaveModeFar = 64;
constexpr int32_t WaveModeNear = 32;

// A wave goes from idle to next, then attacking, and back to next for each further turn; after the
// last turn it passes through end to idle. An attacking step that cannot go on returns to idle
// directly.
enum : int32_t
{
    WaveIdle = 0,
    WaveNext = 1,
    WaveAttacking = 2,
    WaveEnd = 3,
};

// False also when the SornMan model cannot be found, so the fn_SornMan calls guarded by this test
// are skipped.
bool IsSornMan(OBJ_tdst_GameObject* o)
{
    AI_tdst_Model* sornMan = Combat_pst_Model(Enemy_C_ModelSornMan);
    return o && sornMan && AI_AIHasModel(o, sornMan);
}

OBJ_tdst_GameObject* Hero()
{
    return Combat_pst_Hero();
}

int32_t HeroIndex(char* v)
{
    return Combat_i_MainActorIndex(v, Hero());
}

OBJ_tdst_GameObject* SlotHolder(char* v, int32_t slot, int32_t mainActor)
{
    // Only the slot is checked; the main actor index must already be valid, which is why callers
    // leave early when HeroIndex is negative.
    if (slot < 0 || slot >= Combat_C_SlotsPerRing)
        return nullptr;
    return AI_ActorCodeToObject(CMB_OBJ(v, "mo_Attacker", Combat_ul_Slot(slot, mainActor)));
}

OBJ_tdst_GameObject* MainActorOf(char* v, int32_t i)
{
    return AI_ActorCodeToObject(CMB_OBJ(v, "mo_MainActor", static_cast<uint32_t>(i)));
}

int32_t RingSize(char* v, int32_t mainActor)
{
    const int32_t n = CMB_INT(v, "mi_NbAttackers", static_cast<uint32_t>(mainActor));
    // Limited at the top only. A count of zero or less comes through, so callers must test for n <
    // 1 before dividing by it.
    return n > Combat_C_SlotsPerRing ? Combat_C_SlotsPerRing : n;
}

// The check of state 0: every holder of the ring must be a SornMan that
// can join.
bool WaveCanStart(char* v, int32_t hero, int32_t n)
{
    OBJ_tdst_GameObject* skip = AI_ActorCodeToObject(CMB_OBJ(v, "mo_SkipActor"));
    bool valid = true;
    for (int32_t j = 0; j < n; j++)
    {
        OBJ_tdst_GameObject* h = SlotHolder(v, j, hero);
        if (!h || h == skip || !Combat_b_Active(h))
        {
            // The answer is already no, but the scan goes on so that an unsupported holder in a
            // later slot is still reported.
            valid = false;
            continue;
        }
        if (!IsSornMan(h))
        {
            EmptyRoutine("AI Error: object not supported in a wave Attack");
            return false;
        }
        if (!fn_bSornManCanJoinWave(h))
            return false;
    }
    return valid;
}
} // namespace

void fn_SetHeroAttackTime(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* actor)
{
    SCR_tdst_ProcGuard g(manager);
    // Only main actor 0 has this stamp. fn_bAllowTeleportAttack reads it to demand a quiet period.
    if (g && Combat_i_MainActorIndex(g.Vars(), actor) == 0)
        CMB_FLOAT(g.Vars(), "mt_HeroLastAttacked") = AI_TIMEGetTime();
}

int32_t fn_bWasMainActorAttacked(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* actor)
{
    SCR_tdst_ProcGuard g(manager);
    if (!g)
        return 0;
    const int32_t i = Combat_i_MainActorIndex(g.Vars(), actor);
    // The override counts as an attack for any main actor, but an actor that is not a main actor
    // gets 0 even with it set.
    return i >= 0 && (CMB_INT(g.Vars(), "mi_AttackCount", static_cast<uint32_t>(i)) >= 1 ||
                      CMB_INT(g.Vars(), "mi_AttackedOverride"))
               ? 1
               : 0;
}

void fn_IncreaseEngagedCount(OBJ_tdst_GameObject* manager, int32_t i_Count)
{
    SCR_tdst_ProcGuard g(manager);
    if (!g)
        return;
    int32_t& engaged = CMB_INT(g.Vars(), "mi_EngagedCount");
    // The sum is not limited: passing 999 is logged and the count stays as it is.
    engaged += i_Count;
    if (engaged > MaxEngaged)
        EmptyRoutine("AI Error: Too much actor. Call is Probably looping");
    // Main actor entries that are empty are skipped.
    for (uint32_t i = 0; i < Combat_C_MainActors; i++)
        if (CMB_OBJ(g.Vars(), "mo_MainActor", i))
            fn_SetMainActorCell(manager, static_cast<int32_t>(i), 1);
}

int32_t fn_iFindReadyAttacker(OBJ_tdst_GameObject* manager)
{
    SCR_tdst_ProcGuard g(manager);
    if (!g)
        return -1;
    char* v = g.Vars();
    const int32_t hero = HeroIndex(v);
    if (hero < 0)
        return -1;
    OBJ_tdst_GameObject* skip = AI_ActorCodeToObject(CMB_OBJ(v, "mo_SkipActor"));
    // Returns a slot number, not an actor, and the lowest ready slot wins. All slots are searched,
    // whatever mi_NbAttackers says.
    for (int32_t j = 0; j < Combat_C_SlotsPerRing; j++)
    {
        OBJ_tdst_GameObject* h = SlotHolder(v, j, hero);
        if (h && h != skip && Combat_b_Active(h) && IsSornMan(h) && fn_bSornManWaveReady(h))
            return j;
    }
    return -1;
}

void fn_CountAttackOnMainActor(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* actor)
{
    SCR_tdst_ProcGuard g(manager);
    if (!g)
        return;
    char* v = g.Vars();
    const int32_t i = Combat_i_MainActorIndex(v, actor);
    if (i < 0)
        return;
    CMB_INT(v, "mi_AttackCount", static_cast<uint32_t>(i))++;
    CMB_FLOAT(v, "mt_LastAttack") = AI_TIMEGetTime();
    // Zero means that no first attack is recorded, so later attacks move mt_LastAttack but leave
    // this stamp alone.
    if (CMB_FLOAT(v, "mt_FirstAttack") == 0.0f)
        CMB_FLOAT(v, "mt_FirstAttack") = AI_TIMEGetTime();
}

float fn_fGetCrowdLevel(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* actor, int32_t i_Category)
{
    SCR_tdst_ProcGuard g(manager);
    if (!g || Combat_i_MainActorIndex(g.Vars(), actor) < 0)
        return 0.0f;
    const int32_t waveSize = CMB_INT(g.Vars(), "mi_WaveSize");
    // The division is between integers: 5 close attackers and a wave size of 2 give 2.0. A wave
    // size below 1 is read as 1, which avoids dividing by zero.
    float level = static_cast<float>(fn_iCountCloseAttackers(manager, actor) / (waveSize < 1 ? 1 : waveSize));
    // These two categories count as half a level less crowded, but never below zero: 2.0 becomes
    // 1.5 and 0.0 stays 0.0.
    if (i_Category == 220 || i_Category == 230)
        level = std::fmax(level - 0.5f, 0.0f);
    return level;
}

void fn_StampMainActorNear(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* actor, const MATH_tdst_Vector* v_Pos)
{
    SCR_tdst_ProcGuard g(manager);
    OBJ_tdst_GameObject* o = AI_ActorCodeToObject(actor);
    if (!g || !o || !v_Pos)
        return;
    MATH_tdst_Vector at{};
    AI_OBJGetPos(o, &at);
    const float dx = at.x - v_Pos->x, dy = at.y - v_Pos->y, dz = at.z - v_Pos->z;
    const int32_t i = Combat_i_MainActorIndex(g.Vars(), o);
    // The distance is measured in three dimensions and must be under 10; exactly 10 leaves the old
    // stamp.
    if (std::sqrt(dx * dx + dy * dy + dz * dz) < NearRange && i >= 0)
        CMB_FLOAT(g.Vars(), "mt_MainActorNear", static_cast<uint32_t>(i)) = AI_TIMEGetTime();
}

int32_t fn_bAllowTeleportAttack(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* actor,
                                OBJ_tdst_GameObject* other)
{
    SCR_tdst_ProcGuard g(manager);
    if (!g)
        return 0;
    char* v = g.Vars();
    OBJ_tdst_GameObject* hero = AI_ActorCodeToObject(actor);
    // All of these must hold first: the actor is main actor 0, it has the report, and 15 units of
    // time have passed since its last recorded attack.
    if (!hero || Combat_i_MainActorIndex(v, hero) != 0 || !AI_COLHasReport(hero, TeleportReport) ||
        !AI_TIMEIsElapsed(CMB_FLOAT(v, "mt_HeroLastAttacked"), TeleportQuiet))
        return 0;
    const float nearest = fn_fGetNearestAttackerDistance(manager, 0, other);
    // With the nearest attacker farther than 5, the first attack must be recorded and at least 15
    // old. Without the test against zero, an unset stamp would be taken for a very old attack.
    if (nearest > TeleportNear)
        return CMB_FLOAT(v, "mt_FirstAttack") != 0.0f && AI_TIMEIsElapsed(CMB_FLOAT(v, "mt_FirstAttack"), TeleportQuiet)
                   ? 1
                   : 0;
    // At 5 or nearer the rule differs: the last engagement must be 10 old, while the last counted
    // attack must be more recent than 15.
    if (AI_TIMEIsElapsed(CMB_FLOAT(v, "mt_LastEngage"), EngageAge) &&
        !AI_TIMEIsElapsed(CMB_FLOAT(v, "mt_LastAttack"), TeleportQuiet))
    {
        EmptyRoutine("Teleport Attack");
        return 1;
    }
    return 0;
}

void fn_UpdateWaveAttack(OBJ_tdst_GameObject* manager)
{
    SCR_tdst_ProcGuard g(manager);
    if (g)
        Combat_UpdateWaveAttack(manager, g.Vars());
}

void Combat_UpdateWaveAttack(OBJ_tdst_GameObject* manager, char* v)
{
    const int32_t hero = HeroIndex(v);
    if (hero < 0)
        return;
    const int32_t n = RingSize(v, hero);
    // Both are references into the manager's variables, so assigning to them is what carries the
    // wave over to the next update.
    int32_t& state = CMB_INT(v, "mi_WaveState");
    int32_t& index = CMB_INT(v, "mi_WaveIndex");
    OBJ_tdst_GameObject* heroObject = MainActorOf(v, hero);
    if (state == WaveIdle)
    {
        // A ring without slots passes this test, but the next step sends it back to idle in the
        // same call.
        if (fn_iCountCloseAttackers(manager, heroObject) >= CMB_INT(v, "mi_WaveSize") &&
            fn_iFindReadyAttacker(manager) >= 0 && (n < 1 || WaveCanStart(v, hero, n)))
            state = WaveNext;
        else
            return;
    }
    if (state == WaveNext)
    {
        // A ring without slots has no turn to hand out.
        if (n < 1)
        {
            state = WaveIdle;
            return;
        }
        if (index == -1)
            index = fn_iFindReadyAttacker(manager);
        // Steps to the following slot and wraps: with n = 4, index 2 gives 3 and index 3 gives 0.
        // The added n keeps the result from going negative, so -1 gives 0.
        index = ((index % n) + n + 1) % n;
        const int32_t category = fn_iGetActorCombatCategory(manager, heroObject);
        const int32_t mode = category == 220 || category == 230 ? WaveModeFar : WaveModeNear;
        OBJ_tdst_GameObject* h = SlotHolder(v, index, hero);
        if (IsSornMan(h) && Combat_b_Active(h))
        {
            fn_SornManPrepareWaveAttack(h);
            fn_SornManStartWaveAttack(h, mode);
        }
        else
            EmptyRoutine("NOT supported: AI Error: Actor Type NOT supported");
        // The turn is counted even when the holder was unsupported and nothing was started.
        CMB_INT(v, "mi_NbWaveAttacks")++;
        state = WaveAttacking;
        return;
    }
    if (state == WaveAttacking)
    {
        CMB_INT(v, "mi_MayBeAttacked", static_cast<uint32_t>(hero)) = 0;
        OBJ_tdst_GameObject* h = SlotHolder(v, index, hero);
        const bool active = Combat_b_Active(h);
        // While the attack is pending the state stays as it is, and the next update asks again.
        if (h && active && IsSornMan(h) && fn_bIsAttackPending(h))
            return;
        if (!h || active || !fn_bSornManWaveStepDone(h))
        {
            fn_RefreshAttackSlots(manager);
            state = WaveIdle;
            return;
        }
        // The next turn is handed out on a later update, whereas the last one falls through to the
        // end step in this same call.
        if (CMB_INT(v, "mi_NbWaveAttacks") < n)
        {
            state = WaveNext;
            return;
        }
        state = WaveEnd;
    }
    if (state == WaveEnd)
    {
        // The ring size is read anew on each update, so it may have dropped to zero since the wave
        // began.
        if (n >= 1)
        {
            index = ((index % n) + n + 1) % n;
            OBJ_tdst_GameObject* h = SlotHolder(v, index, hero);
            if (h && Combat_b_Active(h))
                fn_SornManEndWave(h);
        }
        fn_RefreshAttackSlots(manager);
        state = WaveIdle;
    }
}

OBJ_tdst_GameObject* fn_iChooseTarget(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* o_First,
                                      OBJ_tdst_GameObject* o_Second)
{
    SCR_tdst_ProcGuard g(manager);
    const bool first = AI_ActorCodeToObject(o_First) != nullptr;
    const bool second = AI_ActorCodeToObject(o_Second) != nullptr;
    // With one candidate missing the other is returned, and with both missing the result is null.
    if (!first || !second)
        return first ? o_First : (second ? o_Second : nullptr);
    // The first candidate is tested first, so when both are busy the second is returned.
    if (fn_bIsActorBusy(manager, o_First))
        return o_Second;
    if (fn_bIsActorBusy(manager, o_Second))
        return o_First;
    OBJ_tdst_GameObject* hero = AI_AIGetMainActor(0);
    OBJ_tdst_GameObject* companion = AI_AIGetMainActor(1);
    // The companion is chosen only when the hero has at least 3 close attackers and she has none:
    // 3 and 0 give the companion, 3 and 1 give the hero. The result is main actor 0 or 1, not one
    // of the arguments.
    return fn_iCountCloseAttackers(manager, hero) < 3 || fn_iCountCloseAttackers(manager, companion) >= 1 ? hero
                                                                                                          : companion;
}
