// Attack turns around a main actor: up to four tokens each, armed when an
// attacker strikes and expiring after the token duration, and the turn
// handed by slot score among the ready slot holders.
#include "AIfunctions_ai.h"
#include "AIfunctions_math.h"
#include "AIlog.h"
#include "AItime.h"
#include "CombatManager.h"
#include "CombatPrivate.h"
#include "SCRguard.h"

#include <cmath>

namespace
{
constexpr int32_t Tokens = 4;
constexpr int32_t HeavyCategory = 16;
constexpr float HeavyCap = 2.15f;
constexpr float NormalCap = 1.75f;
constexpr float ShortestToken = 0.4f;
// The wave at its lowest, with the cosine at -1: 1 * 3.5 = 3.5.
constexpr float LowestWave = (-1.0f + 2.0f) * 3.5f;
constexpr float ReadyLife = 1.0f;
constexpr int32_t EngageablePriority = 128;
constexpr float FreshEngagement = 25.0f;

// Four tokens in a row per main actor: token 2 of main actor 1 is element 1 * 4 + 2 = 6. The value
// is a start time, and 0 marks the token as free.
float& Token(char* v, int32_t mainActor, int32_t k)
{
    return CMB_FLOAT(v, "mf_AttackTokenTimes", static_cast<uint32_t>(mainActor * Tokens + k));
}

int32_t& Open(char* v, int32_t mainActor)
{
    return CMB_INT(v, "mb_AttackTokenOpen", static_cast<uint32_t>(mainActor));
}

// Resolved from the stored actor, so callers must compare it with a resolved pointer and not with
// the one they were passed.
OBJ_tdst_GameObject* Owner(char* v, int32_t slot, int32_t mainActor)
{
    return AI_ActorCodeToObject(CMB_OBJ(v, "mo_SlotOwner", Combat_ul_Slot(slot, mainActor)));
}

// The main actor's index, reported when the target is none of them.
int32_t MainIndex(char* v, OBJ_tdst_GameObject* target)
{
    const int32_t m = Combat_i_MainActorIndex(v, target);
    if (m < 0)
        EmptyRoutine("Invalid actor. Not found in MAtrixLayout");
    return m;
}

// The lowest slot the attacker holds, or -1. The test of a in the loop condition keeps an attacker
// that resolves to null from matching a slot without an owner.
int32_t SlotOf(char* v, OBJ_tdst_GameObject* attacker, int32_t mainActor)
{
    OBJ_tdst_GameObject* a = AI_ActorCodeToObject(attacker);
    for (int32_t j = 0; a && j < Combat_C_SlotsPerRing; j++)
        if (Owner(v, j, mainActor) == a)
            return j;
    return -1;
}
} // namespace

// Sets how long a token runs: 2.15 when main actor 0 is the level's hero and his combat category
// is 16, otherwise 1.75, for as long as the phase is finite. It has to run before tokens are
// tested for expiry in the same frame.
void Combat_UpdateAttackTokenDuration(OBJ_tdst_GameObject*, char* v, float dt)
{
    OBJ_tdst_GameObject* hero = AI_AIGetMainActor(0);
    // The manager's frame runs in its own context already: the hero's
    // category is asked of him without switching to the manager first.
    const float cap =
        hero && hero == Combat_pst_Hero() && fn_iGetCombatCategory(hero) == HeavyCategory ? HeavyCap : NormalCap;
    float& phase = CMB_FLOAT(v, "mf_AttackTokenPhase");
    phase += dt * 0.2f;
    // The wave (cos + 2) * 3.5 never falls below 3.5, above either cap: the
    // duration is the cap while the phase is a number, and the cosine is
    // only taken for one that is not.
    static_assert(LowestWave > HeavyCap && LowestWave > NormalCap && NormalCap > ShortestToken);
    const float h = std::isfinite(phase) ? cap : (std::cos(phase) + 2.0f) * 3.5f;
    float& duration = CMB_FLOAT(v, "mf_AttackTokenDuration");
    // A NaN fails both comparisons and is stored as it is; a number ends up between 0.4 and the
    // cap.
    duration = h > cap ? cap : h < ShortestToken ? ShortestToken : h;
    if (duration <= 0.0f)
        EmptyRoutine("Need to be bigger or equal to 0");
}

// Frees the tokens that have run out, works out anew whether each main actor may be attacked, then
// lets old ready states lapse. This is where the open flag is put right after fn_ArmAttackToken,
// fn_OpenAttackSlot or SetAllTokens has changed things in between.
void Combat_UpdateAttackTokens(OBJ_tdst_GameObject* manager, char* v, float dt)
{
    Combat_UpdateAttackTokenDuration(manager, v, dt);
    const float duration = CMB_FLOAT(v, "mf_AttackTokenDuration");
    // The count runs on over both main actors.
    int32_t live = 0;
    for (int32_t m = 0; m < Combat_C_MainActors; m++)
    {
        for (int32_t k = 0; k < Tokens; k++)
        {
            float& t = Token(v, m, k);
            if (t == 0.0f)
                continue;
            if (AI_TIMEIsElapsed(t, duration))
                t = 0.0f;
            else
                live++;
        }
        // As live is not set back to 0 between main actors, the second one's limit is held against
        // the sum. With a maximum of 2 each, two tokens running on main actor 0 close main actor 1
        // as well, even if his own four are free.
        Open(v, m) = live < CMB_INT(v, "mi_AttackTokenMax", static_cast<uint32_t>(m)) ? 1 : 0;
        for (int32_t j = 0; j < Combat_C_SlotsPerRing; j++)
        {
            const uint32_t e = Combat_ul_Slot(j, m);
            // The state first: most slots are not ready, and asking the
            // owner's flags costs a call.
            if (!CMB_INT(v, "mi_SlotState", e) || !Combat_b_Active(Owner(v, j, m)))
                continue;
            // A stamp of 0 means the ready state has no time limit, which is what
            // fn_OpenAttackSlot asks for. Any other stamp ends the state after one second, and the
            // stamp itself is left in place.
            const float since = CMB_FLOAT(v, "mf_SlotStateTime", e);
            if (since != 0.0f && AI_TIMEIsElapsed(since, ReadyLife))
                CMB_INT(v, "mi_SlotState", e) = 0;
        }
    }
}

// Adds a frame's time to the phase on each call, as does Combat_UpdateAttackTokens, which a fight
// frame already runs.
void fn_UpdateAttackTokenDuration(OBJ_tdst_GameObject* manager)
{
    SCR_tdst_ProcGuard g(manager);
    if (g)
        Combat_UpdateAttackTokenDuration(manager, g.Vars(), AI_TIMEGetObjectFrameTime());
}

void fn_UpdateAttackTokens(OBJ_tdst_GameObject* manager)
{
    SCR_tdst_ProcGuard g(manager);
    if (g)
        Combat_UpdateAttackTokens(manager, g.Vars(), AI_TIMEGetObjectFrameTime());
}

// Takes the first free token and stamps it ahead by the delay, so it stays busy for the delay plus
// the duration. Armed at 100 with a delay of 0.5 and a duration of 1.75, it runs out at 102.25.
// When all four are taken nothing changes.
void fn_ArmAttackToken(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* target, float delay)
{
    SCR_tdst_ProcGuard g(manager);
    if (!g)
        return;
    char* v = g.Vars();
    const int32_t m = MainIndex(v, target);
    if (m < 0)
        return;
    for (int32_t k = 0; k < Tokens; k++)
        if (Token(v, m, k) == 0.0f)
        {
            Token(v, m, k) = AI_TIMEGetTime() + delay;
            // Counts the tokens up to and including this one. With a maximum of 2, taking token 0
            // leaves the turn open (1 < 2) and taking token 1 closes it. Tokens running beyond k
            // are left for the next update to count.
            Open(v, m) = k + 1 < CMB_INT(v, "mi_AttackTokenMax", static_cast<uint32_t>(m)) ? 1 : 0;
            return;
        }
}

namespace
{
// Every token of the main actor set to run out `delay` from now, less one
// token's duration when asked (a rearmed token counts as already running).
void SetAllTokens(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* mainActor, float delay, bool lessDuration)
{
    SCR_tdst_ProcGuard g(manager);
    if (!g)
        return;
    char* v = g.Vars();
    const int32_t m = Combat_i_MainActorIndex(v, mainActor);
    // At time 100 with a delay of 3 and a duration of 1.75, the reduced stamp is 101.25 and the
    // tokens run out at 103; the plain stamp is 103 and they run out at 104.75. Free tokens are
    // filled too, and the open flag waits for the next update.
    const float end = AI_TIMEGetTime() + delay - (lessDuration ? CMB_FLOAT(v, "mf_AttackTokenDuration") : 0.0f);
    for (int32_t k = 0; m >= 0 && k < Tokens; k++)
        Token(v, m, k) = end;
}
} // namespace

void fn_RearmAttackTokens(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* target, float delay)
{
    SetAllTokens(manager, target, delay, true);
}

void fn_DelayAttackTurns(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* mainActor, float delay)
{
    SetAllTokens(manager, mainActor, delay, false);
}

// Makes the attacker's slot ready with no time limit and opens the turn whatever the tokens say.
// The opening lasts only until Combat_UpdateAttackTokens counts them again.
void fn_OpenAttackSlot(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* attacker, OBJ_tdst_GameObject* target)
{
    SCR_tdst_ProcGuard g(manager);
    if (!g || !attacker || !target)
        return;
    char* v = g.Vars();
    const int32_t m = Combat_i_MainActorIndex(v, target);
    const int32_t j = m < 0 ? -1 : SlotOf(v, attacker, m);
    if (j < 0)
        return;
    CMB_INT(v, "mi_SlotState", Combat_ul_Slot(j, m)) = 1;
    CMB_FLOAT(v, "mf_SlotStateTime", Combat_ul_Slot(j, m)) = 0.0f;
    Open(v, m) = 1;
}

// Every ready attacker may ask, in any order: the best scored slot is looked up afresh each time
// and only its owner gets 1. A refusal changes no score. No token is armed here, so the open flag
// stays as it was.
int32_t fn_bTakeAttackTurn(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* attacker, OBJ_tdst_GameObject* target)
{
    SCR_tdst_ProcGuard g(manager);
    if (!g)
        return 0;
    char* v = g.Vars();
    const int32_t m = MainIndex(v, target);
    if (m < 0 || !Open(v, m))
        return 0;
    int32_t best = -1;
    int32_t bestScore = -1;
    for (int32_t j = 0; j < Combat_C_SlotsPerRing; j++)
    {
        const uint32_t e = Combat_ul_Slot(j, m);
        const int32_t score = CMB_INT(v, "mi_SlotAttackScore", e);
        // The strict comparison gives a tie to the lowest slot, and starting from -1 lets a score
        // of 0 win.
        if (Combat_b_Active(Owner(v, j, m)) && CMB_INT(v, "mi_SlotState", e) && score > bestScore)
        {
            best = j;
            bestScore = score;
        }
    }
    if (best < 0 || Owner(v, best, m) != AI_ActorCodeToObject(attacker))
        return 0;
    CMB_INT(v, "mi_SlotAttackScore", Combat_ul_Slot(best, m)) = 0;
    OBJ_tdst_GameObject* placeholder = AI_ActorCodeToObject(CMB_OBJ(v, "mo_BlockedSlotMark"));
    for (int32_t j = 0; j < Combat_C_SlotsPerRing; j++)
    {
        OBJ_tdst_GameObject* o = Owner(v, j, m);
        int32_t& score = CMB_INT(v, "mi_SlotAttackScore", Combat_ul_Slot(j, m));
        // Waiting raises a slot's chance. From scores 8, 12 and 5 the second slot wins and drops
        // to 0; if each then draws 4 they become 12, 4 and 9, and the first slot leads. Slots that
        // are empty, blocked or have an inactive owner start over from 0.
        score = o && o != placeholder && Combat_b_Active(o) ? score + AI_MATHRandomInt(3, 5) : 0;
    }
    return 1;
}

// Unlike fn_bTakeAttackTurn this ignores slots and scores: the first caller to find the target
// open gets the turn, and a token starts running at once.
int32_t fn_bClaimAttackTurn(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* attacker, OBJ_tdst_GameObject* target)
{
    SCR_tdst_ProcGuard g(manager);
    if (!g || !AI_ActorCodeToObject(attacker))
        return 0;
    char* v = g.Vars();
    const int32_t m = Combat_i_MainActorIndex(v, target);
    // One attacker a frame, and only while the target's tokens leave room.
    if (m < 0 || !Open(v, m) || CMB_INT(v, "mi_EngageSlotA") != 0)
        return 0;
    // Set before a token is looked for, so the claim is spent even if none is free.
    // AdvanceEngageCycle clears it at the end of the manager's update.
    CMB_INT(v, "mi_EngageSlotA") = 1;
    for (int32_t k = 0; k < Tokens; k++)
        if (Token(v, m, k) == 0.0f)
        {
            Token(v, m, k) = AI_TIMEGetTime();
            Open(v, m) = k + 1 < CMB_INT(v, "mi_AttackTokenMax", static_cast<uint32_t>(m)) ? 1 : 0;
            return 1;
        }
    Open(v, m) = 0;
    return 0;
}

// Returns 0 for an actor who is not a main actor, the same as for a cell of cost 0. Off the grid
// it is 32 once a marked cell has been left.
int32_t fn_iGetMainActorCellCost(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* mainActor)
{
    SCR_tdst_ProcGuard g(manager);
    const int32_t m = g ? Combat_i_MainActorIndex(g.Vars(), mainActor) : -1;
    return m < 0 ? 0 : CMB_INT(g.Vars(), "mi_MainCellCost", static_cast<uint32_t>(m));
}

// Below priority 128 the answer is no. Above that, one close attacker is enough; with none, the
// target still counts for 25 seconds from mf_SlotFirstTakenTime, the alias of the mt_MainActorNear
// clock that HoldClocks shifts.
int32_t fn_bIsMainActorEngageable(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* target)
{
    if (GetActorPriority(manager, target) < EngageablePriority)
        return 0;
    if (fn_iCountCloseAttackers(manager, target) > 0)
        return 1;
    SCR_tdst_ProcGuard g(manager);
    const int32_t m = g ? Combat_i_MainActorIndex(g.Vars(), target) : -1;
    return m >= 0 && !AI_TIMEIsElapsed(CMB_FLOAT(g.Vars(), "mf_SlotFirstTakenTime", static_cast<uint32_t>(m)),
                                       FreshEngagement)
               ? 1
               : 0;
}
